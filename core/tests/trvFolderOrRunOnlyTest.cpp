#include "trvFolderOrRunOnly.h"

#include "TestSupport.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Made in a folder; refuses one named "refused".
struct TFolderUser
{
    explicit TFolderUser(const QString& Folder) : Folder(Folder)
    {
        if (QFileInfo(Folder).fileName() == QStringLiteral("refused"))
            throw trv::EInOutError(QStringLiteral("Cannot use \"%1\"").arg(Folder));
        QDir().mkpath(Folder);
    }
    QString Folder;
};

} // namespace

// The folder that can be used holds the object; one whose path cannot be
// given, or that the object refuses, leaves it in a temporary folder that
// goes with the holder, and the first cause is kept.
TEST(FolderOrRunOnly, AFolderThatCannotBeUsedGivesWayToOneForTheRun)
{
    const QString usable = trvtest::UserHome() + QStringLiteral("/run-only/usable");
    const QString refused = trvtest::UserHome() + QStringLiteral("/run-only/refused");
    const struct
    {
        const char* Name;
        std::function<QString()> Folder;
        QString Problem;
    } cases[] = {
        {"usable", [&] { return usable; }, QString()},
        {"refused by the object", [&] { return refused; }, QStringLiteral("Cannot use \"%1\"").arg(refused)},
        {"no path", [&]() -> QString { throw trv::EInOutError(QStringLiteral("no per-user folder")); },
         QStringLiteral("no per-user folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString runOnly;
        {
            const trv::TFolderOrRunOnly<TFolderUser> holder(c.Folder);
            EXPECT_EQ(holder.Problem(), c.Problem);
            EXPECT_EQ(holder.IsRunOnly(), !c.Problem.isEmpty());
            if (c.Problem.isEmpty()) {
                EXPECT_EQ(holder->Folder, usable);
                continue;
            }
            runOnly = holder->Folder;
            EXPECT_TRUE(QFileInfo(runOnly).isDir());
            EXPECT_NE(runOnly, refused);
        }
        EXPECT_FALSE(QFileInfo::exists(runOnly)) << "the run's folder outlived its holder";
    }
}
