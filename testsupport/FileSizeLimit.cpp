#include "FileSizeLimit.h"

#include <csignal>

namespace trvtest {

TFileSizeLimit::TFileSizeLimit(rlim_t Bytes)
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &FOldAction);
    getrlimit(RLIMIT_FSIZE, &FOld);
    // Only the soft limit moves: a hard limit lowered could not be raised
    // again by a user other than the superuser.
    const rlimit limited{Bytes, FOld.rlim_max};
    FActive = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

TFileSizeLimit::~TFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &FOld);
    sigaction(SIGXFSZ, &FOldAction, nullptr);
}

} // namespace trvtest
