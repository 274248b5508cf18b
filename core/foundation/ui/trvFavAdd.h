#pragma once

// Asks for a favourite's name when one is added or renamed. It changes
// nothing itself: after an accepted run the caller reads edName and adds or
// renames the favourite and saves.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace trv {

class TBaseFavourite;
class TFavouriteData;

enum TAddMethod
{
    amAdd,
    amRename
};

class TFavAddDlg : public QDialog
{
public:
    // With amRename the edit box starts with RenameItem's name (RenameItem
    // may be null with amAdd).
    TFavAddDlg(TFavouriteData* FavData, TAddMethod AddMethod, TBaseFavourite* RenameItem);

    // Accepts unless the name is empty or another favourite has it (A to Z
    // folded); the renamed favourite itself does not count.
    void Button1Click();

    QLabel* Label2;
    QLabel* Label1;
    QLineEdit* edName;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    TFavouriteData* FFavData;
    TAddMethod FAddMethod;
    TBaseFavourite* FRenameItem;
};

} // namespace trv
