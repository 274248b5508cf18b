/*
 * Turns the installation XML into a settings object, or throws through Fail with the source named
 * in the message. LoadFromFile reads the bytes and hands them to Parse, which checks the root, the
 * service address, the key and the links in that order. The first fault ends the parse, so a
 * partly filled object does not reach the caller.
 */
#include "skvInstallSettings.h"

#include "trvXml.h"

#include <QFile>
#include <QUrl>

namespace skv {

namespace {

[[noreturn]] void Fail(const QString& Source, const QString& Why)
{
    // The two-argument form fills both places in one pass, so a "%2" inside a file name is not
    // replaced.
    throw EInstallSettingsError(QStringLiteral("Installation settings %1: %2").arg(Source, Why));
}

trv::TByteArray ParseKey(const QString& Text, const QString& Source)
{
    const QString hex = Text.trimmed();
    // Every character is checked because fromHex skips invalid ones: 30 digits and "zz" have the
    // right length but would give 15 bytes.
    bool ok = hex.size() == 32;
    for (QChar c : hex)
        ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
    // The value itself is never put into the message.
    if (!ok)
        Fail(Source, QStringLiteral("\"signInKey\" must be 32 hexadecimal digits (16 bytes)"));
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return trv::TByteArray(bytes.begin(), bytes.end());
}

} // namespace

std::unique_ptr<TInstallSettings> TInstallSettings::Parse(const QByteArray& Xml, const QString& Source)
{
    QDomDocument doc;
    try {
        doc = trv::XmlParseDocument(Xml, Source);
    } catch (const std::exception& e) {
        Fail(Source, QString::fromUtf8(e.what()));
    }
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("install"))
        Fail(Source, QStringLiteral("the root element is not \"install\""));

    auto out = std::make_unique<TInstallSettings>();
    QString base = trv::XmlGetChildText(root, QStringLiteral("serviceBaseUrl"), QString()).trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    if (base.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        Fail(Source, QStringLiteral("\"serviceBaseUrl\" is not an http or https address: \"%1\"").arg(base));
    out->FServiceBaseUrl = base;

    // Checked apart from the value, so a missing key and a malformed one give different messages.
    if (!trv::XmlHasChild(root, QStringLiteral("signInKey")))
        Fail(Source, QStringLiteral("\"signInKey\" is missing"));
    out->FSignInKey = ParseKey(trv::XmlReadChildText(root, QStringLiteral("signInKey")), Source);

    const QDomNode links = trv::XmlGetChildEx(root, QStringLiteral("links"));
    // The links element may be absent, but a link inside it must have a name.
    if (!links.isNull())
        for (const QDomNode& link : trv::XmlGetChildren(links, QStringLiteral("link"))) {
            const QString name = link.toElement().attribute(QStringLiteral("name"));
            if (name.isEmpty())
                Fail(Source, QStringLiteral("a \"link\" has no \"name\""));
            out->FLinks.insert(name, trv::XmlReadText(link).trimmed());
        }
    out->FMakerName = trv::XmlGetChildText(root, QStringLiteral("makerName"), QString()).trimmed();
    out->FMakerNotice = trv::XmlGetChildText(root, QStringLiteral("makerNotice"), QString()).trimmed();
    return out;
}

std::unique_ptr<TInstallSettings> TInstallSettings::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        Fail(FileName, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    return Parse(file.readAll(), FileName);
}

} // namespace skv
