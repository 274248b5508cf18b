#pragma once

// What the viewer's own dialogs share: the theme's page colour and font,
// and the title bar, button bar and content placed in the client area.

class QDialog;
class QWidget;

namespace skv {

class TDialogButtonBarLayout;
class TDialogTitlebarLayout;
class TTheme;

// The page colour as the dialog's background and the theme's font family.
void ApplyDialogTheme(QDialog* Dialog, const TTheme& Theme);

// The bars update their sizes; the title bar goes across the top, the button
// bar across the bottom (its top at client height - its height - 1), and the
// content from x = 30 to width - 31, Gap pixels from each bar.
void LayoutDialogParts(QWidget* Dialog, TDialogTitlebarLayout* Titlebar, TDialogButtonBarLayout* Buttons,
                       QWidget* Content, int Gap);

} // namespace skv
