#pragma once

#include <QString>

namespace sk {

enum TLoginStatus
{
    lamError,
    lamInvalidUsernamePassword,
    lamNoAccess,
    lamOK
};

// The signed-in user as the sign-in reply gives it.
class TUserInfo
{
public:
    TUserInfo(QString Name, QString Email, QString AccessToken, QString Level)
        : FName(std::move(Name)), FEmail(std::move(Email)), FAccessToken(std::move(AccessToken)),
          FLevel(std::move(Level))
    {}
    TUserInfo(const TUserInfo& Source) = default;

    const QString& Name() const { return FName; }
    const QString& Email() const { return FEmail; }
    const QString& AccessToken() const { return FAccessToken; }
    const QString& Level() const { return FLevel; }

private:
    QString FName, FEmail, FAccessToken, FLevel;
};

// Reader of the sign-in reply: root "info" with "status" and, with "OK",
// the children "name", "email", "token" and "level".
class TUserInfoXml
{
public:
    // Raises only for text that is not XML.
    static void Parse(const QString& Xml, QString& Name, QString& Email, QString& AccessToken, QString& Level,
                      TLoginStatus& Status);
};

} // namespace sk
