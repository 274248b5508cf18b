#pragma once

// The settings of the installation: the web service's address, the web
// pages the program opens and the key of the saved sign-in. Read from an XML
// file (root "install"; see resources/install.xml).

#include "trvSysUtils.h"
#include "trvType.h"

#include <QMap>
#include <QString>
#include <memory>

namespace skv {

// A settings file that is missing, malformed or holds an unusable value.
class EInstallSettingsError : public trv::Exception
{
public:
    using trv::Exception::Exception;
};

class TInstallSettings
{
public:
    // Source names the text in error messages. Raises EInstallSettingsError.
    static std::unique_ptr<TInstallSettings> Parse(const QByteArray& Xml, const QString& Source);
    static std::unique_ptr<TInstallSettings> LoadFromFile(const QString& FileName);

    // Scheme and host of the web service, without a closing "/".
    const QString& ServiceBaseUrl() const { return FServiceBaseUrl; }
    // The 16-byte key of "sinfo.dat".
    const trv::TByteArray& SignInKey() const { return FSignInKey; }
    // The address of a named web page ("PasswordReset", "AnomaliesHelp",
    // "Download", "Home", "MakerHome"); empty when the file names none.
    QString WebLink(const QString& Name) const { return FLinks.value(Name); }
    const QMap<QString, QString>& WebLinks() const { return FLinks; }
    // The maker's name and notice line of the About box; empty when the
    // file gives none.
    const QString& MakerName() const { return FMakerName; }
    const QString& MakerNotice() const { return FMakerNotice; }

private:
    QString FServiceBaseUrl;
    trv::TByteArray FSignInKey;
    QMap<QString, QString> FLinks;
    QString FMakerName;
    QString FMakerNotice;
};

} // namespace skv
