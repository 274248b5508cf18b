#pragma once

#include "trvSafePath.h"
#include "trvSysUtils.h"

#include <QString>

namespace sk {

// Raised when a text from the service or a package would name a file or
// folder outside the folder it belongs in.
class EUnsafeName : public trv::Exception
{
public:
    using trv::Exception::Exception;
};

// Checks that Name can stand as one file or folder name inside a folder:
// not empty, not "." or "..", no "/" or "\", no drive letter, no control
// characters. What names the text in the error ("Country code").
void CheckNameElement(const QString& Name, const QString& What);

// Folder joined with Name after CheckNameElement; also checks that the
// resolved result lies inside Folder.
QString JoinInside(const QString& Folder, const QString& Name, const QString& What);

// True when Path, resolved (".." and symbolic links of existing parts),
// lies inside Folder (Folder itself does not count).
using trv::IsInsideFolder;

} // namespace sk
