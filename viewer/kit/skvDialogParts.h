#pragma once

// What the viewer's own dialogs share: the theme's page colour and font,
// and the title bar, button bar and content placed in the client area.

#include <QRect>

class QDialog;
class QWidget;

namespace skv {

class TDialogButtonBarLayout;
class TDialogTitlebarLayout;
class TTheme;

// The page colour as the dialog's background and the theme's font family.
void ApplyDialogTheme(QDialog* Dialog, const TTheme& Theme);

// The bars update their sizes; the title bar goes across the top and the
// button bar across the bottom (its top at client height - its height - 1).
// Gives the content's rectangle: from x = 30 to width - 31, Gap pixels from
// each bar (never of negative height).
QRect LayoutDialogBars(QWidget* Dialog, TDialogTitlebarLayout* Titlebar, TDialogButtonBarLayout* Buttons,
                       int Gap);

// The bars as LayoutDialogBars places them, and Content in the rectangle
// between them.
void LayoutDialogParts(QWidget* Dialog, TDialogTitlebarLayout* Titlebar, TDialogButtonBarLayout* Buttons,
                       QWidget* Content, int Gap);

} // namespace skv
