/*
 * Checks helpers around Qt widgets: a wait cursor with nesting levels, enabling and greying of
 * child controls, access to list items, a scroll bar driven by scroll codes, and a pointer step in
 * bytes. The wait cursor keeps its level in static state and works on the application's override
 * cursor, so its tests share a fixture that resets both. The other tests build their own widgets
 * and compare what the helper reports with what the widget shows. The scroll bar tests keep two
 * values apart, the position stored by the assist and the one visible on the bar.
 */
#include "trvWindows.h"
#include "trvControlEnumerator.h"
#include "trvListViewHelper.h"
#include "trvScrollBarAssist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

using namespace trv;

namespace {

// Level and cursor are shared by the whole process, so they are put back before and after each
// test; otherwise a test that stops halfway would hand its level on to the next one.
class WaitCursorTest : public ::testing::Test
{
protected:
    // Level 0, and no cursor of ours left on the screen.
    static void Clean()
    {
        TWaitCursor::Reset();
        TWaitCursor::SetCursor(Qt::ArrowCursor);
    }
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
};

} // namespace

// Two Waits need two Restores: the first leaves the hourglass up, the second brings the arrow
// back. A Restore at level 0 must not take the level below zero, or the next Wait would be lost.
TEST_F(WaitCursorTest, NestedWaitKeepsHourglassUntilLastRestore)
{
    EXPECT_EQ(TWaitCursor::Current(), Qt::ArrowCursor);
    TWaitCursor::Restore(); // at level 0: nothing
    EXPECT_EQ(TWaitCursor::Level(), 0);
    TWaitCursor::Wait();
    TWaitCursor::Wait();
    TWaitCursor::Restore();
    EXPECT_EQ(TWaitCursor::Current(), Qt::WaitCursor);
    TWaitCursor::Restore();
    EXPECT_EQ(TWaitCursor::Current(), Qt::ArrowCursor);
    // The arrow stands for no override at all, so nothing may be left on Qt's stack of override
    // cursors.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WaitCursorTest, ResetAtLevelThreeRestoresAtOnce)
{
    TWaitCursor::Wait();
    TWaitCursor::Wait();
    TWaitCursor::Wait();
    // One Reset ends all three Waits. The Restore that follows finds level 0 and changes nothing,
    // so late Restores after a Reset do no harm.
    TWaitCursor::Reset();
    EXPECT_EQ(TWaitCursor::Current(), Qt::ArrowCursor);
    EXPECT_EQ(TWaitCursor::Level(), 0);
    TWaitCursor::Restore();
    EXPECT_EQ(TWaitCursor::Current(), Qt::ArrowCursor);
}

TEST_F(WaitCursorTest, SetCursorIsWhatTheLastRestoreBringsBack)
{
    // Set at level 0, the cross shows at once and becomes the base cursor that the last Restore
    // returns to.
    TWaitCursor::SetCursor(Qt::CrossCursor);
    EXPECT_EQ(TWaitCursor::Current(), Qt::CrossCursor);
    TWaitCursor::Wait();
    EXPECT_EQ(TWaitCursor::Current(), Qt::WaitCursor);
    TWaitCursor::Restore();
    EXPECT_EQ(TWaitCursor::Current(), Qt::CrossCursor);
    TWaitCursor::SetCursor(Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WaitCursorTest, LeavesOtherOverrideCursorsAlone)
{
    // This cursor is pushed directly through Qt, not through TWaitCursor. Restore may remove only
    // its own entry from the stack, so that the I-beam is on top again and the test can pop it
    // itself.
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    TWaitCursor::Wait();
    EXPECT_EQ(TWaitCursor::Current(), Qt::WaitCursor);
    TWaitCursor::Restore();
    EXPECT_EQ(TWaitCursor::Current(), Qt::IBeamCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ChildControlsState, GreysTextControlsAndDisablesEveryControl)
{
    QWidget panel;
    auto* edit = new QLineEdit(&panel);
    auto* group = new QGroupBox(&panel);
    auto* memo = new QTextEdit(group);
    auto* button = new QPushButton(group);
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor face = QApplication::palette().color(QPalette::Button);
    // The colour checks below tell the two states apart only if these colours differ in the
    // current palette.
    ASSERT_NE(window, face);

    SetChildControlsState(&panel, false);
    for (QWidget* w :
         {static_cast<QWidget*>(&panel), static_cast<QWidget*>(edit), static_cast<QWidget*>(group),
          static_cast<QWidget*>(memo), static_cast<QWidget*>(button)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // A disabled text control takes the button colour as its background. The memo lies inside the
    // group box, so the change must reach deeper levels too, and enabling brings the normal
    // background back.
    EXPECT_EQ(edit->palette().color(QPalette::Base), face);
    EXPECT_EQ(memo->palette().color(QPalette::Base), face);

    SetChildControlsState(&panel, true);
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(edit->palette().color(QPalette::Base), window);
    EXPECT_EQ(memo->palette().color(QPalette::Base), window);
}

TEST(ControlEnumerator, ChangesChildrenButNotTheControl)
{
    QWidget panel;
    auto* edit = new QLineEdit(&panel);
    auto* group = new QGroupBox(&panel);
    auto* inner = new QLineEdit(group);

    TControlEnumerator::SetEnabled(&panel, false, false);
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(group->isEnabled());
    // In Qt a widget counts as disabled while its parent is. The group is enabled again so that
    // the state of the inner edit itself can be seen.
    group->setEnabled(true);
    EXPECT_TRUE(inner->isEnabled()); // untouched without EnumChildren

    // With the last argument true the inner edit is disabled in its own right, so it stays
    // disabled after its group is enabled again.
    TControlEnumerator::SetEnabled(&panel, false, true);
    group->setEnabled(true);
    EXPECT_FALSE(inner->isEnabled());
}

TEST(ListViewHelper, SelectedItemsInItemOrder)
{
    QTreeWidget view;
    view.setColumnCount(2);
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char* name : {"a", "b", "c", "d"})
        view.addTopLevelItem(new QTreeWidgetItem(QStringList{name, "x"}));
    EXPECT_TRUE(TListViewHelper::GetSelectedItems(&view).empty());
    EXPECT_EQ(TListViewHelper::GetAllItems(&view).size(), 4u);

    // Selected in the order d, b, yet the result must be b, d: it follows the order of the rows,
    // not of the selection.
    view.topLevelItem(3)->setSelected(true);
    view.topLevelItem(1)->setSelected(true);
    const auto selected = TListViewHelper::GetSelectedItems(&view);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0]->text(0), "b");
    EXPECT_EQ(selected[1]->text(0), "d");
}

TEST(ListViewHelper, SubItemRectOfColumnZeroIsTheWholeRow)
{
    QTreeWidget view;
    view.setColumnCount(3);
    view.resize(400, 200);
    view.setColumnWidth(0, 100);
    view.setColumnWidth(1, 80);
    auto* item = new QTreeWidgetItem(QStringList{"a", "b", "c"});
    view.addTopLevelItem(item);
    view.show();
    const QRect row = TListViewHelper::GetSubItemRect(&view, item, 0);
    const QRect second = TListViewHelper::GetSubItemRect(&view, item, 1);
    EXPECT_EQ(second.width(), 80);
    // Column 1 starts where column 0 ends, at 100, and is 80 wide. The rectangle for column 0
    // contains it, which a rectangle of just the first 100 pixels would not.
    EXPECT_EQ(second.left(), 100);
    EXPECT_TRUE(row.contains(second));
    EXPECT_EQ(row.top(), second.top());
}

namespace {

// One scroll code and what must hold after it: Stored is the assist's position, which may lie
// outside the range, and Shown is the bar's value, which may not.
struct ScrollStep
{
    uint32_t Code;
    int32_t Stored;
    int Shown;
};

struct ScrollCase
{
    const char* Name;
    int32_t Start;
    std::vector<ScrollStep> Steps;
};

class ScrollBarAssistCase : public ::testing::TestWithParam<ScrollCase>
{
};

} // namespace

TEST_P(ScrollBarAssistCase, StoresUnclampedShowsClamped)
{
    QScrollBar bar(Qt::Vertical);
    TScrollBarAssist assist(&bar, 1, 0, 10);
    assist.SetMin(0);
    assist.SetPosition(GetParam().Start);
    // The steps run on the same assist without a reset, so each one starts from the position the
    // step before it stored.
    for (const ScrollStep& step : GetParam().Steps) {
        assist.HandleScrollMessage(step.Code);
        EXPECT_EQ(assist.Position(), step.Stored) << "code " << step.Code;
        EXPECT_EQ(bar.value(), step.Shown) << "code " << step.Code;
    }
}

// A line moves by 1 and a page by 5. From 10, a line down stores 11 while the bar stays at 10, and
// a line up then stores 10 again. From 4, the pages give 9, 4 and -1, the last shown as 0. Bits
// above the low 16 of the code are ignored, so 0x10000 with SB_LINEDOWN still moves 3 to 4.
INSTANTIATE_TEST_SUITE_P(
    Codes, ScrollBarAssistCase,
    ::testing::Values(ScrollCase{"LineDownPastEnd", 10, {{SB_LINEDOWN, 11, 10}, {SB_LINEUP, 10, 10}}},
                      ScrollCase{"Pages", 4, {{SB_PAGEDOWN, 9, 9}, {SB_PAGEUP, 4, 4}, {SB_PAGEUP, -1, 0}}},
                      ScrollCase{"TopBottom", 4, {{SB_BOTTOM, 10, 10}, {SB_TOP, 0, 0}}},
                      ScrollCase{
                          "EndScrollIgnored", 3, {{SB_ENDSCROLL, 3, 3}, {0x10000 | SB_LINEDOWN, 4, 4}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ScrollBarAssist, RangeChangesAndChangeEvents)
{
    QScrollBar bar(Qt::Horizontal);
    TScrollBarAssist assist(&bar, 0, 0, 10);
    int changes = 0;
    assist.SetOnChange([&](TScrollBarAssist* sender) {
        EXPECT_EQ(sender, &assist);
        ++changes;
    });
    assist.SetPosition(8);
    // The new maximum lies below the position, so the stored 8 is pulled down to 5 along with the
    // bar.
    assist.SetMax(5);
    EXPECT_EQ(assist.Position(), 5);
    EXPECT_EQ(bar.maximum(), 5);
    EXPECT_EQ(bar.value(), 5);
    assist.SetPosition(3);
    assist.SetMin(7); // range 5..7 on the bar; stored position stays
    EXPECT_EQ(assist.Position(), 3);
    EXPECT_EQ(bar.minimum(), 5);
    EXPECT_EQ(bar.maximum(), 7);
    // The four setter calls above add up to four change events.
    EXPECT_EQ(changes, 4);
    // Neither step was set here: 1 and 5 are the defaults, the same steps the scroll cases above
    // count with.
    EXPECT_EQ(assist.LineChange(), 1);
    EXPECT_EQ(assist.PageChange(), 5);
}

TEST(ScrollBarAssist, ThumbCodesReadTheBar)
{
    QScrollBar bar(Qt::Vertical);
    TScrollBarAssist assist(&bar, 1, 0, 100);
    assist.SetMax(100);
    bar.setSliderDown(true);
    // The slider is held down and moved as in a drag. The code passed below carries no position,
    // so the assist has to take 42 from the bar.
    bar.setSliderPosition(42);
    assist.HandleScrollMessage(SB_THUMBTRACK);
    EXPECT_EQ(assist.Position(), 42);
}

TEST(IncPtr, AdvancesByBytes)
{
    const char buffer[16] = {};
    const int32_t* p = reinterpret_cast<const int32_t*>(buffer);
    // The step counts bytes, not elements: 6 moves the pointer by 6 bytes, where ordinary
    // arithmetic on int32_t would move it by 24. The result is only compared, never read through.
    IncPtr(p, 6);
    EXPECT_EQ(reinterpret_cast<const char*>(p), buffer + 6);
}
