/*
 * Titles the main window and opens it at its minimum size.
 */
#include "skvMainForm.h"

namespace skv {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("Skyrandel Viewer");
    setMinimumSize(1100, 700);
    resize(1100, 700);
}

} // namespace skv
