#pragma once

// The modal Add Shape file dialog: a shapefile from the open country's
// library or from disk, with its label, colour and projection. The caller
// runs it, reads GetData on OK and opens the file.

#include "trvColor.h"

#include <QDialog>

namespace skv {

class TAddShapeFromLibLayout;
class TAddShapeLayout;
class TAddShapeSourceListLayout;
class TAppController;
class TDialogButtonBarLayout;
class TDialogKeyboardHandler;
class TDialogTitlebarLayout;

class TAddShapeForm : public QDialog
{
public:
    TAddShapeForm(QWidget* Owner, const QString& Title, TAppController* Controller);
    ~TAddShapeForm() override;

    void GetData(QString& ShpFileName, QString& ShpLabel, QString& Projection, trv::TColor& ShpColor) const;
    // Closes with OK when the shown page's check passes.
    void Validate();

    TDialogTitlebarLayout* Titlebar() const { return FTitlebar; }
    TAddShapeSourceListLayout* SourceList() const { return FSourceList; }
    TAddShapeFromLibLayout* LibraryPage() const { return FLibraryPage; }
    TAddShapeLayout* BrowsePage() const { return FBrowsePage; }
    TDialogButtonBarLayout* Buttons() const { return FButtons; }

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Layout();
    void ShowSourcePage();

    TAppController* FController;
    TDialogTitlebarLayout* FTitlebar = nullptr;
    TAddShapeSourceListLayout* FSourceList = nullptr;
    TAddShapeFromLibLayout* FLibraryPage = nullptr;
    TAddShapeLayout* FBrowsePage = nullptr;
    TDialogButtonBarLayout* FButtons = nullptr;
    TDialogKeyboardHandler* FKeyboardHandler = nullptr;
};

} // namespace skv
