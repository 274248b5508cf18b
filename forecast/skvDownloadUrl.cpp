/*
 * Turns the service's XML answer about a download into an address and a status code. An address is
 * taken only with the status "OK"; other status texts are looked up in a small table.
 */
#include "skvDownloadUrl.h"

#include "trvXml.h"

#include <QDomElement>
#include <utility>

namespace sk {

void TDownloadUrlXml::Parse(const QString& Xml, QString& Url, TDownloadUrlStatus& Status)
{
    // Both results are set before the parse, so a reply that raises, has another root or carries a
    // status outside the table leaves an empty Url and dumError.
    Url.clear();
    Status = dumError;
    const QString source = QStringLiteral("The download address reply");
    const QDomDocument doc = trv::XmlParseDocument(Xml.toUtf8(), source);
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("downloadinfo") ||
        !root.hasAttribute(QStringLiteral("status")))
        return;
    static const std::pair<const char*, TDownloadUrlStatus> errors[] = {
        {"TokenError", dumTokenError},
        {"UserError", dumUserError},
        {"AccessError", dumAccessError},
        {"ForecastNotFound", dumForecastNotFound},
        {"BlobNotFound", dumForecastBlobNotFound},
        {"UrlError", dumUrlError}};
    const QString status = root.attribute(QStringLiteral("status"));
    if (status == QLatin1String("OK")) {
        const QDomElement url = root.firstChildElement(QStringLiteral("url"));
        // Only a missing element raises here; an empty "url" gives dumOK with an empty Url.
        if (url.isNull())
            throw trv::EXmlDocError(QStringLiteral("%1: \"OK\" without its \"url\"").arg(source));
        Url = url.text();
        Status = dumOK;
        return;
    }
    for (const auto& [text, value] : errors) {
        if (status == QLatin1String(text)) {
            Status = value;
            return;
        }
    }
}

} // namespace sk
