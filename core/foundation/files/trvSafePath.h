#pragma once

// Checks for file names built from outside text (archive members, service
// replies, package contents): such a name must stay inside its folder.

#include <QString>

namespace trv {

// True when Path, resolved (".." and the symbolic links of its existing
// parts), lies inside Folder (Folder itself does not count).
bool IsInsideFolder(const QString& Folder, const QString& Path);

// True when Name can stand as one file or folder name inside a folder: not
// empty, not "." or "..", no "/" or "\\", no drive letter, no control
// characters.
bool IsSafeNameElement(const QString& Name);

} // namespace trv
