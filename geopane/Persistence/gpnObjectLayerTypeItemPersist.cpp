/*
 * Turns a decoration's key into a persister by comparing it with a fixed set of strings, one after
 * another. The object layer's persister calls it when saving, with the key the decoration reports,
 * and when loading, with the element's "type" attribute.
 */
#include "gpnObjectLayerTypeItemPersist.h"

#include "gpnCompassRoseObjectLayerItemPersist.h"
#include "gpnLegendObjectLayerItemPersist.h"
#include "gpnRectangleObjectTypeItemPersist.h"
#include "gpnShapeLegendObjectLayerItemPersist.h"
#include "gpnTextBoxObjectLayerItemPersist.h"

namespace gpn {

IObjectLayerTypeItemPersistPtr TObjectLayerTypeItemPersistFactory::GetObject(const QString& ObjectType)
{
    if (ObjectType == QLatin1String("COMPASSROSE"))
        return std::make_shared<TCompassRoseObjectLayerItemPersist>();
    if (ObjectType == QLatin1String("TEXT"))
        return std::make_shared<TTextBoxObjectLayerItemPersist>();
    if (ObjectType == QLatin1String("SHAPELEGEND"))
        return std::make_shared<TShapeLegendObjectLayerItemPersist>();
    if (ObjectType == QLatin1String("LEGEND"))
        return std::make_shared<TLegendObjectLayerItemPersist>();
    if (ObjectType == QLatin1String("RECTANGLE"))
        return std::make_shared<TRectangleObjectTypeLayerItemPersist>();
    // An unknown key, or one in another case such as "text", ends here; the object layer's
    // persister then skips that decoration.
    return nullptr;
}

} // namespace gpn
