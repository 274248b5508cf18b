#pragma once

#include <QString>

namespace trvtest {

// The temporary folder that stands in for HOME, XDG_DATA_HOME and
// XDG_CONFIG_HOME for the whole test run. Removed when the run ends.
QString UserHome();

// The source tree's root (for fixtures kept beside the tests).
QString SourceDir();

} // namespace trvtest
