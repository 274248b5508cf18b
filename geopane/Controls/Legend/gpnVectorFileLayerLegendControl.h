#pragma once

// The legend of a one-colour vector layer: a label and a colour swatch. A
// click on the swatch opens the colour chooser; a confirmed colour goes to
// OnColorChanged, and the layer decides what follows (the control does not
// store it).

#include "gpnBaseLegendControl.h"
#include "trvColor.h"

#include <QRect>

#include <functional>

namespace gpn {

enum TShapeFileLayerLegendControlElement
{
    ceNone,
    ceColorLabel,
    ceColor
};

using TShapeFileLayerLegendControlColorChanged = std::function<void(QObject* Sender, trv::TColor Color)>;

class TVectorFileLayerLegendControl : public TBaseLegendControl
{
public:
    explicit TVectorFileLayerLegendControl(QWidget* Parent = nullptr);
    static TVectorFileLayerLegendControl* CreateComp(QWidget* AOwner, trv::TColor Color);

    trv::TColor ShapeColor() const { return FShapeColor; }
    void SetShapeColor(trv::TColor Value);
    const QString& ColorLabelText() const { return FColorLabelText; }
    void SetColorLabelText(const QString& Value);
    const TShapeFileLayerLegendControlColorChanged& OnColorChanged() const { return FOnColorChanged; }
    void SetOnColorChanged(TShapeFileLayerLegendControlColorChanged Value)
    {
        FOnColorChanged = std::move(Value);
    }

    TShapeFileLayerLegendControlElement HitTest(const QPoint& Pt) const;
    QRect LabelRect() const { return FLabelRect; }
    QRect ColorRect() const { return FColorRect; }
    // 2 x the text height of "Wg" + 10.
    int GetSuggestedHeight() override;

    // What a left press does at Pt: on the swatch, the colour chooser, and a
    // confirmed colour to OnColorChanged. Errors pass on (the mouse handler
    // reports them).
    void ColorMouseDown(const QPoint& Pt);

protected:
    virtual void LayoutControls();
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    trv::TColor FShapeColor = trv::clBlack;
    QString FColorLabelText = QStringLiteral("Color: ");
    TShapeFileLayerLegendControlColorChanged FOnColorChanged;
    QRect FLabelRect;
    QRect FColorRect;
};

} // namespace gpn
