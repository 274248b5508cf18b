/*
 * Builds both paths from TRV_SOURCE_DIR, a string literal defined at compile time.
 */
#include "TestSourceTree.h"

namespace trvtest {

QString SourceDir()
{
    return QStringLiteral(TRV_SOURCE_DIR);
}

QString ToolsDir()
{
    return SourceDir() + QStringLiteral("/tools");
}

} // namespace trvtest
