#pragma once

// Lists a kind's favourites and deletes or renames them; every change is
// written to the list's file at once.

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace trv {

class TBaseFavourite;
class TFavouriteData;

class TFavOrg : public QDialog
{
public:
    explicit TFavOrg(TFavouriteData* FavData);

    // Asks "Delete selected favourite?" and deletes on Yes.
    void DeleteSelected();
    // Runs the name dialog for the selected favourite.
    void RenameSelected();
    // The favourite a row stands for.
    static TBaseFavourite* FavouriteOf(const QTreeWidgetItem* Item);

    QLabel* Label1;
    QTreeWidget* lvFavs;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* Event) override;
    // Close is also the cancel button: Escape presses it (an OK result).
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QTreeWidgetItem* Selected() const;
    TFavouriteData* FFavData;
};

} // namespace trv
