/*
 * Checks the guards that keep a name taken from data from reaching outside its folder.
 * CheckNameElement looks at one path element, JoinInside adds such an element to a base folder,
 * and both raise EUnsafeName; IsInsideFolder only answers yes or no.
 */
#include "skSafePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sk;

namespace {

TEST(SafePath, RefusesNamesThatLeaveTheFolder)
{
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "..\\x", "/etc", "C:", "C:x", "a\tb"}) {
        EXPECT_THROW(CheckNameElement(QString::fromLatin1(bad), QStringLiteral("Country code")), EUnsafeName)
            << bad;
    }
    // Dots are refused only when they are the whole name, so "..a" and "a..b" pass.
    for (const char* good : {"NZ", "E2.201311", "2", "..a", "a..b", "Nouvelle Calédonie"})
        EXPECT_NO_THROW(CheckNameElement(QString::fromUtf8(good), QStringLiteral("Country code"))) << good;
}

TEST(SafePath, TheMessageNamesTheTextAndItsRole)
{
    try {
        CheckNameElement(QStringLiteral("../x"), QStringLiteral("Country code"));
        FAIL();
    } catch (const EUnsafeName& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Country code \"../x\""))) << e.what();
    }
}

TEST(SafePath, JoinInsideFollowsSymbolicLinks)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString store = tmp.filePath(QStringLiteral("store"));
    const QString outside = tmp.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(QDir().mkpath(outside));
    // The link is store/NZ and its target is the outside folder. As text the joined path lies in
    // the store, so only resolving the link shows that it leaves.
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/NZ")));
    EXPECT_THROW(JoinInside(store, QStringLiteral("NZ"), QStringLiteral("Country code")), EUnsafeName);
    // AU was never created: joining must also work for an entry that does not exist yet.
    EXPECT_EQ(JoinInside(store, QStringLiteral("AU"), QStringLiteral("Country code")),
              store + QStringLiteral("/AU"));
    EXPECT_TRUE(IsInsideFolder(store, store + QStringLiteral("/AU/shp/x.shp")));
    EXPECT_FALSE(IsInsideFolder(store, store));
    EXPECT_FALSE(IsInsideFolder(store, store + QStringLiteral("/../outside/x")));
    // "store2" begins with "store", so comparing bare text prefixes without a separator would
    // wrongly accept it.
    EXPECT_FALSE(IsInsideFolder(store, tmp.filePath(QStringLiteral("store2/x"))));
}

} // namespace
