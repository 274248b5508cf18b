/*
 * Places a map view and two rulers as child widgets. LayoutChildren is the one place that sets
 * their geometry and visibility; the constructor, SetShowRulers and resizeEvent all go through it,
 * so it needs all three children to exist.
 */
#include "gpnMapControl.h"

#include "gpnGeoPaneControl.h"
#include "gpnGeoPaneRuler.h"

#include "trvAppExceptionHandler.h"

#include <QResizeEvent>

namespace gpn {

TMapControl::TMapControl(QWidget* Parent) : QWidget(Parent)
{
    FGeoPane = new TGeoPaneControl(this);
    FShowRulers = false;
    FHRuler = new TGeoPaneRuler(this);
    FHRuler->SetOrientation(TMapRulerOrientation::roHorizontal);
    FHRuler->hide();
    FVRuler = new TGeoPaneRuler(this);
    FVRuler->SetOrientation(TMapRulerOrientation::roVertical);
    FVRuler->hide();
    LayoutChildren();
}

TMapControl::~TMapControl()
{
    // The map view goes first: it may still hold a layer manager.
    delete FGeoPane;
    FGeoPane = nullptr;
}

void TMapControl::SetShowRulers(bool Value)
{
    if (Value == FShowRulers)
        return;
    FShowRulers = Value;
    LayoutChildren();
}

void TMapControl::LayoutChildren()
{
    const int w = width();
    const int h = height();
    if (FShowRulers) {
        FHRuler->setGeometry(RulerSize, 0, w - RulerSize, RulerSize);
        FVRuler->setGeometry(0, RulerSize, RulerSize, h - RulerSize);
        FHRuler->show();
        FVRuler->show();
        // At 300 x 200 the map gets 280 x 180 at (20, 20), and the top left corner square stays
        // uncovered.
        FGeoPane->setGeometry(RulerSize, RulerSize, w - RulerSize, h - RulerSize);
    } else {
        FHRuler->hide();
        FVRuler->hide();
        FGeoPane->setGeometry(0, 0, w, h);
    }
}

void TMapControl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    trv::GuardHandler(this, [&] { LayoutChildren(); });
}

} // namespace gpn
