/*
 * Enables or disables the widgets below a control, descending through the whole tree by recursion
 * when asked; a null control is ignored.
 */
#include "trvControlEnumerator.h"

#include <QWidget>

namespace trv {

void TControlEnumerator::SetEnabled(QWidget* Control, bool Value, bool EnumChildren)
{
    if (!Control)
        return;
    const QList<QWidget*> children = Control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->setEnabled(Value);
        if (EnumChildren)
            SetEnabled(child, Value, true);
    }
}

} // namespace trv
