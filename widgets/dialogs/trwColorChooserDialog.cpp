/*
 * Builds and runs a colour dialog in which FSelector holds the colour and the other colour
 * controls write to it or mirror it. Edits, value slider, basic swatches, list rows and the screen
 * picker push into the selector; its OnChange leads to SelectorChanged, which refreshes the
 * swatch, the edits and the slider. FUpdatingEdits stops that refresh from being taken for user
 * input. Opacity lives apart, in its own slider and edit. The user's lists are loaded at the first
 * show, edited in memory and written when OK is pressed, so cancelling drops those changes.
 */
#include "trwColorChooserDialog.h"

#include "trvAppExceptionHandler.h"
#include "trvColorSelector.h"
#include "trvGR32Utils.h"
#include "trvGraphics.h"
#include "trvMessageBox.h"
#include "trvStringParse.h"
#include "trvSysUtils.h"
#include "trwColorChooseList.h"
#include "trwColorChooserNewList.h"
#include "trwDialogFrame.h"
#include "trwPaintHelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace trw {

using namespace trv;

namespace {

const int kListLineHeight = 24;
const int kBasicPanelWidth = 250;

// A filled rectangle outlined in the button-shadow colour.
class TSwatchShape : public QWidget
{
public:
    explicit TSwatchShape(QWidget* Parent) : QWidget(Parent) {}

    TColor Color() const { return FColor; }
    void SetColor(TColor Value)
    {
        FColor = Value;
        update();
    }
    // Receives the swatch itself, so one handler can serve many swatches by asking the sender for
    // its colour. It may stay empty, as on the current-colour swatch, and a press then does
    // nothing.
    std::function<void(QObject* Sender)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Handlers run under GuardHandler because Qt does not support exceptions that leave an
        // event handler.
        trv::GuardHandler(this, [&] {
            QPainter p(this);
            p.setPen(VclToQColor(clBtnShadow));
            p.setBrush(VclToQColor(FColor));
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so the
            // rectangle is shrunk to keep its right and bottom edges visible.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        });
    }
    void mousePressEvent(QMouseEvent*) override
    {
        trv::GuardHandler(this, [&] {
            if (OnMouseDown)
                OnMouseDown(this);
        });
    }

private:
    TColor FColor = clWhite;
};

// A label that acts on the press. A plain callback serves here, where a Qt signal would need
// Q_OBJECT and its generated code.
class TModeLabel : public QLabel
{
public:
    TModeLabel(const QString& Text, QWidget* Parent) : QLabel(Text, Parent) {}
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        trv::GuardHandler(this, [&] {
            if (OnClick)
                OnClick();
        });
    }
};

// One line of a colour list: a swatch and "R=.., G=.., B=..".
class TColorLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The width comes from the text, but the height is fixed, which keeps the rows as uniform
        // as the list box is told they are.
        return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), kListLineHeight);
    }

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        const QRect r = Option.rect;
        P->save();
        P->fillRect(r, Option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        // A 24-pixel row leaves a 20-pixel swatch with a margin of 2. A font 14 pixels high then
        // starts (20 - 14) / 2 = 3 pixels below the swatch's top.
        const int size = r.height() - 4;
        const QRect swatch(r.left() + 2, r.top() + 2, size, size);
        P->setPen(VclToQColor(clBtnShadow));
        // The colour travels as an integer in the item's UserRole data, so each code path that
        // creates an item has to set it.
        P->setBrush(VclToQColor(static_cast<TColor>(Index.data(Qt::UserRole).toInt())));
        P->drawRect(swatch.adjusted(0, 0, -1, -1));
        const QFontMetrics fm(Option.font);
        const int textTop = swatch.top() + (size - fm.height()) / 2;
        P->setPen(Option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // QRect::right() is the last pixel inside, so the 1 steps to the swatch's edge and the 4
        // is the gap before the text.
        P->drawText(QPoint(swatch.right() + 1 + 4, textTop + fm.ascent()),
                    Index.data(Qt::DisplayRole).toString());
        P->restore();
    }
};

// Reads the three texts as integers kept to 0..255; false when one is no
// integer.
bool ReadChannels(QLineEdit* const* Edits, int Channels[3])
{
    for (int i = 0; i < 3; ++i) {
        int32_t v = 0;
        if (!TryStrToInt(Edits[i]->text(), v))
            return false;
        // A typed 300 counts as 255 and -5 as 0. When a later text fails, the earlier channels are
        // already written, so callers must ignore the array on false.
        Channels[i] = std::clamp(v, 0, 255);
    }
    return true;
}

} // namespace

// The screen colour picker: press on it, release anywhere on the screen.
class TPickerImage : public QLabel
{
public:
    TPickerImage(TColorChooserDialog* Dialog, QWidget* Parent) : QLabel(Parent), FDialog(Dialog)
    {
        setToolTip(QStringLiteral("Drag to select an on-screen color"));
        QPixmap icon(24, 24);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QRect(5, 5, 14, 14));
        p.drawLine(12, 0, 12, 24);
        p.drawLine(0, 12, 24, 12);
        setPixmap(icon);
        setFixedSize(24, 24);
    }

protected:
    // Qt keeps sending mouse events to the pressed widget until the button is released, so the
    // release arrives here even from outside the dialog.
    void mousePressEvent(QMouseEvent*) override
    {
        FDialog->FColorCapture = true;
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (!FDialog->FColorCapture)
            return;
        // The flag and the cursor are put back before the colour is read, so a failure there
        // cannot leave the application with the cross cursor.
        FDialog->FColorCapture = false;
        QGuiApplication::restoreOverrideCursor();
        trv::GuardHandler(this, [&] { FDialog->PickScreenColor(); });
    }

private:
    TColorChooserDialog* FDialog;
};

// The order matters: BuildBasicColors, called from BuildForm, makes one swatch per entry of
// FBasicColors, so the table is unpacked first. The calls after BuildForm use the controls it
// creates, and the labels are styled last because they show the selector's value type.
TColorChooserDialog::TColorChooserDialog(const QString& MyColorListDbFileName,
                                         TColorChooserDialogOptions Options, QWidget* Parent)
    : QDialog(Parent), FMyColorListDbFileName(MyColorListDbFileName), FOptions(Options)
{
    static const uint32_t basic[50] = {
        0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0xFF0000, 0x008000, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00,
        0x00FF00, 0x800000, 0x000080, 0xC0DCC0, 0x808000, 0x800080, 0xA6CAF0, 0x008080, 0x808000, 0xFFA500,
        0x7FFFD4, 0xF0FFFF, 0x8A2BE2, 0xA52A2A, 0x008B8B, 0xE9967A, 0x1E90FF, 0xDCDCDC, 0xADFF2F, 0xFF69B4,
        0xF0E68C, 0xE6E6FA, 0x90EE90, 0x66CDAA, 0xFFE4E1, 0xFF4500, 0xEEE8AA, 0xFFEFD5, 0xDB7093, 0xCD853F,
        0xDDA0DD, 0xFFF5EE, 0xFFFAFA, 0x4682B4, 0xD2B48C, 0xF5DEB3, 0xF5F5F5, 0x9ACD32, 0x4169E1, 0xBC8F8F};
    for (uint32_t rgb : basic)
        FBasicColors.push_back(ColorFromRGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    BuildForm();
    // Hiding the panel does not disconnect it: without cdoOpacity, SelectedOpacity still returns
    // what SetSelectedOpacity put in.
    FOpacityPanel->setVisible(FOptions.Contains(cdoOpacity));
    FSelector->SetColorValueType(cvSaturation);
    StyleModeLabels();
}

TColorChooserDialog::~TColorChooserDialog()
{
    // Covers a dialog destroyed between press and release. The override cursor belongs to the
    // whole application and would otherwise outlive the dialog.
    if (FColorCapture)
        QGuiApplication::restoreOverrideCursor();
}

// Creates the controls with their starting values and connects each group of colour controls
// afterwards, so the starting texts and positions do not run the change handlers. The widgets
// belong to Qt parents within the dialog; the members are plain pointers for later access.
void TColorChooserDialog::BuildForm()
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    const TDialogFrame frame = BuildDialogFrame(this, QStringLiteral("Color"),
                                                QStringLiteral("Select a color"), [this] { OKClick(); });
    FOKButton = frame.OKButton;
    FCancelButton = frame.CancelButton;

    auto* columns = new QHBoxLayout();
    frame.Content->addLayout(columns, 1);

    // Left: value slider with the current colour under it, the field with
    // the mode labels above it, the edits and the opacity panel.
    auto* left = new QVBoxLayout();
    columns->addLayout(left, 1);
    auto* fieldRow = new QHBoxLayout();
    left->addLayout(fieldRow, 1);

    auto* sliderColumn = new QVBoxLayout();
    FValueSlider = new QSlider(Qt::Vertical, this);
    FValueSlider->setRange(0, 255);
    FValueSlider->setValue(127);
    FValueSlider->setInvertedAppearance(true); // position 0 at the top
    FValueSlider->setInvertedControls(true);
    // Pushes the slider down by the height of the label strip beside it, so that it starts about
    // level with the colour field.
    sliderColumn->addSpacing(QFontMetrics(font()).height() + 4);
    sliderColumn->addWidget(FValueSlider, 1);
    auto* swatch = new TSwatchShape(this);
    swatch->setFixedSize(32, 32);
    FCurrentSwatch = swatch;
    sliderColumn->addWidget(swatch);
    fieldRow->addLayout(sliderColumn);

    auto* fieldColumn = new QVBoxLayout();
    auto* labelStrip = new QWidget(this);
    labelStrip->setFixedHeight(QFontMetrics(font()).height() + 4);
    const QString modes[3] = {QStringLiteral("Hue"), QStringLiteral("Saturation"),
                              QStringLiteral("Luminosity")};
    for (int i = 0; i < 3; ++i) {
        // The strip has no layout; StyleModeLabels positions the labels by hand. Their index
        // doubles as the TColorValueType value, so the captions must keep the order of that enum.
        auto* label = new TModeLabel(modes[i], labelStrip);
        label->OnClick = [this, i] { ModeLabelClicked(i); };
        label->setCursor(Qt::PointingHandCursor);
        FModeLabels[i] = label;
    }
    fieldColumn->addWidget(labelStrip);
    FSelector = new TColorSelector(this);
    FSelector->setMinimumSize(300, 256);
    FSelector->OnChange = [this](void*) { SelectorChanged(); };
    fieldColumn->addWidget(FSelector, 1);
    fieldRow->addLayout(fieldColumn, 1);

    auto* edits = new QGridLayout();
    const QString captions[7] = {QStringLiteral("R:"),  QStringLiteral("G:"), QStringLiteral("B:"),
                                 QStringLiteral("H:"),  QStringLiteral("S:"), QStringLiteral("L:"),
                                 QStringLiteral("Hex:")};
    const QString starts[7] = {QStringLiteral("255"),    QStringLiteral("255"), QStringLiteral("255"),
                               QStringLiteral("0.0"),    QStringLiteral("0.0"), QStringLiteral("0.0"),
                               QStringLiteral("#FFFFFF")};
    for (int i = 0; i < 7; ++i) {
        FEdits[i] = new QLineEdit(starts[i], this);
        FEdits[i]->setMaximumWidth(i == 6 ? 80 : 50);
        // Fills the grid by columns: R, G, B in the first pair, H, S, L in the second, Hex at the
        // top of the third. Index 4 (S) gets row 1, its caption in column 2 and its edit in column
        // 3.
        const int row = i < 6 ? i % 3 : 0;
        const int col = i < 3 ? 0 : (i < 6 ? 2 : 4);
        edits->addWidget(new QLabel(captions[i], this), row, col);
        edits->addWidget(FEdits[i], row, col + 1);
    }
    for (int i = 0; i < 3; ++i)
        connect(FEdits[i], &QLineEdit::textChanged, this,
                [this] { trv::GuardHandler(this, [&] { RGBEditChanged(); }); });
    for (int i = 3; i < 6; ++i)
        connect(FEdits[i], &QLineEdit::textChanged, this,
                [this] { trv::GuardHandler(this, [&] { HSLEditChanged(); }); });
    connect(FEdits[6], &QLineEdit::textChanged, this,
            [this] { trv::GuardHandler(this, [&] { HexEditChanged(); }); });
    connect(FValueSlider, &QSlider::valueChanged, this,
            [this](int v) { trv::GuardHandler(this, [&] { ValueSliderChanged(v); }); });
    FPicker = new TPickerImage(this, this);
    edits->addWidget(FPicker, 1, 4, 1, 2, Qt::AlignLeft);
    edits->setColumnStretch(6, 1);
    left->addLayout(edits);

    FOpacityPanel = new QWidget(this);
    auto* opacity = new QHBoxLayout(FOpacityPanel);
    opacity->setContentsMargins(0, 0, 0, 0);
    opacity->addWidget(new QLabel(QStringLiteral("Opacity:"), FOpacityPanel));
    FOpacitySlider = new QSlider(Qt::Horizontal, FOpacityPanel);
    FOpacitySlider->setRange(0, 255);
    FOpacitySlider->setValue(255);
    opacity->addWidget(FOpacitySlider, 1);
    FOpacityEdit = new QLineEdit(QStringLiteral("255"), FOpacityPanel);
    FOpacityEdit->setMaximumWidth(50);
    opacity->addWidget(FOpacityEdit);
    // Slider and edit update each other. The exchange ends because neither control signals when it
    // is given the value it already has.
    connect(FOpacitySlider, &QSlider::valueChanged, this,
            [this](int v) { FOpacityEdit->setText(QString::number(v)); });
    connect(FOpacityEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        int32_t v = 0;
        // The slider limits the number itself: typing 300 while it stands at 100 moves it to 255,
        // which then rewrites the edit as 255. Text that is no integer leaves the slider where it
        // was.
        if (TryStrToInt(text, v))
            FOpacitySlider->setValue(v);
    });
    left->addWidget(FOpacityPanel);

    // Right: basic colours and the user's lists.
    auto* right = new QVBoxLayout();
    columns->addLayout(right);
    right->addWidget(new QLabel(QStringLiteral("Basic colors:"), this));
    right->addWidget(BuildBasicColors());
    right->addWidget(new QLabel(QStringLiteral("My colors:"), this));
    auto* listRow = new QHBoxLayout();
    FListCombo = new QComboBox(this);
    listRow->addWidget(FListCombo, 1);
    FListMenuButton = new QToolButton(this);
    FListMenuButton->setText(QStringLiteral("..."));
    listRow->addWidget(FListMenuButton);
    right->addLayout(listRow);
    FListMenu = new QMenu(this);
    FAddListAction = FListMenu->addAction(QStringLiteral("Add color list"));
    FDeleteListAction = FListMenu->addAction(QStringLiteral("Delete color list"));
    connect(FListMenuButton, &QToolButton::clicked, this,
            [this] { FListMenu->popup(FListMenuButton->mapToGlobal(FListMenuButton->rect().bottomLeft())); });
    connect(FAddListAction, &QAction::triggered, this,
            [this] { trv::GuardHandler(this, [&] { AddColorList(); }); });
    connect(FDeleteListAction, &QAction::triggered, this,
            [this] { trv::GuardHandler(this, [&] { DeleteColorList(); }); });
    // Serves the user's own choice in the combo box. Methods that change the combo themselves
    // block its signals and call ShowList once at the end.
    connect(FListCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { trv::GuardHandler(this, [&] { ShowList(index); }); });

    FListBox = new QListWidget(this);
    FListBox->setItemDelegate(new TColorLineDelegate(FListBox));
    FListBox->setUniformItemSizes(true);
    right->addWidget(FListBox, 1);
    connect(FListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        trv::GuardHandler(this, [&] { ListBoxClicked(FListBox->row(item)); });
    });
    auto* listButtons = new QHBoxLayout();
    FAddColorButton = new QPushButton(QStringLiteral("Add"), this);
    FDeleteColorButton = new QPushButton(QStringLiteral("Delete"), this);
    // Push buttons in a QDialog are auto-default and would take the Enter key when focused; these
    // two should not.
    FAddColorButton->setAutoDefault(false);
    FDeleteColorButton->setAutoDefault(false);
    listButtons->addWidget(FAddColorButton);
    listButtons->addWidget(FDeleteColorButton);
    listButtons->addStretch(1);
    right->addLayout(listButtons);
    connect(FAddColorButton, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { AddColor(); }); });
    connect(FDeleteColorButton, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { DeleteColor(); }); });

    resize(756, 590);
}

QWidget* TColorChooserDialog::BuildBasicColors()
{
    auto* panel = new QWidget(this);
    const int cell = kBasicPanelWidth / 10;
    panel->setFixedSize(kBasicPanelWidth, cell * 5);
    for (size_t i = 0; i < FBasicColors.size(); ++i) {
        auto* shape = new TSwatchShape(panel);
        shape->SetColor(FBasicColors[i]);
        // Ten swatches to a row in cells of 25 pixels, each inset by 2. Entry 23 is in column 3 of
        // row 2 and lands at (77, 52) with a size of 21.
        shape->setGeometry(int(i % 10) * cell + 2, int(i / 10) * cell + 2, cell - 4, cell - 4);
        shape->OnMouseDown = [this](QObject* Sender) {
            auto* s = dynamic_cast<TSwatchShape*>(Sender);
            // The callback passes a plain QObject, so the type is checked before the colour is
            // read.
            if (!s)
                throw EArgumentException(QStringLiteral("Sender must be Shape"));
            FSelector->SetSelectedVclColor(s->Color());
        };
        FBasicSwatches.push_back(shape);
    }
    return panel;
}

TColor TColorChooserDialog::SelectedColor() const
{
    return FSelector->SelectedVclColor();
}

void TColorChooserDialog::SetSelectedColor(TColor Value)
{
    FSelector->SetSelectedVclColor(Value);
}

uint8_t TColorChooserDialog::SelectedOpacity() const
{
    int32_t v = 0;
    // An edit without a valid integer counts as fully opaque.
    if (!TryStrToInt(FOpacityEdit->text(), v))
        return 255;
    // Kept to the byte's range, as the slider is.
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

void TColorChooserDialog::SetSelectedOpacity(uint8_t Value)
{
    // The edit follows through the slider's signal. If the slider already has this value no signal
    // comes, which suits a new dialog, where both start at 255.
    FOpacitySlider->setValue(Value);
}

void TColorChooserDialog::SelectorChanged()
{
    // Done ahead of the flag test, so the swatch follows the selector even while the edits are
    // being written.
    static_cast<TSwatchShape*>(FCurrentSwatch)->SetColor(FSelector->SelectedVclColor());
    if (FUpdatingEdits)
        return;
    // Each setText and setValue below would otherwise call its change handler, which would push a
    // rounded or half-updated colour back into the selector.
    FUpdatingEdits = true;
    try {
        const TColor32 color = FSelector->SelectedColor();
        uint8_t r, g, b;
        TColorConvert::ARGBtoRGBComponents(color, r, g, b);
        float h, s, l;
        TColorConvert::RGBtoHSL(color, h, s, l);
        FEdits[0]->setText(QString::number(r));
        FEdits[1]->setText(QString::number(g));
        FEdits[2]->setText(QString::number(b));
        const QChar separator = FormatSettings().DecimalSeparator;
        const float hsl[3] = {h, s, l};
        // asprintf always writes a point, which is swapped for the configured decimal separator to
        // match what the user types.
        for (int i = 0; i < 3; ++i)
            FEdits[3 + i]->setText(QString::asprintf("%.2f", hsl[i]).replace(QLatin1Char('.'), separator));
        // The precision pads each channel to two digits, so 5 becomes 05 and the text keeps the
        // seven characters HexEditChanged asks for.
        FEdits[6]->setText(QString::asprintf("#%.2X%.2X%.2X", r, g, b));
        // The slider runs against the value, with position 0 standing for 1. A ColorValue of 0.25
        // gives 0.75 * 255 = 191.25, so position 191.
        FValueSlider->setValue(RoundToInt((1 - FSelector->ColorValue()) * FValueSlider->maximum()));
    } catch (...) {
        // Were the flag left set after an exception, the edits and the slider would be ignored
        // from then on.
        FUpdatingEdits = false;
        throw;
    }
    FUpdatingEdits = false;
}

// Marks the active mode in bold blue and lays the labels out again. It must run after each change
// of the value type, because bold text is wider and moves the labels to its right.
void TColorChooserDialog::StyleModeLabels()
{
    int left = 0;
    for (int i = 0; i < 3; ++i) {
        QLabel* label = FModeLabels[i];
        const bool active = FSelector->ColorValueType() == static_cast<TColorValueType>(i);
        QFont f = font();
        f.setBold(active);
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, active ? QColor(0, 0, 255) : VclToQColor(clBtnText));
        label->setPalette(pal);
        label->adjustSize();
        label->move(left, 0);
        // Labels 20 and 60 pixels wide put the three at 0, 28 and 96.
        left += label->width() + 8;
    }
}

void TColorChooserDialog::ModeLabelClicked(int Index)
{
    FSelector->SetColorValueType(static_cast<TColorValueType>(Index));
    StyleModeLabels();
}

void TColorChooserDialog::RGBEditChanged()
{
    if (FUpdatingEdits)
        return;
    int c[3];
    // Reads the first three edits. While one is empty or half typed the selector keeps its colour,
    // and the text is left for the user to finish.
    if (!ReadChannels(FEdits, c))
        return;
    FSelector->SetSelectedColor(Color32(c[0], c[1], c[2]));
}

void TColorChooserDialog::HSLEditChanged()
{
    if (FUpdatingEdits)
        return;
    float hsl[3];
    for (int i = 0; i < 3; ++i) {
        if (!TryStrToFloat(FEdits[3 + i]->text(), hsl[i]))
            return;
        // All three values, hue included, run from 0 to 1, so a typed 2 counts as 1.
        hsl[i] = std::clamp(hsl[i], 0.0f, 1.0f);
    }
    FSelector->SetSelectedColor(TColorConvert::HSLtoARGB(hsl[0], hsl[1], hsl[2]));
}

void TColorChooserDialog::HexEditChanged()
{
    if (FUpdatingEdits)
        return;
    const QString text = FEdits[6]->text();
    // Waits for the complete form, such as #FF8000; shorter text is normal while typing and is
    // passed over quietly.
    if (text.length() != 7 || !text.startsWith(QLatin1Char('#')))
        return;
    THTMLColorString html;
    try {
        html.Parse(text);
    } catch (const std::exception&) {
        return;
    }
    // The three edits are written with their handler held off, since it would otherwise see a mix
    // of old and new channels after the first one. For #FF8000 they become 255, 128 and 0, and
    // RGBEditChanged then applies them together.
    FUpdatingEdits = true;
    FEdits[0]->setText(QString::number(html.Red()));
    FEdits[1]->setText(QString::number(html.Green()));
    FEdits[2]->setText(QString::number(html.Blue()));
    FUpdatingEdits = false;
    RGBEditChanged();
}

void TColorChooserDialog::ValueSliderChanged(int Position)
{
    if (FUpdatingEdits)
        return;
    // The reverse of the step in SelectorChanged: position 0 gives 1, 51 gives 0.8 and 255 gives
    // 0.
    FSelector->SetColorValue(1.0f - float(Position) / FValueSlider->maximum());
}

// Reads the pixel under the mouse pointer and selects its colour. False means that the pointer was
// on no screen or that nothing could be grabbed; the selection then stays as it was.
bool TColorChooserDialog::PickScreenColor()
{
    const QPoint at = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        return false;
    // The grab counts from the screen's own corner. With a second screen starting at (1920, 0), a
    // pointer at (2000, 50) becomes (80, 50).
    const QPoint local = at - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1)
        return false;
    const QRgb rgb = pixel.pixel(0, 0);
    SetSelectedColor(ColorFromRGB(qRed(rgb), qGreen(rgb), qBlue(rgb)));
    return true;
}

void TColorChooserDialog::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The store doubles as the loaded mark. Reading again at a later show would throw away list
    // changes that are not saved yet.
    if (!FMyColorListDb)
        trv::GuardHandler(this, [&] { LoadMyColors(); });
}

void TColorChooserDialog::LoadMyColors()
{
    FMyColorListDb = std::make_unique<TColorChooseListDb>();
    FMyColorListDb->LoadFromFile(FMyColorListDbFileName);
    // Adding the first item to an empty combo box changes its current index and would call
    // ShowList midway; it is called once below instead.
    const QSignalBlocker block(FListCombo);
    FListCombo->clear();
    for (int i = 0; i < FMyColorListDb->Count(); ++i)
        FListCombo->addItem(FMyColorListDb->Item(i)->Name());
    // An index of -1 means no list. ShowList takes it and leaves the box empty with no list
    // selected.
    FListCombo->setCurrentIndex(FMyColorListDb->Count() > 0 ? 0 : -1);
    ShowList(FListCombo->currentIndex());
}

QString TColorChooserDialog::ColorLine(TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    return QString::asprintf("R=%d, G=%d, B=%d", ColorRed(rgb), ColorGreen(rgb), ColorBlue(rgb));
}

void TColorChooserDialog::ShowList(int Index)
{
    FListBox->clear();
    // A borrowed pointer into the store. It stays valid when lists are added, but must be dropped
    // before its list is deleted. Any index outside the store, -1 included, selects nothing.
    FSelMyColorList = (FMyColorListDb && Index >= 0 && Index < FMyColorListDb->Count())
                          ? FMyColorListDb->Item(Index)
                          : nullptr;
    FDeleteListAction->setEnabled(FSelMyColorList != nullptr);
    if (!FSelMyColorList)
        return;
    // Rows are added in the list's order, so row n of the box is entry n of the list. AddColor,
    // DeleteColor and ListBoxClicked rely on that match.
    for (TColor color : *FSelMyColorList) {
        auto* item = new QListWidgetItem(ColorLine(color), FListBox);
        item->setData(Qt::UserRole, ColorValue(color));
    }
}

void TColorChooserDialog::AddColorList()
{
    // LoadMyColors replaces the store, so it has to come before the new list is added, not after.
    if (!FMyColorListDb)
        LoadMyColors();
    TColorChooserNewList dialog(this);
    if (TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    FMyColorListDb->Add(dialog.ColorListName());
    const QSignalBlocker block(FListCombo);
    // Appended at the end like the list in the store, so combo index and store index stay equal.
    FListCombo->addItem(dialog.ColorListName());
    FListCombo->setCurrentIndex(FListCombo->count() - 1);
    ShowList(FListCombo->currentIndex());
}

void TColorChooserDialog::DeleteColorList()
{
    if (!FSelMyColorList)
        return;
    if (!ClickedYes(TMsgBox::YesNo(QStringLiteral("Delete color list?"), QStringLiteral("Color list"))))
        return;
    // The combo's index is also the list's index in the store, and a selected list means that it
    // is in range.
    const int index = FListCombo->currentIndex();
    // Cleared first, because Delete destroys the list this points to.
    FSelMyColorList = nullptr;
    FMyColorListDb->Delete(index);
    const QSignalBlocker block(FListCombo);
    FListCombo->removeItem(index);
    // Selects the list that moved into the gap, or the new last one: deleting index 2 of three
    // gives min(2, 1) = 1, and deleting the sole list gives -1.
    FListCombo->setCurrentIndex(std::min(index, FListCombo->count() - 1));
    ShowList(FListCombo->currentIndex());
}

void TColorChooserDialog::AddColor()
{
    if (!FSelMyColorList) {
        TMsgBox::Info(QStringLiteral("Please create and select a color list."), QStringLiteral("Color list"));
        return;
    }
    const TColor color = FSelector->SelectedVclColor();
    // The list and the box are extended together to keep rows and entries aligned. Equal colours
    // are not filtered out, and the file is not touched until OK.
    FSelMyColorList->push_back(color);
    auto* item = new QListWidgetItem(ColorLine(color), FListBox);
    item->setData(Qt::UserRole, ColorValue(color));
}

void TColorChooserDialog::DeleteColor()
{
    const int row = FListBox->currentRow();
    // currentRow is -1 when no row is current, and there may be no list at all.
    if (!FSelMyColorList || row < 0 || row >= int(FSelMyColorList->size()))
        return;
    FSelMyColorList->erase(FSelMyColorList->begin() + row);
    // takeItem removes the row and passes ownership to the caller, so the item has to be deleted
    // here.
    delete FListBox->takeItem(row);
}

void TColorChooserDialog::ListBoxClicked(int Row)
{
    // The colour is taken from the list itself and goes to the selector, whose change then
    // refreshes the edits.
    if (FSelMyColorList && Row >= 0 && Row < int(FSelMyColorList->size()))
        FSelector->SetSelectedVclColor((*FSelMyColorList)[Row]);
}

void TColorChooserDialog::OKClick()
{
    // The store exists once the dialog was shown. Without this test, accepting a dialog that never
    // loaded its lists would use a null pointer.
    if (FMyColorListDb)
        FMyColorListDb->SaveToFile(FMyColorListDbFileName);
    accept();
}

} // namespace trw
