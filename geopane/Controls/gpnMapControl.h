/*
 * The map view and both rulers are child widgets owned by this control, so the pointers its
 * getters return are valid only during its lifetime.
 */
#pragma once

// A map view control framed by two ruler strips, shown on demand.

#include <QWidget>

namespace gpn {

class TGeoPaneControl;
class TGeoPaneRuler;

class TMapControl : public QWidget
{
public:
    explicit TMapControl(QWidget* Parent = nullptr);
    ~TMapControl() override;

    TGeoPaneControl* GeoPane() const { return FGeoPane; }
    TGeoPaneRuler* HRuler() const { return FHRuler; }
    TGeoPaneRuler* VRuler() const { return FVRuler; }

    bool ShowRulers() const { return FShowRulers; }
    void SetShowRulers(bool Value);

    // Thickness of both strips in pixels, and the offset of the map view while they show.
    static constexpr int RulerSize = 20;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void LayoutChildren();

    TGeoPaneControl* FGeoPane = nullptr;
    TGeoPaneRuler* FHRuler = nullptr;
    TGeoPaneRuler* FVRuler = nullptr;
    bool FShowRulers = false;
};

} // namespace gpn
