/*
 * Turns the text of a base-data reply into a status and, for "OK" only, a new TBaseDataInfo. The
 * checks run from the outside in: the XML itself, the root and its status, the needed children,
 * then the version number. An unexpected root or status returns quietly with bdiError, while an
 * "OK" reply with faulty content raises.
 */
#include "skBaseDataInfo.h"

#include "skUtils.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDomElement>

namespace sk {

void TBaseDataInfoXml::Parse(const QString& Xml, std::unique_ptr<TBaseDataInfo>& Info,
                             TBaseDataInfoStatus& Status)
{
    // Both outputs are set before anything can raise, so an exception or an early return leaves a
    // null Info and never an old object.
    Info.reset();
    Status = bdiError;
    const QString source = QStringLiteral("The base-data information reply");
    const QDomDocument doc = trv::XmlParseDocument(Xml.toUtf8(), source);
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("info") ||
        !root.hasAttribute(QStringLiteral("status")))
        return;
    const QString status = root.attribute(QStringLiteral("status"));
    // The status words are compared with case, so "ok" would end as bdiError.
    if (status == QLatin1String("NotFound")) {
        Status = bdiNotFound;
        return;
    }
    if (status != QLatin1String("OK"))
        return;
    // "OK" without one of its children is a faulty reply: it does not read,
    // and says which child it lacks.
    for (const QString& child : {QStringLiteral("version"), QStringLiteral("code"), QStringLiteral("link")})
        if (!trv::XmlHasChild(root, child))
            throw trv::EXmlDocError(QStringLiteral("%1: \"OK\" without its \"%2\"").arg(source, child));
    const QString version = trv::XmlReadChildText(root, QStringLiteral("version"));
    int32_t number = 0;
    if (!trv::TryStrToInt(version, number))
        throw trv::EConvertError(
            QStringLiteral("%1: the version %2 is not an integer").arg(source, QuotedReplyValue(version)));
    Info = std::make_unique<TBaseDataInfo>(trv::XmlReadChildText(root, QStringLiteral("code")),
                                           trv::XmlReadChildText(root, QStringLiteral("link")), number);
    // Set last, so bdiOK goes together with a filled Info.
    Status = bdiOK;
}

} // namespace sk
