#include "core/base/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace quelnet {

namespace {

FileReplaceResult Fail(FileReplaceResult result, QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return result;
}

// Owner-only access for an open file that may hold a secret: 0600, or the
// mode the existing file had where that is stricter. Nothing for the usual
// access. A file the user does not own keeps its mode (it cannot be changed).
void RestrictAccess(int handle, const QFileInfo& existing, FileAccess access) {
    if (access != FileAccess::OwnerOnly || handle < 0)
        return;
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat st {};
    if (existing.exists() && ::stat(QFile::encodeName(existing.filePath()).constData(), &st) == 0)
        mode &= st.st_mode;
    ::fchmod(handle, mode);
}

// The whole of `bytes` from the start of the file, and nothing after it.
bool WriteWhole(QFile& file, const QByteArray& bytes) {
    return file.seek(0) && file.write(bytes) == bytes.size() && file.resize(bytes.size()) && file.flush();
}

// The folder takes no new file (a temporary file cannot be made beside the
// target) but the file itself may be written: it is rewritten where it is.
// Its old content is read first and put back if the new one cannot be
// written whole.
FileReplaceResult ReplaceInPlace(const QString& path, const QByteArray& bytes, QString* why,
                                 FileAccess access) {
    QFile file(path);
    // Unbuffered, so that a short write shows in the count at once.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return Fail(FileReplaceResult::CannotCreate, why, file.errorString());
    RestrictAccess(file.handle(), QFileInfo(path), access);
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Fail(FileReplaceResult::CannotCreate, why, file.errorString());
    if (WriteWhole(file, bytes))
        return FileReplaceResult::Written;
    const QString reason = file.errorString();
    WriteWhole(file, old);
    return Fail(FileReplaceResult::CannotWrite, why, reason);
}

// Why a write-protected file cannot be written, in the system's words.
QString WriteProtectedReason(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) // never for a protected file
        return QString();
    return file.errorString();
}

} // namespace

FileReplaceResult ReplaceFileContent(const QString& path, const QByteArray& bytes, QString* why,
                                     FileAccess access) {
    const QFileInfo existing(path);
    // A write-protected file stays as it is, as it would when opened for writing.
    if (existing.exists() && !existing.isWritable())
        return Fail(FileReplaceResult::CannotCreate, why, WriteProtectedReason(path));
    QSaveFile file(path);
    file.setDirectWriteFallback(false); // a truncating direct write could lose the old file
    // Unbuffered, so that a short write (disk full, size limit) shows in the
    // count here; a buffered flush would let it pass unnoticed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (existing.isFile())
            return ReplaceInPlace(path, bytes, why, access);
        return Fail(FileReplaceResult::CannotCreate, why, file.errorString());
    }
    // The temporary file, before any byte: it takes the place of the target.
    RestrictAccess(file.handle(), existing, access);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Fail(FileReplaceResult::CannotWrite, why, reason);
    }
    if (!file.commit())
        return Fail(FileReplaceResult::CannotWrite, why, file.errorString());
    return FileReplaceResult::Written;
}

} // namespace quelnet
