/*
 * Maps three modifier key codes to Qt's flags and asks for their state at the moment of the call,
 * without waiting for key events to be handled.
 */
#include "trvKeyboard.h"

#include <QGuiApplication>

namespace trv {

bool TKeyboard::IsKeyDown(uint32_t VK)
{
    Qt::KeyboardModifier modifier;
    switch (VK) {
    case VK_SHIFT:
        modifier = Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        modifier = Qt::ControlModifier;
        break;
    case VK_MENU:
        modifier = Qt::AltModifier;
        break;
    default:
        return false;
    }
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}

} // namespace trv
