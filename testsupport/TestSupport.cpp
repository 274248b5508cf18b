#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <thread>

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

bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout)
{
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpFor(std::chrono::milliseconds Duration)
{
    PumpUntil([] { return false; }, Duration);
}

} // namespace trvtest
