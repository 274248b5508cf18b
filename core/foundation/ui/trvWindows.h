#pragma once

#include <Qt>

#include <cstdint>

class QWidget;

namespace trv {

// The nesting hourglass: Wait and Restore in pairs around a long operation
// (Restore in a scope guard or catch path). Main thread only.
class TWaitCursor
{
public:
    TWaitCursor() = delete;

    static void Wait();
    static void Restore();
    static void Reset();
    static void SetCursor(Qt::CursorShape cur);

    // The cursor the screen shows now: the application's override cursor, or
    // the arrow when there is none.
    static Qt::CursorShape Current();
    static int32_t Level();
};

// Enables or disables the control and every control below it; text-entry
// and list controls also get the window colour (enabled) or the button-face
// colour (disabled) as their background.
void SetChildControlsState(QWidget* control, bool enabled);

// True when the process runs with the administrator's rights (effective
// user id 0).
bool IsWindowsAdmin();

// True when a debugger is attached to the process.
bool IsRunningInDebugger();

// Advances a byte pointer by count bytes.
template <typename T> void IncPtr(T*& pointer, uint32_t count)
{
    pointer = reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(pointer) + count);
}

} // namespace trv
