#pragma once

// The modal "Add Place" / "Edit Place" dialog. The caller fills the fields
// through EditPlaceData, runs the dialog, reads them back on OK and frees it.

#include <QDialog>

namespace skv {

class TAppController;
class TDialogButtonBarLayout;
class TDialogKeyboardHandler;
class TDialogTitlebarLayout;
class TEditPlaceLayout;

class TEditPlaceForm : public QDialog
{
public:
    // The group list holds the groups of the open package's country.
    TEditPlaceForm(QWidget* Owner, const QString& Title, TAppController* Controller);
    ~TEditPlaceForm() override;

    TEditPlaceLayout* EditPlaceData() const { return FEditPlaceData; }
    TDialogTitlebarLayout* Titlebar() const { return FTitlebar; }
    TDialogButtonBarLayout* Buttons() const { return FButtons; }

    // Closes with OK when the name is not empty and both numbers convert;
    // otherwise tells the user what is wrong and stays open.
    void Validate();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Layout();

    TAppController* FController;
    TDialogTitlebarLayout* FTitlebar = nullptr;
    TEditPlaceLayout* FEditPlaceData = nullptr;
    TDialogButtonBarLayout* FButtons = nullptr;
    TDialogKeyboardHandler* FKeyboardHandler = nullptr;
};

} // namespace skv
