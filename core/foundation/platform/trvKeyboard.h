#pragma once

#include <cstdint>

namespace trv {

enum : uint32_t
{
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12, // Alt
};

class TKeyboard
{
public:
    TKeyboard() = delete;

    // True while the key is held down. Shift, Control and Alt are read from
    // the keyboard's modifier state; other keys are not tracked and read as up.
    static bool IsKeyDown(uint32_t VK);
};

} // namespace trv
