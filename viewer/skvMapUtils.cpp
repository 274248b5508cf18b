/*
 * Looks up one raster cell and its colour, testing each condition before the step that depends on
 * it. Value and Color are written only on success, so a caller's variables keep their contents
 * when the result is false.
 */
#include "skvMapUtils.h"

#include "gpnBaseColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "trmSpatialConst.h"

namespace skv {

bool MapValueAt(const gpn::TIdrisiMapLayer* Layer, const gpn::TMapPoint& Pt, double& Value,
                trv::TColor32& Color)
{
    try {
        if (!Layer || !Layer->ColorCalc() || !Layer->Image())
            return false;
        idl::TAbstractImage* image = Layer->Image();
        const gpn::IWorldSystemPtr& system = Layer->LayerArea().WorldSystem;
        // The image is read in its layer's own coordinates; without a world system the point is
        // taken as being in them already.
        const gpn::TMapPoint local = system ? system->ToLocalPoint(Pt) : Pt;
        const float x = float(local.X);
        const float y = float(local.Y);
        if (!image->Header()->PointWithin(x, y))
            return false;
        const float cell = image->ReadXY(x, y);
        if (!trm::TSpatialConst::IsValue(cell))
            return false;
        // The colour comes first: if the calculator throws, neither output has been changed.
        Color = Layer->ColorCalc()->GetColor(cell);
        Value = cell;
        return true;
    } catch (...) {
        // A point the image cannot answer for shows no value.
        return false;
    }
}

} // namespace skv
