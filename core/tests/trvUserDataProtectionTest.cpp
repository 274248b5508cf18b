#include "trvUserDataProtection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace trv;

TEST(UserDataProtection, RoundTripsAndHidesTheClearText)
{
    const QString Secret = QStringLiteral("pässwörd 1");
    const QString Protected = TUserDataProtection::ProtectText(Secret);
    EXPECT_TRUE(Protected.startsWith(TUserDataProtection::Marker()));
    EXPECT_FALSE(Protected.contains(Secret));
    // A fresh nonce every time.
    EXPECT_NE(TUserDataProtection::ProtectText(Secret), Protected);

    QString Clear;
    ASSERT_TRUE(TUserDataProtection::UnprotectText(Protected, Clear));
    EXPECT_EQ(Clear, Secret);

    struct stat St
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(TUserDataProtection::KeyFileName()).constData(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);
    EXPECT_EQ(St.st_size, 32);
}

TEST(UserDataProtection, RefusesTextsItCannotOpen)
{
    const QString Protected = TUserDataProtection::ProtectText(QStringLiteral("abc"));
    QString Tampered = Protected;
    const qsizetype At = TUserDataProtection::Marker().size() + 20;
    Tampered[At] = Tampered[At] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    const QString Cases[] = {
        QStringLiteral("plain old password"),                   // no marker: not protected
        Tampered,                                               // fails authentication
        TUserDataProtection::Marker() + QStringLiteral("AAAA"), // too short
    };
    for (const QString& Text : Cases) {
        QString Clear = QStringLiteral("untouched");
        EXPECT_FALSE(TUserDataProtection::UnprotectText(Text, Clear)) << Text.toStdString();
        EXPECT_EQ(Clear, QStringLiteral("untouched"));
    }
}

TEST(UserDataProtection, AnotherKeyCannotOpenTheText)
{
    const QString Protected = TUserDataProtection::ProtectText(QStringLiteral("abc"));
    // As for a value protected by another user (or a lost key): a new key is
    // made and the old text stays closed.
    ASSERT_TRUE(QFile::remove(TUserDataProtection::KeyFileName()));
    const QString Again = TUserDataProtection::ProtectText(QStringLiteral("abc"));
    QString Clear;
    EXPECT_FALSE(TUserDataProtection::UnprotectText(Protected, Clear));
    EXPECT_TRUE(TUserDataProtection::UnprotectText(Again, Clear));
}
