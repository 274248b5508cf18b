#pragma once

class QWidget;

namespace trv {

class TControlEnumerator
{
public:
    TControlEnumerator() = delete;

    // Sets the enabled state of each direct child of Control, in child order;
    // with EnumChildren, of the children of each child as well. Control itself
    // is left as it is.
    static void SetEnabled(QWidget* Control, bool Value, bool EnumChildren);
};

} // namespace trv
