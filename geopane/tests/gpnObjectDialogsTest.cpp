/*
 * Drives the object layer's legend control and its modal dialogs with simulated input, then checks
 * the objects left in the layer. A test registers handlers on a TDialogScript and opens a dialog
 * through the control's menu, a button or EditItem; the script then runs the matching handler in
 * place of a user. The handler works the dialog's widgets, and the result it leaves decides
 * whether the values are applied. The script must exist before the action that opens the dialog.
 * Message boxes take another path: the fixture answers them and records them in Boxes.
 */
#include "ObjectLayerFixture.h"

#include "gpnBaseRasterMapLayer.h"
#include "gpnCompassRoseObject.h"
#include "gpnCompassRoseObjectDialog.h"
#include "gpnGeneralOptionsObjectDialog.h"
#include "gpnLegendObject.h"
#include "gpnLegendObjectDialog.h"
#include "gpnObjectLayerLegendControl.h"
#include "gpnObjectMapLayer.h"
#include "gpnRectangleObject.h"
#include "gpnShapeLegend.h"
#include "gpnTextBoxObject.h"
#include "gpnTextObjectDialog.h"

#include "TestSupport.h"
#include "trvAnchorEditor.h"
#include "trvBaseToggleButton.h"
#include "trvColor32Button.h"
#include "trvMessageBox.h"
#include "trwColorChooserDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <vector>

using namespace gpn;
using namespace gpntest;
using namespace trv;
using namespace trw;

namespace {

// At is in the widget's own coordinates, and (-1, -1) stands for the centre. The event goes to W
// itself, not to a child under the point, so item views are clicked through their viewport().
void Click(QWidget* W, QPoint At = QPoint(-1, -1))
{
    if (At == QPoint(-1, -1))
        At = W->rect().center();
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, At);
}

// Runs each modal dialog through the handler for its kind; a dialog of a
// kind without a handler is a test failure.
class TDialogScript
{
public:
    // The lambda looks at FHandlers when a dialog opens, so handlers may be registered after
    // construction. It holds this, so the script has to stay at the address where it was built.
    TDialogScript()
        : FScope([this](QDialog& Dialog) {
              // The handlers send mouse and key events to real widgets, which need a visible, laid
              // out window.
              Dialog.show();
              // The first handler that accepts the dialog wins. A handler may open a second
              // dialog, which enters this loop again while the outer one is still running, so a
              // handler must not call On(): growing the vector would invalidate the outer
              // iteration.
              for (auto& handler : FHandlers) {
                  int result = 0;
                  if (handler(Dialog, result)) {
                      // Counted after the handler returns, so a nested dialog is counted before
                      // the one that opened it.
                      ++Runs;
                      return result;
                  }
              }
              // The failure does not stop the test. The opener gets Rejected, as if the user had
              // cancelled, and an unhandled dialog is not added to Runs.
              ADD_FAILURE() << "unexpected dialog " << Dialog.windowTitle().toStdString();
              return int(QDialog::Rejected);
          })
    {}

    // Handler returns nothing: the dialog's own result counts (OK clicked
    // or not).
    template <typename TDialog> void On(std::function<void(TDialog&)> Handler)
    {
        // Wraps the typed handler so that handlers for different dialog classes fit in one vector.
        // Returning false means "not my kind" and lets the loop try the next one; the cast also
        // accepts classes derived from TDialog.
        FHandlers.push_back([Handler](QDialog& Dialog, int& Result) {
            auto* d = dynamic_cast<TDialog*>(&Dialog);
            if (d == nullptr)
                return false;
            Handler(*d);
            // Read after the handler has run: a click on OK that the dialog accepts leaves
            // Accepted here, while a refused OK or a reject() leaves Rejected.
            Result = d->result();
            return true;
        });
    }

    // Number of dialogs that a handler took.
    int Runs = 0;

private:
    // Declared before FScope so that it is built first and destroyed last: the scope's lambda must
    // not outlive the handlers it reads.
    std::vector<std::function<bool(QDialog&, int&)>> FHandlers;
    TModalDialogRunnerScope FScope;
};

// One message box as it was requested; the presenter fills it in the order text, title.
struct TBox
{
    QString Text, Title;
};

class ObjectDialogs : public ObjectLayerTest
{
protected:
    // The base fixture has to run first because it provides Layer. A failed ASSERT in SetUp keeps
    // the test body from running, so the tests may use Control without checking it. The control is
    // sized and shown so that its rows have rectangles to click.
    void SetUp() override
    {
        ObjectLayerTest::SetUp();
        Control = dynamic_cast<TObjectLayerLegendControl*>(Layer->LegendComponent());
        ASSERT_NE(Control, nullptr);
        Control->resize(300, 140);
        Control->show();
    }
    std::vector<QString> Rows() const
    {
        std::vector<QString> rows;
        for (int i = 0; i < Control->LayerList()->topLevelItemCount(); ++i)
            rows.push_back(Control->LayerList()->topLevelItem(i)->text(0));
        return rows;
    }
    // visualItemRect() is given in viewport coordinates and the list takes its mouse input there,
    // so the click goes to the viewport. Row must exist, because topLevelItem() returns null
    // otherwise. Pass ControlModifier to extend the selection.
    void ClickRow(int Row, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTreeWidget* list = Control->LayerList();
        const QRect r = list->visualItemRect(list->topLevelItem(Row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Modifiers, r.center());
    }

    TObjectLayerLegendControl* Control = nullptr;
    std::vector<TBox> Boxes;
    // Answers a message box at once with IDOK, so that no test blocks on one. It writes to Boxes,
    // which is declared above it and therefore outlives it.
    TMsgBoxPresenterScope Presenter{[this](const TMsgBoxRequest& R) {
        Boxes.push_back({R.Text, R.Title});
        return IDOK;
    }};
};

// Triggers the entry directly, without opening the menu. The text must match exactly; if it does
// not, the test fails here instead of later with a puzzling object count.
void TriggerAdd(TObjectLayerLegendControl* Control, const QString& Text)
{
    for (QAction* action : Control->AddMenu()->actions())
        if (action->text() == Text) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no menu entry " << Text.toStdString();
}

} // namespace

TEST_F(ObjectDialogs, TheControlOffersItsButtonsListAndAddMenu)
{
    EXPECT_EQ(Control->AddButton()->toolTip(), "Add Object");
    EXPECT_EQ(Control->DelButton()->toolTip(), "Delete Object");
    EXPECT_EQ(Control->EditButton()->toolTip(), "Edit Object");
    EXPECT_EQ(Control->LayerList()->headerItem()->text(0), "Object");
    // Nothing is selected yet, so there is no item whose anchors could be edited.
    EXPECT_FALSE(Control->AnchorsEditor()->isEnabled());
    EXPECT_EQ(Control->AnchorsEditor()->size(), QSize(100, 100));
    EXPECT_EQ(Control->SuggestedHeight(), 100);
    std::vector<QString> entries;
    for (QAction* action : Control->AddMenu()->actions())
        entries.push_back(action->text());
    EXPECT_EQ(entries,
              (std::vector<QString>{"Compass rose", "Text box", "Legend", "Shape key", "Rectangle"}));
    // The add button opens the menu under itself.
    Click(Control->AddButton());
    EXPECT_TRUE(Control->AddMenu()->isVisible());
    // The expected place is the button's bottom-left corner in screen coordinates.
    EXPECT_EQ(Control->AddMenu()->pos(),
              Control->AddButton()->mapToGlobal(QPoint(0, Control->AddButton()->height())));
    Control->AddMenu()->hide();
}

TEST_F(ObjectDialogs, PlainItemsAreAddedFromTheMenuAndDeletedWithTheButton)
{
    TriggerAdd(Control, QStringLiteral("Compass rose"));
    TriggerAdd(Control, QStringLiteral("Shape key"));
    TriggerAdd(Control, QStringLiteral("Rectangle"));
    EXPECT_EQ(Rows(), (std::vector<QString>{"Compass rose", "Shape key", "Rectangle"}));
    ASSERT_EQ(Layer->Objects().Count(), 3);
    EXPECT_TRUE(dynamic_cast<TCompassRoseObjectLayerItem*>(Layer->Objects()[0]));

    // Row 1 is the shape key, so the delete must leave the rows on either side of it in their
    // order.
    ClickRow(1);
    EXPECT_EQ(Control->SelectedObjectItem(), Layer->Objects()[1]);
    Click(Control->DelButton());
    EXPECT_EQ(Rows(), (std::vector<QString>{"Compass rose", "Rectangle"}));
    // A shape key has no dialog: editing it runs none.
    TDialogScript script;
    Layer->Objects().Add(std::make_unique<TShapeLegendObjectLayerItem>(Layer));
    // Two objects were left after the delete, so the new shape key has index 2. The script has no
    // handlers, so a dialog opened here would add a failure of its own.
    Control->EditItem(Layer->Objects()[2]);
    EXPECT_EQ(script.Runs, 0);
    // A null item is refused with an exception whose message is "Item".
    EXPECT_EQ(trvtest::MessageOf([&] { Control->EditItem(nullptr); }), "Item");
}

TEST_F(ObjectDialogs, RowsAndMapSelectionFollowEachOtherAndTheAnchorEditorWritesAnchors)
{
    auto* first = Layer->Objects().Add(std::make_unique<TRectangleObjectTypeItem>(Layer));
    auto* second = Layer->Objects().Add(std::make_unique<TRectangleObjectTypeItem>(Layer));
    // Moves the second rectangle clear of the first, which keeps its default place at
    // (0,0)-(100,100). The click at (200, 70) below then hits the second one alone.
    second->SetRect(MakeRect(150, 20, 250, 120));
    ClickRow(0);
    EXPECT_EQ(Layer->SelectedObject(), first);
    EXPECT_TRUE(Control->AnchorsEditor()->isEnabled());
    EXPECT_EQ(Control->AnchorsEditor()->AnchorsData(), akLeft | akTop);
    // A click on the map selects the row.
    Drag(Qt::LeftButton, {200, 70}, {200, 70});
    EXPECT_EQ(Layer->SelectedObject(), second);
    EXPECT_EQ(Control->SelectedObjectItem(), second);
    // The right selector of the editor anchors the selected item right too.
    Click(Control->AnchorsEditor(), Control->AnchorsEditor()->AnchorRects()[2].center());
    EXPECT_EQ(second->Anchors(), akLeft | akTop | akRight);
    EXPECT_EQ(first->Anchors(), akLeft | akTop);

    // Two rows: no item, so delete, edit and the editor do nothing.
    ClickRow(0, Qt::ControlModifier);
    // Row 1 was selected through the map, and the click with Control adds row 0 to it.
    ASSERT_EQ(Control->LayerList()->selectedItems().size(), 2);
    EXPECT_EQ(Control->SelectedObjectItem(), nullptr);
    EXPECT_FALSE(Control->AnchorsEditor()->isEnabled());
    TDialogScript script;
    Click(Control->DelButton());
    Click(Control->EditButton());
    // Sets the editor's value while no single item is selected; the check below shows that it does
    // not reach the item selected before.
    Control->AnchorsEditor()->SetAnchorsData(akBottom);
    EXPECT_EQ(Layer->Objects().Count(), 2);
    EXPECT_EQ(script.Runs, 0);
    EXPECT_EQ(second->Anchors(), akLeft | akTop | akRight);
}

TEST_F(ObjectDialogs, ATextBoxIsAddedThroughItsDialogWithItsOptions)
{
    TDialogScript script;
    // This handler is still running when it clicks "more options", so the second dialog opens
    // inside it and is served by the handler registered below. OK comes last because it closes the
    // dialog.
    script.On<TTextObjectDialog>([&](TTextObjectDialog& D) {
        EXPECT_EQ(D.windowTitle(), "Text object");
        EXPECT_EQ(D.size(), QSize(686, 406));
        EXPECT_EQ(D.SizeBox()->currentText(), "14");
        // The default background is white with alpha 0xC8, that is 200 of 255.
        EXPECT_EQ(D.GeneralOptions().BgColor(), 0xC8FFFFFFu);
        QTest::keyClicks(D.Memo(), QStringLiteral("Hokitika"));
        D.FontBox()->setCurrentText(QStringLiteral("DejaVu Sans"));
        D.SizeBox()->setCurrentText(QStringLiteral("3"));
        Click(D.StyleButton(fsBold));
        Click(D.AlignButton(taRightJustify));
        Click(D.MoreOptionsButton());
        Click(D.OKButton());
    });
    script.On<TGeneralOptionsObjectDialog>([](TGeneralOptionsObjectDialog& D) {
        EXPECT_EQ(D.windowTitle(), "Object options");
        Click(D.ShowBorderCheck());
        Click(D.LockCheck());
        Click(D.OKButton());
    });
    TriggerAdd(Control, QStringLiteral("Text box"));
    // One run for the text dialog and one for the options dialog nested in it.
    EXPECT_EQ(script.Runs, 2);
    ASSERT_EQ(Layer->Objects().Count(), 1);
    auto* text = dynamic_cast<TTextBoxObjectLayerItem*>(Layer->Objects()[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "Hokitika");
    EXPECT_EQ(text->Font(), "DejaVu Sans");
    EXPECT_EQ(text->FontSize(), 6); // 3 is raised to the smallest size
    EXPECT_EQ(text->FontStyles(), TFontStyles(fsBold));
    EXPECT_EQ(text->TextAlign(), taRightJustify);
    EXPECT_TRUE(text->ShowBorder());
    EXPECT_TRUE(text->Locked());
    EXPECT_EQ(text->BackgroundColor(), 0xC8FFFFFFu);
    EXPECT_EQ(Rows(), (std::vector<QString>{"Text: Hokitika"}));

    // Cancelled: nothing is added.
    TDialogScript cancel;
    // The first script is still in scope, so the newer one has to take the dialog. Had the first
    // one run, it would have clicked OK and the count below would be 2.
    cancel.On<TTextObjectDialog>([](TTextObjectDialog& D) { D.reject(); });
    TriggerAdd(Control, QStringLiteral("Text box"));
    EXPECT_EQ(Layer->Objects().Count(), 1);
}

// The dialog is shown directly here, without a script, so it stays open while the cases are tried
// on it one after another. Each case has one bad field: the first pairs an unknown font with a
// good size, the other two a good font with a bad size.
TEST_F(ObjectDialogs, TheTextDialogRefusesUnknownFontsAndSizes)
{
    TTextObjectDialog dialog;
    dialog.show();
    struct TCase
    {
        const char* Font;
        const char* Size;
        const char* Text;
        const char* Title;
    };
    const TCase cases[] = {
        {"No Such Font Family", "12", "Please specify a font that is available in the drop down list.",
         "Font"},
        {"DejaVu Sans", "twelve", "The specified font size is invalid.", "Font size"},
        {"DejaVu Sans", "", "The specified font size is invalid.", "Font size"},
    };
    for (const TCase& c : cases) {
        Boxes.clear();
        // Reset for each case, so that the check at the end of the loop tells what this click on
        // OK did.
        dialog.setResult(QDialog::Rejected);
        dialog.FontBox()->setCurrentText(QString::fromLatin1(c.Font));
        dialog.SizeBox()->setCurrentText(QString::fromLatin1(c.Size));
        Click(dialog.OKButton());
        ASSERT_EQ(Boxes.size(), 1u) << c.Font << " " << c.Size;
        EXPECT_EQ(Boxes[0].Text, c.Text);
        EXPECT_EQ(Boxes[0].Title, c.Title);
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    }
    // The size box is still empty from the last case, and reading it as a number throws.
    EXPECT_EQ(trvtest::MessageOf([&] { dialog.FontSize(); }), "Invalid value for font size");
    // An unknown font reads as the dialog's own; the preview ignores a bad size.
    dialog.FontBox()->setCurrentText(QStringLiteral("No Such Font Family"));
    EXPECT_EQ(dialog.FontName(), dialog.font().family());
    dialog.SizeBox()->setCurrentText(QStringLiteral("26"));
    EXPECT_EQ(dialog.Memo()->font().pointSize(), 26);
    dialog.SizeBox()->setCurrentText(QStringLiteral("x"));
    // "x" cannot be read as a size, so the preview keeps the 26 points from the step before.
    EXPECT_EQ(dialog.Memo()->font().pointSize(), 26);
}

TEST_F(ObjectDialogs, ALegendIsAddedForTheChosenRasterLayer)
{
    Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager, QStringLiteral("Rain")));
    auto* temp = Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager, QStringLiteral("Temp")));
    TDialogScript script;
    // An ASSERT that fails in here leaves just the handler. The dialog then ends without an
    // accepted OK and the test goes on to its own checks.
    script.On<TLegendObjectDialog>([&](TLegendObjectDialog& D) {
        EXPECT_EQ(D.windowTitle(), "LegendObjectDialog");
        // Only the raster layers are offered, in order.
        ASSERT_EQ(D.LayerList()->topLevelItemCount(), 2);
        EXPECT_EQ(D.LayerList()->topLevelItem(0)->text(0), "Rain");
        EXPECT_TRUE(D.VerticalButton()->isChecked());
        // OK without a layer keeps the dialog open.
        Click(D.OKButton());
        // The refused OK must not have accepted the dialog; the reason for it arrives in Boxes
        // through the presenter.
        EXPECT_EQ(D.result(), int(QDialog::Rejected));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "Please select a layer.");
        EXPECT_EQ(Boxes[0].Title, "Layer");
        QTreeWidget* list = D.LayerList();
        // Row 1 is "Temp", so a dialog that fell back to the first layer would be noticed below.
        Click(list->viewport(), list->visualItemRect(list->topLevelItem(1)).center());
        Click(D.HorizontalButton());
        Click(D.OKButton());
    });
    TriggerAdd(Control, QStringLiteral("Legend"));
    ASSERT_EQ(Layer->Objects().Count(), 1);
    auto* legend = dynamic_cast<TLegendObjectLayerItem*>(Layer->Objects()[0]);
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->LegendLayer(), temp);
    EXPECT_EQ(legend->Orientation(), loHorizontal);
    // A horizontal legend starts 500 wide and 150 high.
    EXPECT_EQ(legend->Rect(), MakeRect(0, 0, 500, 150));
    EXPECT_TRUE(legend->ShowBackground());
    EXPECT_EQ(Rows(), (std::vector<QString>{"Legend: Temp"}));
}

TEST_F(ObjectDialogs, EditingATextBoxStartsFromItAndReportsOneChange)
{
    auto* text = Layer->Objects().Add(
        std::make_unique<TTextBoxObjectLayerItem>(Layer, QStringLiteral("Old"), QStringLiteral("DejaVu Sans"),
                                                  18, clRed, TFontStyles(fsItalic), taCenter));
    int changed = 0;
    const trv::TEventSubscription ObjectChangedSub =
        Layer->OnObjectChanged().Add([&](TObjectMapLayer*, TBaseObjectLayerItem*) { ++changed; });
    TDialogScript script;
    script.On<TTextObjectDialog>([&](TTextObjectDialog& D) {
        EXPECT_EQ(D.Text(), "Old");
        EXPECT_EQ(D.FontName(), "DejaVu Sans");
        EXPECT_EQ(D.FontSize(), 18);
        EXPECT_EQ(D.FontColor(), clRed);
        EXPECT_EQ(D.FontStyles(), TFontStyles(fsItalic));
        EXPECT_EQ(D.TextAlign(), taCenter);
        // Selects the old text so that the typed "New" replaces it instead of being added to it.
        D.Memo()->selectAll();
        QTest::keyClicks(D.Memo(), QStringLiteral("New"));
        // Italic was on, so this click turns it off and leaves the style set empty.
        Click(D.StyleButton(fsItalic));
        Click(D.AlignButton(taLeftJustify));
        Click(D.OKButton());
    });
    ClickRow(0);
    // Cleared after the row click, so that a report caused by selecting the item is not counted.
    changed = 0;
    Click(Control->EditButton());
    EXPECT_EQ(script.Runs, 1);
    EXPECT_EQ(text->Text(), "New");
    EXPECT_EQ(text->FontStyles(), TFontStyles());
    EXPECT_EQ(text->TextAlign(), taLeftJustify);
    // Text, style and alignment all differ, yet one report arrives, so the edit has to be applied
    // as a single update.
    EXPECT_EQ(changed, 1);
}

TEST_F(ObjectDialogs, EditingALegendRebindsIt)
{
    auto* rain = Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager, QStringLiteral("Rain")));
    auto* temp = Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager, QStringLiteral("Temp")));
    auto* legend = Layer->Objects().Add(std::make_unique<TLegendObjectLayerItem>(Layer, rain, loVertical));
    TDialogScript script;
    script.On<TLegendObjectDialog>([&](TLegendObjectDialog& D) {
        EXPECT_EQ(D.SelectedLayer(), rain);
        EXPECT_EQ(D.LegendOrientation(), loVertical);
        D.SetSelectedLayer(temp);
        Click(D.HorizontalButton());
        Click(D.OKButton());
    });
    // Passes the item directly; no row has to be selected for this.
    Control->EditItem(legend);
    EXPECT_EQ(legend->LegendLayer(), temp);
    EXPECT_EQ(legend->Orientation(), loHorizontal);
}

TEST_F(ObjectDialogs, CompassRoseColoursAreChosenAndStoredOpaque)
{
    auto* rose = Layer->Objects().Add(std::make_unique<TCompassRoseObjectLayerItem>(Layer));
    TDialogScript script;
    script.On<TCompassRoseObjectDialog>([&](TCompassRoseObjectDialog& D) {
        EXPECT_EQ(D.windowTitle(), "Compass rose options");
        EXPECT_EQ(D.LightColor(), 0xFFA9A9A9u);
        // Opens the colour chooser inside this handler, which makes the second of the two runs.
        Click(D.Swatch(TCompassRoseObjectDialog::swDark));
        // A colour given with alpha is shown without it.
        D.SetLineColor(0x4000FF00u);
        Click(D.OKButton());
    });
    script.On<TColorChooserDialog>([](TColorChooserDialog& D) {
        D.SetSelectedColor(clRed);
        D.SetSelectedOpacity(100);
        D.accept();
    });
    ClickRow(0);
    Click(Control->EditButton());
    EXPECT_EQ(script.Runs, 2);
    // The chooser returned red with an opacity of 100, and the line colour was given with alpha
    // 0x40. Both are stored with alpha 0xFF.
    EXPECT_EQ(rose->DarkColor(), 0xFFFF0000u);
    EXPECT_EQ(rose->LineColor(), 0xFF00FF00u);
    // The design was rebuilt and redrawn: the dark north-west triangle is red.
    rose->SetRect(MakeRect(0, 0, 128, 128));
    // At 128 pixels the 512 unit design is drawn at a quarter, so pixel (60, 48) is design point
    // (240, 192), just left of the centre line at 256.
    EXPECT_EQ(Screen().pixel(60, 48), 0xFFFF0000u);
}

TEST_F(ObjectDialogs, ARectanglesOptionsAreEditedAndAColourShowsItsPart)
{
    auto* rect = Layer->Objects().Add(std::make_unique<TRectangleObjectTypeItem>(Layer));
    // Switched off first, so that the tick set by picking a border colour can be seen.
    rect->SetShowBorder(false);
    TDialogScript script;
    script.On<TGeneralOptionsObjectDialog>([](TGeneralOptionsObjectDialog& D) {
        EXPECT_TRUE(D.ShowBgCheck()->isChecked());
        EXPECT_FALSE(D.ShowBorderCheck()->isChecked());
        EXPECT_EQ(D.BgColorButton()->SelectedColor(), 0xFF808080u);
        // Picking a border colour ticks "Show border".
        Click(D.BorderColorButton());
        EXPECT_TRUE(D.ShowBorderCheck()->isChecked());
        Click(D.VisibleCheck());
        Click(D.OKButton());
    });
    script.On<TColorChooserDialog>([](TColorChooserDialog& D) {
        D.SetSelectedColor(clBlue);
        D.SetSelectedOpacity(128);
        D.accept();
    });
    Control->EditItem(rect);
    EXPECT_TRUE(rect->ShowBorder());
    // An opacity of 128 becomes alpha 0x80; unlike the compass rose, a rectangle keeps it.
    EXPECT_EQ(rect->BorderColor(), 0x800000FFu);
    EXPECT_FALSE(rect->IsVisible());
    EXPECT_EQ(rect->BackgroundColor(), 0xFF808080u);
}

TEST_F(ObjectDialogs, TheControlGoesWithItsLayer)
{
    // A QPointer turns null when its widget is deleted, so it can be tested after the control is
    // gone.
    QPointer<TObjectLayerLegendControl> control(Control);
    auto* layer = Layer;
    EXPECT_EQ(layer->OnObjectAdded().Count(), 1);
    // Giving the map another manager takes the old object layer away. The fixture's Layer pointer
    // is cleared next, because it refers to that layer.
    Map->SetLayerManager(TLayerManagerFactory::GetObject());
    Layer = nullptr;
    // Right after the switch the control still exists but is already hidden and without a layer;
    // its deletion is only posted.
    ASSERT_TRUE(control);
    EXPECT_EQ(control->Layer(), nullptr);
    EXPECT_FALSE(control->isVisible());
    // Carries out the posted deletions, which otherwise wait for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(control);
    // The new layer has a control of its own.
    ASSERT_NE(Map->SpecialObjectLayer(), nullptr);
    EXPECT_NE(Map->SpecialObjectLayer()->LegendComponent(), nullptr);
}
