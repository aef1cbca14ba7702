#include "core/base/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quelnet {

bool MakePrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    constexpr mode_t OwnerOnly = S_IRWXU;
    // mkdir's mode passes through the umask; an unusual umask could take the
    // owner's own rights too, so the mode is set again.
    return ::mkdir(name.constData(), OwnerOnly) == 0 && ::chmod(name.constData(), OwnerOnly) == 0;
}

bool MakePrivatePath(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !MakePrivatePath(parent))
        return false;
    // Another process may have made it meanwhile.
    return MakePrivateFolder(absolute) || QFileInfo(absolute).isDir();
}

} // namespace quelnet
