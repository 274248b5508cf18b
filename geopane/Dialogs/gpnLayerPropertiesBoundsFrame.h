/*
 * Declares a widget that displays a layer's extent and the option page that puts it in the
 * properties dialog. The page does no more than build the widget from the layer and pass it to its
 * base class.
 */
#pragma once

// The "Extent" page: the layer's type and the four edges of its area.

#include "gpnOptionFrame.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace gpn {

class TBaseMapLayer;

class TLayerPropertiesBoundsFrame : public QWidget
{
public:
    explicit TLayerPropertiesBoundsFrame(const TBaseMapLayer& Layer, QWidget* Parent = nullptr);

    QLabel* StatusLabel() const { return lbStatus; }
    QLineEdit* TopEdit() const { return edTop; }
    QLineEdit* LeftEdit() const { return edLeft; }
    QLineEdit* RightEdit() const { return edRight; }
    QLineEdit* BottomEdit() const { return edBottom; }

private:
    QLabel* lbStatus;
    QLineEdit* edTop;
    QLineEdit* edLeft;
    QLineEdit* edRight;
    QLineEdit* edBottom;
};

class TLayerPropertiesBoundsOptionFrame : public TOwnedFrameOption<TLayerPropertiesBoundsFrame>
{
public:
    // The frame starts without a parent; TLayerPropertiesDialog moves it into its host panel when
    // the page is first selected.
    explicit TLayerPropertiesBoundsOptionFrame(const TBaseMapLayer& Layer)
        : TOwnedFrameOption(QStringLiteral("Extent"), new TLayerPropertiesBoundsFrame(Layer))
    {}
};

} // namespace gpn
