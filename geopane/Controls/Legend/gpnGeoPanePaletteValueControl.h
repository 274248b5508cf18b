#pragma once

// One colour swatch with a label, for a single value.

#include "gpnBaseLegendControl.h"

#include "trvColor.h"
#include "trvType.h"

namespace gpn {

class TGeoPanePaletteValueControl : public TBaseLegendControl
{
public:
    explicit TGeoPanePaletteValueControl(QWidget* Parent = nullptr);

    trv::TColor ValueColor() const { return FValueColor; }
    void SetValueColor(trv::TColor Value);
    const QString& ValueLabel() const { return FValueLabel; }
    void SetValueLabel(const QString& Value);
    int ContentMargin() const { return FContentMargin; }
    void SetContentMargin(int Value);
    const trv::TRect& ColorRect() const { return FColorRect; }

    // A square swatch at the margin, as high as the control allows.
    void Layout();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    trv::TColor FValueColor = trv::clBlack;
    QString FValueLabel;
    int FContentMargin = 2;
    trv::TRect FColorRect;
};

} // namespace gpn
