/*
 * Edits how a raster layer is coloured, with one tab for each of four kinds of colour calculator
 * and an opacity control below them. SetData copies the layer's calculator into working state held
 * by the frame and opens the matching tab. The Add, Edit, Delete, Load and Paste handlers change
 * that state and then rebuild the list from it. MakeColorCalc builds a new calculator from the tab
 * that is open, and the option page's Apply hands it to the layer together with the opacity.
 */
#include "gpnLayerPropertiesDisplayFrame.h"

#include "gpnColorCalcKinds.h"

#include "gpnAddBasicPaletteColorDialog.h"
#include "gpnAddColorClassDialog.h"
#include "gpnBaseRasterMapLayer.h"
#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorClassCalculator.h"
#include "gpnColorPalette.h"
#include "gpnColourRowsModel.h"
#include "gpnDialogFields.h"
#include "gpnGradientColorCalculator.h"
#include "gpnGradientEditorFrame.h"
#include "gpnLayerManager.h"
#include "gpnMultipartGradientColorCalculator.h"
#include "gpnNumberText.h"
#include "trvAppExceptionHandler.h"
#include "trvClipboardEnvelope.h"
#include "trvExceptions.h"
#include "trvGradientEditor.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwResBrowser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gpn {

namespace {

// Classes and palette colours use different clipboard tags, so text copied on one tab is ignored
// by Paste on the other.
const QString kClassesEnvelope = QStringLiteral("CLASSIFIED");
const QString kKeyEnvelope = QStringLiteral("COLORKEY");
// The data kind that a browsed item must report before ClassLoad or PaletteLoad will read its
// file.
const QString kPaletteKind = QStringLiteral("IdrisiPalFileName");

QPushButton* AddButton(QHBoxLayout* Row, const QString& Text, QWidget* Owner)
{
    auto* button = new QPushButton(Text, Owner);
    Row->addWidget(button);
    return button;
}

// Fn is captured by value because the connection outlives this call. Owner is the context object,
// so the connection ends when Owner is destroyed.
template <typename F> void OnClick(QPushButton* Button, QWidget* Owner, F Fn)
{
    QObject::connect(Button, &QPushButton::clicked, Owner, [Owner, Fn] { trv::GuardHandler(Owner, Fn); });
}

// The one selected row, or -1 unless exactly one is selected.
int SingleSelectedRow(const QTreeView* View)
{
    const std::vector<int> rows = SelectedRows(View);
    return rows.size() == 1 ? rows.front() : -1;
}

// Turns one row of the multipart list, its range and its colour stops, into a gradient calculator
// for MakeColorCalc.
IGradientColorCalculatorPtr GradientPart(float Min, float Max, const trv::TColorStops& Stops)
{
    return TGradientColorCalculatorFactory::GetObject(Min, Max, trv::TGradientFactory::GetObject(Stops));
}

} // namespace

// FColorKey gets an object straight away because the palette handlers use it without a null check,
// even if SetData never meets a palette.
TLayerPropertiesDisplayFrame::TLayerPropertiesDisplayFrame(QWidget* Parent)
    : QWidget(Parent), FColorKey(TColorKeyFactory::GetObject())
{
    auto* outer = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    // SetData and MakeColorCalc address the tabs by index through the tab constants, so the order
    // of these calls must match those constants.
    FPages->addTab(BuildGradientTab(), QStringLiteral("Gradient"));
    FPages->addTab(BuildMultipartTab(), QStringLiteral("Multipart gradient"));
    FPages->addTab(BuildClassifiedTab(), QStringLiteral("Classified"));
    FPages->addTab(BuildPaletteTab(), QStringLiteral("Basic palette"));
    outer->addWidget(FPages, 1);

    auto* opacity = new QHBoxLayout();
    opacity->addWidget(new QLabel(QStringLiteral("Opacity:"), this));
    rbOpacity = new QSlider(Qt::Horizontal, this);
    rbOpacity->setRange(0, 255);
    rbOpacity->setValue(255);
    rbOpacity->setTickPosition(QSlider::NoTicks);
    opacity->addWidget(rbOpacity, 1);
    edOpacity = new QLineEdit(QStringLiteral("255"), this);
    edOpacity->setFixedWidth(50);
    opacity->addWidget(edOpacity);
    outer->addLayout(opacity);

    // The comparison avoids rewriting text that already matches, which would move the cursor while
    // the user types.
    connect(rbOpacity, &QSlider::valueChanged, this, [this](int v) {
        if (edOpacity->text() != QString::number(v))
            edOpacity->setText(QString::number(v));
    });
    // textEdited fires for user input only, so the setText above does not come back here. Typing
    // 300 digit by digit sets the slider to 3, then 30, then the clamped 255, and the slider's
    // handler then changes the text to 255. Text that does not parse leaves the slider alone.
    connect(edOpacity, &QLineEdit::textEdited, this, [this](const QString& Text) {
        int32_t v = 0;
        if (trv::TryStrToInt(Text, v))
            rbOpacity->setValue(std::clamp(v, 0, 255));
    });
}

QWidget* TLayerPropertiesDisplayFrame::BuildGradientTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    FSingleGradientEditor = new TGradientEditorFrame(tab);
    layout->addWidget(FSingleGradientEditor);
    layout->addStretch(1);
    return tab;
}

QWidget* TLayerPropertiesDisplayFrame::BuildMultipartTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(
        new QLabel(QStringLiteral("Specify one or more gradients for the range of values:"), tab));
    // Left empty here; SetData writes the layer's full range into it.
    lbFullRange = new QLabel(tab);
    layout->addWidget(lbFullRange);
    layout->addWidget(new QLabel(QStringLiteral("Gradients:"), tab));
    lvMultipartGradients = new QTreeWidget(tab);
    lvMultipartGradients->setRootIsDecorated(false);
    lvMultipartGradients->setHeaderLabels({QStringLiteral("Range")});
    lvMultipartGradients->setColumnWidth(0, 150);
    lvMultipartGradients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(lvMultipartGradients, 1);
    auto* buttons = new QHBoxLayout();
    btnMPAdd = AddButton(buttons, QStringLiteral("&Add..."), tab);
    btnMPEdit = AddButton(buttons, QStringLiteral("&Edit..."), tab);
    btnMPDelete = AddButton(buttons, QStringLiteral("&Delete"), tab);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    OnClick(btnMPAdd, this, [this] { MultipartAdd(); });
    OnClick(btnMPEdit, this, [this] { MultipartEdit(); });
    OnClick(btnMPDelete, this, [this] { MultipartDelete(); });
    connect(lvMultipartGradients, &QTreeWidget::itemDoubleClicked, this,
            [this] { trv::GuardHandler(this, [this] { MultipartEdit(); }); });
    return tab;
}

QWidget* TLayerPropertiesDisplayFrame::BuildClassifiedTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    // The headers must agree with RebuildClassList, which supplies three texts and then the colour
    // for each row.
    FClassModel = new TColourRowsModel(
        {QStringLiteral("Index"), QStringLiteral("Label"), QStringLiteral("Range"), QStringLiteral("Color")},
        this);
    lvClasses = NewColourRowsView(FClassModel, {0, 160, 160, 60}, tab);
    layout->addWidget(lvClasses, 1);
    auto* buttons = new QHBoxLayout();
    btnClassAdd = AddButton(buttons, QStringLiteral("Add..."), tab);
    btnClassEdit = AddButton(buttons, QStringLiteral("&Edit..."), tab);
    btnClassDelete = AddButton(buttons, QStringLiteral("&Delete"), tab);
    buttons->addStretch(1);
    btnClassLoad = AddButton(buttons, QStringLiteral("&Load..."), tab);
    btnClassCopy = AddButton(buttons, QStringLiteral("&Copy"), tab);
    btnClassPaste = AddButton(buttons, QStringLiteral("&Paste"), tab);
    layout->addLayout(buttons);

    OnClick(btnClassAdd, this, [this] { ClassAdd(); });
    OnClick(btnClassEdit, this, [this] { ClassEdit(); });
    OnClick(btnClassDelete, this, [this] { ClassDelete(); });
    OnClick(btnClassLoad, this, [this] { ClassLoad(); });
    OnClick(btnClassCopy, this, [this] { ClassCopy(); });
    OnClick(btnClassPaste, this, [this] { ClassPaste(); });
    connect(lvClasses, &QTreeView::doubleClicked, this,
            [this] { trv::GuardHandler(this, [this] { ClassEdit(); }); });
    return tab;
}

QWidget* TLayerPropertiesDisplayFrame::BuildPaletteTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    // One column fewer than the class list: RebuildPaletteList puts either a name or a computed
    // range into the Label column.
    FPaletteModel = new TColourRowsModel(
        {QStringLiteral("Index"), QStringLiteral("Label"), QStringLiteral("Color")}, this);
    lvBasicPalette = NewColourRowsView(FPaletteModel, {0, 160, 60}, tab);
    layout->addWidget(lvBasicPalette, 1);
    auto* noData = new QHBoxLayout();
    noData->addWidget(new QLabel(QStringLiteral("NODATA: "), tab));
    rbTransparent = new QRadioButton(QStringLiteral("Use transparency for NODATA cells"), tab);
    rbFirstColor = new QRadioButton(QStringLiteral("Use first color for NODATA cells"), tab);
    rbTransparent->setChecked(true);
    noData->addWidget(rbTransparent);
    noData->addWidget(rbFirstColor);
    noData->addStretch(1);
    layout->addLayout(noData);
    auto* buttons = new QHBoxLayout();
    btnPalAdd = AddButton(buttons, QStringLiteral("Add..."), tab);
    btnPalEdit = AddButton(buttons, QStringLiteral("&Edit..."), tab);
    btnPalDelete = AddButton(buttons, QStringLiteral("Delete"), tab);
    buttons->addStretch(1);
    btnPalLoad = AddButton(buttons, QStringLiteral("&Load..."), tab);
    btnPalCopy = AddButton(buttons, QStringLiteral("&Copy"), tab);
    btnPalPaste = AddButton(buttons, QStringLiteral("&Paste"), tab);
    layout->addLayout(buttons);

    OnClick(btnPalAdd, this, [this] { PaletteAdd(); });
    OnClick(btnPalEdit, this, [this] { PaletteEdit(); });
    OnClick(btnPalDelete, this, [this] { PaletteDelete(); });
    OnClick(btnPalLoad, this, [this] { PaletteLoad(); });
    OnClick(btnPalCopy, this, [this] { PaletteCopy(); });
    OnClick(btnPalPaste, this, [this] { PalettePaste(); });
    connect(lvBasicPalette, &QTreeView::doubleClicked, this,
            [this] { trv::GuardHandler(this, [this] { PaletteEdit(); }); });
    // The computed range labels depend on this choice, so the list is rebuilt. clicked does not
    // fire for setChecked, which is why SetData rebuilds the list itself.
    for (QRadioButton* button : {rbTransparent, rbFirstColor})
        connect(button, &QRadioButton::clicked, this, [this] { RebuildPaletteList(); });
    return tab;
}

// Fills only the tab that fits the calculator's type; the working state of the other tabs is left
// as it was. A null calculator is refused before anything changes.
void TLayerPropertiesDisplayFrame::SetData(const trv::TValueRange& ValueRange,
                                           const IBaseColorCalculatorPtr& Calc,
                                           const std::shared_ptr<ILayerManagerConfig>& Config,
                                           uint8_t Opacity)
{
    if (!Calc)
        throw trv::EArgumentException(QStringLiteral("ColorCalc is null"));
    FConfig = Config;
    FValueRange = ValueRange;
    // The layer's range is the starting value; a palette calculator replaces it with its own range
    // below.
    FPaletteRange = ValueRange;
    lbFullRange->setText(QStringLiteral("Full range: ") + FormatFullRange(ValueRange));
    FSingleGradientEditor->GradEdit()->SetValueRange(ValueRange);
    rbOpacity->setValue(Opacity);

    VisitColorCalc(
        Calc,
        trv::TOverloaded{
            [&](const IBasicPaletteColorCalculatorPtr& palette) {
                // The colours go into a new key object, so edits on the page do not touch the key
                // held by the layer's calculator. A calculator without a key gives an empty list.
                FColorKey = TColorKeyFactory::GetObject();
                if (palette->GetColorKey())
                    FColorKey->GetColors() = palette->GetColorKey()->GetColors();
                // The range and the NODATA choice must both be set before RebuildPaletteList,
                // which reads them to label unnamed colours.
                FPaletteRange = trv::TValueRange::Create(palette->GetMinVal(), palette->GetMaxVal());
                (palette->GetReserveFirstColorForNoData() ? rbFirstColor : rbTransparent)->setChecked(true);
                RebuildPaletteList();
                FPages->setCurrentIndex(tabBasicPalette);
            },
            [&](const IColorClassCalculatorPtr& classes) {
                FColorClasses.clear();
                if (classes->GetColorClasses())
                    for (const auto& c : classes->GetColorClasses()->GetClasses())
                        FColorClasses.push_back(*c);
                // Kept so that MakeColorCalc can put the same policy on the calculator it builds.
                FOutOfRangePolicy = classes->GetOutOfRangePolicy();
                RebuildClassList();
                FPages->setCurrentIndex(tabClassified);
            },
            [&](const IGradientColorCalculatorPtr& gradient) {
                trw::TGradientEditor* editor = FSingleGradientEditor->GradEdit();
                // The gradient's own range replaces the layer range set earlier. Old stops are
                // cleared before the new ones are added, as Add would otherwise mix the two sets.
                editor->SetValueRange(trv::TValueRange::Create(gradient->GetMinVal(), gradient->GetMaxVal()));
                editor->Clear();
                if (gradient->GetGradient())
                    for (const trv::TColorStop& stop : gradient->GetGradient()->GetStops())
                        editor->Add(stop.Color, stop.Location);
                // Carried through to MakeColorCalc, which would otherwise return a calculator
                // without the layer's default colour.
                FDefaultColor = gradient->GetDefaultColor();
                FPages->setCurrentIndex(tabGradient);
            },
            [&](const IMultipartGradientColorCalculatorPtr& multipart) {
                FMPGradItems.clear();
                for (const IGradientColorCalculatorPtr& part : multipart->GetGradients()) {
                    // Each part is copied into an item owned by this frame. A part without a
                    // gradient keeps its range and gets an empty list of stops.
                    auto item = std::make_unique<TMPGradItem>();
                    item->Min = part->GetMinVal();
                    item->Max = part->GetMaxVal();
                    if (part->GetGradient())
                        item->Stops = part->GetGradient()->GetStops();
                    FMPGradItems.push_back(std::move(item));
                }
                RebuildMultipartList();
                FPages->setCurrentIndex(tabMultipart);
            },
            [](TUnknownColorCalc) { throw trv::EArgumentException(QStringLiteral("Unsupported ColorCalc")); },
        });
}

// The open tab decides the kind of calculator, so switching tabs before applying changes how the
// layer is coloured, even if nothing on the new tab was edited. Work on the other tabs is not part
// of the result.
IBaseColorCalculatorPtr TLayerPropertiesDisplayFrame::MakeColorCalc() const
{
    switch (FPages->currentIndex()) {
    case tabGradient: {
        IGradientColorCalculatorPtr calc =
            TGradientColorCalculatorFactory::GetObject(*FSingleGradientEditor->GradEdit());
        calc->SetDefaultColor(FDefaultColor);
        return calc;
    }
    case tabMultipart: {
        // Parts are passed in list order. The overall range is the layer's value range, not the
        // span covered by the parts.
        TGradientColorCalculators parts;
        for (const auto& item : FMPGradItems)
            parts.push_back(GradientPart(item->Min, item->Max, item->Stops));
        return TMultipartGradientColorCalculatorFactory::GetObject(
            static_cast<float>(FValueRange.Min), static_cast<float>(FValueRange.Max), parts);
    }
    case tabClassified: {
        // An empty list is refused here. Apply calls this method before it touches the layer, so
        // the layer keeps its present colours.
        if (FColorClasses.empty())
            throw trv::EInvalidOperation(QStringLiteral("Please specify one or more colors"));
        IColorClassCalculatorPtr calc = TColorClassCalculatorFactory::GetObject(FColorClasses);
        calc->SetOutOfRangePolicy(FOutOfRangePolicy);
        return calc;
    }
    case tabBasicPalette:
        if (FColorKey->GetColors().empty())
            throw trv::EInvalidOperation(QStringLiteral("Please specify one or more colors"));
        // Uses FPaletteRange, so a palette that came with its own range keeps it instead of taking
        // the layer's range.
        return TBasicPaletteColorCalculatorFactory::GetObject(FPaletteRange, FColorKey->GetColors(),
                                                              rbFirstColor->isChecked());
    default:
        throw trv::EInvalidOperation(QStringLiteral("Unable to apply changes for the specified raster type"));
    }
}

// The slider, not the text box, holds the value. Its range of 0 to 255 fits uint8_t, so the cast
// loses nothing.
uint8_t TLayerPropertiesDisplayFrame::Opacity() const
{
    return static_cast<uint8_t>(rbOpacity->value());
}

// Creates the rows in the order of FMPGradItems, because MultipartEdit and MultipartDelete use the
// row number as an index into it.
void TLayerPropertiesDisplayFrame::RebuildMultipartList()
{
    // Read before clear(), which destroys the items. With no current item the index is -1 and
    // nothing is restored.
    const int current = lvMultipartGradients->indexOfTopLevelItem(lvMultipartGradients->currentItem());
    lvMultipartGradients->clear();
    for (const auto& item : FMPGradItems)
        new QTreeWidgetItem(lvMultipartGradients,
                            {FormatUserFloat("%.3f", item->Min) + QStringLiteral(" to ") +
                             FormatUserFloat("%.3f", item->Max)});
    // After the last of three rows is deleted, current is 2 and the count is 2, so no row is made
    // current.
    if (current >= 0 && current < lvMultipartGradients->topLevelItemCount())
        lvMultipartGradients->setCurrentItem(lvMultipartGradients->topLevelItem(current));
}

// Row i shows class i, which ClassEdit and ClassDelete rely on; only the displayed number starts
// at 1.
void TLayerPropertiesDisplayFrame::RebuildClassList()
{
    std::vector<TColourRow> rows;
    for (size_t i = 0; i < FColorClasses.size(); ++i) {
        const TColorClass& c = FColorClasses[i];
        rows.push_back({{QString::number(i + 1), c.Name(), c.GetRange().ToString()}, c.Color()});
    }
    ResetColourRows(lvClasses, FClassModel, std::move(rows));
}

// Gives the share of the palette range that falls to one colour when the range is cut into equal
// steps. With a range of 0 to 100 and five colours, index 2 has size 20 and covers 40 to 60. If
// the first colour is reserved for NODATA, four steps of 25 remain and index 2 covers 25 to 50.
QString TLayerPropertiesDisplayFrame::PaletteRangeLabel(int Index) const
{
    const int count = static_cast<int>(FColorKey->GetColors().size());
    int step = Index;
    int steps = count;
    if (rbFirstColor->isChecked()) {
        if (Index == 0)
            return QStringLiteral("NODATA");
        step = Index - 1;
        steps = count - 1;
    }
    // steps cannot be zero for an existing row: a single reserved colour has index 0 and has
    // already returned above.
    const double size = (FPaletteRange.Max - FPaletteRange.Min) / steps;
    const double lo = FPaletteRange.Min + step * size;
    return trv::TValueRange::Create(lo, lo + size).ToString();
}

void TLayerPropertiesDisplayFrame::RebuildPaletteList()
{
    std::vector<TColourRow> rows;
    const TColorKeyItems& items = FColorKey->GetColors();
    for (size_t i = 0; i < items.size(); ++i) {
        // A blank name is replaced by the range in the list only. The stored item stays unnamed,
        // so its label follows later changes in the number of colours or the NODATA choice.
        const QString name = trv::Trim(items[i].Name);
        rows.push_back({{QString::number(i + 1),
                         name.isEmpty() ? PaletteRangeLabel(static_cast<int>(i)) : items[i].Name},
                        items[i].Color});
    }
    ResetColourRows(lvBasicPalette, FPaletteModel, std::move(rows));
}

void TLayerPropertiesDisplayFrame::MultipartAdd()
{
    TAddMPGradientDialog dialog(this);
    dialog.SetValueRange(FValueRange);
    // Cancelling leaves before anything is stored; the other dialog handlers work the same way.
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    auto item = std::make_unique<TMPGradItem>();
    item->Min = static_cast<float>(dialog.Min());
    item->Max = static_cast<float>(dialog.Max());
    item->Stops = dialog.Stops();
    FMPGradItems.push_back(std::move(item));
    RebuildMultipartList();
}

void TLayerPropertiesDisplayFrame::MultipartEdit()
{
    // A tree can have a current item that is not selected, so both are required. The row test
    // comes first because currentItem() is null when there is no current row.
    const int row = lvMultipartGradients->indexOfTopLevelItem(lvMultipartGradients->currentItem());
    if (row < 0 || !lvMultipartGradients->currentItem()->isSelected())
        return;
    TMPGradItem& item = *FMPGradItems.at(row);
    TAddMPGradientDialog dialog(this);
    dialog.SetValueRange(FValueRange);
    dialog.SetData(item);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    // The item is written only after the dialog is accepted, and in place, so the part keeps its
    // position in the list.
    item.Min = static_cast<float>(dialog.Min());
    item.Max = static_cast<float>(dialog.Max());
    item.Stops = dialog.Stops();
    RebuildMultipartList();
}

void TLayerPropertiesDisplayFrame::MultipartDelete()
{
    const int row = lvMultipartGradients->indexOfTopLevelItem(lvMultipartGradients->currentItem());
    if (row < 0 || !lvMultipartGradients->currentItem()->isSelected())
        return;
    // Asks first, unlike ClassDelete and PaletteDelete, which remove the selected rows at once.
    if (!trv::ClickedYes(trv::TMsgBox::YesNo(QStringLiteral("Delete gradient?"), QStringLiteral("Gradient"))))
        return;
    FMPGradItems.erase(FMPGradItems.begin() + row);
    RebuildMultipartList();
}

void TLayerPropertiesDisplayFrame::ClassAdd()
{
    TAddColorClassDialog dialog(this);
    dialog.SetClassColor(0xFF000000);
    dialog.SetValueRange(FValueRange);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    // The new class goes to the end of the list, so existing rows keep their numbers.
    FColorClasses.emplace_back(dialog.ClassLabel(), static_cast<float>(dialog.Min()),
                               static_cast<float>(dialog.Max()), dialog.ClassColor());
    RebuildClassList();
}

void TLayerPropertiesDisplayFrame::ClassEdit()
{
    // Does nothing unless exactly one row is selected, since the dialog edits a single class.
    const int row = SingleSelectedRow(lvClasses);
    if (row < 0)
        return;
    TColorClass& c = FColorClasses.at(row);
    TAddColorClassDialog dialog(this);
    dialog.SetValueRange(FValueRange);
    dialog.SetMin(c.MinValue());
    dialog.SetMax(c.MaxValue());
    dialog.SetClassLabel(c.Name());
    dialog.SetClassColor(c.Color());
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    c = TColorClass(dialog.ClassLabel(), static_cast<float>(dialog.Min()), static_cast<float>(dialog.Max()),
                    dialog.ClassColor());
    RebuildClassList();
}

void TLayerPropertiesDisplayFrame::ClassDelete()
{
    const std::vector<int> rows = SelectedRows(lvClasses);
    // Erases from the highest row down, so the remaining row numbers stay valid. For rows 1 and 3,
    // row 3 goes first; the other way round, that class would already have moved to index 2. This
    // relies on SelectedRows returning ascending numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        FColorClasses.erase(FColorClasses.begin() + *it);
    RebuildClassList();
}

// Kind and FileName are set only when the result is true. Without a configuration the browser
// opens with no sources added here.
bool TLayerPropertiesDisplayFrame::BrowsePalette(QString& Kind, QString& FileName) const
{
    trw::TResBrowser browser;
    if (FConfig)
        for (const auto& provider : FConfig->PaletteSources())
            browser.AddSource(provider->CreateSource());
    const trw::IResBrowserResultPtr result = browser.Execute(trw::mdOpen);
    if (!result || !result->GetItem())
        return false;
    Kind = result->GetItem()->GetDataObjectInfo();
    FileName = result->GetItem()->GetDataString();
    return true;
}

// Replaces all classes with one class per palette colour, cutting the layer's value range into
// equal parts. With a range of 0 to 100 and four colours the step is 25, and the second colour
// gets 25 to 50.
void TLayerPropertiesDisplayFrame::ClassLoad()
{
    QString kind, fileName;
    if (!BrowsePalette(kind, fileName))
        return;
    // An unsupported kind raises an error here, whereas PaletteLoad returns silently.
    if (kind != kPaletteKind)
        throw trv::EInvalidOperation(trv::Format("'%s' type not supported", kind));
    TColorPalette palette;
    // Loaded before the list is cleared, so an exception from Load leaves the present classes in
    // place.
    palette.Load(fileName);
    FColorClasses.clear();
    const int n = static_cast<int>(palette.size());
    // max() avoids a division by zero for an empty palette, which simply leaves the class list
    // empty.
    const float step = static_cast<float>((FValueRange.Max - FValueRange.Min) / std::max(n, 1));
    const float min = static_cast<float>(FValueRange.Min);
    for (int i = 0; i < n; ++i) {
        // Both edges are computed from the index instead of by adding up steps, so rounding does
        // not build up and each class ends where the next begins.
        const float lo = min + i * step;
        const float hi = min + (i + 1) * step;
        FColorClasses.emplace_back(FormatUserFloat("%.3f", lo) + QStringLiteral(" - ") +
                                       FormatUserFloat("%.3f", hi),
                                   lo, hi, palette[i]);
    }
    RebuildClassList();
}

void TLayerPropertiesDisplayFrame::ClassCopy()
{
    // Copies the whole list, whatever rows are selected.
    trv::TClipboardEnvelope::SetText(kClassesEnvelope, SerializeColorClasses(FColorClasses));
}

void TLayerPropertiesDisplayFrame::ClassPaste()
{
    if (!trv::TClipboardEnvelope::Contains(kClassesEnvelope))
        return;
    // Replaces the whole list instead of appending. The text is parsed before the assignment, so
    // an exception while parsing leaves the old classes.
    FColorClasses = DeSerializeColorClasses(trv::TClipboardEnvelope::GetText(kClassesEnvelope));
    RebuildClassList();
}

void TLayerPropertiesDisplayFrame::PaletteAdd()
{
    TAddBasicPaletteColorDialog dialog(this);
    dialog.SetPalColor(0xFF000000);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    // Adding a colour narrows the equal steps, so the rebuild also changes the labels of the other
    // unnamed colours.
    FColorKey->GetColors().emplace_back(dialog.PalLabel(), dialog.PalColor());
    RebuildPaletteList();
}

void TLayerPropertiesDisplayFrame::PaletteEdit()
{
    const int row = SingleSelectedRow(lvBasicPalette);
    if (row < 0)
        return;
    TColorKeyItem& item = FColorKey->GetColors().at(row);
    TAddBasicPaletteColorDialog dialog(this);
    dialog.SetPalLabel(item.Name);
    dialog.SetPalColor(item.Color);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    item = TColorKeyItem(dialog.PalLabel(), dialog.PalColor());
    RebuildPaletteList();
}

void TLayerPropertiesDisplayFrame::PaletteDelete()
{
    const std::vector<int> rows = SelectedRows(lvBasicPalette);
    TColorKeyItems& items = FColorKey->GetColors();
    // Back to front for the same reason as in ClassDelete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        items.erase(items.begin() + *it);
    RebuildPaletteList();
}

void TLayerPropertiesDisplayFrame::PaletteLoad()
{
    QString kind, fileName;
    // A cancelled browse and an unsupported kind both end here without a message.
    if (!BrowsePalette(kind, fileName) || kind != kPaletteKind)
        return;
    TColorPalette palette;
    palette.Load(fileName);
    // Replaced only after Load has returned, so a failed load keeps the old colours. The colours
    // get empty names, so the list shows their ranges instead.
    FColorKey = TColorKeyFactory::GetObject();
    for (trv::TColor32 colour : palette)
        FColorKey->GetColors().emplace_back(QString(), colour);
    RebuildPaletteList();
}

void TLayerPropertiesDisplayFrame::PaletteCopy()
{
    trv::TClipboardEnvelope::SetText(kKeyEnvelope, FColorKey->Serialize());
}

void TLayerPropertiesDisplayFrame::PalettePaste()
{
    if (!trv::TClipboardEnvelope::Contains(kKeyEnvelope))
        return;
    // Parsed into a separate key that becomes current only afterwards; an exception from
    // DeSerialize leaves the present palette intact.
    IColorKeyPtr key = TColorKeyFactory::GetObject();
    key->DeSerialize(trv::TClipboardEnvelope::GetText(kKeyEnvelope));
    FColorKey = key;
    RebuildPaletteList();
}

// Keeps a reference to the layer for Apply, so the layer must outlive this page.
TLayerPropertiesDisplayOptionFrame::TLayerPropertiesDisplayOptionFrame(TBaseRasterMapLayer& Layer)
    : TOwnedFrameOption(QStringLiteral("Raster display"), new TLayerPropertiesDisplayFrame()), FLayer(Layer)
{
    // A layer without a manager gives a null configuration, which BrowsePalette checks for.
    const ILayerManagerPtr manager = Layer.GetLayerManager();
    TypedFrame()->SetData(Layer.ValueRange(), Layer.ColorCalc(), manager ? manager->GetConfig() : nullptr,
                          Layer.Opacity());
}

void TLayerPropertiesDisplayOptionFrame::Apply()
{
    // MakeColorCalc runs first and may throw, in which case neither the colours nor the opacity of
    // the layer change.
    FLayer.SetColorCalc(TypedFrame()->MakeColorCalc());
    FLayer.SetOpacity(TypedFrame()->Opacity());
}

} // namespace gpn
