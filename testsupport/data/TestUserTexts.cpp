/*
 * Hands out by reference one table of labelled strings that strain saving and loading: control
 * characters, noncharacters, lone surrogates, mixed whitespace and markup.
 */
#include "TestUserTexts.h"

namespace trvtest {

const std::vector<TUserText>& UserTexts()
{
    // Built on the first call and kept until the process ends, so callers may hold the reference.
    static const std::vector<TUserText> texts = {
        {"start of heading", QStringLiteral("A") + QChar(0x0001) + QStringLiteral("B")},
        {"vertical tab", QStringLiteral("A") + QChar(0x000B)},
        {"escape", QChar(0x001B) + QStringLiteral("[1m")},
        {"U+FFFF and U+FFFE", QStringLiteral("x") + QChar(0xFFFF) + QChar(0xFFFE)},
        {"the stand-in's mark", QChar(0xE000) + QStringLiteral("0041")},
        {"an unpaired surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)},
        {"tab, line feed and carriage return", QStringLiteral(" a\tb\nc\r\nd ")},
        {"a character outside the basic plane", QString::fromUtf8("\xF0\x9F\x8C\x8A Surf")},
        {"markup", QStringLiteral("<a href=\"x\">&amp;'</a>")},
    };
    return texts;
}

} // namespace trvtest
