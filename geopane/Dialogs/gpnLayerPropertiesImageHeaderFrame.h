#pragma once

// The "Image header" page: the raster image's header, one row per field.

#include "gpnOptionFrame.h"

#include <QWidget>

class QTreeWidget;

namespace idl {
class TImageHeader;
}

namespace gpn {

class TLayerPropertiesImageHeaderFrame : public QWidget
{
public:
    explicit TLayerPropertiesImageHeaderFrame(QWidget* Parent = nullptr);

    void AddValue(const QString& Name, const QString& Value);
    void AddValue(const QString& Name, int32_t Value);
    // "%.4f".
    void AddValue(const QString& Name, float Value);
    // Every field of the header, in the page's order.
    void SetHeader(const idl::TImageHeader& Header);

    QTreeWidget* ValueList() const { return lvValueList; }

private:
    QTreeWidget* lvValueList;
};

class TLayerPropertiesImageHeaderOptionFrame : public TOwnedFrameOption<TLayerPropertiesImageHeaderFrame>
{
public:
    explicit TLayerPropertiesImageHeaderOptionFrame(const idl::TImageHeader& Header);
};

} // namespace gpn
