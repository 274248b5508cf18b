#include "skBaseDataInfo.h"

#include "skXml.h"
#include "trvSysUtils.h"

#include <QDomElement>

namespace sk {

void TBaseDataInfoXml::Parse(const QString& Xml, std::unique_ptr<TBaseDataInfo>& Info,
                             TBaseDataInfoStatus& Status)
{
    Info.reset();
    Status = bdiError;
    try {
        const QDomDocument doc = ParseXmlText(Xml);
        const QDomElement root = doc.documentElement();
        if (root.isNull() || root.tagName() != QLatin1String("info") ||
            !root.hasAttribute(QStringLiteral("status")))
            return;
        const QString status = root.attribute(QStringLiteral("status"));
        if (status == QLatin1String("NotFound")) {
            Status = bdiNotFound;
            return;
        }
        if (status != QLatin1String("OK"))
            return;
        const QDomElement version = root.firstChildElement(QStringLiteral("version"));
        const QDomElement code = root.firstChildElement(QStringLiteral("code"));
        const QDomElement link = root.firstChildElement(QStringLiteral("link"));
        if (version.isNull() || code.isNull() || link.isNull())
            throw trv::Exception(QStringLiteral("One or more required child nodes was not found"));
        auto info = std::make_unique<TBaseDataInfo>(code.text(), link.text(), trv::StrToInt(version.text()));
        Info = std::move(info);
        Status = bdiOK;
    } catch (const std::exception&) {
        Info.reset();
        Status = bdiError;
    }
}

} // namespace sk
