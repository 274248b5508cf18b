/*
 * Lets the user edit a text with its font, size, colour, styles and alignment, with the memo
 * serving as both editor and live preview. The widgets hold most of the state: getters read them
 * and setters write them, while the font colour and the general options live in fields. Changes to
 * the formatting run Restyle, which derives the memo's look from the widgets again. OK checks font
 * and size before accepting, so a caller should read the values after the dialog was accepted.
 */
#include "gpnTextObjectDialog.h"

#include "trvAppExceptionHandler.h"
#include "trvColor32Button.h"
#include "trvGR32Utils.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwDialogFrame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace gpn {

using namespace trv;
using namespace trw;

// The dialog's frame must be built first, and an outer QVBoxLayout must hold at least one item. If
// its last item is not a horizontal row, the button is still created and returned, but gets no
// place in a layout.
QPushButton* AddMoreOptionsButton(QDialog* Dialog)
{
    auto* button = new QPushButton(QStringLiteral("More options..."), Dialog);
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter open
    // the options.
    button->setAutoDefault(false);
    // The frame's last row holds OK and Cancel after a stretch.
    auto* outer = qobject_cast<QVBoxLayout*>(Dialog->layout());
    QLayout* row = outer != nullptr ? outer->itemAt(outer->count() - 1)->layout() : nullptr;
    if (auto* buttons = qobject_cast<QHBoxLayout*>(row))
        buttons->insertWidget(0, button);
    return button;
}

bool TTextObjectDialog::IsKnownFont(const QString& Name)
{
    // The match is exact and case-sensitive: with "Tahoma" installed, "tahoma" is not known.
    return !Name.isEmpty() && QFontDatabase::families().contains(Name);
}

TTextObjectDialog::TTextObjectDialog(QWidget* Parent)
    : QDialog(Parent), FGeneralOptions(std::make_unique<TGeneralOptions>()),
      FColorDialog(TColorChooserFactory::GetObject())
{
    // Comes first because the frame supplies the content layout filled below and the button row
    // that AddMoreOptionsButton looks for.
    const TDialogFrame frame = BuildDialogFrame(this, QStringLiteral("Text object"),
                                                QStringLiteral("Text object"), [this] { OK(); });
    FOKButton = frame.OKButton;
    resize(686, 406);

    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Font:"), this));
    FFontBox = new QComboBox(this);
    FFontBox->setEditable(true);
    FFontBox->addItems(QFontDatabase::families());
    FFontBox->setMinimumWidth(200);
    row->addWidget(FFontBox);
    FSizeBox = new QComboBox(this);
    FSizeBox->setEditable(true);
    for (int size : {8, 10, 12, 14, 16, 18, 22, 26, 32, 40, 46, 52})
        FSizeBox->addItem(QString::number(size));
    row->addWidget(FSizeBox);
    FColorSwatch = new TColor32Button(this);
    FColorSwatch->SetShowCheckerboard(false);
    FColorSwatch->SetSelectedColor(0xFF000000);
    FColorSwatch->setFixedSize(22, 22);
    row->addWidget(FColorSwatch);
    auto* tools = new QToolBar(this);
    auto makeButton = [&](const QString& Text) {
        auto* button = new QToolButton(tools);
        button->setText(Text);
        button->setCheckable(true);
        tools->addWidget(button);
        return button;
    };
    FBold = makeButton(QStringLiteral("B"));
    FItalic = makeButton(QStringLiteral("I"));
    FUnderline = makeButton(QStringLiteral("U"));
    tools->addSeparator();
    FLeft = makeButton(QStringLiteral("Left"));
    FCenter = makeButton(QStringLiteral("Center"));
    FRight = makeButton(QStringLiteral("Right"));
    auto* group = new QButtonGroup(this);
    // Exclusive, so that once Left is checked below, one of the three stays checked; TextAlign
    // relies on this.
    group->setExclusive(true);
    for (QToolButton* b : {FLeft, FCenter, FRight})
        group->addButton(b);
    FLeft->setChecked(true);
    row->addWidget(tools);
    row->addStretch(1);
    frame.Content->addLayout(row);
    FMemo = new QTextEdit(this);
    FMemo->setAcceptRichText(false);
    frame.Content->addWidget(FMemo, 1);
    FMoreOptions = AddMoreOptionsButton(this);

    // The start values are set before the signals are connected, so the single Restyle below
    // covers them all.
    FFontBox->setCurrentText(font().family());
    FSizeBox->setCurrentText(QStringLiteral("14"));
    Restyle();
    FMemo->setFocus();

    connect(FFontBox, &QComboBox::currentTextChanged, this, [this] { Restyle(); });
    connect(FSizeBox, &QComboBox::currentTextChanged, this, [this] { Restyle(); });
    // Changing the alignment toggles two buttons and so runs Restyle twice; the last run sees the
    // settled state.
    for (QToolButton* b : {FBold, FItalic, FUnderline, FLeft, FCenter, FRight})
        connect(b, &QToolButton::toggled, this, [this] { Restyle(); });
    connect(FMoreOptions, &QPushButton::clicked, this,
            [this] { GuardHandler(this, [this] { MoreOptions(); }); });
    FColorSwatch->OnClick = [this](void*) {
        // The chooser starts from the current colour. Only a confirmed choice reaches
        // SetFontColor, which updates field, swatch and preview together.
        FColorDialog->SetColor(FFontColor);
        if (FColorDialog->Execute())
            SetFontColor(FColorDialog->GetColor());
    };
}

TTextObjectDialog::~TTextObjectDialog() = default;

QString TTextObjectDialog::FontName() const
{
    const QString text = FFontBox->currentText();
    // The box is editable, so its text may name no installed font; the dialog's own family is
    // returned then.
    return IsKnownFont(text) ? text : font().family();
}

void TTextObjectDialog::SetFontName(const QString& Value)
{
    FFontBox->setCurrentText(Value);
}

int32_t TTextObjectDialog::FontSize() const
{
    int32_t size = 0;
    // Throws for text that is not a whole number. Numbers below 6 are raised: 3 gives 6, while 14
    // stays 14.
    if (!TryStrToInt(FSizeBox->currentText(), size))
        throw EConvertError(QStringLiteral("Invalid value for font size"));
    return std::max(size, 6);
}

void TTextObjectDialog::SetFontSize(int32_t Value)
{
    FSizeBox->setCurrentText(QString::number(Value));
}

void TTextObjectDialog::SetFontColor(TColor Value)
{
    FFontColor = Value;
    FColorSwatch->SetSelectedColor(Color32(Value));
    Restyle();
}

TFontStyles TTextObjectDialog::FontStyles() const
{
    TFontStyles styles;
    if (FBold->isChecked())
        styles |= fsBold;
    if (FItalic->isChecked())
        styles |= fsItalic;
    if (FUnderline->isChecked())
        styles |= fsUnderline;
    return styles;
}

void TTextObjectDialog::SetFontStyles(TFontStyles Value)
{
    // setChecked emits toggled only when the state changes, so Restyle runs just for the buttons
    // that differ.
    FBold->setChecked(Value.testFlag(fsBold));
    FItalic->setChecked(Value.testFlag(fsItalic));
    FUnderline->setChecked(Value.testFlag(fsUnderline));
}

QString TTextObjectDialog::Text() const
{
    return FMemo->toPlainText();
}

void TTextObjectDialog::SetText(const QString& Value)
{
    FMemo->setPlainText(Value);
    // The memo's text has no connection to Restyle, so the new text is styled explicitly.
    Restyle();
}

TAlignment TTextObjectDialog::TextAlign() const
{
    if (FRight->isChecked())
        return taRightJustify;
    if (FCenter->isChecked())
        return taCenter;
    return taLeftJustify;
}

void TTextObjectDialog::SetTextAlign(TAlignment Value)
{
    (Value == taRightJustify ? FRight : Value == taCenter ? FCenter : FLeft)->setChecked(true);
}

// Strike-out has no button here and gives null, so callers must check the result.
QToolButton* TTextObjectDialog::StyleButton(TFontStyle Style) const
{
    switch (Style) {
    case fsBold:
        return FBold;
    case fsItalic:
        return FItalic;
    case fsUnderline:
        return FUnderline;
    case fsStrikeOut:
        break;
    }
    return nullptr;
}

QToolButton* TTextObjectDialog::AlignButton(TAlignment Align) const
{
    return Align == taRightJustify ? FRight : Align == taCenter ? FCenter : FLeft;
}

void TTextObjectDialog::Restyle()
{
    // Starts from the memo's present font, so an empty family or a size of 0 keeps what was shown
    // before.
    QFont memoFont = FMemo->font();
    const QString family = FFontBox->currentText();
    if (!family.isEmpty())
        memoFont.setFamily(family);
    int32_t size = 0;
    // A size that is not a number leaves the preview as it is.
    if (TryStrToInt(FSizeBox->currentText(), size) && size > 0)
        memoFont.setPointSize(size);
    memoFont.setBold(FBold->isChecked());
    memoFont.setItalic(FItalic->isChecked());
    memoFont.setUnderline(FUnderline->isChecked());
    FMemo->setFont(memoFont);
    FMemo->document()->setDefaultFont(memoFont);
    // Alignment goes into the document's default option, so it applies to the whole text, not just
    // to the paragraph at the cursor.
    QTextOption option = FMemo->document()->defaultTextOption();
    option.setAlignment(QtAlignment(TextAlign()));
    FMemo->document()->setDefaultTextOption(option);
    QPalette palette = FMemo->palette();
    palette.setColor(QPalette::Text, QColor::fromRgba(Color32(FFontColor)));
    FMemo->setPalette(palette);
}

void TTextObjectDialog::MoreOptions()
{
    TGeneralOptionsObjectDialog dialog(this);
    // Lends the options by raw pointer; FGeneralOptions keeps ownership and outlives the local
    // dialog.
    dialog.SetGeneralOptions(FGeneralOptions.get());
    TModalDialog::Exec(dialog);
}

void TTextObjectDialog::OK()
{
    // Either failed check returns without accept(), so the dialog stays open with the input
    // intact.
    if (!IsKnownFont(FFontBox->currentText())) {
        TMsgBox::Info(QStringLiteral("Please specify a font that is available in the drop down list."),
                      QStringLiteral("Font"));
        return;
    }
    int32_t size = 0;
    // The same conversion as in FontSize(), so that getter does not throw for a size accepted
    // here.
    if (!TryStrToInt(FSizeBox->currentText(), size)) {
        TMsgBox::Info(QStringLiteral("The specified font size is invalid."), QStringLiteral("Font size"));
        return;
    }
    accept();
}

} // namespace gpn
