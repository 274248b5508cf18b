/*
 * Lets the user build a list of points as rows of edit boxes laid out under a separate header
 * widget. The header's section positions are the one source of the column layout: each resize of a
 * section, and each added or removed row, leads to SizeItems, which places every row again. Rows
 * come from the Add button or from PasteClick, which runs a second dialog to choose the columns.
 * OK accepts without parsing, so X and Y stay text for whoever reads Items.
 */
#include "gpnAddMultipleInfoQueryPointDialog.h"

#include "gpnAddMultipleInfoQueryPointPasteDialog.h"
#include "gpnDialogFields.h"
#include "trvAppExceptionHandler.h"
#include "trvColor32Button.h"
#include "trvGR32Utils.h"
#include "trvMessageBox.h"
#include "trwDialogFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>

namespace gpn {

namespace {

// These values index the header's sections, so their order has to match the header labels and the
// widths array in the dialog's constructor; a new column needs a change in all three.
enum TSection
{
    secX,
    secY,
    secLabel,
    secColor,
    secRemove
};

QLineEdit* FlatEdit(QWidget* Parent)
{
    auto* edit = new QLineEdit(Parent);
    edit->setFrame(false);
    return edit;
}

} // namespace

TIQPAItemControl::TIQPAItemControl(QWidget* Parent, TIQPAItemsControl* Items) : QWidget(Parent), FItems(Items)
{
    FXEdit = FlatEdit(this);
    FYEdit = FlatEdit(this);
    FLabelEdit = FlatEdit(this);
    FColorShape = new trw::TColor32Button(this);
    FColorShape->SetShowCheckerboard(false);
    // The top byte is forced to 255 and the three lower bytes keep their random values, so each
    // row starts with a colour of its own choosing at full alpha.
    FColorShape->SetSelectedColor(trv::GetRandomColor32() | 0xFF000000u);
    FDelButton = new QPushButton(QStringLiteral("Remove"), this);
    FColorShape->OnClick = [this](void*) {
        // The chooser belongs to the rows' container and is shared by its rows; it is fetched at
        // the click, not stored here.
        trv::GuardHandler(this, [&] { ChooseSwatchColor(*FItems->ColorChooser(), *FColorShape); });
    };
    connect(FDelButton, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { FItems->RemoveItem(this); }); });
}

void TIQPAItemControl::SizeItems(const QHeaderView& Header)
{
    const int editHeight = RowHeight - 4;
    // Starting widths of 70, 70, 150, 70 and 80 put the sections at 0, 70, 140, 290 and 360. With
    // RowHeight 24 the fields are 20 high, so the label edit is placed at x 140, 148 wide, leaving
    // a gap of 2, and the square swatch is centred at 290 + (70 - 20) / 2 = 315.
    const auto place = [&Header, editHeight](QWidget* W, int Section) {
        W->setGeometry(Header.sectionPosition(Section), 2, Header.sectionSize(Section) - 2, editHeight);
    };
    place(FXEdit, secX);
    place(FYEdit, secY);
    place(FLabelEdit, secLabel);
    FColorShape->setGeometry(Header.sectionPosition(secColor) +
                                 (Header.sectionSize(secColor) - editHeight) / 2,
                             2, editHeight, editHeight);
    FDelButton->setGeometry(Header.sectionPosition(secRemove), 0, FDelButton->sizeHint().width(), 23);
    resize(Header.length(), RowHeight);
}

TIQPAItemsControl::TIQPAItemsControl(QWidget* Parent, QHeaderView* Header)
    : QWidget(Parent), FHeader(Header), FColorChooser(trw::TColorChooserFactory::GetObject())
{}

TIQPAItemControl* TIQPAItemsControl::AddItem()
{
    auto* item = new TIQPAItemControl(this, this);
    FItems.push_back(item);
    // A child added to a parent that is already visible stays hidden until shown, so rows added
    // while the dialog is open need this.
    item->show();
    SizeItems();
    return item;
}

void TIQPAItemsControl::RemoveItem(TIQPAItemControl* Item)
{
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    // A row that is not in the list, such as one already removed and awaiting deletion, is
    // ignored.
    if (it == FItems.end())
        return;
    // The row leaves the list before SizeItems runs, so the rows below close the gap, and it is
    // hidden because its widget lives on until the event loop deletes it.
    FItems.erase(it);
    Item->hide();
    Item->deleteLater();
    SizeItems();
}

void TIQPAItemsControl::SizeItems()
{
    int top = 0;
    for (TIQPAItemControl* item : FItems) {
        item->SizeItems(*FHeader);
        item->move(0, top);
        top += item->height();
    }
    // The scroll area does not resize this widget, so its own size sets the scroll range: three
    // rows of 24 make it 72 high.
    resize(FHeader->length(), top);
    setMinimumSize(FHeader->length(), top);
}

TAddMultipleInfoQueryPointDialog::TAddMultipleInfoQueryPointDialog(QWidget* Parent) : QDialog(Parent)
{
    const trw::TDialogFrame frame =
        trw::BuildDialogFrame(this, QStringLiteral("Add multiple"),
                              QStringLiteral("Add multiple info query points"), [this] { accept(); });
    FOKButton = frame.OKButton;
    auto* buttons = new QHBoxLayout();
    btnAdd = new QPushButton(QStringLiteral("&Add "), this);
    btnPaste = new QPushButton(QStringLiteral("&Paste"), this);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnPaste);
    buttons->addStretch(1);
    frame.Content->addLayout(buttons);

    FHeaderModel = std::make_unique<QStandardItemModel>(0, 5);
    FHeaderModel->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y"),
                                             QStringLiteral("Label (optional)"), QStringLiteral("Color"),
                                             QString()});
    FHeader = new QHeaderView(Qt::Horizontal, this);
    FHeader->setModel(FHeaderModel.get());
    FHeader->setSectionResizeMode(QHeaderView::Interactive);
    FHeader->setStretchLastSection(false);
    const int widths[] = {70, 70, 150, 70, 80};
    for (int s = 0; s < 5; ++s)
        FHeader->resizeSection(s, widths[s]);
    FHeader->setFixedHeight(FHeader->sizeHint().height());
    frame.Content->addWidget(FHeader);

    FScroll = new QScrollArea(this);
    // Created without a parent because setWidget takes ownership of it.
    FItemsControl = new TIQPAItemsControl(nullptr, FHeader);
    FScroll->setWidget(FItemsControl);
    FScroll->setWidgetResizable(false);
    frame.Content->addWidget(FScroll, 1);
    // The first row is laid out from the section widths, so they have to be set before this.
    FItemsControl->AddItem();
    resize(500, 360);

    connect(FHeader, &QHeaderView::sectionResized, this,
            [this] { trv::GuardHandler(this, [&] { FItemsControl->SizeItems(); }); });
    connect(btnAdd, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { FItemsControl->AddItem(); }); });
    connect(btnPaste, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { PasteClick(); }); });
}

// The header goes before the model it shows.
TAddMultipleInfoQueryPointDialog::~TAddMultipleInfoQueryPointDialog()
{
    // Left to Qt, the header would be deleted with the other children in the base destructor,
    // after the FHeaderModel member had gone.
    delete FHeader;
}

void TAddMultipleInfoQueryPointDialog::PasteClick()
{
    TAddMultipleInfoQueryPointPasteDialog paste(this);
    // The text has to be loaded before the dialog runs, as it fills the column lists the user
    // picks from.
    paste.LoadFromText(QApplication::clipboard()->text());
    if (trv::TModalDialog::Exec(paste) != QDialog::Accepted)
        return;
    for (int i = 0; i < paste.ItemCount(); ++i) {
        QString x, y, label;
        // Rows lacking a chosen cell are skipped, and the others are appended after the existing
        // rows, so a blank first row stays.
        if (!paste.GetItem(i, x, y, label))
            continue;
        TIQPAItemControl* row = FItemsControl->AddItem();
        row->XEdit()->setText(x);
        row->YEdit()->setText(y);
        row->LabelEdit()->setText(label);
    }
}

} // namespace gpn
