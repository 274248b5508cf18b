#pragma once

// The gradient editor with the fields of its selected stop (colour, location
// in per cent, value), navigation and deletion buttons and clipboard copy and
// paste of the whole gradient. Used by the layer properties pages and the
// multipart gradient dialog.

#include "trvColor.h"
#include "trwColorChooser.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace trw {
class TColor32Button;
class TGradientEditor;
class TGrabber;
} // namespace trw

namespace gpn {

class TGradientEditorFrame : public QWidget
{
public:
    // Clipboard envelope type of a gradient's text form.
    static const QString GradientEnvelopeType;

    explicit TGradientEditorFrame(QWidget* Parent = nullptr);

    trw::TGradientEditor* GradEdit() const { return FGradEdit; }
    trw::TColor32Button* ColorSwatch() const { return shpColor; }
    QLineEdit* LocationEdit() const { return edLoc; }
    QLineEdit* ValueEdit() const { return edVal; }
    QPushButton* PrevButton() const { return btnPrev; }
    QPushButton* NextButton() const { return btnNext; }
    QPushButton* DeleteButton() const { return btnDel; }
    QPushButton* ClearButton() const { return btnClear; }
    QPushButton* CopyButton() const { return btnCopy; }
    QPushButton* PasteButton() const { return btnPaste; }
    const trw::IColorChooserPtr& ColorDialog() const { return FColorDialog; }

private:
    // The re-entrancy guard: a change starts only when none is in progress
    // and remembers which control started it.
    bool BeginChange(QObject* Source);
    void EndChange();

    void GradEditSelectionChanged();
    void GradEditChanged(trw::TGrabber* Grabber);
    void UpdateGrabberValues(trw::TGrabber* Grabber);
    void edLocChange();
    void edValChange();
    void GradEditQueryColor(trv::TColor32& Color);
    void GradEditQueryGrabberColor(trv::TColor32& Color);
    void shpColorClick();
    void btnCopyClick();
    void btnPasteClick();

    bool FIsChanging = false;
    QObject* FChaningSource = nullptr;
    trw::IColorChooserPtr FColorDialog;

    trw::TGradientEditor* FGradEdit;
    trw::TColor32Button* shpColor;
    QLineEdit* edLoc;
    QLineEdit* edVal;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    QPushButton* btnDel;
    QPushButton* btnClear;
    QPushButton* btnCopy;
    QPushButton* btnPaste;
};

} // namespace gpn
