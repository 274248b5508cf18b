/*
 * Keeps a gradient editor and the fields of its selected grabber in step in both directions.
 * Editor callbacks push the grabber's colour, location and value into the fields, and edits in the
 * fields are written back to the grabber. Because setting a field raises its own change signal,
 * changes are bracketed by BeginChange and EndChange, which record the control that started them;
 * handlers use this to ignore echoes and to leave that control alone. Copy and paste bypass the
 * fields and move the whole gradient as text.
 */
#include "gpnGradientEditorFrame.h"

#include "gpnDialogFields.h"
#include "gpnNumberText.h"
#include "trvAppExceptionHandler.h"
#include "trvClipboardEnvelope.h"
#include "trvColor32Button.h"
#include "trvGradient.h"
#include "trvGradientEditor.h"
#include "trvGraphics.h"
#include "trvSysUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gpn {

using namespace trw;
using trv::TColor32;

const QString TGradientEditorFrame::GradientEnvelopeType = QStringLiteral("GRADIENT");

TGradientEditorFrame::TGradientEditorFrame(QWidget* Parent) : QWidget(Parent)
{
    // One chooser serves both the swatch and the editor's colour query, so each use has to preset
    // its colour before Execute.
    FColorDialog = TColorChooserFactory::GetObject(TColorChooserDialogOptions{cdoOpacity});
    resize(616, 107);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    FGradEdit = new TGradientEditor(this);
    FGradEdit->setFixedHeight(45);
    FGradEdit->SetOptions({geoShowLabels, geoValueRange, geoShowGrabbers, geoAddOnDblClick});
    outer->addWidget(FGradEdit);

    auto* fields = new QHBoxLayout();
    fields->addWidget(new QLabel(QStringLiteral("Color:"), this));
    shpColor = NewColorSwatch(this);
    fields->addWidget(shpColor);
    fields->addSpacing(8);
    fields->addWidget(new QLabel(QStringLiteral("Location:"), this));
    edLoc = new QLineEdit(this);
    edLoc->setFixedWidth(70);
    fields->addWidget(edLoc);
    fields->addWidget(new QLabel(QStringLiteral("%"), this));
    fields->addSpacing(8);
    fields->addWidget(new QLabel(QStringLiteral("Value:"), this));
    edVal = new QLineEdit(this);
    edVal->setFixedWidth(90);
    fields->addWidget(edVal);
    fields->addStretch(1);
    btnPrev = new QPushButton(QStringLiteral("<"), this);
    btnPrev->setToolTip(QStringLiteral("Previous color"));
    btnPrev->setFixedWidth(25);
    btnNext = new QPushButton(QStringLiteral(">"), this);
    btnNext->setToolTip(QStringLiteral("Next color"));
    btnNext->setFixedWidth(25);
    fields->addWidget(btnPrev);
    fields->addWidget(btnNext);
    outer->addLayout(fields);

    auto* bottom = new QHBoxLayout();
    btnDel = new QPushButton(QStringLiteral("&Delete"), this);
    btnClear = new QPushButton(QStringLiteral("&Clear all"), this);
    btnCopy = new QPushButton(QStringLiteral("&Copy"), this);
    btnPaste = new QPushButton(QStringLiteral("&Paste"), this);
    bottom->addWidget(btnDel);
    bottom->addWidget(btnClear);
    bottom->addStretch(1);
    bottom->addWidget(btnCopy);
    bottom->addWidget(btnPaste);
    outer->addLayout(bottom);

    // The boxes stay disabled until GradEditSelectionChanged finds a selected grabber for them to
    // act on.
    edLoc->setEnabled(false);
    edVal->setEnabled(false);

    FGradEdit->OnSelectionChanged = [this](void*) {
        trv::GuardHandler(this, [&] { GradEditSelectionChanged(); });
    };
    FGradEdit->OnChanged = [this](void*, TGrabber* g) {
        trv::GuardHandler(this, [&] { GradEditChanged(g); });
    };
    FGradEdit->OnQueryNewGrabberColor = [this](void*, TColor32& c) { GradEditQueryColor(c); };
    FGradEdit->OnQueryGrabberColor = [this](void*, TColor32& c) {
        trv::GuardHandler(this, [&] { GradEditQueryGrabberColor(c); });
    };
    shpColor->OnClick = [this](void*) { trv::GuardHandler(this, [&] { shpColorClick(); }); };
    connect(edLoc, &QLineEdit::textChanged, this,
            [this] { trv::GuardHandler(this, [&] { edLocChange(); }); });
    connect(edVal, &QLineEdit::textChanged, this,
            [this] { trv::GuardHandler(this, [&] { edValChange(); }); });
    connect(btnPrev, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { FGradEdit->SelectPrevGrabber(); }); });
    connect(btnNext, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { FGradEdit->SelectNextGrabber(); }); });
    connect(btnDel, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { FGradEdit->DeleteSelected(); }); });
    connect(btnClear, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { FGradEdit->Clear(); }); });
    connect(btnCopy, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { btnCopyClick(); }); });
    connect(btnPaste, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { btnPasteClick(); }); });
}

bool TGradientEditorFrame::BeginChange(QObject* Source)
{
    // False means an outer change is running. That caller must not call EndChange, or it would
    // clear the flag and the source while the outer change still relies on them.
    if (FIsChanging)
        return false;
    FIsChanging = true;
    FChaningSource = Source;
    return true;
}

void TGradientEditorFrame::EndChange()
{
    FIsChanging = false;
    FChaningSource = nullptr;
}

void TGradientEditorFrame::GradEditSelectionChanged()
{
    // The fields are refreshed even inside another change, but only the call that opened the
    // bracket may close it.
    const bool started = BeginChange(FGradEdit);
    TGrabber* sel = FGradEdit->SelectedGrabber();
    edLoc->setEnabled(sel != nullptr);
    edVal->setEnabled(sel != nullptr);
    if (sel)
        UpdateGrabberValues(sel);
    if (started)
        EndChange();
}

void TGradientEditorFrame::GradEditChanged(TGrabber* Grabber)
{
    // If SetLocation raises this callback while edLocChange is running, started is false and the
    // source is still edLoc, so the value box and swatch are refreshed and the location box is
    // not.
    const bool started = BeginChange(FGradEdit);
    if (Grabber)
        UpdateGrabberValues(Grabber);
    if (started)
        EndChange();
}

void TGradientEditorFrame::UpdateGrabberValues(TGrabber* Grabber)
{
    // The control that started the change is skipped. Rewriting a box during typing would reformat
    // the text and move the cursor: after typing 5 the user would find 5.00.
    if (FChaningSource != shpColor)
        shpColor->SetSelectedColor(Grabber->Color());
    // Locations are stored as fractions and shown in per cent: 0.255 appears as 25.50 in a locale
    // with a decimal point.
    if (FChaningSource != edLoc)
        edLoc->setText(FormatUserFloat("%.2f", Grabber->Location() * 100));
    if (FChaningSource != edVal)
        edVal->setText(FormatUserFloat("%.4f", Grabber->Value()));
}

void TGradientEditorFrame::edLocChange()
{
    // FIsChanging is set when UpdateGrabberValues wrote the text, so that echo stops here and the
    // rounded display text is not written back to the grabber.
    if (FIsChanging || !FGradEdit->SelectedGrabber())
        return;
    // The result can be ignored because the test above has already ruled out a running change.
    BeginChange(edLoc);
    double v = 0;
    // Text that does not parse leaves the grabber where it was, so half-typed input does no harm.
    // A readable 25.5 is stored as 0.255.
    if (trv::TryStrToFloat(edLoc->text(), v))
        FGradEdit->SelectedGrabber()->SetLocation(v / 100);
    EndChange();
}

void TGradientEditorFrame::edValChange()
{
    if (FIsChanging || !FGradEdit->SelectedGrabber())
        return;
    BeginChange(edVal);
    double v = 0;
    // Unlike the location, the value is taken as typed, without scaling.
    if (trv::TryStrToFloat(edVal->text(), v))
        FGradEdit->SelectedGrabber()->SetValue(v);
    EndChange();
}

void TGradientEditorFrame::GradEditQueryColor(TColor32& Color)
{
    // A new grabber takes the swatch's colour, which is that of the last grabber shown or one
    // picked by hand while nothing was selected.
    Color = shpColor->SelectedColor();
}

void TGradientEditorFrame::GradEditQueryGrabberColor(TColor32& Color)
{
    FColorDialog->SetColor(trv::TColorConvert::ToColor(Color));
    // Cancelling leaves Color as the editor passed it in.
    if (FColorDialog->Execute())
        Color = FColorDialog->GetColor32();
}

void TGradientEditorFrame::shpColorClick()
{
    if (FIsChanging)
        return;
    TGrabber* sel = FGradEdit->SelectedGrabber();
    // Without a selected grabber the chooser starts from the swatch and changes only the swatch,
    // which sets the colour for the next new grabber.
    FColorDialog->SetColor32(sel ? sel->Color() : shpColor->SelectedColor());
    if (!FColorDialog->Execute())
        return;
    const TColor32 chosen = FColorDialog->GetColor32();
    // The change begins after the chooser has closed, so the guard is not held while the dialog is
    // open and a cancel needs no EndChange.
    BeginChange(shpColor);
    // Set directly, because UpdateGrabberValues skips the swatch while it is the source.
    shpColor->SetSelectedColor(chosen);
    if (sel)
        sel->SetColor(chosen);
    EndChange();
}

void TGradientEditorFrame::btnCopyClick()
{
    trv::TClipboardEnvelope::SetText(GradientEnvelopeType, FGradEdit->GetGradient()->Serialize());
}

void TGradientEditorFrame::btnPasteClick()
{
    // Clipboard content of another kind leaves the current gradient unchanged.
    if (!trv::TClipboardEnvelope::Contains(GradientEnvelopeType))
        return;
    trv::IGradientPtr gradient = trv::TGradientFactory::GetObject();
    // The text is read into a new gradient that reaches the editor only afterwards; if DeSerialize
    // throws, the editor keeps its old one.
    gradient->DeSerialize(trv::TClipboardEnvelope::GetText(GradientEnvelopeType));
    FGradEdit->SetGradient(gradient);
}

} // namespace gpn
