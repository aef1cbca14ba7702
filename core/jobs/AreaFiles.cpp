/*
 * Reads and writes the raw backup images of the controller's areas and turns each failure into its
 * interface message. Reading checks existence, then opening, then length, in that order. Writing
 * maps the replacement result onto the same error set.
 */
#include "core/jobs/AreaFiles.h"

#include "core/base/FileReplace.h"
#include "core/base/InterfaceTexts.h"

#include <QFile>

namespace quelnet {

AreaFileError ReadAreaFile(const QString& path, int size, QByteArray& bytes) {
    if (!QFile::exists(path))
        return AreaFileError::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return AreaFileError::CannotOpen;
    QByteArray read = file.read(size);
    // Reading with size 8,192 from a file of 8,191 bytes gives 8,191 bytes and is refused. bytes
    // is assigned only on success.
    if (read.size() != size)
        return AreaFileError::CannotRead;
    bytes = read;
    return AreaFileError::None;
}

AreaFileError WriteAreaFile(const QString& path, const QByteArray& bytes) {
    switch (ReplaceFileContent(path, bytes, nullptr, FileAccess::OwnerOnly)) {
    case FileReplaceResult::Written:
        return AreaFileError::None;
    case FileReplaceResult::CannotCreate:
        return AreaFileError::CannotCreate;
    case FileReplaceResult::CannotWrite:
        // Breaks to the return after the switch, which also covers any value the switch does not
        // list.
        break;
    }
    return AreaFileError::CannotWrite;
}

QString AreaFileErrorText(AreaFileError error) {
    switch (error) {
    case AreaFileError::None:
        return {};
    case AreaFileError::Missing:
        return Pl(lt::FileMissing);
    case AreaFileError::CannotOpen:
        return Pl(lt::CannotOpenFile);
    case AreaFileError::CannotRead:
        return Pl(lt::CannotReadFile);
    case AreaFileError::CannotCreate:
        return Pl(lt::CannotCreateFile);
    case AreaFileError::CannotWrite:
        return Pl(lt::CannotWriteFile);
    }
    return {};
}

} // namespace quelnet
