#include "SaveSteps.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace coretest {

namespace {

thread_local TSaveSteps* t_current = nullptr;

template <typename F> F Real(const char* Name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, Name));
}

QString DescribeSync(int Fd)
{
    struct stat st
    {
    };
    if (::fstat(Fd, &st) != 0 || !S_ISDIR(st.st_mode))
        return QStringLiteral("sync a file");
    const QString link = QStringLiteral("/proc/self/fd/%1").arg(Fd);
    return QStringLiteral("sync the folder %1").arg(QFileInfo(link).symLinkTarget());
}

} // namespace

TSaveSteps::TSaveSteps(int StopSignal) : FStopSignal(StopSignal), FOuter(t_current)
{
    t_current = this;
}

TSaveSteps::~TSaveSteps()
{
    t_current = FOuter;
}

TSaveSteps* TSaveSteps::Current()
{
    return t_current;
}

} // namespace coretest

using namespace coretest;

extern "C" int fsync(int Fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    if (TSaveSteps* steps = TSaveSteps::Current())
        steps->Add(DescribeSync(Fd));
    return real(Fd);
}

extern "C" int rename(const char* From, const char* To)
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    if (TSaveSteps* steps = TSaveSteps::Current()) {
        steps->Add(QStringLiteral("rename to %1").arg(QFileInfo(QFile::decodeName(To)).fileName()));
        if (const int stop = steps->TakeStopSignal())
            ::raise(stop);
    }
    return real(From, To);
}
