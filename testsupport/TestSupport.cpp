#include "TestSupport.h"

#include <QDir>

namespace trvtest {

QString g_userHome;

QString UserHome()
{
    return g_userHome;
}

QString SourceDir()
{
    return QString::fromLocal8Bit(qgetenv("TRV_SOURCE_DIR"));
}

} // namespace trvtest
