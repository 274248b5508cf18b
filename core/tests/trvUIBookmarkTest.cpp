/*
 * Checks how values travel between controls and a bookmark, and how the store finds its
 * collections. A binder ties each control to a key and uses the adapter found for the control's
 * type name: UpdateBookmark reads the controls into the bookmark, and UpdateControls writes the
 * bookmark back into them. The adapters must be set before a control can be added, which
 * DialogFixture does for the tests that use it. Other tests call an adapter directly, to see its
 * result, its exceptions and the signals it causes without the binder between.
 */
#include "trvUIBookmark.h"
#include "trvCommonUIBookmarkValueAdapters.h"
#include "trvUIBookmarkXMLDb.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

// There is no Q_OBJECT here, so Qt's meta-object still calls this class QCheckBox. The name
// "TMyCheckBox" expected below therefore has to come from the C++ type and not from the
// meta-object.
class TMyCheckBox : public QCheckBox
{
};

class TUnknownControl : public QWidget
{
};

// A small dialog: a check box, an edit box, a combo box and a page control.
struct DialogFixture
{
    // Parent and owner of the four controls below, so their raw pointers need no delete. It has to
    // be declared before them, as their initializers use it as a live parent, and it is destroyed
    // last, after the binder and the adapters.
    QWidget Dialog;
    QCheckBox* Check = new QCheckBox(&Dialog);
    QLineEdit* Edit = new QLineEdit(&Dialog);
    QComboBox* Combo = new QComboBox(&Dialog);
    QTabWidget* Pages = new QTabWidget(&Dialog);
    IUIBookmarkBinderPtr Binder = TUIBookmarkBinderFactory::GetObject();
    std::shared_ptr<TUIBookmarkValueAdapters> Adapters = TUIBookmarkValueAdapters::Create();

    DialogFixture()
    {
        Check->setObjectName("chkA");
        Combo->addItems({"Alpha", "Beta"});
        // Adding items to an empty combo box selects the first one; this puts it back to no
        // selection, which the tests below start from.
        Combo->setCurrentIndex(-1);
        // The first page added becomes the current one, so tests start on index 0, tsGeneral.
        for (const char* Name : {"tsGeneral", "tsOptions"}) {
            auto* Page = new QWidget;
            Page->setObjectName(Name);
            Pages->addTab(Page, Name);
        }
        // The default list has no adapter for a combo box or a page control. Without these two,
        // binding Combo or Pages would be refused.
        Adapters->Add(std::make_shared<TComboBoxUIBookmarkValueAdapter>());
        Adapters->Add(std::make_shared<TPageControlUIBookmarkValueAdapter>());
        Binder->SetAdapters(Adapters);
    }
};

} // namespace

TEST(ControlTypeName, NamesStandardControlsAndTheExactClassOfOthers)
{
    QCheckBox Check;
    QLineEdit Edit;
    QRadioButton Radio;
    QComboBox Combo;
    QTabWidget Pages;
    TMyCheckBox Derived;
    TUnknownControl Unknown;
    EXPECT_EQ(ControlTypeName(&Check), "TCheckBox");
    EXPECT_EQ(ControlTypeName(&Edit), "TEdit");
    EXPECT_EQ(ControlTypeName(&Radio), "TRadioButton");
    EXPECT_EQ(ControlTypeName(&Combo), "TComboBox");
    EXPECT_EQ(ControlTypeName(&Pages), "TPageControl");
    EXPECT_EQ(ControlTypeName(&Derived), "TMyCheckBox");
    EXPECT_EQ(ControlTypeName(&Unknown), "TUnknownControl");
}

TEST(UIBookmarkValueAdapters, DefaultListHoldsCheckEditAndRadioOnly)
{
    auto Adapters = TUIBookmarkValueAdapters::Create();
    ASSERT_EQ(Adapters->Count(), 3);
    EXPECT_EQ(Adapters->GetItem(0)->GetControlTypeName(), "TCheckBox");
    EXPECT_EQ(Adapters->GetItem(1)->GetControlTypeName(), "TEdit");
    EXPECT_EQ(Adapters->GetItem(2)->GetControlTypeName(), "TRadioButton");
    // The name must match in case, and a miss gives null instead of an exception. A derived check
    // box misses as well: it is looked up under its own class name, with no fall back to the base
    // class.
    EXPECT_EQ(Adapters->GetAdapter(QString("tcheckbox")), nullptr);
    TMyCheckBox Derived;
    EXPECT_EQ(Adapters->GetAdapter(&Derived), nullptr);
}

TEST(UIBookmarkBinder, AddRefusesWhatItCannotBind)
{
    auto Binder = TUIBookmarkBinderFactory::GetObject();
    QComboBox Combo;
    // No adapters are set yet either, so the message also shows that the control is checked before
    // the adapters. The next calls meet the later refusals one by one.
    EXPECT_TRUE(
        ThrowsWithMessage<EInvalidOperation>([&] { Binder->Add(nullptr, "x"); }, "Control cannot be null"));
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>([&] { Binder->Add(&Combo, "x"); },
                                                     "Adapters object not specified"));
    Binder->SetAdapters(TUIBookmarkValueAdapters::Create());
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>(
        [&] { Binder->Add(&Combo, "x"); }, "A value adapter for control type \"TComboBox\" not found"));
    // The refused calls left no binding behind under their key.
    EXPECT_THROW(Binder->GetBinding(QString("x")), EArgumentOutOfRangeException);
}

TEST(UIBookmarkBinder, DuplicateBindingIsRefusedAndChangesNothing)
{
    DialogFixture F;
    QLineEdit Other(&F.Dialog);
    F.Binder->Add(F.Edit, "edtB");
    // Bindings are one to one: first a taken key is tried with a new control, then a bound control
    // with a new key.
    EXPECT_THROW(F.Binder->Add(&Other, "edtB"), EArgumentException);
    EXPECT_THROW(F.Binder->Add(F.Edit, "other"), EArgumentException);
    // Each refused binding is looked up by its new half, the control or the key, since that is
    // what a half-finished Add would have left behind.
    EXPECT_THROW(F.Binder->GetBinding(&Other), EArgumentOutOfRangeException);
    EXPECT_THROW(F.Binder->GetBinding(QString("other")), EArgumentOutOfRangeException);

    // The refused bindings take no part in updates.
    F.Edit->setText("mine");
    Other.setText("theirs");
    auto Bookmark = TUIBookmarkFactory::GetObject();
    F.Binder->UpdateBookmark(Bookmark);
    EXPECT_EQ(Bookmark->GetValues(), (TUIBookmarkValues{{"edtB", "mine"}}));
}

TEST(UIBookmarkBinder, AddWithoutKeyUsesTheObjectName)
{
    DialogFixture F;
    // The fixture named this box "chkA", and that name becomes the key. The binding can then be
    // found from either side.
    F.Binder->Add(F.Check);
    EXPECT_EQ(F.Binder->GetBinding(QString("chkA"))->GetControl(), F.Check);
    EXPECT_EQ(F.Binder->GetBinding(F.Check)->GetValueKey(), "chkA");
}

TEST(UIBookmarkBinder, UpdateBookmarkTakesEveryBoundValueAndDropsOldKeys)
{
    DialogFixture F;
    F.Binder->Add(F.Check, "chkA");
    F.Binder->Add(F.Edit, "edtB");
    F.Binder->Add(F.Combo, "cbC");
    F.Binder->Add(F.Pages, "pgD");
    F.Edit->setText("12.5");
    F.Pages->setCurrentIndex(1);

    auto Bookmark = TUIBookmarkFactory::GetObject();
    Bookmark->SetName("Monthly");
    // No control is bound to this key. It is missing from the values compared below, so an update
    // replaces the whole set instead of merging into it, while the bookmark's name stays.
    Bookmark->SetValue("gone", "1");
    F.Binder->UpdateBookmark(Bookmark);
    EXPECT_EQ(Bookmark->GetName(), "Monthly");
    // An unchecked box is stored as "0" and a checked one as "-1". A combo box with no selection
    // gets a marker text, which keeps it apart from an item with an empty text. The page control
    // stores "page:" and the page's name, here that of index 1.
    EXPECT_EQ(
        Bookmark->GetValues(),
        (TUIBookmarkValues{
            {"chkA", "0"}, {"edtB", "12.5"}, {"cbC", "##_INVALID_INDEX_##"}, {"pgD", "page:tsOptions"}}));
    F.Check->setChecked(true);
    F.Combo->setCurrentIndex(1);
    F.Binder->UpdateBookmark(Bookmark);
    EXPECT_EQ(Bookmark->GetValues()["chkA"], "-1");
    EXPECT_EQ(Bookmark->GetValues()["cbC"], "Beta");
}

TEST(UIBookmarkBinder, UpdateControlsSkipsMissingKeysAndValuesAControlCannotTake)
{
    DialogFixture F;
    QCheckBox Second(&F.Dialog);
    F.Binder->Add(F.Check, "chkA");
    F.Binder->Add(&Second, "chkB");
    F.Binder->Add(F.Edit, "edtB");
    F.Edit->setText("kept");

    auto Bookmark = TUIBookmarkFactory::GetObject();
    // Not a boolean text. The binder passes over it and still goes on to the next binding, so chkB
    // is set; the edit box has no key in the bookmark and keeps its text.
    Bookmark->SetValue("chkA", "yes");
    Bookmark->SetValue("chkB", "1");
    F.Binder->UpdateControls(Bookmark);
    EXPECT_FALSE(F.Check->isChecked());
    EXPECT_TRUE(Second.isChecked());
    EXPECT_EQ(F.Edit->text(), "kept");

    // Boolean words are read without regard to case, and the "1" above counts as true too.
    Bookmark->SetValue("chkA", "TRUE");
    F.Binder->UpdateControls(Bookmark);
    EXPECT_TRUE(F.Check->isChecked());
}

TEST(UIBookmarkBinder, UpdateControlsAppliesInBindingOrder)
{
    DialogFixture F;
    // The check box's handler clears the edit box; bound first, it runs
    // before the edit box takes its own value.
    QObject::connect(F.Check, &QCheckBox::clicked, [&] { F.Edit->clear(); });
    F.Binder->Add(F.Check, "chkA");
    F.Binder->Add(F.Edit, "edtB");
    auto Bookmark = TUIBookmarkFactory::GetObject();
    Bookmark->SetValue("chkA", "1");
    Bookmark->SetValue("edtB", "value");
    // Bound the other way round, the clear would come after the text was set and leave the edit
    // box empty.
    F.Binder->UpdateControls(Bookmark);
    EXPECT_EQ(F.Edit->text(), "value");
}

TEST(UIBookmarkValueAdapters, HandlersRunOnceEachAfterTheValueIsSet)
{
    DialogFixture F;
    int Clicks = 0, Changes = 0, Exits = 0, ComboChanges = 0;
    bool CheckedAtClick = false;
    QObject::connect(F.Check, &QCheckBox::clicked, [&](bool Checked) {
        ++Clicks;
        CheckedAtClick = Checked;
    });
    QObject::connect(F.Edit, &QLineEdit::textChanged, [&] { ++Changes; });
    QObject::connect(F.Edit, &QLineEdit::editingFinished, [&] { ++Exits; });
    QObject::connect(F.Combo, &QComboBox::currentIndexChanged, [&] { ++ComboChanges; });

    // Qt's setChecked does not emit clicked, so the adapter has to bring the signal about itself,
    // and only once the box holds its new state.
    TCheckBoxUIBookmarkValueAdapter().UpdateControl(F.Check, "-1");
    EXPECT_EQ(Clicks, 1);
    EXPECT_TRUE(CheckedAtClick);
    TEditUIBookmarkValueAdapter Edit;
    Edit.UpdateControl(F.Edit, "new");
    // The same text again still counts: both handlers run for each write, where a plain setText
    // with an unchanged text would emit nothing.
    Edit.UpdateControl(F.Edit, "new");
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Exits, 2);
    TComboBoxUIBookmarkValueAdapter Combo;
    // Starting from no selection, "beta" gives index 1 despite its case, "gamma" matches nothing
    // and gives -1, "Alpha" gives 0 and the marker gives -1 again. Each step moves the index,
    // which makes the four changes counted below.
    Combo.UpdateControl(F.Combo, "beta");
    EXPECT_EQ(F.Combo->currentIndex(), 1);
    Combo.UpdateControl(F.Combo, "gamma");
    EXPECT_EQ(F.Combo->currentIndex(), -1);
    Combo.UpdateControl(F.Combo, "Alpha");
    Combo.UpdateControl(F.Combo, "##_INVALID_INDEX_##");
    EXPECT_EQ(F.Combo->currentIndex(), -1);
    EXPECT_EQ(ComboChanges, 4);
}

TEST(UIBookmarkValueAdapters, RadioButtonReadsAndWritesBooleans)
{
    QRadioButton Radio;
    TRadioButtonUIBookmarkValueAdapter Adapter;
    EXPECT_EQ(Adapter.GetData(&Radio), "0");
    Adapter.UpdateControl(&Radio, "true");
    EXPECT_TRUE(Radio.isChecked());
    EXPECT_EQ(Adapter.GetData(&Radio), "-1");
    // Called directly, the adapter lets the conversion error out; leaving the control alone and
    // carrying on is the binder's part.
    EXPECT_THROW(Adapter.UpdateControl(&Radio, "yes"), EConvertError);
}

TEST(UIBookmarkValueAdapters, AControlOfAnotherClassIsAnInvalidCast)
{
    QLineEdit Edit;
    EXPECT_TRUE(ThrowsWithMessage<EInvalidCast>([&] { TCheckBoxUIBookmarkValueAdapter().GetData(&Edit); },
                                                "Invalid class typecast"));
    // The text has a valid form, so it is the control's class that is refused, on writing as well
    // as on reading.
    EXPECT_THROW(TPageControlUIBookmarkValueAdapter().UpdateControl(&Edit, "page:x"), EInvalidCast);
}

struct PageCase
{
    const char* Data;
    int ExpectedIndex;
    int ExpectedChanges;
};

class PageControlAdapter : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(PageControlAdapter, SelectsOnlyAnExactPageName)
{
    DialogFixture F;
    int Changes = 0;
    // Connected after the fixture has added its pages, so the signal for the first page becoming
    // current is not counted.
    QObject::connect(F.Pages, &QTabWidget::currentChanged, [&] { ++Changes; });
    TPageControlUIBookmarkValueAdapter().UpdateControl(F.Pages, GetParam().Data);
    EXPECT_EQ(F.Pages->currentIndex(), GetParam().ExpectedIndex);
    EXPECT_EQ(Changes, GetParam().ExpectedChanges);
}

// All cases start on index 0. "page:tsGeneral" names the page already shown and still expects one
// change, so the handlers run for a match even when the index stays. A wrong case, an unknown
// name, another prefix, "page:nil" and the empty text leave the index alone and run no handler.
INSTANTIATE_TEST_SUITE_P(Texts, PageControlAdapter,
                         ::testing::Values(PageCase{"page:tsOptions", 1, 1}, PageCase{"page:tsGeneral", 0, 1},
                                           PageCase{"page:TSOPTIONS", 0, 0}, PageCase{"page:a:b", 0, 0},
                                           PageCase{"tab:tsOptions", 0, 0}, PageCase{"page:nil", 0, 0},
                                           PageCase{"", 0, 0}));

TEST(UIBookmarkValueAdapters, PageControlWithoutPagesReadsNil)
{
    QTabWidget Pages;
    // With no page there is no name to store. Writing this text back selects nothing, as the
    // "page:nil" case above shows.
    EXPECT_EQ(TPageControlUIBookmarkValueAdapter().GetData(&Pages), "page:nil");
}

TEST(UIBookmarkDb, GetCollectionFindsOrAppends)
{
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    auto Report = Db->GetCollection("Report");
    EXPECT_EQ(Report->GetName(), "Report");
    EXPECT_EQ(Db->Count(), 1);
    // The very same object comes back, so changes made through either pointer reach the store.
    // Names differ by case: asking for "report" appends a second collection, which means a mere
    // lookup can change the store.
    EXPECT_EQ(Db->GetCollection("Report"), Report);
    Db->GetCollection("report");
    EXPECT_EQ(Db->Count(), 2);
}

TEST(UIBookmarkDb, SaveWithoutALoadedPathFails)
{
    // The path comes from Load, which this store has never been given.
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>(
        [&] { Db->Save(); }, "Default Save Method not available when no file has been selected"));
}
