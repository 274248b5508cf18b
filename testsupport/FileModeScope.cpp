/*
 * Clears two capability bits in the calling thread's effective set and restores the saved words on
 * destruction, through raw capget and capset calls.
 */
#include "FileModeScope.h"

#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace trvtest {

namespace {

struct TCaps
{
    // Pid 0 is the calling thread; version 3 splits each set into two 32-bit words, hence two data
    // elements.
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[2]{};
};

bool GetCaps(TCaps& Caps)
{
    return syscall(SYS_capget, &Caps.Header, Caps.Data) == 0;
}

bool SetCaps(TCaps& Caps)
{
    return syscall(SYS_capset, &Caps.Header, Caps.Data) == 0;
}

constexpr unsigned ModeOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

QString SystemError(const char* What)
{
    return QStringLiteral("%1 failed: %2")
        .arg(QLatin1String(What), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

TFileModeScope::TFileModeScope()
{
    // Nothing is changed here, so FChanged stays false and the destructor does nothing.
    if (geteuid() != 0) {
        FActive = true;
        return;
    }
    TCaps caps;
    if (!GetCaps(caps)) {
        FError = SystemError("capget");
        return;
    }
    FSavedEffective[0] = caps.Data[0].effective;
    FSavedEffective[1] = caps.Data[1].effective;
    caps.Data[0].effective &= ~ModeOverrides;
    if (!SetCaps(caps)) {
        FError = SystemError("capset");
        return;
    }
    FChanged = true;
    FActive = true;
}

TFileModeScope::~TFileModeScope()
{
    if (!FChanged)
        return;
    // Read afresh, so only the effective set is rolled back and the others keep their current
    // value.
    TCaps caps;
    if (GetCaps(caps)) {
        caps.Data[0].effective = FSavedEffective[0];
        caps.Data[1].effective = FSavedEffective[1];
        SetCaps(caps);
    }
}

} // namespace trvtest
