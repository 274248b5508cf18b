/*
 * Finds a widget's command interface with a run-time cast across its base classes.
 */
#include "trvCommandableForm.h"

#include <QWidget>

namespace trv {

bool GetCommandableForm(QWidget* control, ICommandableForm*& form)
{
    form = dynamic_cast<ICommandableForm*>(control);
    return form != nullptr;
}

} // namespace trv
