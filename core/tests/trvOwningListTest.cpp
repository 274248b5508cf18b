#include "trvOwningList.h"

#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

using namespace trv;

namespace {

// An item that writes its name into a shared log when it is freed.
struct TOwningListProbe
{
    TOwningListProbe(QString Name, QStringList& Log) : Name(std::move(Name)), Log(Log) {}
    ~TOwningListProbe() { Log << "free " + Name; }
    QString Name;
    QStringList& Log;
};

using TProbeList = TOwningList<TOwningListProbe>;

const char* ActionName(TListNotification Action)
{
    switch (Action) {
    case lnAdded:
        return "added";
    case lnExtracted:
        return "extracted";
    case lnDeleted:
        return "deleted";
    }
    return "?";
}

// A list whose reports go to Log, each naming the item (which must still be
// alive when it is reported).
struct TOwningListFixture
{
    QStringList Log;
    TProbeList List{[this](TOwningListProbe* Item, TListNotification Action) {
        Log << QStringLiteral("%1 %2").arg(ActionName(Action), Item->Name);
    }};

    TOwningListProbe* Add(const QString& Name)
    {
        return List.Add(std::make_unique<TOwningListProbe>(Name, Log));
    }
};

QString IndexErrorOf(const std::function<void()>& Run)
{
    try {
        Run();
    } catch (const EArgumentOutOfRangeException& E) {
        return E.Message();
    }
    return QStringLiteral("no exception");
}

} // namespace

TEST(OwningList, ReportsEachChangeWhileTheItemLives)
{
    TOwningListFixture F;
    TOwningListProbe* A = F.Add("a");
    TOwningListProbe* B = F.Add("b");
    F.List.Insert(0, std::make_unique<TOwningListProbe>("c", F.Log));
    EXPECT_EQ(F.List.ToVector(), (std::vector<TOwningListProbe*>{F.List[0], A, B}));
    std::unique_ptr<TOwningListProbe> Taken = F.List.Extract(A);
    EXPECT_EQ(Taken.get(), A);
    EXPECT_EQ(F.List.Extract(A), nullptr);
    EXPECT_EQ(F.List.Remove(B), 1);
    EXPECT_EQ(F.List.Remove(B), -1);
    F.List.Clear();
    EXPECT_EQ(F.Log, QStringList({"added a", "added b", "added c", "extracted a", "deleted b", "free b",
                                  "deleted c", "free c"}));
    EXPECT_TRUE(F.List.IsEmpty());
}

TEST(OwningList, EveryBadIndexRaisesTheOneMessage)
{
    TOwningListFixture F;
    F.Add("a");
    const std::function<void()> Bad[] = {
        [&] { F.List.Items(1); },
        [&] { F.List.Items(-1); },
        [&] { F.List.Delete(1); },
        [&] { F.List.Insert(2, std::make_unique<TOwningListProbe>("x", F.Log)); },
        [&] { F.List.Insert(-1, std::make_unique<TOwningListProbe>("y", F.Log)); },
        [&] { F.List.Move(0, 1); },
        [&] { F.List.Move(1, 0); },
    };
    for (const auto& Run : Bad)
        EXPECT_EQ(IndexErrorOf(Run), "Argument out of range");
    EXPECT_THROW(F.List.Insert(0, nullptr), EArgumentNilException);
    EXPECT_EQ(F.List.Count(), 1);
}

TEST(OwningList, DeferredFreesWaitForTheOutermostBatch)
{
    TOwningListFixture F;
    F.Add("a");
    F.Add("b");
    F.Log.clear();
    F.List.BeginDeferFree();
    F.List.BeginDeferFree();
    F.List.Delete(0);
    F.List.EndDeferFree();
    F.List.Delete(0);
    EXPECT_EQ(F.Log, QStringList({"deleted a", "deleted b"}));
    F.List.EndDeferFree();
    EXPECT_EQ(F.Log, QStringList({"deleted a", "deleted b", "free a", "free b"}));
}

TEST(OwningList, AHandlerThatRaisesStillLeavesTheItemFreed)
{
    QStringList Log;
    TProbeList List([&](TOwningListProbe*, TListNotification Action) {
        if (Action == lnDeleted)
            throw EInvalidOperation("refused");
    });
    List.Add(std::make_unique<TOwningListProbe>("a", Log));
    EXPECT_THROW(List.Delete(0), EInvalidOperation);
    EXPECT_EQ(Log, QStringList({"free a"}));
    EXPECT_EQ(List.Count(), 0);

    // Inside a batch it is freed when the batch ends, as any deleted item.
    Log.clear();
    List.Add(std::make_unique<TOwningListProbe>("b", Log));
    List.BeginDeferFree();
    EXPECT_THROW(List.Delete(0), EInvalidOperation);
    EXPECT_TRUE(Log.isEmpty());
    List.EndDeferFree();
    EXPECT_EQ(Log, QStringList({"free b"}));
}

TEST(OwningList, DestroyedListFreesWithoutReports)
{
    QStringList Log;
    {
        TProbeList List([&](TOwningListProbe* Item, TListNotification) { Log << "told " + Item->Name; });
        List.Add(std::make_unique<TOwningListProbe>("a", Log));
        List.BeginDeferFree();
        List.Add(std::make_unique<TOwningListProbe>("b", Log));
        List.Delete(1); // parked in an open batch
        Log.clear();
    }
    EXPECT_EQ(Log, QStringList({"free a", "free b"}));
}

TEST(OwningList, MoveReordersWithoutReports)
{
    TOwningListFixture F;
    TOwningListProbe* A = F.Add("a");
    TOwningListProbe* B = F.Add("b");
    TOwningListProbe* C = F.Add("c");
    F.Log.clear();
    F.List.Move(0, 2);
    EXPECT_EQ(F.List.ToVector(), (std::vector<TOwningListProbe*>{B, C, A}));
    EXPECT_TRUE(F.Log.isEmpty());
}
