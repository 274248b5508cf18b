/*
 * Tests a layer manager through the order of the events it raises and the life of the layers it
 * owns. The test layer and the fixture write into one shared log, so a single comparison covers
 * the manager's events, the layer's removal hook and its destruction. A typical test adds layers,
 * clears the log to drop the added entries, performs an action and compares the sequence.
 * Subscribers that a test adds run after the fixture's own. Pointers returned by Add are
 * non-owning and end with the layer's removal, unless Extract has handed the layer over.
 */
#include "gpnLayerManager.h"
#include "TestSupport.h"
#include "gpnBaseLayerManagerLayer.h"
#include "nrkLatLonWorldSystem.h"
#include "trvExceptions.h"

#include <QPointer>

#include <stdexcept>

using namespace gpn;

namespace {

using TLog = std::vector<std::string>;

// Null is a regular input: when the selection is cleared, the event carries no layer and the log
// reads "selected nil".
std::string ManagedLayerName(const TBaseMapLayer* L)
{
    return L ? L->LayerName().toStdString() : std::string("nil");
}

// A layer bound to a manager; logs its removal hook and its end.
class TTestLayer : public TBaseLayerManagerLayer
{
public:
    // Without a log the layer stays silent. ClassName can be set freely so that one type can stand
    // in for any kind the manager looks up, such as TSelectionLayer.
    TTestLayer(const ILayerManagerPtr& Manager, const QString& Name, TLog* Log = nullptr,
               const QString& ClassName = QStringLiteral("TTestLayer"))
        : TBaseLayerManagerLayer(Manager), FLog(Log), FClassName(ClassName)
    {
        SetLayerName(Name);
    }
    // The name is still readable here because the base class is destroyed after this body. The log
    // must outlive the layer.
    ~TTestLayer() override
    {
        if (FLog)
            FLog->push_back("freed " + ManagedLayerName(this));
    }

    QString GetLayerTypeName() const override { return QStringLiteral("Test"); }
    QString ClassName() const override { return FClassName; }
    // Adds " listed" if the layer is still in the ordinary list when the hook runs. The expected
    // logs hold no such suffix, which pins down that the layer leaves the list first.
    void BeforeLayerManagerRemoved(ILayerManager& Manager) override
    {
        if (FLog)
            FLog->push_back("before removed " + ManagedLayerName(this) +
                            (Manager.GetLayers().Contains(this) ? " listed" : ""));
    }

private:
    TLog* FLog;
    QString FClassName;
};

// A manager whose every event is logged; layers log their removal hook and
// their end into the same log.
struct Fixture
{
    // The log outlives the manager, which logs its layers' removal as it goes.
    TLog Log;
    // Before the manager, so they still hear it remove its layers as it goes.
    std::vector<trv::TEventSubscription> Subscriptions;
    ILayerManagerPtr Manager = TLayerManagerFactory::GetObject();
    // Handlers still run while the Manager member is being destroyed, so they compare the sender
    // with this plain copy instead of reading the smart pointer. It has to follow Manager, from
    // which it is initialised.
    ILayerManager* const Raw = Manager.get();

    Fixture()
    {
        ILayerManager& M = *Manager;
        // Makes one handler per event: LayerEvent("added") returns a closure that logs "added
        // Rain" for a layer named Rain. The closures keep this, so a fixture must not be copied or
        // moved once built.
        const auto LayerEvent = [this](const char* What) {
            return [this, What](ILayerManager* Sender, TBaseMapLayer* L) {
                EXPECT_EQ(Sender, Raw);
                Log.push_back(std::string(What) + " " + ManagedLayerName(L));
            };
        };
        Subscriptions.push_back(M.GetOnLayerAdded().Add(LayerEvent("added")));
        Subscriptions.push_back(M.GetOnLayerRemoved().Add(LayerEvent("removed")));
        Subscriptions.push_back(M.GetOnLayerVisibilityChanged().Add(LayerEvent("visibility")));
        Subscriptions.push_back(M.GetOnLayerReadyToDraw().Add(LayerEvent("ready")));
        Subscriptions.push_back(M.GetOnLayerInvalidated().Add(LayerEvent("invalidated")));
        Subscriptions.push_back(M.GetOnSelectedLayerChanged().Add(LayerEvent("selected")));
        Subscriptions.push_back(M.GetOnLayerMoved().Add([this](ILayerManager*, int From, int To) {
            Log.push_back("moved " + std::to_string(From) + " " + std::to_string(To));
        }));
        Subscriptions.push_back(M.GetOnTitleChanged().Add(
            [this](ILayerManager* Sender) { Log.push_back("title " + Sender->GetTitle().toStdString()); }));
        Subscriptions.push_back(M.GetOnMapCommand().Add([this](TBaseMapLayer* L, TLayerMapCommand, void*) {
            Log.push_back("command " + ManagedLayerName(L));
        }));
    }

    TTestLayer* Add(const QString& LayerName)
    {
        return Manager->GetLayers().Add(std::make_unique<TTestLayer>(Manager, LayerName, &Log));
    }

    std::vector<std::string> Names(TMapLayerList& List)
    {
        std::vector<std::string> R;
        for (TBaseMapLayer* L : List.ToVector())
            R.push_back(ManagedLayerName(L));
        return R;
    }
};

TWorldMapArea ManagerArea()
{
    return TWorldMapArea(TMapArea(170, -30, 180, -50), TLatLonWorldSystemFactory::GetObject());
}

} // namespace

TEST(LayerManagerTest, LayersKeepTheirInsertionOrder)
{
    Fixture F;
    TTestLayer* Raster = F.Add("Raster");
    F.Add("Places");
    F.Manager->GetLayers().Insert(0, std::make_unique<TTestLayer>(F.Manager, "Base"));
    EXPECT_EQ(F.Names(F.Manager->GetLayers()), (std::vector<std::string>{"Base", "Raster", "Places"}));
    EXPECT_EQ(F.Manager->GetLayers().IndexOf(Raster), 1);
    EXPECT_EQ(F.Manager->FindLayer(QStringLiteral("Raster")), Raster);
    EXPECT_EQ(F.Manager->FindLayer(QStringLiteral("raster")), nullptr);
    EXPECT_EQ(F.Manager->FindLayer(Raster->LayerID()), Raster);
    EXPECT_EQ(F.Manager->FindLayer(QUuid::createUuid()), nullptr);
    EXPECT_EQ(Raster->GetLayerManager(), F.Manager);
    EXPECT_TRUE(Raster->IsLMSet());

    EXPECT_THROW(F.Manager->GetLayers().Insert(5, std::make_unique<TTestLayer>(F.Manager, "Far")),
                 trv::EArgumentOutOfRangeException);
    EXPECT_THROW(F.Manager->GetLayers().Items(3), trv::EArgumentOutOfRangeException);
    EXPECT_THROW(F.Manager->GetLayers().Insert(0, nullptr), trv::EArgumentNilException);
}

TEST(LayerManagerTest, SpecialLayersAreFoundOnlyByKind)
{
    Fixture F;
    auto* Selection = F.Manager->GetSpecialLayers().Add(
        std::make_unique<TTestLayer>(F.Manager, "Shapes", &F.Log, QStringLiteral("TSelectionLayer")));
    F.Manager->GetSpecialLayers().Add(
        std::make_unique<TTestLayer>(F.Manager, "Second", &F.Log, QStringLiteral("TSelectionLayer")));
    EXPECT_EQ(F.Log, (TLog{"added Shapes", "added Second"}));
    // The key is the class name without its leading T and is matched with case. Two layers fit,
    // and the one added first is returned.
    EXPECT_EQ(F.Manager->GetSpecialLayerWithType("SelectionLayer"), Selection);
    EXPECT_EQ(F.Manager->GetSpecialLayerWithType("TSelectionLayer"), nullptr);
    EXPECT_EQ(F.Manager->GetSpecialLayerWithType("selectionlayer"), nullptr);
    // Special layers are neither found by name nor counted for names.
    EXPECT_EQ(F.Manager->FindLayer(QStringLiteral("Shapes")), nullptr);
    EXPECT_EQ(F.Manager->FindLayer(Selection->LayerID()), nullptr);
    EXPECT_EQ(F.Manager->GetNextName("Shapes"), "Shapes");
    // Their events are relayed like those of ordinary layers.
    F.Log.clear();
    Selection->SetIsVisible(false);
    EXPECT_EQ(F.Log, TLog{"visibility Shapes"});
}

// A free plain name is used as it is; otherwise the lowest free number from 2 upwards is appended.
// With "Shapes" and "Shapes (3)" taken, the gap gives "Shapes (2)", and "shapes" does not collide
// because case counts.
TEST(LayerManagerTest, NextNames)
{
    struct Case
    {
        std::vector<QString> Layers;
        const char* Expected;
    } Cases[] = {
        {{}, "Shapes"},
        {{"Shapes", "Shapes (2)"}, "Shapes (3)"},
        {{"Shapes (2)"}, "Shapes"},
        {{"Shapes", "Shapes (3)"}, "Shapes (2)"},
        {{"shapes"}, "Shapes"},
    };
    for (const Case& C : Cases) {
        Fixture F;
        for (const QString& N : C.Layers)
            F.Add(N);
        EXPECT_EQ(F.Manager->GetNextName("Shapes"), C.Expected) << C.Layers.size();
    }
}

// To is the index in the finished order, not a gap between layers: moving 0 to 2 takes A out,
// leaving B, C, and puts it at index 2, giving B, C, A. With three layers the valid indexes are 0
// to 2; an index outside them, or a move onto itself, returns false, keeps the order and raises no
// event.
TEST(LayerManagerTest, MoveLayer)
{
    struct Case
    {
        int From, To;
        bool Ok;
        std::vector<std::string> Order;
    } Cases[] = {
        {0, 0, false, {"A", "B", "C"}}, {-1, 0, false, {"A", "B", "C"}}, {0, 3, false, {"A", "B", "C"}},
        {3, 0, false, {"A", "B", "C"}}, {2, 0, true, {"C", "A", "B"}},   {0, 2, true, {"B", "C", "A"}},
        {1, 2, true, {"A", "C", "B"}},
    };
    for (const Case& C : Cases) {
        Fixture F;
        for (const char* N : {"A", "B", "C"})
            F.Add(N);
        F.Log.clear();
        EXPECT_EQ(F.Manager->MoveLayer(C.From, C.To), C.Ok) << C.From << " " << C.To;
        EXPECT_EQ(F.Names(F.Manager->GetLayers()), C.Order) << C.From << " " << C.To;
        const TLog Expected =
            C.Ok ? TLog{"moved " + std::to_string(C.From) + " " + std::to_string(C.To)} : TLog{};
        EXPECT_EQ(F.Log, Expected);
    }
}

TEST(LayerManagerTest, InsertAndDeleteInTheirOrder)
{
    Fixture F;
    TTestLayer* L = F.Add("Rain");
    EXPECT_EQ(F.Log, TLog{"added Rain"});

    // The relays are in place.
    F.Log.clear();
    L->SetIsVisible(false);
    L->Invalidate();
    L->SetLayerArea(ManagerArea());
    L->GotoExtendMenuItem_Click(nullptr);
    EXPECT_EQ(F.Log, (TLog{"visibility Rain", "ready Rain", "invalidated Rain", "command Rain"}));

    // Deleting: the removed event (the layer already out of its list but
    // alive), the layer's own hook, then the layer is freed.
    F.Log.clear();
    F.Manager->GetLayers().Delete(0);
    EXPECT_EQ(F.Log, (TLog{"removed Rain", "before removed Rain", "freed Rain"}));
}

TEST(LayerManagerTest, AnExtractedLayerForgetsItsManager)
{
    Fixture F;
    TTestLayer* L = F.Add("Rain");
    F.Log.clear();
    // Extract takes the layer out like a removal but hands ownership to the caller, so the log has
    // no freed entry until Out is reset.
    std::unique_ptr<TBaseMapLayer> Out = F.Manager->GetLayers().Extract(L);
    ASSERT_EQ(Out.get(), L);
    EXPECT_EQ(F.Log, (TLog{"removed Rain", "before removed Rain"}));
    EXPECT_FALSE(L->IsLMSet());
    EXPECT_EQ(L->GetLayerManager(), nullptr);
    // No relays any more.
    F.Log.clear();
    L->SetIsVisible(false);
    L->Invalidate();
    EXPECT_TRUE(F.Log.empty());
    // L is still alive in Out but no longer listed. Asking for it again is answered with null and
    // -1 and raises no events.
    EXPECT_EQ(F.Manager->GetLayers().Extract(L), nullptr);
    EXPECT_EQ(F.Manager->GetLayers().Remove(L), -1);
    Out.reset();
    EXPECT_EQ(F.Log, TLog{"freed Rain"});
}

TEST(LayerManagerTest, SelectionAndTitle)
{
    Fixture F;
    TTestLayer* A = F.Add("A");
    TTestLayer* B = F.Add("B");
    F.Log.clear();
    // Setting the same value again is not a change: three selections log two entries and two
    // titles log one.
    F.Manager->SetSelLayer(A);
    F.Manager->SetSelLayer(A);
    F.Manager->SetSelLayer(B);
    EXPECT_EQ(F.Manager->GetSelLayer(), B);
    F.Manager->SetTitle("Map 1");
    F.Manager->SetTitle("Map 1");
    EXPECT_EQ(F.Log, (TLog{"selected A", "selected B", "title Map 1"}));

    // The selection never outlives its layer.
    F.Log.clear();
    F.Manager->GetLayers().Remove(B);
    EXPECT_EQ(F.Manager->GetSelLayer(), nullptr);
    EXPECT_EQ(F.Log, (TLog{"removed B", "before removed B", "selected nil", "freed B"}));
}

TEST(LayerManagerTest, PreventNotifySilencesOnlyAddedAndRemoved)
{
    Fixture F;
    F.Manager->PreventNotify();
    TTestLayer* L = F.Add("Rain");
    // The layer was hooked up although its added event was held back, so this change still reaches
    // the manager.
    L->SetIsVisible(false);
    F.Manager->GetLayers().Remove(L);
    // Without the removed event the layer is not told that it left.
    EXPECT_EQ(F.Log, (TLog{"visibility Rain", "freed Rain"}));
}

TEST(LayerManagerTest, ManagerEventsSwallowErrorsButMapCommandsPassThemOn)
{
    Fixture F;
    TLog Late;
    // Throws a plain standard exception in the middle of the event. The manager absorbs it and
    // goes on to the next subscriber, and Add still returns the layer.
    const trv::TEventSubscription LayerAddedSub = F.Manager->GetOnLayerAdded().Add(
        [](ILayerManager*, TBaseMapLayer*) { throw std::runtime_error("fails"); });
    const trv::TEventSubscription LayerAddedSub2 = F.Manager->GetOnLayerAdded().Add(
        [&](ILayerManager*, TBaseMapLayer* L) { Late.push_back("added " + ManagedLayerName(L)); });
    TTestLayer* L = F.Add("Rain");
    EXPECT_EQ(Late, TLog{"added Rain"});
    // The layer is hooked although a subscriber failed.
    F.Log.clear();
    L->SetIsVisible(false);
    EXPECT_EQ(F.Log, TLog{"visibility Rain"});

    L->SetLayerArea(ManagerArea());
    // Map commands are raised differently: the exception stops the later subscribers and passes
    // through the menu item's callback to whoever called it.
    const trv::TEventSubscription MapCommandSub = F.Manager->GetOnMapCommand().Add(
        [](TBaseMapLayer*, TLayerMapCommand, void*) { throw trv::EAbort(); });
    const trv::TEventSubscription MapCommandSub2 = F.Manager->GetOnMapCommand().Add(
        [&](TBaseMapLayer*, TLayerMapCommand, void*) { Late.push_back("not reached"); });
    TLayerMenuItems Items;
    L->GetContextMenuItems(Items);
    ASSERT_EQ(Items.size(), 1u);
    EXPECT_THROW(Items[0].FEvent(nullptr), trv::EAbort);
    EXPECT_EQ(Late, TLog{"added Rain"});
}

TEST(LayerManagerTest, ASubscriberMayUnsubscribeItselfDuringAnEvent)
{
    Fixture F;
    TLog Seen;
    // Declared ahead of the subscription because the handler captures it by reference. It is read
    // when the event fires, by which time the assignment has filled it in.
    trv::TEventSubscription Once;
    Once = F.Manager->GetOnLayerAdded().Add([&](ILayerManager* M, TBaseMapLayer* L) {
        Seen.push_back("once " + ManagedLayerName(L));
        M->GetOnLayerAdded().Remove(Once);
    });
    const trv::TEventSubscription LayerAddedSub = F.Manager->GetOnLayerAdded().Add(
        [&](ILayerManager*, TBaseMapLayer* L) { Seen.push_back("always " + ManagedLayerName(L)); });
    F.Add("A");
    F.Add("B");
    // For A the self-removal does not cost the next subscriber its turn; for B the first handler
    // is gone.
    EXPECT_EQ(Seen, (TLog{"once A", "always A", "always B"}));
}

TEST(LayerManagerTest, ASubscriberMayDeleteTheAddedLayer)
{
    Fixture F;
    TLog Seen;
    // Subscribed after the fixture's logger, before a late one.
    const trv::TEventSubscription LayerAddedSub =
        F.Manager->GetOnLayerAdded().Add([&](ILayerManager* M, TBaseMapLayer* L) {
            // Removing the layer inside its own added event takes it out of the list at once but
            // must not destroy it yet, as the later subscriber still reads its name. It is freed
            // by the time Add returns, so the pointer Add gives back must not be used.
            if (L->LayerName() == "Doomed")
                M->GetLayers().Remove(L);
        });
    const trv::TEventSubscription LayerAddedSub2 = F.Manager->GetOnLayerAdded().Add([&](ILayerManager* M,
                                                                                        TBaseMapLayer* L) {
        // Still a live object, though no longer listed.
        Seen.push_back("late " + ManagedLayerName(L) + (M->GetLayers().Contains(L) ? " listed" : " gone"));
    });
    F.Add("Doomed");
    EXPECT_EQ(F.Manager->GetLayers().Count(), 0);
    EXPECT_EQ(Seen, (TLog{"late Doomed gone"}));
    EXPECT_EQ(F.Log, (TLog{"added Doomed", "removed Doomed", "before removed Doomed", "freed Doomed"}));
}

TEST(LayerManagerTest, ASubscriberMayDeleteAnotherLayerDuringARelayedEvent)
{
    Fixture F;
    TTestLayer* A = F.Add("A");
    TTestLayer* B = F.Add("B");
    TLog Seen;
    const trv::TEventSubscription LayerVisibilityChangedSub =
        F.Manager->GetOnLayerVisibilityChanged().Add([&](ILayerManager* M, TBaseMapLayer* L) {
            // The layer removed here is not the one the event is about. B goes completely, down to
            // its freeing, and the event for A carries on to the next subscriber.
            if (L == A)
                M->GetLayers().Remove(B);
            if (L == B)
                M->GetLayers().Remove(L);
        });
    const trv::TEventSubscription LayerVisibilityChangedSub2 = F.Manager->GetOnLayerVisibilityChanged().Add(
        [&](ILayerManager*, TBaseMapLayer* L) { Seen.push_back("late " + ManagedLayerName(L)); });
    F.Log.clear();
    A->SetIsVisible(false);
    EXPECT_EQ(F.Names(F.Manager->GetLayers()), std::vector<std::string>{"A"});
    EXPECT_EQ(Seen, TLog{"late A"});
    EXPECT_EQ(F.Log, (TLog{"visibility A", "removed B", "before removed B", "freed B"}));

    // A layer removing itself: later subscribers are still told, then it goes.
    F.Log.clear();
    Seen.clear();
    // Runs after the late handler and before the last one, which reads the name of a layer already
    // removed; freeing must wait for it.
    const trv::TEventSubscription LayerVisibilityChangedSub3 = F.Manager->GetOnLayerVisibilityChanged().Add(
        [&](ILayerManager* M, TBaseMapLayer* L) { M->GetLayers().Remove(L); });
    const trv::TEventSubscription LayerVisibilityChangedSub4 = F.Manager->GetOnLayerVisibilityChanged().Add(
        [&](ILayerManager*, TBaseMapLayer* L) { Seen.push_back("last " + ManagedLayerName(L)); });
    A->SetIsVisible(true);
    EXPECT_EQ(F.Manager->GetLayers().Count(), 0);
    EXPECT_EQ(Seen, (TLog{"late A", "last A"}));
    EXPECT_EQ(F.Log, (TLog{"visibility A", "removed A", "before removed A", "freed A"}));
}

TEST(LayerManagerTest, TheManagerRemovesItsLayersWhenItGoes)
{
    TLog Log;
    // Outlives the manager, so it hears the removals the manager's end makes.
    trv::TEventSubscription LayerRemovedSub;
    {
        // Leaving the scope destroys the manager although its layers were built with M, so they
        // must not hold an owning reference to it.
        ILayerManagerPtr M = TLayerManagerFactory::GetObject();
        LayerRemovedSub = M->GetOnLayerRemoved().Add(
            [&](ILayerManager*, TBaseMapLayer* L) { Log.push_back("removed " + ManagedLayerName(L)); });
        M->GetLayers().Add(std::make_unique<TTestLayer>(M, "A", &Log));
        M->GetLayers().Add(std::make_unique<TTestLayer>(M, "B", &Log));
        M->GetSpecialLayers().Add(std::make_unique<TTestLayer>(M, "S", &Log));
    }
    // Each layer goes through removed, hook and freed before the next one starts; ordinary layers
    // go in list order, then the special one.
    EXPECT_EQ(Log, (TLog{"removed A", "before removed A", "freed A", "removed B", "before removed B",
                         "freed B", "removed S", "before removed S", "freed S"}));

    // A layer that outlives its manager forgets it and frees cleanly.
    std::unique_ptr<TBaseMapLayer> Kept;
    {
        ILayerManagerPtr M = TLayerManagerFactory::GetObject();
        TTestLayer* L = M->GetLayers().Add(std::make_unique<TTestLayer>(M, "Kept"));
        Kept = M->GetLayers().Extract(L);
    }
    EXPECT_FALSE(static_cast<TTestLayer*>(Kept.get())->IsLMSet());
    Kept.reset();
}

TEST(LayerManagerTest, ALayerNeedsItsManager)
{
    try {
        // The base constructor throws, so FAIL is reached only if the null check does not work. A
        // try block is used because two fields of the exception are compared.
        TTestLayer L(nullptr, "Orphan");
        FAIL() << "a layer without a manager was made";
    } catch (const trv::EExArgumentNilException& E) {
        EXPECT_EQ(E.Message(), "LayerManager");
        EXPECT_EQ(E.TypeAndMethod(), "TBaseLayerManagerLayer.Create");
    }
    ILayerManagerPtr M = TLayerManagerFactory::GetObject();
    // Being bound to a manager and being in its list are separate: the constructor does the first,
    // Add the second. This layer was never added, so the test owns it on the stack.
    TTestLayer L(M, "Unattached");
    EXPECT_TRUE(L.IsLMSet());
    EXPECT_FALSE(M->GetLayers().Contains(&L));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::ENotSupportedException>(
        [&] { L.Duplicate(); }, "This layer type does not support this type of layer duplication"));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::ENotSupportedException>([&] { L.Duplicate(M); },
                                                                        "Duplication method not provided"));
}

TEST(LayerManagerTest, AFailingRemovalHookDoesNotStopTheRemoval)
{
    Fixture F;
    // Replaces the logging hook with one that throws, which is why the log has no "before removed"
    // entry. The inherited destructor still logs the freeing.
    struct TFailingLayer : TTestLayer
    {
        using TTestLayer::TTestLayer;
        void BeforeLayerManagerRemoved(ILayerManager&) override
        {
            throw trv::EInvalidOperation("hook failed");
        }
    };
    auto* L = F.Manager->GetLayers().Add(std::make_unique<TFailingLayer>(F.Manager, "Bad", &F.Log));
    F.Manager->SetSelLayer(L);
    F.Log.clear();
    // The hook's exception must not leave Remove. The rest of the removal still runs, clearing the
    // selection and freeing the layer, so L is dangling afterwards.
    F.Manager->GetLayers().Remove(L);
    EXPECT_EQ(F.Manager->GetLayers().Count(), 0);
    EXPECT_EQ(F.Manager->GetSelLayer(), nullptr);
    EXPECT_EQ(F.Log, (TLog{"removed Bad", "selected nil", "freed Bad"}));
}

TEST(LayerManagerTest, ConfigurationIsPerManager)
{
    ILayerManagerPtr A = TLayerManagerFactory::GetObject();
    ILayerManagerPtr B = TLayerManagerFactory::GetObject();
    // Stops the test if there is no configuration, because the lines below dereference it. A new
    // manager starts without a component factory or palette sources.
    ASSERT_TRUE(A->GetConfig());
    EXPECT_NE(A->GetConfig(), B->GetConfig());
    EXPECT_EQ(A->GetConfig()->GetLayerComponentFactory(), nullptr);
    EXPECT_TRUE(A->GetConfig()->PaletteSources().empty());
    EXPECT_EQ(A->GetTitle(), "");
    EXPECT_EQ(A->GetSelLayer(), nullptr);
}
