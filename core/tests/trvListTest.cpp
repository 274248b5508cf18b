/*
 * Checks the list through its public operations, mostly on short lists of strings whose contents
 * are copied out and compared after each step. Queries such as Where, Take, Skip and OrderBy must
 * hand back a new plain list and leave the source as it was, while Sort, Add, Insert and Delete
 * change the list in place. Further tests cover callbacks that throw, that add items during a walk
 * or that compare inconsistently, and derived lists that override item access. Enumeration relies
 * on the list being held by a shared pointer, since the enumerator keeps it alive.
 */
#include "trvList.h"

#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

using namespace trv;

namespace {

using TStrList = TInterfacedList<QString>;

std::shared_ptr<TStrList> ListOf(const QStringList& Items)
{
    return TStrList::CreateFromArray(std::vector<QString>(Items.begin(), Items.end()));
}

// Takes the read-only interface, so the same helper reads the source lists and the lists returned
// by queries.
QStringList Items(const IReadOnlyList<QString>& L)
{
    const auto A = L.ToArray();
    return QStringList(A.begin(), A.end());
}

template <typename F> QString IndexErrorOf(F Call)
{
    return coretest::MessageOf<EArgumentOutOfRangeException>(Call);
}

} // namespace

TEST(InterfacedList, EmptyList)
{
    auto L = TStrList::Create();
    const auto Yes = [](const QString&) { return true; };
    EXPECT_EQ(L->Count(), 0);
    EXPECT_TRUE(L->GetIsEmpty());
    // With no items, All is true even for a test that rejects everything, and Any is false even
    // for one that accepts everything.
    EXPECT_TRUE(L->All([](const QString&) { return false; }));
    EXPECT_FALSE(L->Any(Yes));
    EXPECT_EQ(L->IndexOf("a"), -1);
    EXPECT_FALSE(L->Contains("a"));
    EXPECT_EQ(L->Remove("a"), -1);
    EXPECT_TRUE(L->ToArray().empty());
    EXPECT_EQ(L->FirstOrDefault("D"), "D");
    EXPECT_EQ(L->FirstOrDefault(Yes, "D"), "D");
    // Take may not ask for more items than there are, so 3 fails here while the Take(0) below
    // gives an empty list.
    EXPECT_EQ(IndexErrorOf([&] { L->Take(3); }), "Argument out of range");
    for (const auto& Made :
         {L->Take(0), L->Skip(0), L->Where(Yes),
          L->OrderBy([](const QString&A, const QString&B) { return QString::compare(A, B); })}) {
        ASSERT_TRUE(Made);
        // The cast brings both pointers to the same interface type, so the comparison shows that a
        // new list was made even though both are empty.
        EXPECT_NE(Made.get(), static_cast<IList<QString>*>(L.get()));
        EXPECT_EQ(Made->Count(), 0);
    }
    // Each lambda has a type of its own. Wrapping them in std::function gives the braced list a
    // single element type.
    for (const auto& F :
         {std::function<void()>([&] { L->First(); }), std::function<void()>([&] { L->Last(); })}) {
        try {
            F();
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidOperation& E) {
            EXPECT_EQ(E.Message(), "The list is empty");
        }
    }
}

// One row of the bounds table: which operation to run on the list A, B, C, with what number, and
// the outcome.
struct TakeSkipRow
{
    bool IsTake;
    int Num;
    QStringList Result; // ignored when Fails
    bool Fails;
};

class ListTakeSkip : public testing::TestWithParam<TakeSkipRow>
{
};

TEST_P(ListTakeSkip, Bounds)
{
    const TakeSkipRow& R = GetParam();
    auto L = ListOf({"A", "B", "C"});
    const auto Run = [&] { return R.IsTake ? L->Take(R.Num) : L->Skip(R.Num); };
    if (R.Fails) {
        EXPECT_EQ(IndexErrorOf([&] { Run(); }), "Argument out of range");
    } else {
        EXPECT_EQ(Items(*Run()), R.Result);
    }
    // Checked after failures too: neither a result nor an exception may alter the source list.
    EXPECT_EQ(Items(*L), QStringList({"A", "B", "C"}));
}

// The two operations are lenient at opposite ends. Take treats -1 as 0 but rejects 4 for three
// items, whereas Skip accepts 10 and gives an empty list but rejects -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ListTakeSkip,
    testing::Values(TakeSkipRow{true, 2, {"A", "B"}, false}, TakeSkipRow{true, 3, {"A", "B", "C"}, false},
                    TakeSkipRow{true, 0, {}, false}, TakeSkipRow{true, -1, {}, false},
                    TakeSkipRow{true, 4, {}, true}, TakeSkipRow{false, 1, {"B", "C"}, false},
                    TakeSkipRow{false, 0, {"A", "B", "C"}, false}, TakeSkipRow{false, 3, {}, false},
                    TakeSkipRow{false, 10, {}, false}, TakeSkipRow{false, -1, {}, true}));

TEST(InterfacedList, ChangingOperations)
{
    auto L = ListOf({"x", "y", "x"});
    // Add returns the index of the new item, which is the former count.
    EXPECT_EQ(L->Add("z"), 3);
    // Remove drops only the first match and returns the index it had. The second "x" stays and
    // moves from index 2 to 1, where the next call finds it.
    EXPECT_EQ(L->Remove("x"), 0);
    EXPECT_EQ(Items(*L), QStringList({"y", "x", "z"}));
    EXPECT_EQ(L->Remove("x"), 1);
    EXPECT_EQ(L->Remove("x"), -1);

    L->Prepend("p");
    // An index equal to the count is valid for Insert and appends. One more is out of range.
    L->Insert(L->Count(), "end");
    EXPECT_EQ(Items(*L), QStringList({"p", "y", "z", "end"}));
    EXPECT_EQ(IndexErrorOf([&] { L->Insert(L->Count() + 1, "bad"); }), "Argument out of range");
    EXPECT_EQ(IndexErrorOf([&] { L->Insert(-1, "bad"); }), "Argument out of range");
    // With four items the last valid index is 3, so Delete and GetItem reject 4 although Insert
    // would take it.
    EXPECT_EQ(IndexErrorOf([&] { L->Delete(4); }), "Argument out of range");
    EXPECT_EQ(IndexErrorOf([&] { L->SetItem(-1, "bad"); }), "Argument out of range");
    EXPECT_EQ(IndexErrorOf([&] { L->GetItem(4); }), "Argument out of range");
    // The rejected calls must leave the contents untouched.
    EXPECT_EQ(Items(*L), QStringList({"p", "y", "z", "end"}));

    L->Delete(1);
    L->SetItem(0, "P");
    EXPECT_EQ(Items(*L), QStringList({"P", "z", "end"}));
    EXPECT_EQ(L->First(), "P");
    EXPECT_EQ(L->Last(), "end");
    L->Clear();
    EXPECT_TRUE(L->GetIsEmpty());
}

TEST(InterfacedList, AddRangeAndAddingItself)
{
    auto L = ListOf({"a", "b"});
    L->AddRange(*ListOf({"c"}));
    L->AddArray({});
    EXPECT_EQ(Items(*L), QStringList({"a", "b", "c"}));
    // Source and target are the same list, so only the three items present at the start may be
    // added. A loop that followed the growing count would not end.
    L->AddRange(*L);
    EXPECT_EQ(Items(*L), QStringList({"a", "b", "c", "a", "b", "c"}));
}

TEST(InterfacedList, QueriesAndCaseSensitiveEquality)
{
    auto L = ListOf({"abc", "Bcd", "cde", "bxx"});
    // Case matters here: "Bcd" does not match, which leaves "bxx" at index 3 as the only hit.
    const auto StartsB = [](const QString& S) { return S.startsWith('b'); };
    EXPECT_EQ(L->IndexOf("Abc"), -1);
    EXPECT_EQ(L->IndexOf("abc"), 0);
    EXPECT_EQ(L->Count(StartsB), 1);
    EXPECT_EQ(L->IndexOfMatch(StartsB), 3);
    EXPECT_EQ(L->FirstOrDefault(StartsB, "none"), "bxx");
    EXPECT_EQ(Items(*L->Where([](const QString& S) { return S.contains('c'); })),
              QStringList({"abc", "Bcd", "cde"}));
    EXPECT_FALSE(L->All(StartsB));
    EXPECT_TRUE(L->Any(StartsB));

    int Calls = 0;
    L->Any([&](const QString& S) {
        ++Calls;
        return S == "Bcd";
    });
    // "abc" fails and "Bcd" passes, so the remaining two items are not looked at.
    EXPECT_EQ(Calls, 2); // stops at the first pass

    QStringList Seen;
    L->Each([&](const QString& S) { Seen << S; });
    EXPECT_EQ(Seen, Items(*L));
}

TEST(InterfacedList, OrderByCopiesAndSortSorts)
{
    auto L = ListOf({"c", "a", "b"});
    const TComparison<QString> ByText = [](const QString& A, const QString& B) {
        return QString::compare(A, B);
    };
    EXPECT_EQ(Items(*L->OrderBy(ByText)), QStringList({"a", "b", "c"}));
    EXPECT_EQ(Items(*L), QStringList({"c", "a", "b"}));
    // Swapping the arguments turns the order around and gives a descending sort.
    L->Sort([](const QString& A, const QString& B) { return QString::compare(B, A); });
    EXPECT_EQ(Items(*L), QStringList({"c", "b", "a"}));
}

// A caller's comparison need not be a strict order: "less or equal", one that
// always says "before", or one that contradicts itself must never make the sort
// read outside the list. Every item handed to the comparison is one of the list's.
TEST(InterfacedList, SortStaysInsideTheListWhateverTheComparisonSays)
{
    struct TCase
    {
        const char* Name;
        TComparison<int32_t> Compare;
    };
    // Shared by all calls of the alternating comparison, which answers -1 on odd calls and 1 on
    // even ones, whatever the items are.
    int32_t Calls = 0;
    const std::vector<TCase> Cases = {
        {"less or equal", [](int32_t A, int32_t B) { return A <= B ? -1 : 1; }},
        {"always before", [](int32_t, int32_t) { return -1; }},
        {"alternating", [&Calls](int32_t, int32_t) { return (++Calls % 2) ? -1 : 1; }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A hundred items with just the values 1000, 1001 and 1002 give many equal pairs, and a
        // value read from outside the list would most likely fall outside that narrow range.
        std::vector<int32_t> Values;
        for (int32_t I = 0; I < 100; ++I)
            Values.push_back(1000 + I % 3);
        auto L = TInterfacedList<int32_t>::CreateFromArray(Values);
        bool Outside = false;
        // Looks at both arguments before passing them on, so a stray read is noticed whatever the
        // comparison then answers.
        const TComparison<int32_t> Checked = [&](int32_t A, int32_t B) {
            if (A < 1000 || A > 1002 || B < 1000 || B > 1002)
                Outside = true;
            return C.Compare(A, B);
        };
        L->Sort(Checked);
        EXPECT_FALSE(Outside);
        auto Sorted = L->ToArray();
        // The order after an inconsistent comparison is not defined, so both sides are sorted
        // before they are compared as collections.
        std::sort(Sorted.begin(), Sorted.end());
        std::sort(Values.begin(), Values.end());
        EXPECT_EQ(Sorted, Values); // the same items, none lost or doubled
        auto Ordered = L->OrderBy(Checked)->ToArray();
        EXPECT_FALSE(Outside);
        EXPECT_EQ(Ordered.size(), Values.size());
    }
    // A consistent non-strict order still sorts.
    auto L = TInterfacedList<int32_t>::CreateFromArray({3, 1, 2, 1});
    // For the two items equal to 1 this says "before" both ways and never returns 0, yet the
    // result must be in order.
    L->Sort([](int32_t A, int32_t B) { return A <= B ? -1 : 1; });
    EXPECT_EQ(L->ToArray(), std::vector<int32_t>({1, 1, 2, 3}));
}

TEST(InterfacedList, ErrorsOfCallbacksPassOn)
{
    auto L = ListOf({"a"});
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which is no predicate.
    const auto Throws = [](const QString&) -> bool { throw EAbort(); };
    EXPECT_THROW(L->Where(Throws), EAbort);
    // A single item needs no comparison, so a second one is added to make sure the callback runs.
    L->Add("b");
    EXPECT_THROW(L->OrderBy([](const QString&, const QString&) -> int { throw EAbort(); }), EAbort);
    EXPECT_THROW(L->Each([](const QString&) { throw EAbort(); }), EAbort);
}

TEST(InterfacedList, EnumeratorResetsAndKeepsATemporaryListAlive)
{
    auto E = ListOf({"a", "b"})->GetEnumerator(); // the list itself is a temporary
    // The enumerator starts before the first item, so there is no current item until MoveNext has
    // succeeded. The same holds once it has run past the end.
    EXPECT_THROW(E->GetCurrent(), EArgumentOutOfRangeException);
    ASSERT_TRUE(E->MoveNext());
    EXPECT_EQ(E->GetCurrent(), "a");
    ASSERT_TRUE(E->MoveNext());
    EXPECT_FALSE(E->MoveNext());
    EXPECT_THROW(E->GetCurrent(), EArgumentOutOfRangeException);
    E->Reset();
    ASSERT_TRUE(E->MoveNext());
    EXPECT_EQ(E->GetCurrent(), "a");
}

TEST(InterfacedList, EnumeratorSeesItemsAddedMeanwhile)
{
    auto L = ListOf({"a"});
    QStringList Seen;
    L->Each([&](const QString& S) {
        Seen << S;
        // The walk must look at the current count at each step: "a" adds "a+", that adds "a++",
        // and then the count is 3 and the walk ends.
        if (L->Count() < 3)
            L->Add(S + "+");
    });
    EXPECT_EQ(Seen, QStringList({"a", "a+", "a++"}));
}

TEST(InterfacedList, InterfaceItemsCompareByIdentity)
{
    struct TThing
    {
        int V;
    };
    using TThingPtr = std::shared_ptr<TThing>;
    auto A = std::make_shared<TThing>(TThing{1});
    auto SameValue = std::make_shared<TThing>(TThing{1});
    auto L = TInterfacedList<TThingPtr>::Create();
    L->Add(A);
    EXPECT_EQ(L->IndexOf(SameValue), -1);
    EXPECT_EQ(L->IndexOf(A), 0);
    // One owner is the local variable and the other is the list, so the searches left no copy
    // behind. Clear must release the list's share.
    EXPECT_EQ(A.use_count(), 2);
    L->Clear();
    EXPECT_EQ(A.use_count(), 1);
}

namespace {
// A derived list whose items read upper-cased: the list's own operations go
// through the overridden slot.
class TShoutingList : public TInterfacedList<QString>
{
public:
    QString GetItem(int32_t Index) const override
    {
        // Only reading is changed; the stored text keeps its case.
        return TInterfacedList<QString>::GetItem(Index).toUpper();
    }
};
} // namespace

TEST(InterfacedList, DerivedListsOverridesAreSeenAndQueriesGivePlainLists)
{
    auto L = std::make_shared<TShoutingList>();
    L->AddArray({"a", "b", "c"});
    EXPECT_EQ(Items(*L), QStringList({"A", "B", "C"}));
    EXPECT_EQ(L->First(), "A");
    for (const auto& Made :
         {L->Where([](const QString&) { return true; }), L->Take(2), L->Skip(1),
          L->OrderBy([](const QString&A, const QString&B) { return QString::compare(A, B); })}) {
        // The result of a query is not of the derived class, so its items are no longer converted
        // when read.
        EXPECT_EQ(dynamic_cast<TShoutingList*>(Made.get()), nullptr);
        EXPECT_NE(dynamic_cast<TInterfacedList<QString>*>(Made.get()), nullptr);
    }
    // The plain list still shows upper case because its items were copied as the override returned
    // them.
    EXPECT_EQ(Items(*L->Skip(1)), QStringList({"B", "C"}));

    QStringList Seen;
    for (const QString& S : *L)
        Seen << S;
    EXPECT_EQ(Seen, QStringList({"A", "B", "C"}));
}

TEST(InterfacedList, ListOutsideASharedPointerCannotEnumerate)
{
    TStrList Local;
    Local.Add("a");
    // The enumerator shares ownership of its list, which is impossible for a local object that no
    // shared pointer owns. Adding items works without one.
    EXPECT_THROW(Local.GetEnumerator(), EInvalidOperation);
}
