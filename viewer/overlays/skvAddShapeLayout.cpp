/*
 * Holds the Browse page and what both pages share: the swatch colours, the reading of a ".prj" and
 * the question about one that cannot be read. A file name goes to TPrjReading::ReadFor, which
 * hands the work to an executor; the result is queued to the main thread, where End stores it and
 * calls FOnRead. On this page that leads to PrjRead, which selects the projection and then tells
 * the dialog. The worker holds only a weak pointer to FLatest, so resetting FLatest is what
 * discards a reading.
 */
#include "skvAddShapeLayout.h"

#include "gpnRulerDialog.h"
#include "skvAppButton.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvBrowseFileDialogs.h"
#include "trvMainThread.h"
#include "trvMessageBox.h"
#include "trvShapePrjUtils.h"
#include "trvSysUtils.h"
#include "trwColorChooser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

namespace skv {

void ChooseSwatchColor(gpn::TRulerColorShape& Swatch)
{
    const trw::IColorChooserPtr chooser = trw::TColorChooserFactory::GetObject();
    // Alpha is forced to 255 on the way in and out: 0x00000080 goes to the chooser as 0xFF000080,
    // and the swatch stays opaque.
    chooser->SetColor32(Swatch.BrushColor() | 0xFF000000);
    if (chooser->Execute())
        Swatch.SetBrushColor(chooser->GetColor32() | 0xFF000000);
}

trv::TColor SwatchColor(const gpn::TRulerColorShape& Swatch)
{
    const trv::TColor32 c = Swatch.BrushColor();
    return trv::ColorFromRGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
}

namespace {

// A field sits AddShapeFieldGap under its caption, a caption
// AddShapeCaptionGap under the field before.
constexpr int AddShapeFieldGap = 5;
constexpr int AddShapeCaptionGap = 10;

trv::TColor32 ToSwatch(trv::TColor Value)
{
    const trv::TColor rgb = trv::ColorToRGB(Value);
    return qRgb(trv::ColorRed(rgb), trv::ColorGreen(rgb), trv::ColorBlue(rgb));
}

} // namespace

TPrjReading::TPrjReading(std::function<void()> OnRead)
    : FOnRead(std::move(OnRead)), FExecutor(&trv::OwnThreadExecutor()),
      FDeadlineTimer(std::make_unique<QTimer>())
{
    FDeadlineTimer->setSingleShot(true);
    // An overdue reading ends as an unreadable one, so AcceptsPrjOf asks about it with this
    // reason. End also drops FLatest, which keeps the worker's late result from replacing it.
    QObject::connect(FDeadlineTimer.get(), &QTimer::timeout, trv::Guarded(FDeadlineTimer.get(), [this] {
                         trv::TPrjSystem late;
                         late.Kind = trv::pskUnreadable;
                         late.Reason = PrjReadingTooLongReason(FDeadline);
                         End(late);
                     }));
}

// A reading under way finds FLatest gone and drops its result.
TPrjReading::~TPrjReading() = default;

bool TPrjReading::ReadFor(const QString& ShpFileName)
{
    // FRead is needed beside the name: before the first reading FReadFor is empty and would match
    // an empty ShpFileName. A file changed on disk under the same name is not read again until
    // Forget.
    if (FRead && ShpFileName == FReadFor)
        return false;
    Forget();
    FRead = true;
    FReading = true;
    FReadFor = ShpFileName;
    // FLatest is the owner of this cell and the worker gets a weak pointer, never "this", because
    // the page may be destroyed while the worker still runs.
    FLatest = std::make_shared<TPrjReading*>(this);
    const std::weak_ptr<TPrjReading*> latest = FLatest;
    const bool started = FExecutor->Execute(
        [latest, ShpFileName] {
            // Stays empty when the reading throws, which the pages then treat like a file without
            // ".prj".
            std::optional<trv::TPrjSystem> system;
            try {
                system = trv::PrjSystemOf(ShpFileName);
            } catch (const std::exception&) {
                // opening the file says why
            }
            // The pointer is locked in the queued call, not in the worker: End, Forget and the
            // destructor belong to the main thread too, so the object cannot go between the test
            // and the call.
            trv::QueueToMainThread([latest, system] {
                if (const std::shared_ptr<TPrjReading*> reading = latest.lock())
                    (*reading)->End(system);
            });
        },
        trv::TCancellationTokenFactory::GetObject());
    // When the executor refuses, End runs at once, so FOnRead has been called and Reading() is
    // false before ReadFor returns.
    if (started)
        FDeadlineTimer->start(FDeadline);
    else
        End(std::nullopt); // the program is ending
    return true;
}

// The state is settled before FOnRead runs, because the handler may repeat CheckData. That calls
// ReadFor with the same name, which starts nothing, and then looks at Reading(); were FReading
// still true, the check would go on waiting with no further end to come. FRead and FReadFor stay
// for the same reason.
void TPrjReading::End(std::optional<trv::TPrjSystem> System)
{
    FDeadlineTimer->stop();
    FLatest.reset();
    FReading = false;
    FSystem = std::move(System);
    if (FOnRead)
        FOnRead();
}

void TPrjReading::Forget()
{
    // Unlike End, this does not call FOnRead: the reading dropped here ends unannounced.
    FDeadlineTimer->stop();
    FLatest.reset();
    FRead = false;
    FReading = false;
    FReadFor.clear();
    FSystem.reset();
}

QString ProjectionOfPrj(const std::optional<trv::TPrjSystem>& System)
{
    // An empty answer leaves the choice to the page: the Browse page keeps its selection, the
    // Library page falls back to "WGS84".
    if (!System)
        return QString();
    switch (System->Kind) {
    case trv::pskNZTM:
        return QStringLiteral("NZGD2000");
    case trv::pskLatLon:
        // On NZGD2000 as on WGS84: the two datums agree to about a metre.
        // Another unit or prime meridian is brought to degrees at opening.
        return QStringLiteral("WGS84");
    case trv::pskUnknown:
    case trv::pskUnreadable: // AcceptsPrjOf asks
    case trv::pskOther:      // refused when the file is opened
        break;
    }
    return QString();
}

bool AcceptsPrjOf(const QString& ShpFileName, const std::optional<trv::TPrjSystem>& System,
                  const QString& Projection)
{
    if (!System || System->Kind != trv::pskUnreadable)
        return true;
    // The three texts go in with one arg() call, so a "%2" within the file name is not taken for a
    // place to fill.
    return trv::TMsgBox::YesNo(
               QStringLiteral("The shape file \"%1\" has a \".prj\" that cannot be read: %2\n\n"
                              "Add it anyway, its coordinates read as %3?")
                   .arg(QDir::toNativeSeparators(ShpFileName), System->Reason, Projection),
               QStringLiteral("Shape file")) == trv::IDYES;
}

TAddShapeLayout::TAddShapeLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller), FPrj([this] { trv::GuardHandler(this, [&] { PrjRead(); }); })
{
    SetDocumentLook();

    FFileNameLabel = new QLabel(QStringLiteral("Shape file name:"), this);
    FFileNameEdit = new QLineEdit(this);
    // A typed name is read like a chosen one once the typing is done.
    connect(FFileNameEdit, &QLineEdit::editingFinished, this,
            [this] { trv::GuardHandler(this, [&] { ReadProjectionOf(ShapeFileName()); }); });
    FBrowseButton = new TAppButton(this);
    FBrowseButton->SetCaption(QStringLiteral("Browse"));
    FBrowseButton->SetColor(Theme().BlueText);
    FBrowseButton->SetTextColor(Theme().PanelBackground);
    FBrowseButton->resize(AddShapeBrowseWidth, AddShapeBrowseHeight);
    FBrowseButton->OnClick = [this](void*) { Browse(); };
    FLabelLabel = new QLabel(QStringLiteral("Label:"), this);
    FLabelEdit = new QLineEdit(this);
    FColorLabel = new QLabel(QStringLiteral("Color:"), this);
    FColorShape = new gpn::TRulerColorShape(this);
    FColorShape->setFixedSize(AddShapeSwatchWidth, AddShapeSwatchHeight);
    FColorShape->SetBrushColor(ToSwatch(trv::clNavy));
    FColorShape->setCursor(Qt::PointingHandCursor);
    FColorShape->OnMouseDown = [this] { ChooseSwatchColor(*FColorShape); };
    FProjectionLabel = new QLabel(QStringLiteral("Projection:"), this);
    FProjectionList = new QComboBox(this);
    FProjectionList->setEditable(false);
    // activated comes from the user's picks, not from setCurrentIndex, so the selection PrjRead
    // makes does not count as one. A pick outside a reading stores false, as no result is due that
    // could overwrite it.
    connect(FProjectionList, &QComboBox::activated, this, [this] { FPickedWhileReading = FPrj.Reading(); });
    for (QLabel* l : {FFileNameLabel, FLabelLabel, FColorLabel, FProjectionLabel})
        l->adjustSize();
    UpdateSize();
}

QString TAddShapeLayout::ShapeFileName() const
{
    return FFileNameEdit->text();
}

void TAddShapeLayout::SetShapeFileName(const QString& Value)
{
    FFileNameEdit->setText(Value);
}

QString TAddShapeLayout::ShapeName() const
{
    return FLabelEdit->text();
}

void TAddShapeLayout::SetShapeName(const QString& Value)
{
    FLabelEdit->setText(Value);
}

trv::TColor TAddShapeLayout::ShapeColor() const
{
    return SwatchColor(*FColorShape);
}

void TAddShapeLayout::SetShapeColor(trv::TColor Value)
{
    FColorShape->SetBrushColor(ToSwatch(Value));
}

QString TAddShapeLayout::Projection() const
{
    // The index is -1 while the list is empty, as it is before InitData.
    return FProjectionList->currentIndex() < 0 ? QStringLiteral("WGS84") : FProjectionList->currentText();
}

void TAddShapeLayout::SetProjection(const QString& Value)
{
    // findText gives -1 for an unknown text, which becomes 0: "NZGD2000" selects entry 1, any text
    // not listed entry 0.
    FProjectionList->setCurrentIndex(std::max(0, FProjectionList->findText(Value)));
}

void TAddShapeLayout::InitData()
{
    // Cleared first so that a second call does not double the entries. Their texts must equal
    // those ProjectionOfPrj returns, since SetProjection finds them by text.
    FProjectionList->clear();
    FProjectionList->addItems({QStringLiteral("WGS84"), QStringLiteral("NZGD2000")});
    FProjectionList->setCurrentIndex(0);
}

bool TAddShapeLayout::CheckData()
{
    // Cleared first, so that a refusal for the name or the label is not mistaken for waiting.
    FWaitsForPrj = false;
    const QFileInfo file(ShapeFileName());
    if (ShapeFileName().isEmpty() || !file.exists() || !file.isFile()) {
        trv::TMsgBox::Info(QStringLiteral("Please specify a shape file."), QStringLiteral("Shape file"));
        return false;
    }
    // Comes before the label check, so the reading already runs while the user types a missing
    // label.
    ReadProjectionOf(ShapeFileName());
    if (ShapeName().trimmed().isEmpty()) {
        trv::TMsgBox::Info(QStringLiteral("Please specify a label."), QStringLiteral("Label"));
        return false;
    }
    // For a name not read before, the call above has just started a reading: this returns false
    // with FWaitsForPrj set. When the dialog checks again after its end, ReadFor finds the same
    // name, Reading() is false and AcceptsPrjOf decides.
    FWaitsForPrj = FPrj.Reading();
    return !FWaitsForPrj && AcceptsPrjOf(ShapeFileName(), FPrj.System(), Projection());
}

void TAddShapeLayout::ApplyChosenFile(const QString& FileName)
{
    SetShapeFileName(FileName);
    if (ShapeName().isEmpty())
        SetShapeName(QFileInfo(FileName).completeBaseName());
    // Makes a file chosen again be read anew, which picks up a ".prj" changed since and selects
    // its projection once more.
    FPrj.Forget();
    ReadProjectionOf(FileName);
}

void TAddShapeLayout::ReadProjectionOf(const QString& FileName)
{
    // A pick counts against the reading it was made in; a new reading starts without one, while
    // asking for the same name again keeps it.
    if (FPrj.ReadFor(FileName))
        FPickedWhileReading = false;
}

void TAddShapeLayout::PrjRead()
{
    const QString projection = ProjectionOfPrj(FPrj.System());
    if (!projection.isEmpty() && !FPickedWhileReading)
        SetProjection(projection);
    // Comes last, since the handler may close the dialog with OK, and the projection must be
    // selected by then.
    if (OnPrjRead)
        OnPrjRead();
}

void TAddShapeLayout::Browse()
{
    // Starts in the folder of the name already typed, if any.
    QString name = ShapeFileName();
    if (trv::BrowseForFileOpen(QStringLiteral("Choose Shape file"), name,
                               QStringLiteral("Shape files|*.shp")))
        ApplyChosenFile(name);
}

void TAddShapeLayout::DoLayout()
{
    const int w = width();
    int y = 0;
    // Stacks a widget Gap pixels under the one before and moves y to the first free row: a swatch
    // 23 high placed at 100 has its bottom() at 122, so y becomes 123.
    auto place = [&](QWidget* W, int Gap, bool Wide) {
        y += Gap;
        W->move(0, y);
        if (Wide)
            W->resize(w, W->sizeHint().height());
        y = W->geometry().bottom() + 1;
    };
    place(FFileNameLabel, 0, false);
    place(FFileNameEdit, AddShapeFieldGap, true);
    // Placed by hand because it is aligned right, where place puts everything at the left edge: in
    // a page 400 wide it starts at 400 - 75 - 1 = 324.
    FBrowseButton->move(w - FBrowseButton->width() - 1, y + AddShapeFieldGap);
    y = FBrowseButton->geometry().bottom() + 1;
    place(FLabelLabel, AddShapeCaptionGap, false);
    place(FLabelEdit, AddShapeFieldGap, true);
    place(FColorLabel, AddShapeCaptionGap, false);
    place(FColorShape, AddShapeFieldGap, false);
    place(FProjectionLabel, AddShapeCaptionGap, false);
    place(FProjectionList, AddShapeFieldGap, true);
}

void TAddShapeLayout::UpdateSize()
{
    // The layout comes first, as the height is taken from where it puts the projection list. That
    // must remain the lowest child; one placed below it would be cut off.
    DoLayout();
    resize(width(), FProjectionList->geometry().bottom() + 1);
}

} // namespace skv
