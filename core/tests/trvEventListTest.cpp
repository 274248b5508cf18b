#include "trvEventList.h"

#include "trvSysUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

using namespace trv;

TEST(EventList, CallsSubscribersInOrderWithTheArguments)
{
    TEventList<int, const QString&> L(epSwallow);
    QStringList Log;
    L.Add([&](int N, const QString& S) { Log << QString("a%1%2").arg(N).arg(S); });
    L.Add([&](int N, const QString& S) { Log << QString("b%1%2").arg(N).arg(S); });
    L.Send(7, "x");
    EXPECT_EQ(Log, QStringList({"a7x", "b7x"}));
}

TEST(EventList, RemovesOnlyTheTokensSubscription)
{
    TEventList<> L(epPassOn);
    QStringList Log;
    auto Handler = [&] { Log << "h"; };
    const TEventToken T1 = L.Add(Handler);
    const TEventToken T2 = L.Add(Handler);
    EXPECT_NE(T1, T2);
    EXPECT_TRUE(L.Remove(T1));
    EXPECT_FALSE(L.Remove(T1));
    EXPECT_TRUE(L.Contains(T2));
    L.Send();
    EXPECT_EQ(Log, QStringList({"h"}));
    EXPECT_EQ(L.Add(nullptr), 0u);
    EXPECT_EQ(L.Count(), 1);
}

TEST(EventList, TokenOfAnotherListRemovesNothing)
{
    TEventList<> A(epSwallow), B(epSwallow);
    const TEventToken TA = A.Add([] {});
    B.Add([] {});
    EXPECT_FALSE(B.Remove(TA));
    EXPECT_EQ(B.Count(), 1);
}

TEST(EventList, SwallowPolicyRunsTheOthers)
{
    TEventList<> L(epSwallow);
    QStringList Log;
    L.Add([&] { Log << "1"; });
    L.Add([&] { throw EInvalidOperation("boom"); });
    L.Add([&] { throw 5; });
    L.Add([&] { Log << "4"; });
    EXPECT_NO_THROW(L.Send());
    EXPECT_EQ(Log, QStringList({"1", "4"}));
}

// A swallowed exception still leaves its cause in the log: which list, and
// the exception's message (or that it was of no known type).
TEST(EventList, SwallowPolicyLogsTheListAndTheCause)
{
    struct TCase
    {
        const char* ListName;
        std::function<void()> Raise;
        QString Expected;
    };
    const TCase Cases[] = {
        {"TAppModel.OnMapPtChanged", [] { throw EInvalidOperation("places file is locked"); },
         "A subscriber of the event list TAppModel.OnMapPtChanged failed: places file is locked"},
        {"TBaseMapLayer.OnInvalidated", [] { throw 5; },
         "A subscriber of the event list TBaseMapLayer.OnInvalidated failed with an exception of unknown "
         "type"},
        {nullptr, [] { throw EInvalidOperation("boom"); },
         "A subscriber of the event list an unnamed list failed: boom"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Expected.toStdString());
        TEventList<> L(epSwallow, C.ListName);
        L.Add(C.Raise);
        trvtest::TWarningCapture Warnings;
        L.Send();
        EXPECT_EQ(Warnings.Messages(), QStringList{C.Expected});
    }

    // A list that passes errors on logs nothing: the sender hears of it.
    TEventList<> PassOn(epPassOn, "passes on");
    PassOn.Add([] { throw EInvalidOperation("boom"); });
    trvtest::TWarningCapture Warnings;
    EXPECT_THROW(PassOn.Send(), EInvalidOperation);
    EXPECT_TRUE(Warnings.Messages().isEmpty());
}

TEST(EventList, PassOnPolicyStopsAndRethrows)
{
    TEventList<> L(epPassOn);
    QStringList Log;
    L.Add([&] { Log << "1"; });
    L.Add([&] { throw EInvalidOperation("boom"); });
    L.Add([&] { Log << "3"; });
    try {
        L.Send();
        FAIL() << "no exception";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), "boom");
    }
    EXPECT_EQ(Log, QStringList({"1"}));
}

TEST(EventList, ChangesDuringACallAreSafe)
{
    TEventList<> L(epPassOn);
    QStringList Log;
    TEventToken Third = 0;
    TEventToken Self = 0;
    Self = L.Add([&] {
        Log << "first";
        L.Remove(Self);  // removes itself
        L.Remove(Third); // removes a later one: not called this time
        L.Add([&] { Log << "added"; });
    });
    L.Add([&] { Log << "second"; });
    Third = L.Add([&] { Log << "third"; });
    L.Send();
    EXPECT_EQ(Log, QStringList({"first", "second"}));
    Log.clear();
    L.Send();
    EXPECT_EQ(Log, QStringList({"second", "added"}));
}

TEST(EventList, ClearingFromInsideStopsTheRest)
{
    TEventList<> L(epSwallow);
    QStringList Log;
    L.Add([&] {
        Log << "1";
        L.Clear();
    });
    L.Add([&] { Log << "2"; });
    L.Send();
    EXPECT_EQ(Log, QStringList({"1"}));
    EXPECT_TRUE(L.IsEmpty());
}

TEST(EventList, OwnerDestroyedDuringACall)
{
    auto L = std::make_unique<TEventList<>>(epSwallow);
    int Calls = 0;
    L->Add([&] {
        ++Calls;
        L.reset();
    });
    L->Add([&] { ++Calls; });
    L->Send();
    EXPECT_EQ(Calls, 1);
}
