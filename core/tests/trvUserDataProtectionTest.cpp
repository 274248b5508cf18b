#include "trvUserDataProtection.h"

#include "FileModeScope.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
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

// A key that cannot be made is told with the file or folder that could not
// be written and the system's reason; nothing is left in its place.
TEST(UserDataProtection, AKeyThatCannotBeMadeSaysWhereAndWhy)
{
    const QString Key = TUserDataProtection::KeyFileName();
    const QString Keys = QFileInfo(Key).absolutePath();
    const QString Above = QFileInfo(Keys).absolutePath();
    const QString Denied = QString::fromLocal8Bit(std::strerror(EACCES));
    const struct
    {
        const char* Why;
        // The folder that may not be written: the key's, or the one above it
        // where the key's is still to be made.
        QString Locked;
        QString Words;
    } Cases[] = {
        {"the key's folder cannot be made", Above,
         QStringLiteral("Cannot create the folder \"%1\". %2").arg(Keys, Denied)},
        {"the key's folder may not be written", Keys,
         QStringLiteral("Cannot create file \"%1\". %2").arg(Key, Denied)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        QDir(Keys).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(C.Locked));
        ASSERT_TRUE(QFile::setPermissions(C.Locked, QFile::ReadOwner | QFile::ExeOwner));
        QString Told = QStringLiteral("<no exception>");
        {
            const trvtest::TFileModeScope ModesBind;
            ASSERT_TRUE(ModesBind.Active()) << ModesBind.Error().toStdString();
            try {
                TUserDataProtection::ProtectText(QStringLiteral("secret"));
            } catch (const std::exception& E) {
                Told = MessageWithCauses(E);
            }
        }
        ASSERT_TRUE(QFile::setPermissions(C.Locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        EXPECT_EQ(Told, QStringLiteral("The per-user key could not be created\n") + C.Words);
        EXPECT_FALSE(QFileInfo::exists(Key));
    }
    // With the right to write, the key is made.
    QString Clear;
    EXPECT_TRUE(
        TUserDataProtection::UnprotectText(TUserDataProtection::ProtectText(QStringLiteral("abc")), Clear));
}
