/*
 * Turns the text of a sign-in reply into a login status and, when that status is "OK", four user
 * fields, by parsing it into a DOM tree and reading the root element.
 */
#include "skvUserInfo.h"

#include "trvXml.h"

#include <QDomDocument>
#include <QDomElement>

namespace sk {

void TUserInfoXml::Parse(const QString& Xml, QString& Name, QString& Email, QString& AccessToken,
                         QString& Level, TLoginStatus& Status)
{
    // Reset before the parse, which can throw: the caller is then left with empty texts and
    // lamError, not values from an earlier call. A status matching no branch, such as "ok" (case
    // counts), ends the same way.
    Name.clear();
    Email.clear();
    AccessToken.clear();
    Level.clear();
    Status = lamError;
    const QDomDocument doc = trv::XmlParseDocument(Xml.toUtf8(), QStringLiteral("The sign-in reply"));
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("info") ||
        !root.hasAttribute(QStringLiteral("status")))
        return;
    const QString status = root.attribute(QStringLiteral("status"));
    if (status == QLatin1String("UserError")) {
        Status = lamInvalidUsernamePassword;
    } else if (status == QLatin1String("AccessError")) {
        Status = lamNoAccess;
    } else if (status == QLatin1String("OK")) {
        // A missing child reads as the empty text.
        Name = root.firstChildElement(QStringLiteral("name")).text();
        Email = root.firstChildElement(QStringLiteral("email")).text();
        AccessToken = root.firstChildElement(QStringLiteral("token")).text();
        Level = root.firstChildElement(QStringLiteral("level")).text();
        Status = lamOK;
    }
}

} // namespace sk
