#pragma once

// The ordered layers of a map, shared by the map control that draws them, the
// layer panel that lists them and the host that creates them. Ordinary layers
// are drawn in list order (index 0 at the bottom); special layers belong to
// the map controls' tools. The manager owns both lists, relays each layer's
// change events as its own, keeps the selected layer and the title, and hands
// out unique names.
//
// Every manager list calls its subscribers in subscription order and swallows
// a subscriber's exception, except the map-command list, through which the
// exception reaches the layer that sent the command. The added event comes
// after the layer has entered its list (so GetLayers().Contains tells an
// ordinary layer from a special one), the removed event after it has left
// the list and before it is freed. A subscriber may delete or extract layers
// during either event.

#include "gpnBaseMapLayer.h"
#include "gpnLayerComponentFactory.h"
#include "gpnMapLayerList.h"
#include "trvEventList.h"

#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

namespace trw {
class IResBrowserSourceProvider;
}

namespace gpn {

class ILayerManager;

class TLayerManagerEventList : public trv::TEventList<ILayerManager*>
{
public:
    explicit TLayerManagerEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name) {}
};

class TLayerManagerLayerEventList : public trv::TEventList<ILayerManager*, TBaseMapLayer*>
{
public:
    explicit TLayerManagerLayerEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name) {}
};

class TLayerManagerLayerMovedEventList : public trv::TEventList<ILayerManager*, int, int>
{
public:
    explicit TLayerManagerLayerMovedEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name)
    {}
};

using TPaletteSources = std::vector<std::shared_ptr<trw::IResBrowserSourceProvider>>;

// What the host plugs into a manager.
class ILayerManagerConfig
{
public:
    virtual ~ILayerManagerConfig() = default;
    // The live list of places the colour-scheme pages browse for palettes.
    virtual TPaletteSources& PaletteSources() = 0;
    virtual std::shared_ptr<ILayerComponentFactory> GetLayerComponentFactory() const = 0;
    virtual void SetLayerComponentFactory(const std::shared_ptr<ILayerComponentFactory>& Factory) = 0;
};

class TLayerManagerConfig : public ILayerManagerConfig
{
public:
    TPaletteSources& PaletteSources() override { return FPaletteSources; }
    std::shared_ptr<ILayerComponentFactory> GetLayerComponentFactory() const override
    {
        return FLayerComponentFactory;
    }
    void SetLayerComponentFactory(const std::shared_ptr<ILayerComponentFactory>& Factory) override
    {
        FLayerComponentFactory = Factory;
    }

private:
    TPaletteSources FPaletteSources;
    std::shared_ptr<ILayerComponentFactory> FLayerComponentFactory;
};

class TLayerManagerConfigFactory
{
public:
    static std::shared_ptr<ILayerManagerConfig> GetObject();
};

class ILayerManager
{
public:
    virtual ~ILayerManager() = default;

    virtual TMapLayerList& GetLayers() = 0;
    virtual TMapLayerList& GetSpecialLayers() = 0;
    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& Title) = 0;
    virtual TLayerManagerEventList& GetOnTitleChanged() = 0;
    virtual TLayerManagerLayerEventList& GetOnLayerAdded() = 0;
    virtual TLayerManagerLayerEventList& GetOnLayerRemoved() = 0;
    virtual TLayerManagerLayerEventList& GetOnLayerVisibilityChanged() = 0;
    virtual TLayerManagerLayerEventList& GetOnLayerReadyToDraw() = 0;
    virtual TLayerManagerLayerMovedEventList& GetOnLayerMoved() = 0;
    virtual TLayerManagerLayerEventList& GetOnSelectedLayerChanged() = 0;
    virtual TLayerManagerLayerEventList& GetOnLayerInvalidated() = 0;
    virtual TMapCommandEventList& GetOnMapCommand() = 0;
    virtual std::shared_ptr<ILayerManagerConfig> GetConfig() const = 0;
    // The first special layer whose GetLayerClassName is LayerType exactly.
    virtual TBaseMapLayer* GetSpecialLayerWithType(const QString& LayerType) const = 0;
    virtual TBaseMapLayer* GetSelLayer() const = 0;
    virtual void SetSelLayer(TBaseMapLayer* Value) = 0;
    // BaseName, or the first free "BaseName (n)" from 2 on, among the
    // ordinary layers.
    virtual QString GetNextName(const QString& BaseName) const = 0;
    // The first ordinary layer of that exact name or identity.
    virtual TBaseMapLayer* FindLayer(const QString& Name) const = 0;
    virtual TBaseMapLayer* FindLayer(const QUuid& LayerID) const = 0;
    // False, changing nothing, for bad or equal indexes.
    virtual bool MoveLayer(int CIndex, int NIndex) = 0;
    // Switches the added and removed events off for good.
    virtual void PreventNotify() = 0;
};

using ILayerManagerPtr = std::shared_ptr<ILayerManager>;

class TLayerManager : public ILayerManager
{
public:
    TLayerManager();
    // Removes the ordinary layers, then the special ones, each reported.
    ~TLayerManager() override;
    TLayerManager(const TLayerManager&) = delete;
    TLayerManager& operator=(const TLayerManager&) = delete;

    TMapLayerList& GetLayers() override { return FLayers; }
    TMapLayerList& GetSpecialLayers() override { return FSpecialLayers; }
    QString GetTitle() const override { return FTitle; }
    void SetTitle(const QString& Title) override;
    TLayerManagerEventList& GetOnTitleChanged() override { return FOnTitleChanged; }
    TLayerManagerLayerEventList& GetOnLayerAdded() override { return FOnLayerAdded; }
    TLayerManagerLayerEventList& GetOnLayerRemoved() override { return FOnLayerRemoved; }
    TLayerManagerLayerEventList& GetOnLayerVisibilityChanged() override { return FOnLayerVisibilityChanged; }
    TLayerManagerLayerEventList& GetOnLayerReadyToDraw() override { return FOnLayerReadyToDraw; }
    TLayerManagerLayerMovedEventList& GetOnLayerMoved() override { return FOnLayerMoved; }
    TLayerManagerLayerEventList& GetOnSelectedLayerChanged() override { return FOnSelectedLayerChanged; }
    TLayerManagerLayerEventList& GetOnLayerInvalidated() override { return FOnLayerInvalidated; }
    TMapCommandEventList& GetOnMapCommand() override { return FOnMapComamnd; }
    std::shared_ptr<ILayerManagerConfig> GetConfig() const override { return FConfig; }
    TBaseMapLayer* GetSpecialLayerWithType(const QString& LayerType) const override;
    TBaseMapLayer* GetSelLayer() const override { return FSelectedLayer; }
    void SetSelLayer(TBaseMapLayer* Value) override;
    QString GetNextName(const QString& BaseName) const override;
    TBaseMapLayer* FindLayer(const QString& Name) const override;
    TBaseMapLayer* FindLayer(const QUuid& LayerID) const override;
    bool MoveLayer(int CIndex, int NIndex) override;
    void PreventNotify() override { FPreventNotify = true; }

private:
    struct TRelays
    {
        trv::TEventSubscription Visibility, ReadyToDraw, MapCommand, Invalidated;
    };

    // Sends an event with frees of deleted layers deferred until every
    // subscriber has run.
    template <typename TList, typename... Args> void Send(TList& List, Args... A)
    {
        TDeferFrees Guard(*this);
        List.Send(A...);
    }
    struct TDeferFrees
    {
        explicit TDeferFrees(TLayerManager& M);
        ~TDeferFrees();
        TLayerManager& Manager;
    };

    void LayersNotify(TBaseMapLayer* Layer, TListNotification Action);
    void LayerAdded(TBaseMapLayer* Layer);
    void LayerRemoved(TBaseMapLayer* Layer);
    void Hook(TBaseMapLayer* Layer);
    void Unhook(TBaseMapLayer* Layer);

    TMapLayerList FLayers;
    TBaseMapLayer* FSelectedLayer = nullptr;
    std::shared_ptr<ILayerManagerConfig> FConfig;
    QString FTitle;
    bool FPreventNotify = false;
    TLayerManagerLayerEventList FOnLayerAdded{"TLayerManager.OnLayerAdded"};
    TLayerManagerLayerEventList FOnLayerRemoved{"TLayerManager.OnLayerRemoved"};
    TLayerManagerLayerEventList FOnLayerVisibilityChanged{"TLayerManager.OnLayerVisibilityChanged"};
    TLayerManagerLayerEventList FOnLayerReadyToDraw{"TLayerManager.OnLayerReadyToDraw"};
    TLayerManagerLayerEventList FOnLayerInvalidated{"TLayerManager.OnLayerInvalidated"};
    TLayerManagerLayerMovedEventList FOnLayerMoved{"TLayerManager.OnLayerMoved"};
    TMapLayerList FSpecialLayers;
    TLayerManagerLayerEventList FOnSelectedLayerChanged{"TLayerManager.OnSelectedLayerChanged"};
    TMapCommandEventList FOnMapComamnd;
    TLayerManagerEventList FOnTitleChanged{"TLayerManager.OnTitleChanged"};
    std::map<TBaseMapLayer*, TRelays> FRelays;
};

class TLayerManagerFactory
{
public:
    // A new manager each call.
    static ILayerManagerPtr GetObject();
};

} // namespace gpn
