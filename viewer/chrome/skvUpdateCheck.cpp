#include "skvUpdateCheck.h"

#include "skvLogger.h"
#include "trvSimpleHttpRequest.h"
#include "trvSysUtils.h"
#include "trvVersionNumber.h"
#include "trvXml.h"

#include <QStringList>

namespace skv {

TUpdateCheck::TUpdateCheck(QString BaseUrl, QString ProgramVersion)
    : FBaseUrl(std::move(BaseUrl)),
      FProgramVersion(ProgramVersion.isEmpty() ? CompiledVersion() : std::move(ProgramVersion))
{}

QString TUpdateCheck::CompiledVersion()
{
    QStringList parts = QString::fromLatin1(FORECASTDESK_VERSION).split(u'.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.join(u'.');
}

QString TUpdateCheck::Url() const
{
    QString base = FBaseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/viewer/getversion");
}

bool TUpdateCheck::IsNewer(const trv::TByteArray& Reply, const QString& ProgramVersion)
{
    const QDomDocument doc = trv::XmlParseDocument(
        QByteArray(reinterpret_cast<const char*>(Reply.data()), qsizetype(Reply.size())),
        QStringLiteral("the version reply"));
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("version"))
        throw trv::Exception(QStringLiteral("Invalid version data"));
    const trv::IVersionNumberPtr program = trv::TVersionNumberFactory::GetInstance(ProgramVersion);
    const trv::IVersionNumberPtr service = trv::TVersionNumberFactory::GetInstance(trv::XmlReadText(root));
    return service->CompareTo(*program) > 0;
}

bool TUpdateCheck::Check()
{
    try {
        FIsUpdateAvailable = IsNewer(trv::HttpRequestSync(QStringLiteral("GET"), Url(), {}), FProgramVersion);
        return true;
    } catch (const std::exception& e) {
        TLogger::Instance().LogError(QStringLiteral("The update check failed: ") +
                                     QString::fromUtf8(e.what()));
        return false;
    }
}

void TUpdateCheck::CheckAsync(std::function<void(bool UpdateAvailable)> OnResult, const QObject* Owner)
{
    const QString version = FProgramVersion;
    // Runs inside the request's main-thread callback: nothing may escape.
    auto deliver = [OnResult](bool Value) {
        try {
            if (OnResult)
                OnResult(Value);
        } catch (const std::exception& e) {
            TLogger::Instance().LogError(QStringLiteral("Handling the update check's result failed: ") +
                                         QString::fromUtf8(e.what()));
        }
    };
    trv::HttpRequest(
        QStringLiteral("GET"), Url(), {},
        [deliver, version](const trv::TByteArray& Data) {
            bool newer = false;
            try {
                newer = IsNewer(Data, version);
            } catch (const std::exception& e) {
                TLogger::Instance().LogError(QStringLiteral("The update check failed: ") +
                                             QString::fromUtf8(e.what()));
            }
            deliver(newer);
        },
        [deliver](const QString& Error) {
            TLogger::Instance().LogError(QStringLiteral("The update check failed: ") + Error);
            deliver(false);
        },
        {}, Owner);
}

} // namespace skv
