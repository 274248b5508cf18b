#pragma once

// A plain ruler strip: tick marks every 15 pixels, every tenth one long.

#include "trvColor.h"

#include <QWidget>

class QPainter;

namespace gpn {

// Scoped: its members share their names with TRulerOrientation's, in the
// opposite order.
enum class TMapRulerOrientation
{
    roHorizontal,
    roVertical,
};

class TGeoPaneRuler : public QWidget
{
public:
    // 20 x 20 pixels, horizontal.
    explicit TGeoPaneRuler(QWidget* Parent = nullptr);

    TMapRulerOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TMapRulerOrientation Value);

    trv::TColor Color() const { return FColor; }
    void SetColor(trv::TColor Value);

    // Paints the strip at its current size onto any painter.
    void PaintTo(QPainter& Painter) const;

    static constexpr int TickSpacing = 15;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TMapRulerOrientation FOrientation = TMapRulerOrientation::roHorizontal;
    trv::TColor FColor = trv::clBtnFace;
};

} // namespace gpn
