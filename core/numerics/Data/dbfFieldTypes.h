/*
 * Names the single-byte type letters and markers that table code compares raw bytes with.
 */
#pragma once

namespace trv {

// Type letters and marker bytes of a dBASE table.
inline constexpr char dbfChar = 'C';
inline constexpr char dbfDate = 'D';
inline constexpr char dbfFloat = 'F';
inline constexpr char dbfNumeric = 'N';
inline constexpr char dbfLogical = 'L';
inline constexpr char dbfMemo = 'M';
inline constexpr char dbfDouble = 'O';
inline constexpr char dbfLong = 'I';
inline constexpr char dbfOle = 'G';
inline constexpr char dbfUnknown = '?';
inline constexpr char dbfBinary = 'B';
inline constexpr char dbfTimestamp = '@';
inline constexpr char dbfAutoincrement = '+';
inline constexpr char dbfEndOfData = 0x1A;
inline constexpr char dbfEndOfField = 0x0D;
inline constexpr char dbfDeleted = '*';
inline constexpr char dbfSpace = ' ';
inline constexpr char dbfTrue = 'T';
// Same value as dbfFloat, just as dbfUnknownBytes equals dbfUnknown: where a byte was read tells
// which is meant, and such a pair cannot both be cases of one switch.
inline constexpr char dbfFalse = 'F';
inline constexpr char dbfUnknownBytes = '?';

} // namespace trv
