/*
 * Builds the fixed-size dialog that takes a favourite's name and holds back acceptance until the
 * name is usable. OK runs the checks against the favourites list, which is only searched here,
 * while Cancel rejects without checking. A refused name leaves the dialog open with the typed text
 * intact.
 */
#include "trvFavAdd.h"

#include "trvFavourites.h"
#include "trvMessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace trv {

TFavAddDlg::TFavAddDlg(TFavouriteData* FavData, TAddMethod AddMethod, TBaseFavourite* RenameItem)
    : QDialog(nullptr), FFavData(FavData), FAddMethod(AddMethod), FRenameItem(RenameItem)
{
    setWindowTitle(QStringLiteral("Add Favourite"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(397, 114);

    Label2 = new QLabel(QStringLiteral("Add a favourite"), this);
    QFont Bold = font();
    Bold.setBold(true);
    Bold.setPointSize(10);
    Label2->setFont(Bold);
    Label2->move(12, 12);

    Label1 = new QLabel(QStringLiteral("Name: "), this);
    Label1->move(12, 48);

    edName = new QLineEdit(this);
    edName->setGeometry(64, 44, 317, edName->sizeHint().height());

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->move(228, 80);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TFavAddDlg::Button1Click);

    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->move(306, 80);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    if (FAddMethod == amRename && FRenameItem)
        edName->setText(FRenameItem->Name());
}

void TFavAddDlg::Button1Click()
{
    const QString Name = edName->text();
    const QString Title = QStringLiteral("Name");
    if (Name.isEmpty()) {
        // Passing edName puts the focus back in the edit box once the message is closed, so the
        // user can type again at once.
        TMsgBox::Show(QStringLiteral("Please enter a name."), Title, MB_ICONINFORMATION | MB_OK, edName);
        return;
    }
    std::vector<TBaseFavourite*> Found = FFavData->FindItems(Name);
    // Confirming the unchanged name finds the renamed favourite itself. Taking it out leaves only
    // real clashes: if the search finds it and one other, one remains and the name is refused.
    if (FAddMethod == amRename)
        Found.erase(std::remove(Found.begin(), Found.end(), FRenameItem), Found.end());
    if (!Found.empty()) {
        TMsgBox::Show(QStringLiteral("An item with this name already exists."), Title,
                      (FAddMethod == amRename ? MB_ICONERROR : MB_ICONINFORMATION) | MB_OK, edName);
        return;
    }
    accept();
}

} // namespace trv
