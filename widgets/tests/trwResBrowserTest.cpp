/*
 * Tests a resource browser at two levels: the model of sources, folders and items, and the dialogs
 * that show it. TSources builds a fixed tree out of small test classes whose overrides record what
 * reaches them. The dialog tests then drive real widgets with simulated clicks and compare widget
 * state, results and those recordings. Two kinds of scope object stand in for the user: one
 * receives a modal dialog, the other a message box request. Both must be installed before the
 * click or call that opens the window.
 */
#include "trwResBrowser.h"
#include "trwResBrowserDialog.h"
#include "trwResBrowserModel.h"
#include "trwResBrowserNewFolderDialog.h"

#include "MouseHelpers.h"
#include "TestSupport.h"
#include "trvExceptions.h"
#include "trvMessageBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace trw;
using namespace trv;

namespace {

// An item with one text column and one painted column. Its data string is built from its text, so
// a test can tell from the result which item was chosen.
class TTestItem : public TResBrowserItem
{
public:
    TTestItem(TResBrowserFolder* Parent, const QString& Text, const QString& Size, QRgb Swatch)
        : TResBrowserItem(Parent), FSize(Size), FSwatch(Swatch)
    {
        SetText(Text);
        FDataObjectType = dotString;
    }
    QString GetColumnText(const TResBrowserItemColumn& Col) const override
    {
        // Identifier 1 is the Size column set up in TTestSource. Another identifier yields "?",
        // which would show up in the list test if the painted column were asked for text, because
        // that test expects an empty string there.
        return Col.Identifier() == 1 ? FSize : QStringLiteral("?");
    }
    void RenderColumn(const TResBrowserItemColumn&, QPainter& Canvas, const QRect& Rect) const override
    {
        // The swatch is inset by 2 pixels on each side, so the centre of the cell still has the
        // exact colour that the pixel checks read.
        Canvas.fillRect(Rect.adjusted(2, 2, -2, -2), QColor::fromRgb(FSwatch));
    }
    QString GetDataObjectInfo() const override { return QStringLiteral("IdrisiPalFileName"); }
    QString GetDataString() const override
    {
        return QStringLiteral("/palettes/") + GetText() + QStringLiteral(".pal");
    }

private:
    QString FSize;
    QRgb FSwatch;
};

class TTestFolder : public TResBrowserFolder
{
public:
    TTestFolder(TResBrowserFolder* Parent, const QString& Text) : TResBrowserFolder(Parent) { SetText(Text); }
};

// Keeps the model's own name and ownership checks by overriding just the calls that a source must
// provide, and logs the names passed to them.
class TTestSource : public TResBrowserSource
{
public:
    TTestSource(const QString& Name, TResBrowserSourceOptions Options)
    {
        SetText(Name);
        // The options decide what the dialog offers: in these tests a source without roSave is
        // left out in save mode, and one without roFolders gets no child nodes.
        FOptions = Options;
        // The last two arguments are the column width and the identifier that GetColumnText tests.
        // The dialog puts its Name column in front, so Size, with width 60, ends up as list column
        // 1.
        SubColumns().push_back(
            std::make_unique<TResBrowserItemColumn>(QStringLiteral("Size"), dtText, 60, 1));
        SubColumns().push_back(
            std::make_unique<TResBrowserItemColumn>(QStringLiteral("Colour"), dtRender, 50, 2));
    }

    using TResBrowserSource::CreateNewFolder;
    using TResBrowserSource::DeleteItem;

    // Puts the folder straight into its parent, past CreateNewFolder, so fixture folders do not
    // appear in Made. The parent owns the folder, and the returned pointer is valid while the
    // parent keeps it.
    TResBrowserFolder* AddFolder(TResBrowserFolder* Parent, const QString& Name)
    {
        Parent->Folders().push_back(std::make_unique<TTestFolder>(Parent, Name));
        return Parent->Folders().back().get();
    }
    // Row order in the list follows the order of these calls, which tests rely on when they click
    // by row number.
    TResBrowserItem* AddItem(TResBrowserFolder* Parent, const QString& Name, const QString& Size, QRgb Swatch)
    {
        Parent->Items().push_back(std::make_unique<TTestItem>(Parent, Name, Size, Swatch));
        return Parent->Items().back().get();
    }

    // Called by the one-argument CreateNewFolder after its name checks. The override hands back an
    // unattached folder, and the caller adds it to Folders, so adding it here as well would list
    // it twice. Declaring this overload hides the inherited ones, which is why the using lines
    // above are needed.
    std::unique_ptr<TResBrowserFolder> CreateNewFolder(TResBrowserFolder* Parent,
                                                       const QString& FolderName) override
    {
        Made.push_back(FolderName);
        return std::make_unique<TTestFolder>(Parent, FolderName);
    }
    // Just logs the name. Taking the item out of its folder is the caller's work, as the tests see
    // when Items shrinks after a delete. The text is copied now because the item may not outlive
    // the call.
    void DeleteItem(TResBrowserFolder*, TResBrowserItem* Item) override
    {
        Deleted.push_back(Item->GetText());
    }
    void ShowProperties(TResBrowserItem* Item) override { Shown.push_back(Item->GetText()); }

    // Names in call order. Tests compare the whole list, so an extra or repeated call fails as
    // well as a missing one.
    QStringList Made, Deleted, Shown;
};

// A palette source with nested folders, a read-only template source without
// subfolders shown, and a saving source.
struct TSources
{
    // Rain holds both items and a subfolder, so tests can check that a folder lists its own items
    // and not those further down. Wet becomes row 0 and Dry row 1.
    TSources()
    {
        auto palettes = std::make_unique<TTestSource>(QStringLiteral("Palettes"),
                                                      TResBrowserSourceOptions{roSave, roFolders, roDelete});
        // The raw pointer is taken before the move below, after which the local unique_ptr no
        // longer gives access to the source.
        Palettes = palettes.get();
        Rain = Palettes->AddFolder(Palettes, QStringLiteral("Rain"));
        Monthly = Palettes->AddFolder(Rain, QStringLiteral("Monthly"));
        Temperature = Palettes->AddFolder(Palettes, QStringLiteral("Temperature"));
        Wet = Palettes->AddItem(Rain, QStringLiteral("Wet"), QStringLiteral("12 KB"), 0xFF0000FF);
        Dry = Palettes->AddItem(Rain, QStringLiteral("Dry"), QStringLiteral("3 KB"), 0xFFFF8000);
        Deep = Palettes->AddItem(Monthly, QStringLiteral("Deep"), QStringLiteral("1 KB"), 0xFF00FF00);
        Warm = Palettes->AddItem(Temperature, QStringLiteral("Warm"), QStringLiteral("2 KB"), 0xFFFF0000);

        auto templates =
            std::make_unique<TTestSource>(QStringLiteral("Templates"), TResBrowserSourceOptions{});
        Templates = templates.get();
        // This folder exists in the model but must not get a tree node, because the source lacks
        // roFolders.
        Templates->AddFolder(Templates, QStringLiteral("Hidden"));
        Plain = Templates->AddItem(Templates, QStringLiteral("Plain"), QStringLiteral("1 KB"), 0xFF000000);

        Browser->AddSource(std::move(palettes));
        Browser->AddSource(std::move(templates));
    }

    // Initialized before the constructor body runs, so AddSource can be called there.
    IResBrowserPtr Browser = TResBrowserFactory::GetObject();
    // These pointers do not own anything. The sources own the folders and items, and a test that
    // deletes an item must not use its pointer afterwards.
    TTestSource* Palettes;
    TTestSource* Templates;
    TResBrowserFolder *Rain, *Monthly, *Temperature;
    TResBrowserItem *Wet, *Dry, *Deep, *Warm, *Plain;
};

// The tree node showing a folder, searched through the whole tree.
QTreeWidgetItem* NodeOf(QTreeWidget* Tree, const QString& Path)
{
    // The path is matched one level at a time, with exact text and the first match winning. For
    // "Palettes/Rain/Monthly" the top level gives Palettes, then its children give Rain, then
    // Rain's give Monthly. A missing part ends the walk with null, so tests can also use this to
    // prove that a node is absent.
    const QStringList parts = Path.split(QLatin1Char('/'));
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < Tree->topLevelItemCount() && !node; ++i)
        if (Tree->topLevelItem(i)->text(0) == parts[0])
            node = Tree->topLevelItem(i);
    for (int p = 1; node && p < parts.size(); ++p) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i)
            if (node->child(i)->text(0) == parts[p])
                next = node->child(i);
        node = next;
    }
    return node;
}

// Chooses a folder with a mouse click on its node.
void ClickNode(TResBrowserDialog& D, const QString& Path)
{
    QTreeWidgetItem* node = NodeOf(D.SourcesTree(), Path);
    // A failed ASSERT leaves this helper but not the test that called it, so later checks in that
    // test still run.
    ASSERT_NE(node, nullptr) << Path.toStdString();
    // A node below a collapsed parent has no visible rectangle to click, so its ancestors are
    // opened first.
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    const QRect r = D.SourcesTree()->visualItemRect(node);
    // Item views take mouse input on their viewport, and visualItemRect uses viewport coordinates,
    // so the click goes there and not to the tree widget itself.
    QTest::mouseClick(D.SourcesTree()->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(D.SourcesTree()->currentItem(), node);
}

// The item's rectangle spans the columns of the row, so its centre could fall in a later column. A
// point 10 pixels right and 3 down from the corner lands in the name column.
void ClickRow(TResBrowserDialog& D, int Row)
{
    QTreeWidgetItem* row = D.ItemsList()->topLevelItem(Row);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(D.ItemsList()->viewport(), Qt::LeftButton, {},
                      D.ItemsList()->visualItemRect(row).topLeft() + QPoint(10, 3));
}

// Shows a dialog in the mode over the palette source only.
void ShowOverPalettes(TResBrowserDialog& D, TResBrowserMode Mode, const TSources& S)
{
    // The vector ends with this helper while the dialog lives on, so SetSources has to be finished
    // with it when it returns.
    const std::vector<TResBrowserSource*> sources{S.Palettes};
    // Init must come first, since SetSources throws "Dialog not initialized" without a mode.
    D.Init(Mode);
    D.SetSources(&sources);
    D.show();
}

QStringList TopNodes(QTreeWidget* Tree)
{
    QStringList names;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        names << Tree->topLevelItem(i)->text(0);
    return names;
}

TEST(ResBrowserModelTest, FolderNamesAndSources)
{
    TSources s;
    EXPECT_EQ(s.Monthly->GetSource(), s.Palettes);
    EXPECT_EQ(s.Deep->GetSource(), s.Palettes);
    EXPECT_EQ(s.Palettes->GetSource(), s.Palettes);
    // A folder with no parent has no source to report, so GetSource gives null and does not throw.
    TTestFolder loose(nullptr, QStringLiteral("loose"));
    EXPECT_EQ(loose.GetSource(), nullptr);

    EXPECT_EQ(s.Palettes->GetFolder(QStringLiteral("Rain")), s.Rain);
    EXPECT_EQ(s.Palettes->GetFolder(QStringLiteral("rain")), nullptr);
    EXPECT_EQ(s.Palettes->GetFolder(QStringLiteral(" Rain")), nullptr); // compared untrimmed
    EXPECT_EQ(s.Palettes->GetFolder(QStringLiteral("  ")), nullptr);
    // Validity asks just for something other than white space. " Rain" therefore passes and, being
    // compared untrimmed, does not clash with "Rain" either.
    EXPECT_TRUE(s.Palettes->IsFolderNameValid(QStringLiteral(" Rain")));
    EXPECT_FALSE(s.Palettes->IsFolderNameValid(QStringLiteral(" \t ")));

    struct Case
    {
        QString Name;
        QString Error;
    };
    // An empty Error means the name must be accepted. The loop catches mistakes both ways: a bad
    // name that gets through fails the isEmpty check, and a good name that throws fails the
    // message comparison.
    const Case cases[] = {{QStringLiteral("  "), QStringLiteral("Name is invalid")},
                          {QStringLiteral("Rain"), QStringLiteral("Name conflict")},
                          {QStringLiteral(" Rain"), QString()},
                          {QStringLiteral("Snow"), QString()}};
    for (const Case& c : cases) {
        try {
            TResBrowserFolder* made = s.Palettes->CreateNewFolder(c.Name);
            EXPECT_TRUE(c.Error.isEmpty()) << c.Name.toStdString();
            EXPECT_EQ(made->GetText(), c.Name);
            EXPECT_EQ(s.Palettes->Folders().back().get(), made);
            EXPECT_EQ(made->GetParent(), s.Palettes);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Error) << c.Name.toStdString();
        }
    }
    // The two refused names are missing here, which shows that the checks run before the source is
    // asked to make a folder.
    EXPECT_EQ(s.Palettes->Made, (QStringList{QStringLiteral(" Rain"), QStringLiteral("Snow")}));
}

TEST(ResBrowserModelTest, DeletingItemsAndTheBaseSource)
{
    TSources s;
    try {
        // Warm belongs to Temperature, so Rain must refuse it. The refusal has to come before the
        // source's override, or Warm would appear in Deleted further down.
        s.Rain->DeleteItem(s.Warm);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Item is not a child of specified parent"));
    }
    s.Rain->DeleteItem(s.Wet);
    EXPECT_EQ(s.Palettes->Deleted, QStringList{QStringLiteral("Wet")});
    ASSERT_EQ(s.Rain->Items().size(), 1u);
    EXPECT_EQ(s.Rain->Items()[0].get(), s.Dry);

    // The base class is used directly here, so both calls reach its default implementations, which
    // refuse.
    TResBrowserSource base;
    base.Items().push_back(std::make_unique<TTestItem>(&base, QStringLiteral("x"), QString(), 0));
    // The first pair spells out its type so that the list's element type can be deduced; the
    // second pair's braces then convert to it.
    for (auto [call, message] : {std::pair<std::function<void()>, QString>{
                                     [&] { base.CreateNewFolder(QStringLiteral("f")); },
                                     QStringLiteral("CreateNewFolder implementation not provided")},
                                 {[&] { base.DeleteItem(base.Items()[0].get()); },
                                  QStringLiteral("DeleteItem implementation not provided")}}) {
        try {
            call();
            FAIL() << message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_EQ(base.Items().size(), 1u); // the refused delete kept the item
}

TEST(ResBrowserDialogTest, SourcesShownByModeAndFolders)
{
    TSources s;
    std::vector<TResBrowserSource*> sources{s.Palettes, s.Templates};
    TResBrowserDialog open;
    EXPECT_EQ(open.windowTitle(), QStringLiteral("Browse"));
    EXPECT_EQ(open.size(), QSize(752, 613));
    // The order of these two attempts matters: a missing Init is reported first, and the null
    // argument is tried once the dialog has a mode.
    try {
        open.SetSources(&sources);
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dialog not initialized"));
    }
    open.Init(mdOpen);
    try {
        open.SetSources(nullptr);
        FAIL();
    } catch (const EExArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sources"));
        EXPECT_EQ(e.TypeAndMethod(), QStringLiteral("TResBrowserDialog.SetSources"));
    }
    open.SetSources(&sources);
    EXPECT_EQ(TopNodes(open.SourcesTree()),
              (QStringList{QStringLiteral("Palettes"), QStringLiteral("Templates")}));
    // Nested folders under a source with folders; none under one without.
    EXPECT_NE(NodeOf(open.SourcesTree(), QStringLiteral("Palettes/Rain/Monthly")), nullptr);
    EXPECT_NE(NodeOf(open.SourcesTree(), QStringLiteral("Palettes/Temperature")), nullptr);
    EXPECT_EQ(NodeOf(open.SourcesTree(), QStringLiteral("Templates"))->childCount(), 0);
    // A child widget counts as not visible until its window is shown, so the panel checks would
    // pass for the wrong reason without this call.
    open.show();
    EXPECT_FALSE(open.SavePanel()->isVisible());
    EXPECT_FALSE(open.NewFolderButton()->isVisible());

    TResBrowserDialog save;
    save.Init(mdSave);
    save.SetSources(&sources);
    // Templates has no roSave option, so save mode drops it from the same list of sources that
    // open mode showed in full.
    EXPECT_EQ(TopNodes(save.SourcesTree()), QStringList{QStringLiteral("Palettes")});
    save.show();
    EXPECT_TRUE(save.SavePanel()->isVisible());
    EXPECT_TRUE(save.DeleteButton()->isVisible());
}

TEST(ResBrowserDialogTest, ItemsAreListedWithTheSourcesColumns)
{
    TSources s;
    std::vector<TResBrowserSource*> sources{s.Palettes, s.Templates};
    TResBrowserDialog dialog;
    dialog.Init(mdOpen);
    dialog.SetSources(&sources);
    dialog.show();
    ClickNode(dialog, QStringLiteral("Palettes/Rain"));
    EXPECT_EQ(dialog.CurrentFolder(), s.Rain);
    EXPECT_EQ(dialog.CurrentSource(), s.Palettes);

    QTreeWidget* list = dialog.ItemsList();
    // Three columns: the dialog's own Name column plus the two that the source declares.
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Size"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Colour"));
    EXPECT_EQ(list->columnWidth(0), 120);
    EXPECT_EQ(list->columnWidth(1), 60);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Wet"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("12 KB"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QString()); // rendered, not text
    EXPECT_EQ(dialog.ItemAt(list->topLevelItem(1)), s.Dry);

    // The rendered column is painted by the item.
    const QImage shot = list->viewport()->grab().toImage();
    const QRect cell = list->visualRect(list->model()->index(1, 2));
    // Row 1 is Dry, whose swatch is 0xFFFF8000 in alpha, red, green, blue order. Cell coordinates
    // are used directly as image pixels, which holds at a device pixel ratio of 1.
    EXPECT_EQ(shot.pixel(cell.center()), 0xFFFF8000u);
    const QRect wetCell = list->visualRect(list->model()->index(0, 2));
    EXPECT_EQ(shot.pixel(wetCell.center()), 0xFF0000FFu);

    ClickNode(dialog, QStringLiteral("Palettes/Rain/Monthly"));
    // Rain's two rows are gone, so choosing a folder replaces the list and does not add to it.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Deep"));
}

TEST(ResBrowserDialogTest, OpeningAnItem)
{
    TSources s;
    // Execute hands its modal dialog to this lambda, so the runner must exist before that call.
    // The cast to a reference throws if a different kind of dialog turns up.
    TModalDialogRunnerScope runner([&](QDialog& D) {
        auto& dialog = dynamic_cast<TResBrowserDialog&>(D);
        dialog.show();
        QTest::mouseClick(dialog.OKButton(), Qt::LeftButton); // nothing chosen: stays open
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ClickNode(dialog, QStringLiteral("Palettes/Rain/Monthly"));
        QTest::mouseClick(dialog.OKButton(), Qt::LeftButton); // no row: stays open
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ClickRow(dialog, 0);
        EXPECT_EQ(dialog.CurrentItem(), s.Deep);
        QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
        return dialog.result();
    });
    IResBrowserResultPtr result = s.Browser->Execute(mdOpen);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetSource(), s.Palettes);
    EXPECT_EQ(result->GetFolder(), s.Monthly);
    EXPECT_EQ(result->GetItem(), s.Deep);
    EXPECT_EQ(result->GetItem()->GetDataObjectInfo(), QStringLiteral("IdrisiPalFileName"));
    EXPECT_EQ(result->GetItem()->GetDataString(), QStringLiteral("/palettes/Deep.pal"));
}

TEST(ResBrowserDialogTest, DoubleClickOpensAndCancelGivesNoResult)
{
    TSources s;
    {
        // The inner block ends this runner before the next one is installed for the cancel case.
        TModalDialogRunnerScope runner([&](QDialog& D) {
            auto& dialog = dynamic_cast<TResBrowserDialog&>(D);
            dialog.show();
            ClickNode(dialog, QStringLiteral("Templates"));
            QTreeWidget* list = dialog.ItemsList();
            const QPoint at = list->visualItemRect(list->topLevelItem(0)).topLeft() + QPoint(10, 3);
            trwtest::DoubleClick(list->viewport(), at);
            return dialog.result();
        });
        IResBrowserResultPtr result = s.Browser->Execute(mdOpen);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetItem(), s.Plain);
        // Plain lies directly in the source, so the source itself is reported as the folder.
        EXPECT_EQ(result->GetFolder(), s.Templates);
    }
    TModalDialogRunnerScope cancel([&](QDialog& D) {
        auto& dialog = dynamic_cast<TResBrowserDialog&>(D);
        dialog.show();
        ClickNode(dialog, QStringLiteral("Templates"));
        // A row is chosen before cancelling, so the null result comes from Cancel and not from a
        // missing choice.
        ClickRow(dialog, 0);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(s.Browser->Execute(mdOpen), nullptr);
}

TEST(ResBrowserDialogTest, ChoosingAnotherFolderClearsTheItem)
{
    TSources s;
    TResBrowserDialog dialog;
    ShowOverPalettes(dialog, mdSave, s);
    ClickNode(dialog, QStringLiteral("Palettes/Rain"));
    ClickRow(dialog, 1);
    EXPECT_EQ(dialog.CurrentItem(), s.Dry);
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    ClickNode(dialog, QStringLiteral("Palettes/Temperature"));
    EXPECT_EQ(dialog.CurrentItem(), nullptr);
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());

    // Delete is not reachable; a save now names no item of the old folder.
    dialog.SaveNameEdit()->setText(QStringLiteral("Mine"));
    QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    IResBrowserResultPtr result = dialog.GetResult();
    EXPECT_EQ(result->GetFolder(), s.Temperature);
    // When saving under a new name the item is null and GetName carries the typed text, so code
    // that handles a save result must allow for both.
    EXPECT_EQ(result->GetItem(), nullptr);
    EXPECT_EQ(result->GetName(), QStringLiteral("Mine"));
    EXPECT_TRUE(s.Palettes->Deleted.isEmpty());
}

TEST(ResBrowserDialogTest, SavingNeedsANameAndResultErrors)
{
    TSources s;
    TResBrowserDialog dialog;
    ShowOverPalettes(dialog, mdSave, s);
    // GetResult looks for the source and folder first. With those set, save mode then needs a name
    // and open mode an item, which is why the next two cases click a node beforehand.
    try {
        dialog.GetResult();
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Source or folder not set"));
    }
    ClickNode(dialog, QStringLiteral("Palettes"));
    QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    try {
        dialog.GetResult();
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No name has been specified"));
    }

    TResBrowserDialog open;
    ShowOverPalettes(open, mdOpen, s);
    ClickNode(open, QStringLiteral("Palettes"));
    try {
        open.GetResult();
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Item not set"));
    }
}

TEST(ResBrowserDialogTest, NewFolderIsAddedUnderTheChosenNode)
{
    TSources s;
    TResBrowserDialog dialog;
    ShowOverPalettes(dialog, mdSave, s);
    EXPECT_FALSE(dialog.NewFolderButton()->isEnabled());
    ClickNode(dialog, QStringLiteral("Palettes/Rain"));
    ASSERT_TRUE(dialog.NewFolderButton()->isEnabled());

    // Collects names that the dialog wrongly accepted, so it must stay empty.
    QStringList tried;
    TModalDialogRunnerScope runner([&](QDialog& D) {
        auto& ask = dynamic_cast<TResBrowserNewFolderDialog&>(D);
        EXPECT_EQ(ask.windowTitle(), QStringLiteral("New folder"));
        EXPECT_EQ(ask.CurrentFolder(), s.Rain);
        // Takes the first button found in the dialog, so the test relies on that being the one
        // that confirms.
        QPushButton* ok = ask.findChild<QPushButton*>();
        for (const QString& name : {QStringLiteral("  "), QStringLiteral("Monthly")}) {
            ask.FolderNameEdit()->setText(name);
            QTest::mouseClick(ok, Qt::LeftButton);
            if (ask.result() == QDialog::Accepted)
                tried << name;
        }
        // The leading space makes this differ from the existing "Monthly", so it is accepted and
        // kept as typed.
        ask.FolderNameEdit()->setText(QStringLiteral(" Monthly"));
        QTest::mouseClick(ok, Qt::LeftButton);
        return ask.result();
    });
    // The modal dialog runs inside this click, so the folder already exists when the next line is
    // reached.
    QTest::mouseClick(dialog.NewFolderButton(), Qt::LeftButton);
    EXPECT_TRUE(tried.isEmpty()); // blank and existing names kept it open
    EXPECT_EQ(s.Palettes->Made, QStringList{QStringLiteral(" Monthly")});
    ASSERT_EQ(s.Rain->Folders().size(), 2u);
    QTreeWidgetItem* rain = NodeOf(dialog.SourcesTree(), QStringLiteral("Palettes/Rain"));
    ASSERT_EQ(rain->childCount(), 2);
    EXPECT_EQ(rain->child(1)->text(0), QStringLiteral(" Monthly"));
    EXPECT_EQ(dialog.SourcesTree()->currentItem(), rain); // the new node is not selected
}

TEST(ResBrowserDialogTest, DeleteAsksFirstAndPropertiesGoToTheSource)
{
    TSources s;
    // Set before the row is clicked, because the Properties button is expected to be enabled as
    // soon as Dry is chosen.
    s.Dry->SetHasProperties(true);
    TResBrowserDialog dialog;
    ShowOverPalettes(dialog, mdSave, s);
    ClickNode(dialog, QStringLiteral("Palettes/Rain"));
    ClickRow(dialog, 1);
    ASSERT_TRUE(dialog.PropertiesButton()->isEnabled());
    QTest::mouseClick(dialog.PropertiesButton(), Qt::LeftButton);
    EXPECT_EQ(s.Palettes->Shown, QStringList{QStringLiteral("Dry")});

    std::vector<TMsgBoxRequest> boxes;
    // Captured by reference, so changing it between the clicks changes the reply without a new
    // presenter.
    uint32_t answer = IDNO;
    TMsgBoxPresenterScope presenter([&](const TMsgBoxRequest& R) {
        boxes.push_back(R);
        return answer;
    });
    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Delete 'Dry'?"));
    EXPECT_EQ(boxes[0].Title, QStringLiteral("Delete?"));
    EXPECT_EQ(dialog.ItemsList()->topLevelItemCount(), 2);

    answer = IDYES;
    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    // A single entry after two clicks proves that the click answered with IDNO deleted nothing.
    EXPECT_EQ(s.Palettes->Deleted, QStringList{QStringLiteral("Dry")});
    ASSERT_EQ(dialog.ItemsList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.ItemsList()->topLevelItem(0)->text(0), QStringLiteral("Wet"));
    EXPECT_EQ(dialog.CurrentItem(), nullptr);
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    EXPECT_FALSE(dialog.PropertiesButton()->isEnabled());
}

} // namespace

namespace {

// A source that keeps the library's refusals for folders and deletes.
class TBareSource : public TResBrowserSource
{
public:
    TBareSource()
    {
        SetText(QStringLiteral("Bare"));
        // The options offer new folders and deletes although neither call is overridden, so the
        // buttons work and the refusal comes from the model.
        FOptions = TResBrowserSourceOptions{roSave, roFolders, roDelete};
        Items().push_back(std::make_unique<TTestItem>(this, QStringLiteral("Only"), QString(), 0xFF000000));
    }
};

TEST(ResBrowserDialogTest, ModelErrorsAreShownAndTheDialogStaysOpen)
{
    TBareSource bare;
    const std::vector<TResBrowserSource*> sources{&bare};
    TResBrowserDialog dialog;
    dialog.Init(mdSave);
    dialog.SetSources(&sources);
    dialog.show();
    ClickNode(dialog, QStringLiteral("Bare"));

    std::vector<TMsgBoxRequest> boxes;
    // Replies IDYES to the delete question and to the error boxes alike, so the delete goes on to
    // the model.
    TMsgBoxPresenterScope presenter([&](const TMsgBoxRequest& R) {
        boxes.push_back(R);
        return uint32_t(IDYES);
    });
    TModalDialogRunnerScope runner([&](QDialog& D) {
        auto& ask = dynamic_cast<TResBrowserNewFolderDialog&>(D);
        ask.FolderNameEdit()->setText(QStringLiteral("New"));
        QTest::mouseClick(ask.findChild<QPushButton*>(), Qt::LeftButton);
        return ask.result();
    });
    QTest::mouseClick(dialog.NewFolderButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("CreateNewFolder implementation not provided"));
    EXPECT_EQ(NodeOf(dialog.SourcesTree(), QStringLiteral("Bare"))->childCount(), 0);

    ClickRow(dialog, 0);
    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton); // asked, then refused
    // The first box is the folder error, the second asks about the delete, and the third, at index
    // 2, reports its refusal.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].Text, QStringLiteral("DeleteItem implementation not provided"));
    // The refused item must remain in both the list and the model, so the row may go only once the
    // model has accepted the delete.
    EXPECT_EQ(dialog.ItemsList()->topLevelItemCount(), 1);
    EXPECT_EQ(bare.Items().size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

} // namespace
