/*
 * Tests a family of toggle buttons and the list and bar that hold them. Buttons are driven by
 * synthetic mouse events and judged by their callbacks, their selected state and pixels grabbed
 * from them; a recording subclass shows what the base passes on when painting. The bar tests then
 * check the row's arithmetic, and the ownership tests follow buttons through QPointer, which turns
 * null when a button is freed, whether by the list, by the bar or by someone else. Images are
 * handed to buttons by address, so they are kept in locals that outlive the painting.
 */
#include "trvBaseToggleButton.h"

#include "TestSupport.h"

#include "TestValues.h"
#include "trvExceptions.h"
#include "trvGR32Utils.h"
#include "trvMessageBox.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <vector>

using namespace trv;
using namespace trw;

namespace {

// Records what the base class hands its subclass.
class TRecordingToggleButton : public TBaseToggleButton
{
public:
    using TBaseToggleButton::TBaseToggleButton;
    // One entry per paint, in order, holding the selected state passed in.
    std::vector<bool> Renders;
    // The pressed state at the latest paint; it is overwritten each time, so it falls back to
    // false after an unpressed paint.
    bool PressedSeen = false;

protected:
    // Draws nothing itself, so grabbed pixels show just the fills made by the base class.
    void RenderToggleState(QPainter&, bool IsSelected) override
    {
        Renders.push_back(IsSelected);
        PressedSeen = IsMouseDown();
    }
};

// Goes through fromRgba because building a QColor straight from a QRgb ignores alpha, which would
// make the half-transparent image used below opaque.
QImage Solid(int W, int H, QRgb Colour)
{
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(Colour));
    return image;
}

using trvtest::kBlue;
using trvtest::kGreen;
using trvtest::kRed;
// One row of the toggle rule: the settings, the state before a click and the state after it. Name
// becomes part of the test's name, so it must be unique and free of spaces and punctuation.
struct ClickCase
{
    const char* Name;
    bool AutoToggle;
    TAutoToggleType Type;
    bool Before;
    bool After;
};

class ToggleClick : public ::testing::TestWithParam<ClickCase>
{
};

} // namespace

TEST(ToggleButton, StartsUnselectedUnpressedAndSixteenPixelsSquare)
{
    TRecordingToggleButton button;
    EXPECT_FALSE(button.IsSelected());
    EXPECT_EQ(button.size(), QSize(16, 16));
    EXPECT_TRUE(button.AutoToggle());
    EXPECT_EQ(button.AutoToggleType(), atOnAndOff);
    EXPECT_EQ(button.MouseDownColor(), clBtnShadow);
}

TEST_P(ToggleClick, FollowsTheToggleRuleAndShowsOnClickTheStateBefore)
{
    const ClickCase& c = GetParam();
    TRecordingToggleButton button;
    button.SetAutoToggle(c.AutoToggle);
    button.SetAutoToggleType(c.Type);
    button.SetSelected(c.Before);

    // Holds the state as OnClick sees it. Comparing the whole vector with one element proves both
    // that the click fired once and that it ran before the toggle.
    std::vector<bool> seenByClick;
    int changes = 0;
    button.OnClick = [&](void* Sender) {
        EXPECT_EQ(Sender, &button);
        seenByClick.push_back(button.IsSelected());
    };
    button.OnSelectedChanged = [&](void* Sender) {
        EXPECT_EQ(Sender, &button);
        ++changes;
    };
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

    EXPECT_EQ(seenByClick, std::vector<bool>{c.Before});
    EXPECT_EQ(button.IsSelected(), c.After);
    // The change event follows a real change: a selected button under atOnOnly is clicked but
    // reports 0 changes.
    EXPECT_EQ(changes, c.Before != c.After ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, ToggleClick,
                         ::testing::Values(ClickCase{"OnAndOffSwitchesOn", true, atOnAndOff, false, true},
                                           ClickCase{"OnAndOffSwitchesOff", true, atOnAndOff, true, false},
                                           ClickCase{"OnOnlySwitchesOn", true, atOnOnly, false, true},
                                           ClickCase{"OnOnlyKeepsSelected", true, atOnOnly, true, true},
                                           ClickCase{"NoAutoToggleOff", false, atOnAndOff, false, false},
                                           ClickCase{"NoAutoToggleOn", false, atOnAndOff, true, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The state goes from off to on and back to off, so two changes are counted although the button
// ends where it began.
TEST(ToggleButton, ADoubleClickCountsAsTwoClicks)
{
    TRecordingToggleButton button;
    int clicks = 0, doubles = 0, changes = 0;
    button.OnClick = [&](void*) { ++clicks; };
    button.OnDblClick = [&](void*) { ++doubles; };
    button.OnSelectedChanged = [&](void*) { ++changes; };
    // What the platform sends: press, release, press, double click, release
    // (QTest's double click is the second press and the double-click event).
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseDClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(button.IsSelected());
}

TEST(ToggleButton, OnlyALeftReleaseOnTheButtonClicks)
{
    TRecordingToggleButton button;
    int clicks = 0;
    button.OnClick = [&](void*) { ++clicks; };

    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The button is 16 pixels wide, so a release at x = 40 lies outside it and cancels the click.
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 5));
    QTest::mouseClick(&button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.IsSelected());

    // Calling Click directly takes the same route as the mouse: it fires OnClick and toggles.
    button.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button.IsSelected());
}

TEST(ToggleButton, SettingTheCurrentStateFiresNothingAndDoesNotRepaint)
{
    TRecordingToggleButton button;
    button.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&button));
    // Lets the paints caused by showing the button finish, so that the count taken next is a
    // stable baseline.
    QCoreApplication::processEvents();
    const size_t painted = button.Renders.size();

    int changes = 0;
    button.OnSelectedChanged = [&](void*) { ++changes; };
    button.SetSelected(false);
    // A repaint would only be queued by the setter; without running the events the unchanged count
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(button.Renders.size(), painted);

    button.SetSelected(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    // Greater than, not one more, because the platform may paint more than once. As an assertion
    // it also guards the call to back() on the next line.
    ASSERT_GT(button.Renders.size(), painted);
    EXPECT_TRUE(button.Renders.back());
}

TEST(ToggleButton, PaintsBackgroundThenPressedFillThenContent)
{
    TRecordingToggleButton button;
    button.SetColor(ColorFromRGB(0, 0x80, 0));
    button.SetMouseDownColor(clRed);

    // Colours in the grabbed image are ARGB, so 0xFF008000 is the opaque green set above.
    QImage idle = trvtest::Grab(button);
    EXPECT_EQ(idle.pixel(0, 0), 0xFF008000u);
    EXPECT_EQ(idle.pixel(15, 15), 0xFF008000u);
    EXPECT_FALSE(button.PressedSeen);

    // Any mouse button gives the pressed look until it is released.
    QTest::mousePress(&button, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    QImage pressed = trvtest::Grab(button);
    EXPECT_EQ(pressed.pixel(8, 8), kRed);
    EXPECT_TRUE(button.PressedSeen);

    QTest::mouseRelease(&button, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(trvtest::Grab(button).pixel(8, 8), 0xFF008000u);
}

TEST(ToggleButton, RenderPointRoundsHalvesToEven)
{
    TRecordingToggleButton button;
    // An even width and an odd height make halves appear on both axes: an odd image width gives
    // one horizontally, an even image height gives one vertically.
    button.resize(16, 17);
    // 8 - 2.5 = 5.5 -> 6; 8.5 - 2 = 6.5 -> 6
    EXPECT_EQ(button.GetRenderPoint(QSize(5, 4)), QPoint(6, 6));
    // 8 - 3.5 = 4.5 -> 4; 8.5 - 3 = 5.5 -> 6
    EXPECT_EQ(button.GetRenderPoint(QSize(7, 6)), QPoint(4, 6));
    EXPECT_EQ(button.GetRenderPoint(QSize(16, 17)), QPoint(0, 0));
}

TEST(PngButton, DrawsItsImageCentredWithTruncatedOffsets)
{
    TPngButton button;
    button.SetColor(clWhite);
    button.resize(15, 15);
    const QImage image = Solid(4, 4, kRed);
    // No image: only the background.
    QImage empty = trvtest::Grab(button);
    EXPECT_EQ(empty.pixel(7, 7), 0xFFFFFFFFu);

    button.SetImage(&image);
    // 15 div 2 - 4 div 2 = 5 on both axes: the image covers 5..8.
    QImage drawn = trvtest::Grab(button);
    EXPECT_EQ(drawn.pixel(4, 4), 0xFFFFFFFFu);
    // This pixel tells the two centring rules apart: rounding 7.5 - 2 = 5.5 to even would start
    // the image at 6, while truncating both halves starts it at 5.
    EXPECT_EQ(drawn.pixel(5, 5), kRed);
    EXPECT_EQ(drawn.pixel(8, 8), kRed);
    EXPECT_EQ(drawn.pixel(9, 9), 0xFFFFFFFFu);
}

TEST(PngButton, BlendsWhileTheBitmapButtonCopies)
{
    // Red at alpha 128 of 255, so blending over white and plain copying give clearly different
    // pixels.
    const QImage half = Solid(16, 16, 0x80FF0000);
    TPngButton png;
    png.SetColor(clWhite);
    png.SetImage(&half);
    TBitmap32Button bitmap;
    bitmap.SetColor(clWhite);
    bitmap.SetImage(&half);

    const QRgb blended = trvtest::Grab(png).pixel(8, 8);
    EXPECT_EQ(qAlpha(blended), 255);
    EXPECT_EQ(qRed(blended), 255);
    // Over white, green keeps 255 * (1 - 128/255) = 127; the tolerance of 1 allows for rounding in
    // the blend.
    EXPECT_NEAR(qGreen(blended), 127, 1);

    const QRgb copied = trvtest::Grab(bitmap).pixel(8, 8);
    // Copying replaces the white background, so the image's own alpha survives and no white is
    // left in the green channel.
    EXPECT_NEAR(qAlpha(copied), 128, 1);
    EXPECT_EQ(qGreen(copied), 0);
}

TEST(PngToggleButton, ShowsTheImageOfItsStateAndDoesNotToggleByItself)
{
    const QImage on = Solid(16, 16, kGreen);
    const QImage off = Solid(16, 16, kBlue);
    TPngToggleButton button;
    // Unlike the base class, this button starts with automatic toggling off; the click below
    // therefore leaves the state for the caller to set.
    EXPECT_FALSE(button.AutoToggle());
    button.SetOnImage(&on);
    button.SetOffImage(&off);

    EXPECT_EQ(trvtest::Grab(button).pixel(8, 8), kBlue);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(button.IsSelected());
    button.SetSelected(true);
    EXPECT_EQ(trvtest::Grab(button).pixel(8, 8), kGreen);
    // The same address comes back, so the button refers to the caller's image and does not hold a
    // copy; the image has to outlive the button's use of it.
    EXPECT_EQ(button.Image(), &on);
}

TEST(PngToggleButton, FactoryWiresImagesEventsSizeAndHint)
{
    QWidget parent;
    // The two images differ in both directions, so the expected size, 20 by 24, can come only from
    // the larger width of one and the larger height of the other.
    const QImage on = Solid(10, 24, kGreen);
    const QImage off = Solid(20, 12, kBlue);
    int clicks = 0, changes = 0;
    // The returned button is a child of the parent widget, which frees it. The boolean sets
    // automatic toggling, and the two handlers are the click and the change callback, in that
    // order.
    TPngToggleButton* button = CreatePngToggleButton(
        &parent, &on, &off, [&](void*) { ++clicks; }, [&](void*) { ++changes; }, true, "Show places");
    EXPECT_EQ(button->parentWidget(), &parent);
    EXPECT_EQ(button->size(), QSize(20, 24));
    EXPECT_EQ(button->toolTip(), "Show places");
    EXPECT_TRUE(button->AutoToggle());

    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(button->IsSelected());

    // Empty handlers and an empty hint are accepted; the images are not optional, and a null in
    // either place raises.
    TPngToggleButton* plain = CreatePngToggleButton(&parent, &on, &off, {}, {}, false, "");
    EXPECT_TRUE(plain->toolTip().isEmpty());
    EXPECT_FALSE(plain->AutoToggle());

    EXPECT_THROW(CreatePngToggleButton(&parent, nullptr, &off, {}, {}, false, ""), EExArgumentNilException);
    EXPECT_THROW(CreatePngToggleButton(&parent, &on, nullptr, {}, {}, false, ""), EExArgumentNilException);
}

TEST(PaintButton, FillsAClientSizedBitmapClearedWithThePressedOrBackgroundColour)
{
    TGR32PaintButton button;
    button.resize(12, 10);
    button.SetColor(clWhite);
    button.SetMouseDownColor(clBlue);
    std::vector<bool> pressedArgs;
    QSize bitmapSize;
    // The handler receives a bitmap already filled with the right colour, so it has to paint just
    // its own content. The checks inside it run during each grab.
    button.OnPaintButton = [&](bool IsMouseDown, QImage& Bitmap) {
        pressedArgs.push_back(IsMouseDown);
        bitmapSize = Bitmap.size();
        EXPECT_EQ(Bitmap.pixel(0, 0), IsMouseDown ? kBlue : 0xFFFFFFFFu);
        Bitmap.setPixel(2, 3, kRed);
    };

    QImage idle = trvtest::Grab(button);
    EXPECT_EQ(bitmapSize, QSize(12, 10));
    EXPECT_EQ(idle.pixel(2, 3), kRed);
    EXPECT_EQ(idle.pixel(11, 9), 0xFFFFFFFFu);

    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QImage pressed = trvtest::Grab(button);
    EXPECT_EQ(pressed.pixel(11, 9), kBlue);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    // The first entry comes from the idle grab and the second from the one made while the mouse
    // was held down.
    ASSERT_GE(pressedArgs.size(), 2u);
    EXPECT_FALSE(pressedArgs.front());
    EXPECT_TRUE(pressedArgs[1]);
}

TEST(PaintButton, AnExceptionWhilePaintingIsReportedAndTheButtonStaysUsable)
{
    std::vector<QString> boxes;
    // Takes the place of the real message box for the life of this scope; it stores the text and
    // answers at once, so the test does not wait for a user.
    TMsgBoxPresenterScope scope([&](const TMsgBoxRequest& R) {
        boxes.push_back(R.Text);
        return uint32_t(IDOK);
    });
    TGR32PaintButton button;
    // Qt does not support exceptions leaving an event handler, so the button has to catch this one
    // within its paint and turn it into a message.
    button.OnPaintButton = [](bool, QImage&) { throw EInvalidOperation("icon missing"); };
    trvtest::Grab(button);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "icon missing");
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(button.IsSelected());
}

namespace {

// One layout to check: Positions holds the expected corner of the button at the same index in
// Sizes, and Height the bar's height after it has fitted itself.
struct BarCase
{
    const char* Name;
    int Padding;
    int Spacing;
    std::vector<QSize> Sizes;
    std::vector<QPoint> Positions;
    int Height;
};

class BarLayout : public ::testing::TestWithParam<BarCase>
{
};

// The button comes back without a parent or owner; the caller must hand it to a list, a bar or a
// parent widget, or delete it.
TRecordingToggleButton* Sized(QSize Size)
{
    auto* b = new TRecordingToggleButton;
    b->resize(Size);
    return b;
}

} // namespace

TEST_P(BarLayout, PlacesButtonsLeftToRightAndFitsItsHeight)
{
    const BarCase& c = GetParam();
    TToggleButtonBar bar;
    bar.resize(300, 50);
    bar.SetButtonPadding(c.Padding);
    bar.SetButtonSpacing(c.Spacing);
    // Adding hands the button over and makes the bar its parent, which the loop further down
    // confirms.
    for (const QSize& s : c.Sizes)
        bar.Buttons().Add(Sized(s));
    bar.show(); // the resize lays out an empty bar too
    ASSERT_EQ(bar.Buttons().Count(), int(c.Positions.size()));
    for (int i = 0; i < bar.Buttons().Count(); ++i) {
        EXPECT_EQ(bar.Buttons().Items(i)->pos(), c.Positions[size_t(i)]) << "button " << i;
        EXPECT_EQ(bar.Buttons().Items(i)->size(), c.Sizes[size_t(i)]) << "button " << i;
        EXPECT_EQ(bar.Buttons().Items(i)->parentWidget(), &bar);
    }
    EXPECT_EQ(bar.height(), c.Height);
    EXPECT_EQ(bar.width(), 300);
}

// The first button sits at the padding on both axes, and the next one follows after its width, the
// padding and the spacing: with padding 3 and spacing 4 the second x is 3 + 10 + 3 + 4 = 20. The
// height is the tallest button plus the padding twice, 30 + 6 = 36, but an empty bar shrinks to 0
// rather than to its padding.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BarLayout,
    ::testing::Values(
        BarCase{"Empty", 2, 0, {}, {}, 0},
        BarCase{"NoPaddingSpacingFive", 0, 5, {{16, 16}, {20, 24}}, {{0, 0}, {21, 0}}, 24},
        BarCase{"DefaultPadding", 2, 0, {{16, 16}, {20, 10}, {8, 8}}, {{2, 2}, {20, 2}, {42, 2}}, 20},
        BarCase{"PaddingAndSpacing", 3, 4, {{10, 30}, {10, 10}}, {{3, 3}, {20, 3}}, 36}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ToggleButtonBar, SettersLayOutAgainOnlyOnAChangeOfTheirOwnProperty)
{
    TToggleButtonBar bar;
    bar.Buttons().Add(Sized({16, 16}));
    bar.Buttons().Add(Sized({16, 16}));
    EXPECT_EQ(bar.Buttons().Items(1)->x(), 20);

    // Spacing equal to the current padding is still a change of the spacing.
    bar.SetButtonSpacing(2);
    EXPECT_EQ(bar.ButtonSpacing(), 2);
    EXPECT_EQ(bar.Buttons().Items(1)->x(), 22);

    // With automatic height off, the new padding still moves the buttons but leaves the height at
    // 100. Switching it on again lays out at once, giving 16 with no padding.
    bar.SetHeightAutoSize(false);
    bar.resize(bar.width(), 100);
    bar.SetButtonPadding(0);
    EXPECT_EQ(bar.height(), 100);
    EXPECT_EQ(bar.Buttons().Items(1)->pos(), QPoint(18, 0));
    bar.SetHeightAutoSize(true);
    EXPECT_EQ(bar.height(), 16);
}

TEST(ToggleButtonBar, OwnsItsButtons)
{
    QPointer<TBaseToggleButton> removed, extracted, kept;
    {
        TToggleButtonBar bar;
        removed = Sized({10, 10});
        extracted = Sized({12, 12});
        kept = Sized({14, 14});
        bar.Buttons().Add(removed);
        bar.Buttons().Add(extracted);
        bar.Buttons().Add(kept);

        // Remove returns the index the button had and frees it; the next button then moves up to x
        // = 2.
        EXPECT_EQ(bar.Buttons().Remove(removed), 0);
        EXPECT_TRUE(removed.isNull());
        EXPECT_EQ(bar.Buttons().Items(0)->x(), 2);

        // Extract takes the button out without freeing it and passes ownership to the caller. The
        // row closes as it does after Remove, and the height drops to 14 + 4 = 18.
        std::unique_ptr<TBaseToggleButton> back = bar.Buttons().Extract(extracted);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(bar.Buttons().Count(), 1);
        EXPECT_EQ(kept->x(), 2);
        EXPECT_EQ(bar.height(), 18);
        // Clearing the parent keeps the bar from freeing the button as its child; releasing the
        // pointer then lets the button outlive this block.
        back->setParent(nullptr);
        extracted = back.release();
    }
    EXPECT_TRUE(kept.isNull());
    ASSERT_FALSE(extracted.isNull());
    delete extracted.data();
}

TEST(ToggleButtonBar, AButtonFreedElsewhereLeavesTheBarAndTheRowCloses)
{
    std::vector<QPointer<TBaseToggleButton>> row;
    {
        TToggleButtonBar bar;
        for (const QSize& size : {QSize(10, 10), QSize(12, 30), QSize(14, 14)}) {
            row.emplace_back(Sized(size));
            bar.Buttons().Add(row.back());
        }
        // 2 + 10 + 2 puts the second button at 14, and 14 + 12 + 2 the third at 28; the tallest,
        // 30, gives a height of 34.
        EXPECT_EQ(row[2]->x(), 28);
        EXPECT_EQ(bar.height(), 34);

        // Copied to a plain pointer because the QPointer in the row becomes null on deletion,
        // while the search below still needs the old address.
        TBaseToggleButton* freed = row[1];
        delete freed; // not through the list
        ASSERT_EQ(bar.Buttons().Count(), 2);
        EXPECT_EQ(bar.Buttons().Items(0), row[0].data());
        EXPECT_EQ(bar.Buttons().Items(1), row[2].data());
        EXPECT_EQ(bar.Buttons().IndexOf(freed), -1);
        EXPECT_EQ(row[2]->x(), 14);
        EXPECT_EQ(bar.height(), 18);
    } // the bar frees the two it still lists, once each
    EXPECT_TRUE(row[0].isNull());
    EXPECT_TRUE(row[2].isNull());
}

TEST(ToggleButtonList, ButtonsFreedByTheirParentAreForgottenNotFreedAgain)
{
    // Declared outside the list's block, so a second removal notice from the list's destructor
    // would still be recorded and would fail the final comparison.
    QStringList heard;
    auto parent = std::make_unique<QWidget>();
    TBaseToggleButton* a = Sized({10, 10});
    TBaseToggleButton* b = Sized({10, 10});
    a->setParent(parent.get());
    b->setParent(parent.get());
    {
        TToggleButtonList list;
        list.SetListener([&](TBaseToggleButton* Button, TButtonListNotification Action) {
            const QString action = Action == bnAdded     ? "added"
                                   : Action == bnRemoved ? "removed"
                                                         : "extracted";
            // The button is identified by address alone, because a removal notice can arrive while
            // it is being destroyed.
            heard << action + (Button == a ? " a" : Button == b ? " b" : " ?");
        });
        list.Add(a);
        list.Add(b);
        parent.reset(); // frees both buttons
        EXPECT_EQ(list.Count(), 0);
        EXPECT_THROW(list.Items(0), EArgumentOutOfRangeException);
    } // and the list has nothing left to free
    EXPECT_EQ(heard, QStringList({"added a", "added b", "removed a", "removed b"}));
}

TEST(ToggleButtonList, ABadIndexLeavesTheButtonWithTheCaller)
{
    TToggleButtonList list;
    QPointer<TBaseToggleButton> button = Sized({10, 10});
    // An empty list accepts index 0 at most. The failed insert must not take or free the button,
    // so the test deletes it itself.
    EXPECT_THROW(list.Insert(1, button), EArgumentOutOfRangeException);
    ASSERT_FALSE(button.isNull());
    EXPECT_EQ(list.Count(), 0);
    delete button.data();
}

TEST(ToggleButtonBar, PaintsItsColourAndClipsButtonsBeyondItsRightEdge)
{
    TToggleButtonBar bar;
    bar.SetColor(clBlue);
    bar.resize(30, 10);
    const QImage red = Solid(16, 16, kRed);
    for (int i = 0; i < 2; ++i) {
        auto* b = new TPngButton;
        b->SetImage(&red);
        bar.Buttons().Add(b);
    }
    bar.show();
    const QImage image = trvtest::Grab(bar);
    // The height has grown from 10 to 16 + 4 = 20 while the width stayed at 30.
    ASSERT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(image.pixel(0, 0), kBlue);
    // The buttons cover x = 2..17 and 20..35, so 19 is in the gap, and 29, the bar's last column,
    // shows the cut-off second button.
    EXPECT_EQ(image.pixel(19, 5), kBlue);
    EXPECT_EQ(image.pixel(2, 2), kRed);
    EXPECT_EQ(image.pixel(29, 5), kRed);
}
