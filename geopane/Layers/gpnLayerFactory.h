#pragma once

// Creates layers bound to a layer manager from their type key (the class
// name without its leading "T"); the map document reader rebuilds the layers
// it reads through one. Created layers are not inserted: the caller does.

#include "gpnLayerManager.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace gpn {

class TBaseMapLayer;

class ILayerFactoryHandler
{
public:
    virtual ~ILayerFactoryHandler() = default;
    virtual std::unique_ptr<TBaseMapLayer> CreateLayer(const ILayerManagerPtr& LayerManager) = 0;
    virtual bool CanCreate(const QString& LayerType) const = 0;
};

using ILayerFactoryHandlerPtr = std::shared_ptr<ILayerFactoryHandler>;
using TCreateLayerFunc = std::unique_ptr<TBaseMapLayer> (*)(const ILayerManagerPtr& LayerManager);
using TCreateLayerAnonFunc =
    std::function<std::unique_ptr<TBaseMapLayer>(const ILayerManagerPtr& LayerManager)>;

// One type key (compared without regard to case) and the function that makes
// its layers; a plain function and a closure are both held as a closure.
class TCreateLayerAnonFuncHandler : public ILayerFactoryHandler
{
public:
    TCreateLayerAnonFuncHandler(const QString& LayerType, TCreateLayerAnonFunc Func);
    std::unique_ptr<TBaseMapLayer> CreateLayer(const ILayerManagerPtr& LayerManager) override;
    bool CanCreate(const QString& LayerType) const override;

private:
    QString FLayerType;
    TCreateLayerAnonFunc FFunc;
};

class TCreateLayerFuncHandler : public TCreateLayerAnonFuncHandler
{
public:
    TCreateLayerFuncHandler(const QString& LayerType, TCreateLayerFunc Func);
};

class ILayerFactory
{
public:
    virtual ~ILayerFactory() = default;
    // The layer of the first handler that can create LayerType, or null.
    virtual std::unique_ptr<TBaseMapLayer> CreateLayer(const QString& LayerType,
                                                       const ILayerManagerPtr& LayerManager) = 0;
    // A null handler raises EArgumentNilException "Item"; the earlier of two
    // handlers for one type wins.
    virtual void Register(const ILayerFactoryHandlerPtr& Item) = 0;
    virtual void Register(const QString& LayerType, TCreateLayerFunc Func) = 0;
    virtual void Register(const QString& LayerType, const TCreateLayerAnonFunc& Func) = 0;
};

using ILayerFactoryPtr = std::shared_ptr<ILayerFactory>;

class TLayerFactoryImpl : public ILayerFactory
{
public:
    std::unique_ptr<TBaseMapLayer> CreateLayer(const QString& LayerType,
                                               const ILayerManagerPtr& LayerManager) override;
    void Register(const ILayerFactoryHandlerPtr& Item) override;
    void Register(const QString& LayerType, TCreateLayerFunc Func) override;
    void Register(const QString& LayerType, const TCreateLayerAnonFunc& Func) override;

private:
    std::vector<ILayerFactoryHandlerPtr> FHandlers;
};

class TLayerFactory
{
public:
    // A new, empty factory.
    static ILayerFactoryPtr GetObject();
    // One empty factory for the process, made on the first call.
    static ILayerFactoryPtr GetSingleton();
    // Registers the kinds of DefaultLayerKinds that the ordinary list holds:
    // the Idrisi image, vector-file and shapefile layers.
    static void PopulateDefault(const ILayerFactoryPtr& Dest);
};

} // namespace gpn
