/*
 * Shows the raster value and colour at the model's cursor point as a text and a small box on the
 * map's object layer. A new cursor point, another layer or a change of visibility each lead to
 * RefreshValue, which reads the cell anew through MapValueAt. Both decorations start hidden and
 * appear only once a refresh finds a value.
 */
#include "skvMapFooter.h"

#include "gpnGeoPaneControl.h"
#include "gpnObjectMapLayer.h"
#include "gpnRectangleObject.h"
#include "gpnTextBoxObject.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvMapUtils.h"
#include "trvGR32Utils.h"

namespace skv {

TMapFooter::TMapFooter(TAppController* Controller, gpn::TGeoPaneControl* Map)
    : FMap(Map), FController(Controller)
{
    gpn::TObjectMapLayer* objects = Map->SpecialObjectLayer();
    // The rectangles below are measured in a 100 x 80 view; the anchors
    // carry them to the bottom right of the real one.
    objects->SetPreviousViewSize(QSize(100, 80));
    auto box = std::make_unique<gpn::TRectangleObjectTypeItem>(objects);
    // The box and the text below it share the centre x = 75, halfway between 67 and 83 and between
    // 60 and 90.
    box->SetRect(gpn::MakeRect(67, 10, 83, 26));
    box->SetAnchors({trv::akRight, trv::akBottom});
    box->SetBackgroundColor(trv::Color32(255, 0, 0));
    box->SetBorderColor(trv::Color32(0, 0, 0, 200));
    box->SetShowBorder(true);
    box->SetIsVisible(false);
    box->SetLocked(true);
    // The layer takes ownership here; FColorBox and FColorValue only point at its objects, so they
    // are valid no longer than those are.
    FColorBox = objects->Objects().Add(std::move(box));
    auto value = std::make_unique<gpn::TTextBoxObjectLayerItem>(
        objects, QString(), QStringLiteral("Tahoma"), 8, trv::clBlack, trv::TFontStyles(), gpn::taCenter);
    value->SetRect(gpn::MakeRect(60, 30, 90, 45));
    value->SetAnchors({trv::akRight, trv::akBottom});
    value->SetIsVisible(false);
    value->SetLocked(true);
    FColorValue = objects->Objects().Add(std::move(value));
    FMapPtToken = Controller->ViewModel().OnMapPtChanged().Add([this](TAppModel*) { RefreshValue(); });
}

TMapFooter::~TMapFooter()
{
    FController->ViewModel().OnMapPtChanged().Remove(FMapPtToken);
}

void TMapFooter::SetLayer(gpn::TIdrisiMapLayer* Value)
{
    if (FLayer == Value)
        return;
    FLayer = Value;
    // Refreshed at once, or the old layer's value would stay on the map until the cursor moved.
    RefreshValue();
}

void TMapFooter::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    RefreshValue();
}

void TMapFooter::RefreshValue()
{
    double value = 0;
    trv::TColor32 color = 0;
    // The null test comes first, so without a layer nothing is read and both decorations are
    // hidden.
    const bool found = FLayer && MapValueAt(FLayer, FController->ViewModel().MapPt(), value, color);
    // Two decimals: 3.14159 shows as "3.14".
    FColorValue->SetText(found ? QString::asprintf("%.2f", value) : QString());
    FColorBox->SetBackgroundColor(found ? color : trv::Color32(255, 255, 255));
    FColorValue->SetIsVisible(FVisible && found);
    FColorBox->SetIsVisible(FVisible && found);
}

} // namespace skv
