#pragma once

// Several info-query points at once: rows of X, Y, label and colour under a
// column header, typed in or pasted from delimited text.

#include "trwColorChooser.h"

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

class QHeaderView;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStandardItemModel;

namespace trw {
class TColor32Button;
}

namespace gpn {

class TIQPAItemsControl;

// One row: edits for X, Y and label, a colour swatch and "Remove".
class TIQPAItemControl : public QWidget
{
public:
    static constexpr int RowHeight = 24;

    TIQPAItemControl(QWidget* Parent, TIQPAItemsControl* Items);

    // Places the fields under the header's sections.
    void SizeItems(const QHeaderView& Header);

    QLineEdit* LabelEdit() const { return FLabelEdit; }
    QLineEdit* XEdit() const { return FXEdit; }
    QLineEdit* YEdit() const { return FYEdit; }
    trw::TColor32Button* ColorShape() const { return FColorShape; }
    QPushButton* DeleteButton() const { return FDelButton; }

private:
    QLineEdit* FLabelEdit;
    QLineEdit* FXEdit;
    QLineEdit* FYEdit;
    trw::TColor32Button* FColorShape;
    QPushButton* FDelButton;
    TIQPAItemsControl* FItems;
};

// The rows, stacked from the top in list order.
class TIQPAItemsControl : public QWidget
{
public:
    TIQPAItemsControl(QWidget* Parent, QHeaderView* Header);

    QHeaderView* Header() const { return FHeader; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TIQPAItemControl* Item(int Index) const { return FItems.at(Index); }
    TIQPAItemControl* AddItem();
    // Removes and frees the row (later, as its own button may be calling).
    void RemoveItem(TIQPAItemControl* Item);
    // Lays every row out again.
    void SizeItems();
    const trw::IColorChooserPtr& ColorChooser() const { return FColorChooser; }

private:
    QHeaderView* FHeader;
    std::vector<TIQPAItemControl*> FItems;
    trw::IColorChooserPtr FColorChooser;
};

class TAddMultipleInfoQueryPointDialog : public QDialog
{
public:
    explicit TAddMultipleInfoQueryPointDialog(QWidget* Parent = nullptr);
    ~TAddMultipleInfoQueryPointDialog() override;

    TIQPAItemsControl* Items() const { return FItemsControl; }
    QPushButton* AddButton() const { return btnAdd; }
    QPushButton* PasteButton() const { return btnPaste; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    // The clipboard's text through the column dialog, one row per item.
    void PasteClick();

    std::unique_ptr<QStandardItemModel> FHeaderModel;
    QHeaderView* FHeader;
    TIQPAItemsControl* FItemsControl;
    QScrollArea* FScroll;
    QPushButton* btnAdd;
    QPushButton* btnPaste;
    QPushButton* FOKButton;
};

} // namespace gpn
