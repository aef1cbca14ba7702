#pragma once
// Folders made to hold files that may carry a secret (a backup of a
// controller's configuration holds its control password): each folder the
// program makes is its owner's alone (0700) whatever the umask. Folders that
// are there already are left as they are.
#include <QString>

namespace quelnet {

// Makes the folder; false when it cannot be made or is there already.
bool MakePrivateFolder(const QString& path);

// Makes the folder and every missing folder above it, each private; true when
// the folder is there afterwards.
bool MakePrivatePath(const QString& path);

} // namespace quelnet
