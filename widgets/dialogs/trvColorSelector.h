#pragma once

// The two-dimensional colour field of the colour dialog: two of hue,
// saturation and lightness run along the axes, the third (ColorValue) is set
// from outside (the dialog's value slider).

#include "trvColor.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>

namespace trw {

enum TColorValueType
{
    cvHue,
    cvSaturation,
    cvLuminosity
};

class TColorSelector : public QWidget
{
public:
    explicit TColorSelector(QWidget* Parent = nullptr);

    float ColorValue() const { return FColorValue; }
    void SetColorValue(float Value);
    TColorValueType ColorValueType() const { return FColorValueType; }
    // Keeps the colour: the value and the point move to the new axes.
    void SetColorValueType(TColorValueType Value);
    const QRect& DrawArea() const;
    const QPointF& SelectedPoint() const { return FSelectedPoint; }
    void SetSelectedPoint(const QPointF& Point);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);

    trv::TColor32 SelectedColor() const;
    void SetSelectedColor(trv::TColor32 Value);
    trv::TColor SelectedVclColor() const;
    void SetSelectedVclColor(trv::TColor Value);

    // The marker's diameter, shared by every field.
    static int MarkerSize;

    trv::TNotifyEvent OnChange;

    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    // Hue, saturation and lightness of a value and a field position.
    void ToHSL(float Value, float X, float Y, float& H, float& S, float& L) const;
    void SelectAt(const QPoint& Pt);
    void Changed();

    float FColorValue = 0;
    TColorValueType FColorValueType = cvHue;
    mutable QRect FDrawArea;
    QPointF FSelectedPoint{0.5, 0.5};
    int FMargin = 0;
    bool FCapture = false;
    bool FShown = false;
};

} // namespace trw
