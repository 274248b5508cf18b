#include "trvFileOpenSeal.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#define TRV_FILE_OPEN_SEAL 1
#endif

namespace trv {

#ifdef TRV_FILE_OPEN_SEAL

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#else
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif

// The calls that open a file by its name; the older ones only where the
// architecture has them (the list is padded with openat to keep its length).
#ifdef __NR_open
constexpr uint32_t kOpen = __NR_open;
#else
constexpr uint32_t kOpen = __NR_openat;
#endif
#ifdef __NR_creat
constexpr uint32_t kCreat = __NR_creat;
#else
constexpr uint32_t kCreat = __NR_openat;
#endif

} // namespace

bool SealFileOpensOfThisThread(QString& Why)
{
    constexpr uint32_t denied = SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA);
    sock_filter filter[] = {
        // Calls of another architecture's numbering are refused whole.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, denied),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        // and so are the x32 calls, numbered from bit 30 up
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 6, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kOpen, 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kCreat, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat2, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open_by_handle_at, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, denied),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without privileges a filter needs this thread's "no new privileges",
    // which only stops it from gaining any by running a program.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
        Why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

#else

bool SealFileOpensOfThisThread(QString& Why)
{
    Why = QStringLiteral("this system gives threads no such seal");
    return false;
}

#endif

} // namespace trv
