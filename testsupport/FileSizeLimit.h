#pragma once

#include <csignal>
#include <sys/resource.h>

namespace trvtest {

// While it lives, no file of this process can grow past Bytes: a write past
// it is refused with EFBIG ("File too large"), as a full disk refuses one
// with ENOSPC, whatever the machine's free space. SIGXFSZ is ignored
// meanwhile, as the program ignores it from its start
// (skv::RefuseWritesPastFileSizeLimit). Both come back when the scope goes.
// The limit binds every thread of the process: keep the scope around the
// save under test alone.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t Bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    // Whether the limit is in force (a hard limit below Bytes refuses it).
    bool Active() const { return FActive; }

private:
    rlimit FOld{};
    struct sigaction FOldAction
    {
    };
    bool FActive = false;
};

} // namespace trvtest
