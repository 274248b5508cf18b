#pragma once

// C-style escaping of texts stored inside double quotes.

#include <QString>

#include <cstdint>

namespace trv {

// Writes \\ \' \" \t \n \r \? for backslash, quotes, tab, line feed,
// carriage return and question mark.
QString CStyleEscape(const QString& S);
// The reverse. Raises Exception "Unknown unescape char" for any other
// character after a backslash, "Unexpected end of string" for a final one.
QString CStyleUnescape(const QString& S);
// StartIndex (from 1) must point at a double quote; returns the position of
// the quote that closes it, skipping escaped characters.
int32_t CStyleEscapedGetEndIndex(const QString& S, int32_t StartIndex);
// The length of that quoted text, both quotes included.
int32_t CStyleEscapedGetLength(const QString& S, int32_t StartIndex);

} // namespace trv
