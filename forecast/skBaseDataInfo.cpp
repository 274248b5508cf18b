#include "skBaseDataInfo.h"

#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDomElement>

namespace sk {

void TBaseDataInfoXml::Parse(const QString& Xml, std::unique_ptr<TBaseDataInfo>& Info,
                             TBaseDataInfoStatus& Status)
{
    Info.reset();
    Status = bdiError;
    // A reply that does not read says why; the rest of its faults are the
    // error status.
    const QDomDocument doc =
        trv::XmlParseDocument(Xml.toUtf8(), QStringLiteral("The base-data information reply"));
    try {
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
        if (!trv::XmlHasChild(root, QStringLiteral("version")) ||
            !trv::XmlHasChild(root, QStringLiteral("code")) ||
            !trv::XmlHasChild(root, QStringLiteral("link")))
            throw trv::Exception(QStringLiteral("One or more required child nodes was not found"));
        const QString version = trv::XmlReadChildText(root, QStringLiteral("version"));
        const QString code = trv::XmlReadChildText(root, QStringLiteral("code"));
        const QString link = trv::XmlReadChildText(root, QStringLiteral("link"));
        auto info = std::make_unique<TBaseDataInfo>(code, link, trv::StrToInt(version));
        Info = std::move(info);
        Status = bdiOK;
    } catch (const std::exception&) {
        Info.reset();
        Status = bdiError;
    }
}

} // namespace sk
