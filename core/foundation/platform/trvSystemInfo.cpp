/*
 * Asks Qt for the host name afresh on each call.
 */
#include "trvSystemInfo.h"

#include <QSysInfo>

namespace trv {

QString TSystemInfo::GetMachineName()
{
    return QSysInfo::machineHostName();
}

} // namespace trv
