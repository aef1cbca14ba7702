#pragma once
// Replacing a file's whole content without losing the old one on the way.
//
// Where the folder lets the user create files, the bytes go to a temporary
// file beside the target, which is renamed over it only once every byte is
// written: a failed or interrupted write leaves the old file whole. Where the
// folder takes no new file (a read-only folder) but the file itself may be
// written, it is rewritten in place: its old content is read first and put
// back when the new one cannot be written whole (a full disk, a size limit).
// A file that exists but is write-protected is left alone.
//
// A file that may hold a secret (the configuration area carries the control
// password) is written FileAccess::OwnerOnly: readable and writable by its
// owner alone (0600) whatever the umask, from before its first byte is
// written; an existing file keeps a mode that is stricter still.

#include <QByteArray>
#include <QString>

namespace quelnet {

enum class FileReplaceResult {
    Written,
    CannotCreate, // the file could not be created or opened for writing
    CannotWrite,  // it opened, but the bytes could not be written whole
};

enum class FileAccess {
    Usual,     // as the umask lets a new file be, an existing file's mode kept
    OwnerOnly, // 0600, or an existing file's mode when that is stricter
};

// `why` (when given) gets the system's reason after a failure.
FileReplaceResult ReplaceFileContent(const QString& path, const QByteArray& bytes, QString* why = nullptr,
                                     FileAccess access = FileAccess::Usual);

} // namespace quelnet
