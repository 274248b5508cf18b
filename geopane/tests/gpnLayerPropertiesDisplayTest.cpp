/*
 * Checks the raster display page of the layer properties dialog, where a layer's colouring is
 * edited as a gradient, classes, a basic palette or a multipart gradient. Open puts a small raster
 * layer with a given colour calculator on a test map and shows its dialog at that page. A test
 * then edits through clicks and scripted dialogs, applies, and looks at the layer's new calculator
 * or at the painted map. The page holds its own state, so the layer changes on Apply or OK and not
 * before. Palette loading goes through a resource browser fed by the small provider classes
 * defined here.
 */
#include "gpnAddBasicPaletteColorDialog.h"
#include "gpnAddColorClassDialog.h"
#include "gpnAddMPGradientDialog.h"
#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorClassCalculator.h"
#include "gpnColourRowsModel.h"
#include "gpnGradientColorCalculator.h"
#include "gpnGradientEditorFrame.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnLayerPropertiesDialog.h"
#include "gpnLayerPropertiesDisplayFrame.h"
#include "gpnLayerPropertiesImageHeaderFrame.h"
#include "gpnMultipartGradientColorCalculator.h"

#include "DialogScript.h"
#include "RampImage.h"
#include "TestSupport.h"
#include "gpnTestMap.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImages.h"
#include "trvClipboardEnvelope.h"
#include "trvColor32Button.h"
#include "trvGradientEditor.h"
#include "trwResBrowser.h"
#include "trwResBrowserDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace gpn;
using gpntest::TDialogScript;
using gpntest::TMsgBoxLog;
using trv::TColor32;

namespace {

// 8 x 4 cells over 40 W..40 E, 20 S..20 N holding 0..31 in reading order.
std::unique_ptr<idl::TAbstractImage> RampImage()
{
    // The cells are 10 by 10 degrees, and row r, column c holds 8 * r + c: row 1, column 2 holds
    // 10.
    return gpntest::RampImage(-40, 40, -20, 20, 8, 4);
}

// A palette file in the editor's own format: one "r g b a" line per colour.
class TPaletteItem : public trw::TResBrowserItem
{
public:
    TPaletteItem(trw::TResBrowserFolder* Parent, const QString& Kind, const QString& File)
        : TResBrowserItem(Parent), FKind(Kind), FFile(File)
    {
        SetText(QStringLiteral("palette"));
    }
    // The kind decides whether a page accepts the item. The tests use one kind that is loaded and
    // one that is refused.
    QString GetDataObjectInfo() const override { return FKind; }
    // The path that goes with the kind.
    QString GetDataString() const override { return FFile; }

private:
    QString FKind;
    QString FFile;
};

// A source with a single palette in it. The source owns the item, and the item is given the source
// as its parent.
class TPaletteSource : public trw::TResBrowserSource
{
public:
    TPaletteSource(const QString& Kind, const QString& File)
    {
        SetText(QStringLiteral("Palettes"));
        Items().push_back(std::make_unique<TPaletteItem>(this, Kind, File));
    }
};

class TPaletteProvider : public trw::IResBrowserSourceProvider
{
public:
    TPaletteProvider(const QString& Kind, const QString& File) : FKind(Kind), FFile(File) {}
    std::unique_ptr<trw::TResBrowserSource> CreateSource() override
    {
        // Builds a new source on each call, so one provider can serve several browsers, as when a
        // test loads twice.
        return std::make_unique<TPaletteSource>(FKind, FFile);
    }

private:
    QString FKind;
    QString FFile;
};

// The browser's only item chosen and opened.
int PickThePalette(trw::TResBrowserDialog& D)
{
    D.show();
    QTreeWidgetItem* source = D.SourcesTree()->topLevelItem(0);
    // The source is clicked before the items list is read, because that list shows what the chosen
    // source holds.
    QTest::mouseClick(D.SourcesTree()->viewport(), Qt::LeftButton, {},
                      D.SourcesTree()->visualItemRect(source).center());
    QTreeWidgetItem* row = D.ItemsList()->topLevelItem(0);
    // Aims close to the left edge of the row, inside its first column, and not at the middle of
    // the row.
    QTest::mouseClick(D.ItemsList()->viewport(), Qt::LeftButton, {},
                      D.ItemsList()->visualItemRect(row).topLeft() + QPoint(10, 3));
    QTest::mouseClick(D.OKButton(), Qt::LeftButton);
    return D.result();
}

// Holds a test map and, once Open has run, a layer on it with its dialog. Layer and Page are null
// until then.
class RasterPropertiesTest : public ::testing::Test
{
protected:
    // Builds layer and dialog in the order they need: image and calculator, rendering, adding to
    // the map, then the dialog. It may be called again within a test, which replaces Layer, Dialog
    // and Page.
    void Open(const IBaseColorCalculatorPtr& Calc)
    {
        auto layer = std::make_unique<TIdrisiMapLayer>(Map.Manager);
        layer->SetImage(RampImage());
        // Has to come before InitPropertiesDialog, which throws for a layer without a calculator.
        layer->SetColorCalc(Calc);
        layer->Render();
        // The layer list takes ownership and gives back the plain pointer kept here.
        Layer = Map.Manager->GetLayers().Add(std::move(layer));
        Dialog = std::make_unique<TLayerPropertiesDialog>();
        Layer->InitPropertiesDialog(*Dialog);
        Dialog->show();
        QListWidget* pages = Dialog->PagesList();
        // Entry 1 is "Raster display", after "Extent" at 0.
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                          pages->visualItemRect(pages->item(1)).center());
        Page = Dialog->FindPage<TLayerPropertiesDisplayOptionFrame>()->TypedFrame();
    }

    void Apply() { QTest::mouseClick(Dialog->ApplyButton(), Qt::LeftButton); }

    void ShowTab(int Tab)
    {
        QTabBar* bar = Page->Pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Tab).center());
        // A failed ASSERT leaves just this helper. The calling test runs on, although it is marked
        // as failed.
        ASSERT_EQ(Page->Pages()->currentIndex(), Tab);
    }

    // Clicks a row of a list (with Ctrl to add it to the selection).
    static void ClickRow(QTreeView* View, int Row, Qt::KeyboardModifiers Keys = {})
    {
        const QRect r = View->visualRect(View->model()->index(Row, 1));
        QTest::mouseClick(View->viewport(), Qt::LeftButton, Keys, r.center());
    }

    // Collects the shown text of one column from top to bottom, so that a test can compare it as a
    // list.
    static QStringList Column(const TColourRowsModel* Model, int Column)
    {
        QStringList texts;
        for (int r = 0; r < Model->rowCount(); ++r)
            texts << Model->index(r, Column).data().toString();
        return texts;
    }

    // Declared first and so destroyed last, after the dialog that was filled from a layer on this
    // map.
    gpntest::TTestMap Map;
    // Borrowed from the map's layer list.
    TIdrisiMapLayer* Layer = nullptr;
    std::unique_ptr<TLayerPropertiesDialog> Dialog;
    // Borrowed from Dialog, and replaced together with it.
    TLayerPropertiesDisplayFrame* Page = nullptr;
};

// Two classes that leave part of the image uncovered: 8..15 fall in the first and 16..24 in the
// second, while 0..7 and 25..31 are in neither. Policy decides the colour of those. The second
// class has no name and is half transparent, so tests can see whether both details survive.
IBaseColorCalculatorPtr ClassesCalc(TOutOfRangePolicy Policy)
{
    auto calc = TColorClassCalculatorFactory::GetObject(
        TColorClassArray{TColorClass(QStringLiteral("low"), 8, 15.5f, 0xFF00FF00),
                         TColorClass(QString(), 16, 24, 0x800000FF)});
    calc->SetOutOfRangePolicy(Policy);
    return calc;
}

TEST_F(RasterPropertiesTest, PagesOfARasterLayer)
{
    Open(TGradientColorCalculatorFactory::GetObject(
        0, 32, trv::TGradientFactory::GetObject({0xFF000000u, 0xFFFFFFFFu})));
    QStringList names;
    for (int i = 0; i < Dialog->PageCount(); ++i)
        names << Dialog->Page(i)->Name();
    EXPECT_EQ(names, (QStringList{"Extent", "Raster display", "Image header", "Layer attributes"}));
    const QTreeWidget* header =
        Dialog->FindPage<TLayerPropertiesImageHeaderOptionFrame>()->TypedFrame()->ValueList();
    // Rows 4 and 7 of the header page are the width and the maximum value.
    EXPECT_EQ(header->topLevelItem(4)->text(1), QStringLiteral("8"));
    EXPECT_EQ(header->topLevelItem(7)->text(1), QStringLiteral("31.0000"));
    EXPECT_EQ(Page->Pages()->currentIndex(), TLayerPropertiesDisplayFrame::tabGradient);
    // The full range comes from the image's values, 0 to 31, and not from the gradient, which runs
    // to 32.
    EXPECT_EQ(Page->FullRangeLabel()->text(), QStringLiteral("Full range: 0.000 - 31.000"));
}

TEST_F(RasterPropertiesTest, ApplyWithoutEditsKeepsTheLayersColours)
{
    // Each case gives a calculator and the tab that has to open for it.
    struct Case
    {
        const char* Name;
        std::function<IBaseColorCalculatorPtr()> Make;
        int Tab;
    };
    const Case cases[] = {
        {"gradient with a default colour",
         [] {
             // The gradient covers 4 to 20 of the image's 0 to 31, so cells on both sides of it
             // bring in the default colour. The half transparent middle stop checks that alpha is
             // kept too.
             return TGradientColorCalculatorFactory::GetObject(
                 4, 20, 0xFFFF00FF,
                 trv::TGradientFactory::GetObject({0xFF000000u, 0x80FF8000u, 0xFFFFFFFFu}));
         },
         TLayerPropertiesDisplayFrame::tabGradient},
        {"classes matched to the closest", [] { return ClassesCalc(orpClosestMatch); },
         TLayerPropertiesDisplayFrame::tabClassified},
        {"palette over its own range",
         [] {
             // The final true sets the first colour aside for no-data, so the other two share 0 to
             // 16 in steps of 8.
             return TBasicPaletteColorCalculatorFactory::GetObject(
                 trv::TValueRange::Create(0, 16),
                 {{QString(), 0xFF0000FF}, {QStringLiteral("mid"), 0xFF00FF00}, {QString(), 0xFFFF0000}},
                 true);
         },
         TLayerPropertiesDisplayFrame::tabBasicPalette},
        {"multipart",
         [] {
             // The colour jumps from cyan to yellow where the parts meet at 10. Joining them into
             // one smooth gradient would change the picture.
             return TMultipartGradientColorCalculatorFactory::GetObject(
                 0, 32,
                 {TGradientColorCalculatorFactory::GetObject(
                      0, 10, trv::TGradientFactory::GetObject({0xFF0000FFu, 0xFF00FFFFu})),
                  TGradientColorCalculatorFactory::GetObject(
                      10, 32, trv::TGradientFactory::GetObject({0xFFFFFF00u, 0xFFFF0000u}))});
         },
         TLayerPropertiesDisplayFrame::tabMultipart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Make());
        EXPECT_EQ(Page->Pages()->currentIndex(), c.Tab);
        // Holding the old calculator keeps it alive, so its address cannot be reused and the
        // comparison after Apply means something.
        const IBaseColorCalculatorPtr before = Layer->ColorCalc();
        const QImage painted = Map.Paint(*Layer);
        Apply();
        // Even without an edit the page builds a new calculator. The equal pictures therefore show
        // that the page's own state holds everything the old one did.
        EXPECT_NE(Layer->ColorCalc(), before) << "a new calculator was set";
        EXPECT_EQ(Map.Paint(*Layer), painted);
        // OK applies a second time, now starting from the calculator that Apply made.
        QTest::mouseClick(Dialog->OKButton(), Qt::LeftButton);
        EXPECT_EQ(Map.Paint(*Layer), painted);
        // Takes the layer off the map before the next case adds its own. Layer must not be used
        // again until Open has set it.
        Map.Manager->GetLayers().Clear();
    }
}

TEST_F(RasterPropertiesTest, NullCalculatorIsRefused)
{
    // SetColorCalc is left out here, which is the state the dialog must refuse.
    auto layer = std::make_unique<TIdrisiMapLayer>(Map.Manager);
    layer->SetImage(RampImage());
    TLayerPropertiesDialog dialog;
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
        [&] { layer->InitPropertiesDialog(dialog); }, QStringLiteral("ColorCalc is null")));
}

TEST_F(RasterPropertiesTest, EditedGradientAndOpacityReachTheLayer)
{
    Open(TGradientColorCalculatorFactory::GetObject(
        0, 32, trv::TGradientFactory::GetObject({0xFF000000u, 0xFFFFFFFFu})));
    TDialogScript script;
    // Queues the answer for the colour chooser that the click on the swatch opens further down.
    script.ChooseColor(0xFFFF0000);
    trw::TGradientEditor* editor = Page->SingleGradientEditor()->GradEdit();
    trw::TGrabber* first = editor->Grabber(0);
    const QPoint handle = first->GetUnselectedRect().center();
    // A press and release without movement selects the handle and leaves it in place. The swatch
    // then edits the selected handle.
    QTest::mousePress(editor, Qt::LeftButton, {}, handle);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, handle);
    QTest::mouseClick(Page->SingleGradientEditor()->ColorSwatch(), Qt::LeftButton);
    EXPECT_EQ(first->Color(), 0xFFFF0000u);

    Page->OpacityEdit()->selectAll();
    // The text passes through 3 and 30 on its way to 300, which is above the slider's maximum of
    // 255.
    QTest::keyClicks(Page->OpacityEdit(), QStringLiteral("300"));
    EXPECT_EQ(Page->OpacityBar()->value(), 255) << "clamped by the bar";
    Page->OpacityEdit()->selectAll();
    QTest::keyClicks(Page->OpacityEdit(), QStringLiteral("128"));
    EXPECT_EQ(Page->OpacityBar()->value(), 128);
    // Checks the other direction: moving the slider rewrites the text.
    Page->OpacityBar()->setValue(100);
    EXPECT_EQ(Page->OpacityEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(Layer->Opacity(), 255) << "nothing before Apply";

    Apply();
    EXPECT_EQ(Layer->Opacity(), 100);
    auto calc = std::dynamic_pointer_cast<IGradientColorCalculator>(Layer->ColorCalc());
    ASSERT_NE(calc, nullptr);
    // Value 0 is the low end of the range, so it takes the colour of the first stop, which is now
    // red.
    EXPECT_EQ(calc->GetColor(0), 0xFFFF0000u);
}

TEST_F(RasterPropertiesTest, ColourClassesAddedEditedDeletedAndApplied)
{
    Open(ClassesCalc(orpReturnNil));
    EXPECT_EQ(Column(Page->ClassModel(), 1), (QStringList{"low", ""}));
    EXPECT_EQ(Column(Page->ClassModel(), 2), (QStringList{"8.000 - 15.500", "16.000 - 24.000"}));
    TDialogScript script;
    // The first step answers the Add button and the second the Edit button, so the clicks below
    // must keep this order.
    script
        .ThenAs<TAddColorClassDialog>([](TAddColorClassDialog& D) {
            // A new class starts out black.
            EXPECT_EQ(D.ClassColor(), 0xFF000000u);
            EXPECT_EQ(D.FullRangeLabel()->text(), QStringLiteral("0.000 - 31.000"));
            D.SetMin(0);
            D.SetMax(4);
            D.SetClassLabel(QStringLiteral("dry"));
            D.SetClassColor(0xFFFFFF00);
            return int(QDialog::Accepted);
        })
        .ThenAs<TAddColorClassDialog>([](TAddColorClassDialog& D) {
            EXPECT_EQ(D.ClassLabel(), QStringLiteral("low"));
            // The dialog opens with the values of the selected class, with three decimals.
            EXPECT_EQ(D.MinEdit()->text(), QStringLiteral("8.000"));
            D.SetClassColor(0xFF00FFFF);
            return int(QDialog::Accepted);
        });
    QTest::mouseClick(Page->ClassAddButton(), Qt::LeftButton);
    ASSERT_EQ(Page->ColorClasses().size(), 3u);
    // The new class went to the end, so row 0 is still "low".
    ClickRow(Page->ClassList(), 0);
    QTest::mouseClick(Page->ClassEditButton(), Qt::LeftButton);
    EXPECT_EQ(Page->ColorClasses()[0].Color(), 0xFF00FFFFu);
    // Ctrl adds row 1 to the selection. Edit then does nothing, as it needs a single row, while
    // Delete removes both.
    ClickRow(Page->ClassList(), 1, Qt::ControlModifier);
    QTest::mouseClick(Page->ClassEditButton(), Qt::LeftButton); // two rows: no dialog
    QTest::mouseClick(Page->ClassDeleteButton(), Qt::LeftButton);
    ASSERT_EQ(Page->ColorClasses().size(), 1u);
    EXPECT_EQ(Page->ColorClasses()[0].Name(), QStringLiteral("dry"));
    // Column 0 holds the row number, which counts from 1 again after the deletion.
    EXPECT_EQ(Column(Page->ClassModel(), 0), QStringList{"1"});
    EXPECT_TRUE(script.Steps.empty());

    Apply();
    auto calc = std::dynamic_pointer_cast<IColorClassCalculator>(Layer->ColorCalc());
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->GetColor(2), 0xFFFFFF00u);
    // 10 lay in the deleted class 8 to 15.5. It now falls outside all classes, and the layer's
    // orpReturnNil policy, kept through Apply, gives 0.
    EXPECT_EQ(calc->GetColor(10), 0u);
    // The top-left cell (value 0) is painted in the new class colour.
    EXPECT_EQ(Map.Paint(*Layer).pixel(180 - 40 + 2, 90 - 20 + 2), 0xFFFFFF00u);
}

TEST_F(RasterPropertiesTest, EmptyClassListIsNotApplied)
{
    Open(ClassesCalc(orpReturnNil));
    const IBaseColorCalculatorPtr before = Layer->ColorCalc();
    ClickRow(Page->ClassList(), 0);
    // Shift extends the selection from row 0 to row 1, so the whole list is deleted.
    ClickRow(Page->ClassList(), 1, Qt::ShiftModifier);
    QTest::mouseClick(Page->ClassDeleteButton(), Qt::LeftButton);
    ASSERT_TRUE(Page->ColorClasses().empty());
    TMsgBoxLog boxes;
    QTest::mouseClick(Dialog->OKButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text,
              QStringLiteral("Error applying changes: Please specify one or more colors"));
    EXPECT_TRUE(Dialog->isVisible());
    // The refusal comes before the layer is touched, so it keeps its very same calculator.
    EXPECT_EQ(Layer->ColorCalc(), before);
}

TEST_F(RasterPropertiesTest, ClassesCopiedAndPastedOnlyFromTheirOwnEnvelope)
{
    Open(ClassesCalc(orpReturnNil));
    // No row has been clicked, and the whole list is copied.
    QTest::mouseClick(Page->ClassCopyButton(), Qt::LeftButton);
    ClickRow(Page->ClassList(), 0);
    QTest::mouseClick(Page->ClassDeleteButton(), Qt::LeftButton);
    ASSERT_EQ(Page->ColorClasses().size(), 1u);
    QTest::mouseClick(Page->ClassPasteButton(), Qt::LeftButton);
    // Pasting replaces the list with the two copied classes. Adding them to the one that was left
    // would give three.
    ASSERT_EQ(Page->ColorClasses().size(), 2u);
    EXPECT_EQ(Page->ColorClasses()[1].Color(), 0x800000FFu);

    // Puts text under another tag on the clipboard. The class list must ignore it and keep its two
    // rows.
    trv::TClipboardEnvelope::SetText(QStringLiteral("COLORKEY"), QStringLiteral("(\"a\":#FF0000FF)"));
    QTest::mouseClick(Page->ClassPasteButton(), Qt::LeftButton);
    EXPECT_EQ(Page->ColorClasses().size(), 2u);
}

TEST_F(RasterPropertiesTest, PaletteLabelsFollowTheNoDataChoice)
{
    // The second label is a single blank, which counts as no label, so the list shows the colour's
    // range instead.
    Open(TBasicPaletteColorCalculatorFactory::GetObject(
        trv::TValueRange::Create(0, 9),
        {{QString(), 0xFF0000FF}, {QStringLiteral(" "), 0xFF00FF00}, {QString(), 0xFFFF0000}}, true));
    EXPECT_TRUE(Page->FirstColorNoDataButton()->isChecked());
    // The first colour is taken by no-data, so two colours share 0 to 9 in steps of 4.5.
    EXPECT_EQ(Column(Page->PaletteModel(), 1), (QStringList{"NODATA", "0.000 - 4.500", "4.500 - 9.000"}));
    QTest::mouseClick(Page->TransparentNoDataButton(), Qt::LeftButton);
    // With transparent no-data all three colours take part, and the steps shrink to 9 / 3 = 3.
    EXPECT_EQ(Column(Page->PaletteModel(), 1),
              (QStringList{"0.000 - 3.000", "3.000 - 6.000", "6.000 - 9.000"}));
}

TEST_F(RasterPropertiesTest, PaletteColoursAddedEditedDeletedAndApplied)
{
    Open(TBasicPaletteColorCalculatorFactory::GetObject(
        trv::TValueRange::Create(0, 32),
        {{QStringLiteral("a"), 0xFF0000FF}, {QStringLiteral("b"), 0xFF00FF00}}, false));
    TDialogScript script;
    script
        .ThenAs<TAddBasicPaletteColorDialog>([](TAddBasicPaletteColorDialog& D) {
            // A new palette colour starts out black, like a new class.
            EXPECT_EQ(D.PalColor(), 0xFF000000u);
            D.SetPalLabel(QStringLiteral("c"));
            D.SetPalColor(0xFFFF0000);
            return int(QDialog::Accepted);
        })
        .ThenAs<TAddBasicPaletteColorDialog>([](TAddBasicPaletteColorDialog& D) {
            EXPECT_EQ(D.PalLabel(), QStringLiteral("b"));
            D.SetPalColor(0xFFFFFFFF);
            return int(QDialog::Accepted);
        });
    QTest::mouseClick(Page->PaletteAddButton(), Qt::LeftButton);
    const QTreeView* list = Page->PaletteList();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualRect(list->model()->index(1, 1)).center());
    ClickRow(Page->PaletteList(), 1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualRect(list->model()->index(1, 1)).center());
    EXPECT_TRUE(script.Steps.empty());
    // The added colour goes to the end. A label that is set is shown in place of the range.
    EXPECT_EQ(Column(Page->PaletteModel(), 1), (QStringList{"a", "b", "c"}));
    ClickRow(Page->PaletteList(), 0);
    QTest::mouseClick(Page->PaletteDeleteButton(), Qt::LeftButton);

    Apply();
    auto calc = std::dynamic_pointer_cast<IBasicPaletteColorCalculator>(Layer->ColorCalc());
    ASSERT_NE(calc, nullptr);
    // "a" was deleted, "b" turned white through the edit, and "c" was added in red.
    const TColorKeyItems expected{{QStringLiteral("b"), 0xFFFFFFFF}, {QStringLiteral("c"), 0xFFFF0000}};
    EXPECT_EQ(calc->GetColorKey()->GetColors(), expected);
    // Two colours share 0 to 32, so 1 falls in the lower half and 31 in the upper.
    EXPECT_EQ(calc->GetColor(1), 0xFFFFFFFFu);
    EXPECT_EQ(calc->GetColor(31), 0xFFFF0000u);
}

TEST_F(RasterPropertiesTest, LoadedPaletteBecomesEqualClassesOrKeyItems)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("four.pal"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("NORVAKI45PAL\n255 0 0 255\n0 255 0 255\n0 0 255 255\n255 255 255 255\n");
    // Closed before loading, so that the text is written out to disk by the time the page reads
    // it.
    out.close();
    Map.Manager->GetConfig()->PaletteSources().push_back(
        std::make_shared<TPaletteProvider>(QStringLiteral("IdrisiPalFileName"), file));

    auto layer = std::make_unique<TIdrisiMapLayer>(Map.Manager);
    layer->SetImage(RampImage());
    // Narrower than the image's 0 to 31, so the test can tell which of the two ranges the loaded
    // classes are spread over. Open offers no way to set this, so the layer is built by hand.
    layer->SetValueRange(trv::TValueRange::Create(10, 30));
    layer->SetColorCalc(ClassesCalc(orpReturnNil));
    // Declared after the layer, so it is destroyed before it.
    TLayerPropertiesDialog dialog;
    layer->InitPropertiesDialog(dialog);
    auto* page = dialog.FindPage<TLayerPropertiesDisplayOptionFrame>()->TypedFrame();
    dialog.show();

    TDialogScript script;
    // One step for each of the two load buttons, since both open the browser.
    script.ThenAs<trw::TResBrowserDialog>(PickThePalette).ThenAs<trw::TResBrowserDialog>(PickThePalette);
    QTest::mouseClick(page->ClassLoadButton(), Qt::LeftButton);
    // Four colours over 10 to 30 give classes (30 - 10) / 4 = 5 wide.
    EXPECT_EQ(Column(page->ClassModel(), 1),
              (QStringList{"10.000 - 15.000", "15.000 - 20.000", "20.000 - 25.000", "25.000 - 30.000"}));
    ASSERT_EQ(page->ColorClasses().size(), 4u);
    EXPECT_EQ(page->ColorClasses()[3].Color(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(page->ColorClasses()[3].MaxValue(), 30);

    QTest::mouseClick(page->PaletteLoadButton(), Qt::LeftButton);
    ASSERT_EQ(page->ColorKey()->GetColors().size(), 4u);
    // In the palette the loaded colours become items without a label or range of their own. The
    // second line, 0 255 0 255, is opaque green.
    EXPECT_EQ(page->ColorKey()->GetColors()[1], TColorKeyItem(QString(), 0xFF00FF00));
    EXPECT_TRUE(script.Steps.empty());
}

TEST_F(RasterPropertiesTest, LoadRefusesAnotherKindOfResourceOnTheClassesTab)
{
    // The path need not exist, because the kind alone makes the pages turn the item down.
    Map.Manager->GetConfig()->PaletteSources().push_back(
        std::make_shared<TPaletteProvider>(QStringLiteral("GradientFileName"), QStringLiteral("/nowhere")));
    Open(ClassesCalc(orpReturnNil));
    TMsgBoxLog boxes;
    TDialogScript script;
    script.ThenAs<trw::TResBrowserDialog>(PickThePalette).ThenAs<trw::TResBrowserDialog>(PickThePalette);
    QTest::mouseClick(Page->ClassLoadButton(), Qt::LeftButton);
    // The refused load leaves the two classes in place.
    EXPECT_EQ(Page->ColorClasses().size(), 2u);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("'GradientFileName' type not supported"));
    ShowTab(TLayerPropertiesDisplayFrame::tabBasicPalette);
    QTest::mouseClick(Page->PaletteLoadButton(), Qt::LeftButton);
    // The layer was opened with classes, so the palette started empty and has to stay so.
    EXPECT_TRUE(Page->ColorKey()->GetColors().empty());
    EXPECT_EQ(boxes.Boxes.size(), 1u) << "the palette page ignores it";
}

TEST_F(RasterPropertiesTest, MultipartPartsAddedEditedDeletedAndApplied)
{
    // Starting from classes leaves the multipart list empty, so the parts found later are those
    // added here.
    Open(ClassesCalc(orpReturnNil));
    ShowTab(TLayerPropertiesDisplayFrame::tabMultipart);
    TDialogScript script;
    script
        .ThenAs<TAddMPGradientDialog>([](TAddMPGradientDialog& D) {
            EXPECT_EQ(D.FullRangeLabel()->text(), QStringLiteral("0.000 - 31.000"));
            D.MinEdit()->setText(QStringLiteral("0"));
            D.MaxEdit()->setText(QStringLiteral("16"));
            // The gradient editor starts without stops. One is placed at each end, 0 and 1 being
            // positions along the gradient and not data values.
            D.GradEditFrame()->GradEdit()->Add(0xFF000000, 0);
            D.GradEditFrame()->GradEdit()->Add(0xFFFFFFFF, 1);
            return int(QDialog::Accepted);
        })
        .ThenAs<TAddMPGradientDialog>([](TAddMPGradientDialog& D) {
            D.MinEdit()->setText(QStringLiteral("16"));
            D.MaxEdit()->setText(QStringLiteral("32"));
            // Equal colours at both ends make this part a single flat colour, so any value inside
            // it can be checked exactly.
            D.GradEditFrame()->GradEdit()->Add(0xFFFF0000, 0);
            D.GradEditFrame()->GradEdit()->Add(0xFFFF0000, 1);
            return int(QDialog::Accepted);
        })
        .ThenAs<TAddMPGradientDialog>([](TAddMPGradientDialog& D) {
            EXPECT_EQ(D.MinEdit()->text(), QStringLiteral("16.000"));
            // The edit dialog gets back both stops of the part, not just its limits.
            EXPECT_EQ(D.Stops().size(), 2u);
            D.GradEditFrame()->GradEdit()->Grabber(0)->SetColor(0xFF0000FF);
            D.GradEditFrame()->GradEdit()->Grabber(1)->SetColor(0xFF0000FF);
            return int(QDialog::Accepted);
        });
    QTest::mouseClick(Page->MultipartAddButton(), Qt::LeftButton);
    QTest::mouseClick(Page->MultipartAddButton(), Qt::LeftButton);
    QTreeWidget* list = Page->MultipartList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("16.000 to 32.000"));
    // Worked out after both parts were added, when the second row exists.
    const QPoint second = list->visualItemRect(list->topLevelItem(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_TRUE(script.Steps.empty());

    Apply();
    auto calc = std::dynamic_pointer_cast<IMultipartGradientColorCalculator>(Layer->ColorCalc());
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(calc->GetGradients().size(), 2u);
    EXPECT_EQ(calc->GetColor(0), 0xFF000000u);
    // 24 lies in the second part, 16 to 32, which the edit turned from red to blue.
    EXPECT_EQ(calc->GetColor(24), 0xFF0000FFu);

    {
        // Answers No, so the part must stay. The block ends this log before the one that answers
        // Yes is made.
        TMsgBoxLog boxes(trv::IDNO);
        QTest::mouseClick(Page->MultipartDeleteButton(), Qt::LeftButton);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Delete gradient?"));
        EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Gradient"));
        EXPECT_EQ(Page->MPGradItems().size(), 2u);
    }
    TMsgBoxLog yes(trv::IDYES);
    // The second part is still selected from the earlier click, so Delete has a row to work on.
    QTest::mouseClick(Page->MultipartDeleteButton(), Qt::LeftButton);
    EXPECT_EQ(Page->MPGradItems().size(), 1u);
}

} // namespace
