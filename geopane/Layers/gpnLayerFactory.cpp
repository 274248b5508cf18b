/*
 * Turns a type key into a new layer by asking registered handlers in order. The Register overloads
 * for functions and closures wrap them in a handler and end in the same vector. GetObject and
 * GetSingleton register nothing themselves, so PopulateDefault or Register has to run before
 * CreateLayer can find a handler.
 */
#include "gpnLayerFactory.h"

#include "gpnLayerKinds.h"
#include "trvSysUtils.h"

namespace gpn {

TCreateLayerAnonFuncHandler::TCreateLayerAnonFuncHandler(const QString& LayerType, TCreateLayerAnonFunc Func)
    : FLayerType(LayerType), FFunc(std::move(Func))
{}

std::unique_ptr<TBaseMapLayer> TCreateLayerAnonFuncHandler::CreateLayer(const ILayerManagerPtr& LayerManager)
{
    // An empty function gives null, which a caller of the factory cannot tell from an unknown key.
    return FFunc ? FFunc(LayerManager) : nullptr;
}

bool TCreateLayerAnonFuncHandler::CanCreate(const QString& LayerType) const
{
    return trv::SameText(LayerType, FLayerType);
}

TCreateLayerFuncHandler::TCreateLayerFuncHandler(const QString& LayerType, TCreateLayerFunc Func)
    : TCreateLayerAnonFuncHandler(LayerType, Func ? TCreateLayerAnonFunc(Func) : TCreateLayerAnonFunc())
{}

std::unique_ptr<TBaseMapLayer> TLayerFactoryImpl::CreateLayer(const QString& LayerType,
                                                              const ILayerManagerPtr& LayerManager)
{
    // The first match ends the search even if its function returns null; later handlers for the
    // key are not tried.
    for (const ILayerFactoryHandlerPtr& handler : FHandlers)
        if (handler->CanCreate(LayerType))
            return handler->CreateLayer(LayerManager);
    return nullptr;
}

void TLayerFactoryImpl::Register(const ILayerFactoryHandlerPtr& Item)
{
    if (!Item)
        throw trv::EArgumentNilException(QStringLiteral("Item"));
    FHandlers.push_back(Item);
}

void TLayerFactoryImpl::Register(const QString& LayerType, TCreateLayerFunc Func)
{
    Register(std::make_shared<TCreateLayerFuncHandler>(LayerType, Func));
}

void TLayerFactoryImpl::Register(const QString& LayerType, const TCreateLayerAnonFunc& Func)
{
    Register(std::make_shared<TCreateLayerAnonFuncHandler>(LayerType, Func));
}

ILayerFactoryPtr TLayerFactory::GetObject()
{
    return std::make_shared<TLayerFactoryImpl>();
}

ILayerFactoryPtr TLayerFactory::GetSingleton()
{
    static const ILayerFactoryPtr singleton = GetObject();
    return singleton;
}

void TLayerFactory::PopulateDefault(const ILayerFactoryPtr& Dest)
{
    // Kinds without a Create function are passed over. A second call on the same factory adds the
    // keys again, and the first set goes on answering.
    for (const TLayerKind& kind : DefaultLayerKinds())
        if (kind.Create)
            Dest->Register(kind.Key, kind.Create);
}

} // namespace gpn
