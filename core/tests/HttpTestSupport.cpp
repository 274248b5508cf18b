#include "HttpTestSupport.h"

#include "TestSupport.h"
#include "trvHttpTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <thread>

namespace trvtest {

TTestCertificateAuthority& TestCa()
{
    static TTestCertificateAuthority Ca;
    return Ca;
}

QString TestCaFile()
{
    static const QString FileName = [] {
        const QString Name = QDir(UserHome()).filePath(QStringLiteral("test-ca.pem"));
        QFile File(Name);
        if (File.open(QIODevice::WriteOnly))
            File.write(TestCa().CertificatePem());
        return Name;
    }();
    return FileName;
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

TScopedHttpTestSettings::TScopedHttpTestSettings(int StallLimitMs)
    : FCaFile(trv::THttpTransportSettings::TrustedCaFile()),
      FStallMs(trv::THttpTransportSettings::ReadStallLimitMs())
{
    trv::THttpTransportSettings::SetTrustedCaFile(TestCaFile());
    trv::THttpTransportSettings::SetReadStallLimitMs(StallLimitMs);
}

TScopedHttpTestSettings::~TScopedHttpTestSettings()
{
    trv::THttpTransportSettings::SetTrustedCaFile(FCaFile);
    trv::THttpTransportSettings::SetReadStallLimitMs(FStallMs);
}

} // namespace trvtest
