/*
 * Builds the table of layer kinds once and hands out a reference to it. The first three entries
 * have a Create function, while in the last three it is null, so callers have to test it before
 * use.
 */
#include "gpnLayerKinds.h"

#include "gpnIdrisiMapLayer.h"
#include "gpnIdrisiMapLayerPersist.h"
#include "gpnInfoQueryPointLayerPersist.h"
#include "gpnInfoQueryPointsLayer.h"
#include "gpnObjectMapLayer.h"
#include "gpnObjectMapLayerPersist.h"
#include "gpnRulerMapLayerPersist.h"
#include "gpnRulersMapLayer.h"
#include "gpnShapeFileLayer.h"
#include "gpnShapeFileLayerPersist.h"
#include "gpnVectorFileLayer.h"
#include "gpnVectorFileLayerPersist.h"

namespace gpn {

const std::vector<TLayerKind>& DefaultLayerKinds()
{
    // A local static, built on the first call; later calls return the same vector.
    static const std::vector<TLayerKind> kinds = {
        OrdinaryLayerKind<TIdrisiMapLayer, TIdrisiMapLayerPersist>(),
        OrdinaryLayerKind<TVectorFileLayer, TVectorFileLayerPersist>(),
        OrdinaryLayerKind<TShapeFileLayer, TShapeFileLayerPersist>(),
        SpecialLayerKind<TInfoQueryPointLayer, TInfoQueryPointLayerPersist>(),
        SpecialLayerKind<TRulerMapLayer, TRulerMapLayerPersist>(),
        SpecialLayerKind<TObjectMapLayer, TObjectMapLayerPersist>(),
    };
    return kinds;
}

} // namespace gpn
