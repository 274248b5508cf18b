/*
 * Both layer lists report to LayersNotify. For an added layer it sends the event and then hooks
 * the layer's own events, which are passed on through Send; for a removed one it sends the event,
 * then drops the hooks and the selection. Guards in Send and LayersNotify put off frees, so that a
 * layer removed by one subscriber can still be handed to the next.
 */
#include "gpnLayerManager.h"

#include "trvMessageBox.h"

#include <QLoggingCategory>
#include <QPointer>

namespace gpn {

using namespace trv;

namespace {
Q_LOGGING_CATEGORY(LayerManagerLog, "geopane.layermanager")
}

std::shared_ptr<ILayerManagerConfig> TLayerManagerConfigFactory::GetObject()
{
    return std::make_shared<TLayerManagerConfig>();
}

ILayerManagerPtr TLayerManagerFactory::GetObject()
{
    return std::make_shared<TLayerManager>();
}

TLayerManager::TDeferFrees::TDeferFrees(TLayerManager& M) : Manager(M)
{
    // Both lists are held, since a subscriber to an event of one may remove layers from the other.
    // Guards nest, so each Begin needs its End.
    Manager.FLayers.BeginDeferFree();
    Manager.FSpecialLayers.BeginDeferFree();
}

TLayerManager::TDeferFrees::~TDeferFrees()
{
    Manager.FLayers.EndDeferFree();
    Manager.FSpecialLayers.EndDeferFree();
}

TLayerManager::TLayerManager() : FConfig(TLayerManagerConfigFactory::GetObject())
{
    const auto Handler = [this](TBaseMapLayer* Layer, TListNotification Action) {
        LayersNotify(Layer, Action);
    };
    FLayers.SetOnNotify(Handler);
    FSpecialLayers.SetOnNotify(Handler);
}

TLayerManager::~TLayerManager()
{
    // Clearing must happen in the destructor's body: the handler uses event lists and FRelays,
    // which are declared after FLayers and would be destroyed before it.
    FLayers.Clear();
    FSpecialLayers.Clear();
}

void TLayerManager::SetTitle(const QString& Title)
{
    if (Title == FTitle)
        return;
    FTitle = Title;
    Send(FOnTitleChanged, this);
}

TBaseMapLayer* TLayerManager::GetSpecialLayerWithType(const QString& LayerType) const
{
    for (TBaseMapLayer* L : FSpecialLayers.ToVector())
        if (L->GetLayerClassName() == LayerType)
            return L;
    return nullptr;
}

void TLayerManager::SetSelLayer(TBaseMapLayer* Value)
{
    if (Value == FSelectedLayer)
        return;
    // Stored before the event, so a subscriber that asks GetSelLayer gets the new layer. The
    // pointer does not own the layer; LayerRemoved resets it.
    FSelectedLayer = Value;
    Send(FOnSelectedLayerChanged, this, Value);
}

QString TLayerManager::GetNextName(const QString& BaseName) const
{
    if (!FindLayer(BaseName))
        return BaseName;
    // With "Roads" and "Roads (2)" taken, "Roads" gives "Roads (3)". An existing number is not
    // parsed: asking for "Roads (2)" then gives "Roads (2) (2)".
    for (int N = 2;; ++N) {
        const QString Name = QString::asprintf("%s (%d)", qUtf8Printable(BaseName), N);
        if (!FindLayer(Name))
            return Name;
    }
}

TBaseMapLayer* TLayerManager::FindLayer(const QString& Name) const
{
    for (TBaseMapLayer* L : FLayers.ToVector())
        if (L->LayerName() == Name)
            return L;
    return nullptr;
}

TBaseMapLayer* TLayerManager::FindLayer(const QUuid& LayerID) const
{
    for (TBaseMapLayer* L : FLayers.ToVector())
        if (L->LayerID() == LayerID)
            return L;
    return nullptr;
}

bool TLayerManager::MoveLayer(int CIndex, int NIndex)
{
    const int N = FLayers.Count();
    if (CIndex < 0 || NIndex < 0 || CIndex == NIndex || CIndex >= N || NIndex >= N)
        return false;
    try {
        FLayers.Move(CIndex, NIndex);
    } catch (const std::exception& E) {
        qCWarning(LayerManagerLog) << "Moving layer" << CIndex << "to" << NIndex << "failed:" << E.what();
        return false;
    }
    Send(FOnLayerMoved, this, CIndex, NIndex);
    return true;
}

void TLayerManager::LayersNotify(TBaseMapLayer* Layer, TListNotification Action)
{
    // A guard inside Send ends with its event, while LayerRemoved still needs the layer
    // afterwards; this outer one lasts until the whole reaction is over.
    TDeferFrees Guard(*this);
    try {
        if (Action == lnAdded)
            LayerAdded(Layer);
        else
            LayerRemoved(Layer);
    } catch (const std::exception& E) {
        // The list change stands; the user hears of the failure.
        qCWarning(LayerManagerLog) << "Reacting to a change of the layer lists failed:" << E.what();
        TMsgBox::Error(QStringLiteral("Error in LayerManager.LayersNotify()"), QStringLiteral("Error"));
    }
}

void TLayerManager::LayerAdded(TBaseMapLayer* Layer)
{
    const QPointer<TBaseMapLayer> Alive(Layer);
    if (!FPreventNotify)
        Send(FOnLayerAdded, this, Layer);
    // A subscriber may have deleted or extracted the layer meanwhile.
    if (!Alive || !(FLayers.Contains(Layer) || FSpecialLayers.Contains(Layer)))
        return;
    // Hooking comes after the added event, so changes the layer reports while those subscribers
    // run are not relayed.
    Hook(Layer);
}

void TLayerManager::LayerRemoved(TBaseMapLayer* Layer)
{
    // PreventNotify silences the event alone; the hooks and the selection are still cleared.
    if (!FPreventNotify)
        Send(FOnLayerRemoved, this, Layer);
    Unhook(Layer);
    if (Layer == FSelectedLayer)
        SetSelLayer(nullptr);
}

void TLayerManager::Hook(TBaseMapLayer* Layer)
{
    // A subscriber that extracts and reinserts the layer during the added event causes a nested
    // LayerAdded, which hooks it first; the outer call then arrives here and must not subscribe
    // twice.
    if (FRelays.count(Layer))
        return;
    TRelays R;
    R.Visibility = Layer->OnVisibilityChanged().Add(
        [this](TBaseMapLayer* L) { Send(FOnLayerVisibilityChanged, this, L); });
    R.ReadyToDraw =
        Layer->OnReadyToDrawCanged().Add([this](TBaseMapLayer* L) { Send(FOnLayerReadyToDraw, this, L); });
    // This relay passes the sending layer as its first argument, where the other three pass the
    // manager.
    R.MapCommand = Layer->OnMapCommand().Add(
        [this](TBaseMapLayer* L, TLayerMapCommand Cmd, void* Data) { Send(FOnMapComamnd, L, Cmd, Data); });
    R.Invalidated =
        Layer->OnInvalidated().Add([this](TBaseMapLayer* L) { Send(FOnLayerInvalidated, this, L); });
    FRelays[Layer] = std::move(R);
}

void TLayerManager::Unhook(TBaseMapLayer* Layer)
{
    FRelays.erase(Layer);
}

} // namespace gpn
