#include "trvProxy.h"

#include "trvFileIO.h"
#include "trvMessageBox.h"
#include "trvSpecialFolders.h"
#include "trvSysUtils.h"
#include "trvUserDataProtection.h"
#include "trvXml.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace trv {

namespace {

const QString ProxyRootName = QStringLiteral("proxy-settings");

// The text of a child element; empty when it is missing.
QString ChildText(const QDomElement& Root, const QString& Name)
{
    return Root.firstChildElement(Name).text();
}

void SetChildText(QDomDocument& Doc, QDomElement& Root, const QString& Name, const QString& Value)
{
    QDomElement Child = Doc.createElement(Name);
    Child.appendChild(Doc.createTextNode(Value));
    Root.appendChild(Child);
}

} // namespace

TProxySettings::TProxySettings()
{
    InitFilename();
    RestoreDefaults();
    // The values read before a fault stay; the keeper holds the fault.
    FUnreadFile.Read(FFileName, [this] { LoadSettings(); });
    // The program names a file that did not read whole at its start, and a
    // dialog or a request reads the file afresh: its save adds no second box.
    FUnreadFile.MarkToldElsewhere();
    FChanged = false;
}

TProxySettings::~TProxySettings()
{
    if (!FChanged)
        return;
    try {
        SaveSettings();
    } catch (...) {
        // A destructor never raises; the dialog saves explicitly first.
    }
}

void TProxySettings::SetEnabled(bool Value)
{
    FEnabled = Value;
    FChanged = true;
}

void TProxySettings::SetServer(const QString& Value)
{
    FServer = Value;
    FChanged = true;
}

void TProxySettings::SetPort(int32_t Value)
{
    FPort = Value;
    FChanged = true;
}

void TProxySettings::SetUsername(const QString& Value)
{
    FUserName = Value;
    FChanged = true;
}

void TProxySettings::SetPassword(const QString& Value)
{
    FPassword = Value;
    FPasswordLost.clear();
    FChanged = true;
}

void TProxySettings::Save()
{
    SaveSettings();
}

void TProxySettings::InitFilename()
{
    FFileName.clear();
    const QString Local = TSpecialFolders::GetLocalAppData();
    if (Local.isEmpty())
        return;
    const QString Folder = QDir(Local).filePath(QStringLiteral("Trevalonics/Settings"));
    // Made by the save, which then tells why it cannot be.
    FFileName = QDir(Folder).filePath(QStringLiteral("Proxy Settings.xml"));
}

void TProxySettings::RestoreDefaults()
{
    FEnabled = false;
    FServer.clear();
    FPort = 0;
    FUserName.clear();
    FPassword.clear();
    FPasswordLost.clear();
}

void TProxySettings::LoadSettings()
{
    RestoreDefaults();
    // Only a file can be read or kept; anything else in its place is none.
    if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile())
        return;
    const QDomDocument Doc = XmlLoadDocument(FFileName);
    const QDomElement Root = Doc.documentElement();
    if (Root.isNull())
        throw EXmlDocError(QStringLiteral("it has no root element"));
    // Reading stops at the first value that cannot be read; what was read
    // before it stays.
    const QString EnabledText = Root.attribute(QStringLiteral("enabled"));
    if (!Root.hasAttribute(QStringLiteral("enabled")))
        throw EXmlDocError(QStringLiteral("its root element has no \"enabled\" attribute"));
    bool Enabled = false;
    if (!TryStrToBool(EnabledText, Enabled))
        throw EConvertError(
            QStringLiteral("its \"enabled\" attribute \"%1\" is neither true nor false").arg(EnabledText));
    FEnabled = Enabled;
    FServer = ChildText(Root, QStringLiteral("server"));
    const QString PortText = ChildText(Root, QStringLiteral("port"));
    int32_t Port = 0;
    if (!TryStrToInt(PortText, Port))
        throw EConvertError(QStringLiteral("its port \"%1\" is not a whole number").arg(PortText));
    FPort = Port;
    FUserName = ChildText(Root, QStringLiteral("username"));
    const QString Stored = ChildText(Root, QStringLiteral("password"));
    // Older files hold the password in the clear. A protected one that
    // cannot be opened is no password: sent as it stands it would only be
    // refused as wrong.
    if (!TUserDataProtection::IsProtectedText(Stored))
        FPassword = Stored;
    else
        TUserDataProtection::UnprotectText(Stored, FPassword, &FPasswordLost);
}

QString TProxySettings::PasswordLostText() const
{
    if (FPasswordLost.isEmpty())
        return QString();
    return QStringLiteral("Your saved proxy password must be entered again in the proxy settings: %1.")
        .arg(FPasswordLost);
}

void TProxySettings::SaveSettings()
{
    if (FFileName.isEmpty())
        throw EInOutError(QStringLiteral("The proxy settings folder is not available"));

    QDomDocument Doc;
    Doc.appendChild(
        Doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement Root = Doc.createElement(ProxyRootName);
    Doc.appendChild(Root);
    Root.setAttribute(QStringLiteral("enabled"), FEnabled ? QStringLiteral("-1") : QStringLiteral("0"));
    SetChildText(Doc, Root, QStringLiteral("server"), FServer);
    SetChildText(Doc, Root, QStringLiteral("port"), QString::number(FPort));
    SetChildText(Doc, Root, QStringLiteral("username"), FUserName);

    // The password's key is written with the settings: a key that cannot be
    // made is told as the settings' own failed write is.
    try {
        MakeFolder(QFileInfo(FFileName).absolutePath());
        QString aside;
        SetChildText(Doc, Root, QStringLiteral("password"),
                     FPassword.isEmpty() ? QString() : TUserDataProtection::ProtectText(FPassword, &aside));
        // Told at once: the old key stays set aside whether the file is
        // written or not.
        if (!aside.isEmpty())
            TMsgBox::Info(aside, QStringLiteral("Proxy"));
        FUnreadFile.Save(FFileName, [&] { XmlSaveDocument(Doc, FFileName, sfmOwnerOnly); });
    } catch (const Exception&) {
        std::throw_with_nested(EInOutError(QStringLiteral("The proxy settings could not be written")));
    }
}

void TProxySettings::Apply(THttpProxyParams& Client) const
{
    if (FEnabled) {
        Client.ProxyServer = FServer;
        Client.ProxyPort = FPort;
        Client.BasicAuthentication = Authenticate();
        Client.ProxyUsername = FUserName;
        Client.ProxyPassword = FPassword;
    } else {
        Client = THttpProxyParams();
    }
}

void TProxySettings::ApplyTo(THttpProxyParams& Client)
{
    TProxySettings Settings;
    Settings.Apply(Client);
}

} // namespace trv
