/*
 * Paints the entries as a vertical list onto an off-screen image, copies that to the widget, and
 * reports the height the list takes.
 */
#include "gpnPaletteLegendControlBase.h"

#include "trvAppExceptionHandler.h"
#include "trvGR32Utils.h"
#include "trvGraphics.h"

#include <QPainter>

namespace gpn {

using namespace trv;

int TPaletteLegendControlBase::GetSuggestedHeight()
{
    // Box size, margin and spacing must match those in paintEvent, or rows are cut off; three
    // entries give 3 x 20 = 60.
    return int(FItems.size()) * PaletteLegendPainter_GetItemHeight(16, 2, 0);
}

void TPaletteLegendControlBase::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QImage bitmap(size(), QImage::Format_ARGB32);
        bitmap.fill(TColorConvert::ToARGB(clBtnFace));
        PaletteLegendPainter_Paint(&bitmap, loVertical, FItems, 16, 8, 0, 2, Color32(0, 0, 0),
                                   font().family(), font().pointSize(), TColorConvert::ToARGB(clWindowText),
                                   nullptr);
        QPainter(this).drawImage(0, 0, bitmap);
    });
}

} // namespace gpn
