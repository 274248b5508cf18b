#pragma once

// Where the source tree is, for tests and benchmarks that read fixtures kept
// beside the code or run the scripts in tools/. The path is compiled in: the
// tests' environment list cannot carry a second variable through test
// discovery.

#include <QString>

namespace trvtest {

// The source tree's root.
QString SourceDir();
// The source tree's tools/ folder (the sample-data generator, the fake web
// service, the demo installation settings).
QString ToolsDir();

} // namespace trvtest
