#pragma once

// The dialog that writes a text box: font, size, colour, styles, alignment
// and the text, with the general options behind "More options...".

#include "gpnGeneralOptionsObjectDialog.h"
#include "gpnTextBoxObject.h"

#include "trvColor.h"
#include "trvControlStringConversion.h"
#include "trwColorChooser.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace trw {
class TColor32Button;
}

namespace gpn {

class TTextObjectDialog : public QDialog
{
public:
    explicit TTextObjectDialog(QWidget* Parent = nullptr);
    ~TTextObjectDialog() override;

    // The font box text when the system knows that font, else the dialog's
    // own font.
    QString FontName() const;
    void SetFontName(const QString& Value);
    // At least 6; EConvertError "Invalid value for font size" for a text
    // that is no whole number.
    int32_t FontSize() const;
    void SetFontSize(int32_t Value);
    trv::TColor FontColor() const { return FFontColor; }
    void SetFontColor(trv::TColor Value);
    trv::TFontStyles FontStyles() const;
    void SetFontStyles(trv::TFontStyles Value);
    QString Text() const;
    void SetText(const QString& Value);
    TAlignment TextAlign() const;
    void SetTextAlign(TAlignment Value);
    TGeneralOptions& GeneralOptions() { return *FGeneralOptions; }

    QComboBox* FontBox() const { return FFontBox; }
    QComboBox* SizeBox() const { return FSizeBox; }
    trw::TColor32Button* ColorSwatch() const { return FColorSwatch; }
    QToolButton* StyleButton(trv::TFontStyle Style) const;
    QToolButton* AlignButton(TAlignment Align) const;
    QTextEdit* Memo() const { return FMemo; }
    QPushButton* MoreOptionsButton() const { return FMoreOptions; }
    QPushButton* OKButton() const { return FOKButton; }

    // Whether the system knows a font family of that name.
    static bool IsKnownFont(const QString& Name);

private:
    void Restyle();
    void OK();
    void MoreOptions();

    std::unique_ptr<TGeneralOptions> FGeneralOptions;
    trw::IColorChooserPtr FColorDialog;
    trv::TColor FFontColor = trv::clBlack;
    QComboBox* FFontBox;
    QComboBox* FSizeBox;
    trw::TColor32Button* FColorSwatch;
    QToolButton* FBold;
    QToolButton* FItalic;
    QToolButton* FUnderline;
    QToolButton* FLeft;
    QToolButton* FCenter;
    QToolButton* FRight;
    QTextEdit* FMemo;
    QPushButton* FMoreOptions;
    QPushButton* FOKButton;
};

// Puts a "More options..." button at the bottom left of a dialog built with
// the library's dialog frame.
QPushButton* AddMoreOptionsButton(QDialog* Dialog);

} // namespace gpn
