/*
 * Checks the layer properties dialog, its extent, attributes and image header pages, and the
 * dialog that edits one attribute. The fixture fills the dialog from a small test layer and shows
 * it, and the tests then click its lists and buttons as a user would. Edits collect on the pages
 * and reach the layer when Apply runs the pages in turn. Nested dialogs are answered by a script
 * of steps and message boxes are caught in a log, and both must exist before the click that needs
 * them. Two further tests build the attribute dialog and the header page without the fixture.
 */
#include "gpnLayerPropertiesDialog.h"
#include "gpnLayerAttributeDialog.h"
#include "gpnLayerPropertiesAttributesFrame.h"
#include "gpnLayerPropertiesBoundsFrame.h"
#include "gpnLayerPropertiesImageHeaderFrame.h"

#include "DialogScript.h"
#include "MapControlFixture.h"
#include "TestSupport.h"
#include "idlbIdrisiImageHeader.h"
#include "trvExceptions.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace gpn;
using gpntest::TDialogScript;
using gpntest::TMsgBoxLog;

namespace {

// A page whose Apply records its turn or fails with a message.
class TRecordingPage : public TOwnedFrameOption<QWidget>
{
public:
    // An empty Failure means that Apply succeeds. Log may be null for a page whose Apply is not
    // run, as in the test of refused pages.
    TRecordingPage(const QString& Name, std::vector<QString>* Log, const QString& Failure = QString())
        : TOwnedFrameOption(Name, new QWidget()), FLog(Log), FFailure(Failure)
    {}
    void Apply() override
    {
        // The throw comes before the log entry, so a failing page leaves no trace in the log.
        if (!FFailure.isEmpty())
            throw trv::EInvalidOperation(FFailure);
        FLog->push_back(Name());
    }

private:
    // Borrowed from the test, which must keep it alive while Apply can run.
    std::vector<QString>* FLog;
    QString FFailure;
};

// Holds a layer with two attributes and an open dialog filled from it, with no page selected yet.
class LayerPropertiesDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager = TLayerManagerFactory::GetObject();
        Layer =
            std::make_unique<gpntest::TSquareLayer>(Manager, TMapArea(-12.5, 40.25, 30, -7.125), 0xFFFF0000);
        // The attributes go in before the dialog is filled, so its attributes page starts out with
        // both.
        Layer->Attributes().insert(QStringLiteral("Source"),
                                   TAttributeData(adtString, QStringLiteral("survey")));
        Layer->Attributes().insert(QStringLiteral("Year"),
                                   TAttributeData(adtInteger, QStringLiteral("2020")));
        Layer->InitPropertiesDialog(Dialog);
        Dialog.show();
    }

    // Shows the attributes page, as a click on its entry does.
    TLayerPropertiesAttributesFrame* Attributes() const
    {
        // Entry 1 is the attributes page, after the extent page at 0. A further page put between
        // them would change this index.
        QListWidgetItem* item = Dialog.PagesList()->item(1);
        // The list takes mouse events on its viewport, and visualItemRect is given in viewport
        // coordinates, so the two fit together.
        QTest::mouseClick(Dialog.PagesList()->viewport(), Qt::LeftButton, {},
                          Dialog.PagesList()->visualItemRect(item).center());
        return Dialog.FindPage<TLayerPropertiesAttributesOptionFrame>()->TypedFrame();
    }

    // Joins a row's cells into one string, such as "Year|Integer|2020", so that a whole list can
    // be compared at once.
    QStringList Rows(QTreeWidget* List) const
    {
        QStringList rows;
        for (int i = 0; i < List->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < List->columnCount(); ++c)
                cells << List->topLevelItem(i)->text(c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    void SelectRow(QTreeWidget* List, int Row)
    {
        QTreeWidgetItem* item = List->topLevelItem(Row);
        // Scrolling comes before the rectangle is asked for. A row outside the viewport would
        // otherwise be clicked at a point where it cannot be hit.
        List->scrollToItem(item);
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(item).center());
    }

    // The attribute dialog answered with a name, type and value.
    static TDialogScript::TStep Answer(const QString& Name, int Type, const QString& Value)
    {
        // Captured by value, because the step runs later, when the arguments of Answer are gone.
        return [=](QDialog& D) {
            auto& dialog = dynamic_cast<TLayerAttributeDialog&>(D);
            dialog.NameEdit()->setText(Name);
            // The type is used as a list index, so the order of the list must match the values of
            // TAttributeDataType.
            dialog.DataTypeList()->setCurrentIndex(Type);
            dialog.ValueEdit()->setText(Value);
            return int(QDialog::Accepted);
        };
    }

    // Members are destroyed in reverse order: the dialog first, then the layer it was filled from,
    // then the manager.
    ILayerManagerPtr Manager;
    std::unique_ptr<gpntest::TSquareLayer> Layer;
    TLayerPropertiesDialog Dialog;
};

TEST_F(LayerPropertiesDialogTest, PagesShowOnlyWhenSelected)
{
    ASSERT_EQ(Dialog.PageCount(), 2);
    EXPECT_EQ(Dialog.PagesList()->item(0)->text(), QStringLiteral("Extent"));
    EXPECT_EQ(Dialog.PagesList()->item(1)->text(), QStringLiteral("Layer attributes"));
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Layer"));
    EXPECT_EQ(Dialog.size(), QSize(721, 702));
    // Until an entry is clicked, both the title and the page frames stay hidden.
    EXPECT_FALSE(Dialog.PageTitle()->isVisible());
    EXPECT_FALSE(Dialog.Page(0)->Frame()->isVisible());

    // The second turn selects page 0 while page 1 is showing, so it also checks that a page
    // already shown is hidden again. With two pages, 1 - page is the other one.
    for (int page : {1, 0}) {
        QListWidgetItem* item = Dialog.PagesList()->item(page);
        QTest::mouseClick(Dialog.PagesList()->viewport(), Qt::LeftButton, {},
                          Dialog.PagesList()->visualItemRect(item).center());
        EXPECT_TRUE(Dialog.Page(page)->Frame()->isVisible());
        EXPECT_EQ(Dialog.Page(page)->Frame()->parentWidget(), Dialog.Host());
        EXPECT_FALSE(Dialog.Page(1 - page)->Frame()->isVisible());
        EXPECT_TRUE(Dialog.PageTitle()->isVisible());
        EXPECT_EQ(Dialog.PageTitle()->text(), item->text());
    }
}

TEST_F(LayerPropertiesDialogTest, ExtentPageShowsTheLayerTypeAndArea)
{
    const auto* bounds = Dialog.FindPage<TLayerPropertiesBoundsOptionFrame>()->TypedFrame();
    // The extent values were given to the layer as left, top, right and bottom, and the page shows
    // them with three decimals, so 40.25 reads "40.250".
    EXPECT_EQ(bounds->StatusLabel()->text(), QStringLiteral("Square"));
    EXPECT_EQ(bounds->LeftEdit()->text(), QStringLiteral("-12.500"));
    EXPECT_EQ(bounds->TopEdit()->text(), QStringLiteral("40.250"));
    EXPECT_EQ(bounds->RightEdit()->text(), QStringLiteral("30.000"));
    EXPECT_EQ(bounds->BottomEdit()->text(), QStringLiteral("-7.125"));
    EXPECT_TRUE(bounds->LeftEdit()->isReadOnly());
}

TEST_F(LayerPropertiesDialogTest, AddOptionFrameChecksThePage)
{
    struct Case
    {
        // A function and not a finished page, because AddOptionFrame takes over the page it is
        // given.
        std::function<std::unique_ptr<TOptionFrame>()> Make;
        const char* Message;
    };
    const Case cases[] = {
        {[] { return nullptr; }, "OptionFrame is null"},
        {[] { return std::make_unique<TRecordingPage>(QString(), nullptr); }, "OptionFrame Name is empty"},
        {[] {
             auto page = std::make_unique<TRecordingPage>(QStringLiteral("Lost"), nullptr);
             // Destroys the widget behind the page's back. The page must then report a null frame,
             // which is what AddOptionFrame is expected to refuse.
             delete page->Frame();
             return page;
         },
         "OptionFrame.Frame is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            Dialog.AddOptionFrame(c.Make());
            // Reached when AddOptionFrame returns normally, which would mean that a bad page was
            // accepted.
            ADD_FAILURE() << "no exception";
        } catch (const trv::EArgumentException& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
    }
    // None of the refused pages was added, so the extent and attributes pages remain alone.
    EXPECT_EQ(Dialog.PageCount(), 2);
}

TEST_F(LayerPropertiesDialogTest, AFailingPageStopsTheRestAndKeepsTheDialogOpen)
{
    std::vector<QString> applied;
    Dialog.AddOptionFrame(std::make_unique<TRecordingPage>(QStringLiteral("First"), &applied));
    // Pages are applied in the order they were added: "First" logs its name, "Broken" throws, and
    // "Last" is not reached.
    Dialog.AddOptionFrame(std::make_unique<TRecordingPage>(QStringLiteral("Broken"), &applied, "No colours"));
    Dialog.AddOptionFrame(std::make_unique<TRecordingPage>(QStringLiteral("Last"), &applied));
    // Must be in place before the click, because it catches the message box that reports the
    // failure.
    TMsgBoxLog boxes;
    QTest::mouseClick(Dialog.OKButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Error applying changes: No colours"));
    EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Error"));
    EXPECT_EQ(applied, std::vector<QString>{QStringLiteral("First")});
    // OK behaves like a failed Apply here, so the user can correct the page and try again.
    EXPECT_TRUE(Dialog.isVisible());
}

TEST_F(LayerPropertiesDialogTest, ApplyKeepsTheDialogOpenAndOKClosesIt)
{
    std::vector<QString> applied;
    Dialog.AddOptionFrame(std::make_unique<TRecordingPage>(QStringLiteral("Page"), &applied));
    QTest::mouseClick(Dialog.ApplyButton(), Qt::LeftButton);
    EXPECT_TRUE(Dialog.isVisible());
    QTest::mouseClick(Dialog.OKButton(), Qt::LeftButton);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    // The page ran once for Apply and once more for OK, which applies again before it closes.
    EXPECT_EQ(applied.size(), 2u);
}

TEST_F(LayerPropertiesDialogTest, AttributesAreAddedEditedAndDeletedOnACopyUntilApply)
{
    TLayerPropertiesAttributesFrame* page = Attributes();
    EXPECT_EQ(Rows(page->AttrListView()),
              (QStringList{QStringLiteral("Source|String|survey"), QStringLiteral("Year|Integer|2020")}));
    {
        // The log and the script live for one block, so the next block starts with none of their
        // boxes or steps.
        TMsgBoxLog boxes;
        TDialogScript script;
        // The first name is taken: the box, then the dialog again with what was typed.
        script.Then(Answer(QStringLiteral("Year"), adtFloat, QStringLiteral("1.5")))
            .ThenAs<TLayerAttributeDialog>([](TLayerAttributeDialog& D) {
                EXPECT_EQ(D.NameEdit()->text(), QStringLiteral("Year"));
                EXPECT_EQ(D.ValueEdit()->text(), QStringLiteral("1.5"));
                // Just the name is changed. The type Float and the value 1.5 are still there from
                // the first try, as the expected row "Depth|Float|1.5" shows later.
                D.NameEdit()->setText(QStringLiteral("Depth"));
                return int(QDialog::Accepted);
            });
        QTest::mouseClick(page->AddButton(), Qt::LeftButton);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text,
                  QStringLiteral("Please specify an attribute name that does not already exist."));
        EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Name"));
        // An empty list shows that both steps were used, so the dialog did open a second time.
        EXPECT_TRUE(script.Steps.empty());
    }
    {
        // Keeping its own name is allowed; the new value replaces the old.
        TDialogScript script;
        script.Then(Answer(QStringLiteral("Year"), adtInteger, QStringLiteral("2021")));
        // Rows are sorted by name. With Depth added they are Depth, Source and Year, so Year is
        // row 2 and Source is row 1.
        SelectRow(page->AttrListView(), 2);
        QTest::mouseClick(page->EditButton(), Qt::LeftButton);
        EXPECT_TRUE(script.Steps.empty());
    }
    {
        // The log answers its boxes with Yes, which confirms the deletion.
        TMsgBoxLog boxes(trv::IDYES);
        SelectRow(page->AttrListView(), 1);
        QTest::mouseClick(page->DeleteButton(), Qt::LeftButton);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Delete attribute?"));
        EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Delete"));
    }
    EXPECT_EQ(Rows(page->AttrListView()),
              (QStringList{QStringLiteral("Depth|Float|1.5"), QStringLiteral("Year|Integer|2021")}));
    // The page and the layer both hold two attributes at this point, so the count alone proves
    // little. That the layer still has Source shows that the page works on a copy.
    EXPECT_EQ(Layer->Attributes().size(), 2);
    EXPECT_EQ(Layer->Attributes().value(QStringLiteral("Source")).Value, QStringLiteral("survey"));

    QTest::mouseClick(Dialog.ApplyButton(), Qt::LeftButton);
    // Apply replaces the layer's whole set: Source is gone, Depth is new and Year has its new
    // value.
    EXPECT_EQ(Layer->Attributes().keys(), (QStringList{QStringLiteral("Depth"), QStringLiteral("Year")}));
    EXPECT_EQ(Layer->Attributes().value(QStringLiteral("Year")).Value, QStringLiteral("2021"));
    EXPECT_EQ(Layer->Attributes().value(QStringLiteral("Depth")).DataType, adtFloat);
}

TEST_F(LayerPropertiesDialogTest, RenamingByDoubleClickAndCancelledEdits)
{
    TLayerPropertiesAttributesFrame* page = Attributes();
    TDialogScript script;
    // The first step answers the edit opened by the double click, and the second cancels the add.
    script.Then(Answer(QStringLiteral("Origin"), adtString, QStringLiteral("model"))).Then([](QDialog&) {
        return int(QDialog::Rejected);
    });
    QTreeWidget* list = page->AttrListView();
    const QPoint row0 = list->visualItemRect(list->topLevelItem(0)).center();
    // The plain click selects the row before the double click opens it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row0);
    // A rename moves the entry: Source disappears and the list still has two rows, not three.
    EXPECT_EQ(Rows(list),
              (QStringList{QStringLiteral("Origin|String|model"), QStringLiteral("Year|Integer|2020")}));
    QTest::mouseClick(page->AddButton(), Qt::LeftButton);
    // The cancelled add leaves the list as it was.
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(script.Steps.empty());
}

TEST(LayerAttributeDialogTest, OKChecksTheValueAgainstTheType)
{
    // Pairs a type and a value with whether OK may close the dialog. "1.5" appears twice because
    // it is a valid Float but not a valid Integer.
    struct Case
    {
        TAttributeDataType Type;
        const char* Value;
        bool Closes;
    };
    const Case cases[] = {
        {adtString, "anything", true}, {adtInteger, "12", true}, {adtInteger, "1.5", false},
        {adtFloat, "1.5", true},       {adtFloat, "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        // Made afresh for each case, so the box count starts at zero.
        TMsgBoxLog boxes;
        TLayerAttributeDialog dialog;
        dialog.SetAttribute(QStringLiteral("N"), TAttributeData(c.Type, QString::fromLatin1(c.Value)));
        // The type picks the expected text by its number, which ties the enum to the order String,
        // Float, Integer.
        EXPECT_EQ(dialog.DataTypeList()->currentText(),
                  (QStringList{QStringLiteral("String"), QStringLiteral("Float"),
                               QStringLiteral("Integer")}[c.Type]));
        dialog.show();
        QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
        // A value that does not fit its type keeps the dialog open and brings up one box.
        EXPECT_EQ(dialog.isVisible(), !c.Closes);
        if (c.Closes) {
            EXPECT_TRUE(boxes.Boxes.empty());
        } else {
            ASSERT_EQ(boxes.Boxes.size(), 1u);
            EXPECT_EQ(boxes.Boxes[0].Text,
                      QStringLiteral("The specified value is not compatible with the specified data type."));
            EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Data type"));
        }
        QString name;
        TAttributeData data;
        // The name and type can be read back whether the dialog closed or refused, so a refusal
        // does not lose the input.
        dialog.GetAttribute(name, data);
        EXPECT_EQ(name, QStringLiteral("N"));
        EXPECT_EQ(data.DataType, c.Type);
    }
}

TEST(LayerPropertiesImageHeaderTest, RowsInHeaderOrder)
{
    idl::TImageHeader header;
    // The fractions used here are exact in binary, so the four decimals expected below involve no
    // rounding.
    header.Minx = 165.5f;
    header.Maxx = 180;
    header.Miny = -48;
    header.Maxy = -33.25f;
    header.Width = 30;
    header.Height = 20;
    header.MinValue = -1.5f;
    header.MaxValue = 25;
    header.ResolutionX = 0.5f;
    header.ResolutionY = 0.75f;
    header.RefUnits = QStringLiteral("deg");
    header.ValueUnits = QStringLiteral("mm");
    header.FlagDef = QStringLiteral("NODATA");
    header.DataType = trm::TInteger;
    header.FileType = trm::Binary;
    header.UnitDistance = 1;
    header.FlagValue = -9999;
    header.Flag = true;
    header.Lineage = QStringLiteral("model run");
    TLayerPropertiesImageHeaderOptionFrame page(header);
    EXPECT_EQ(page.Name(), QStringLiteral("Image header"));
    QTreeWidget* list = page.TypedFrame()->ValueList();
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
    // Real numbers have four decimals while the width and height are plain integers. Completeness
    // and Consistency were not set, yet they still get rows, with empty values.
    EXPECT_EQ(rows, (QStringList{"Min X=165.5000",
                                 "Max X=180.0000",
                                 "Min Y=-48.0000",
                                 "Max Y=-33.2500",
                                 "Width=30",
                                 "Height=20",
                                 "Min Value=-1.5000",
                                 "Max Value=25.0000",
                                 "Resolution X=0.5000",
                                 "Resolution Y=0.7500",
                                 "Ref Units=deg",
                                 "Value Units=mm",
                                 "Flag Def=NODATA",
                                 "Data Type=Integer",
                                 "File Type=Binary",
                                 "Unit Distance=1.0000",
                                 "Flag Value=-9999.0000",
                                 "Flag=True",
                                 "Lineage=model run",
                                 "Completeness=",
                                 "Consistency="}));
}

} // namespace
