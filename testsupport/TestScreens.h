#pragma once

// Tests of windows on small or scaled screens: the test runs again in a new
// process whose offscreen platform has one screen of the given size and
// scale, with window frames, and checks there that windows fit it and their
// controls can be reached.

#include <iosfwd>
#include <string>
#include <vector>

class QRect;
class QWidget;

namespace trvtest {

struct TScreenSetup
{
    // The screen in device pixels, and the display scale the program runs at
    // (its windows measure Width / Scale by Height / Scale).
    int Width;
    int Height;
    double Scale;
};

void PrintTo(const TScreenSetup& Screen, std::ostream* Os);

// The screens users meet that are smaller than the program's windows.
inline constexpr TScreenSetup SmallScreens[] = {{1280, 720, 1.0}, {1280, 720, 1.25}, {1366, 768, 1.25}};

// The screens the program's windows are checked on with their frames: the
// small ones, a netbook's and a large one at double scale.
inline constexpr TScreenSetup FramedScreens[] = {
    {1366, 768, 1.25}, {1280, 720, 1.25}, {1280, 720, 1.0}, {1024, 600, 1.0}, {2560, 1440, 2.0}};

// As RanInFreshProcess: true in the test program as run (the test ran in the
// new process, on Screen); false in that process, where the test goes on.
bool RanOnScreen(const TScreenSetup& Screen);

// As RanOnScreen, on a real X server of Screen's size (Xvfb) with a window
// manager (openbox) that frames the windows, through Qt's xcb platform.
// Fails the test when either cannot be started. Environment: "NAME=value"
// entries the test's process gets besides (a factor of the screen's own).
bool RanOnFramedScreen(const TScreenSetup& Screen, const std::vector<std::string>& Environment = {});

// Fails the test unless Window, frame included, lies inside its screen's
// available area.
void ExpectFitsScreen(const QWidget& Window);

// Fails the test unless Control shows whole inside its screen's available
// area and is what a click on its middle reaches (it or a child of it).
void ExpectReachable(const QWidget& Control);

// Saves what Window shows as <Name>.png in the folder TRV_TEST_SHOTS names,
// to be looked at; nothing when it names none.
void SaveShot(QWidget& Window, const char* Name);

} // namespace trvtest

// Lets GoogleTest print a rectangle as "x,y wxh" in failure messages (found
// by argument-dependent lookup).
void PrintTo(const QRect& R, std::ostream* Os);
