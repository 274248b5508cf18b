#pragma once

// Tagged values ("variants") as the tables of the core library use them: a
// QVariant with a type code, conversions between the codes, comparison and
// text. Texts convert to numbers in the process number format.

#include <QString>
#include <QVariant>

#include <cstdint>

namespace trv {

// Type codes of tagged values.
enum : uint16_t
{
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varBoolean = 11,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varString = 256
};

// The null value (code 1); QVariant() is the empty value (code 0).
QVariant VarNull();
// The code of a value; kinds without a code of their own count as strings.
uint16_t VarType(const QVariant& Value);
QString VarTypeName(uint16_t Type);
// Whether a code is one of the integer kinds or Boolean / one of the float
// kinds (32- and 64-bit floats, currency).
bool VarTypeIsOrdinal(uint16_t Type);
bool VarTypeIsFloat(uint16_t Type);
// Integer kinds and Boolean.
bool VarIsOrdinal(const QVariant& Value);
// 32- and 64-bit floats and currency.
bool VarIsFloat(const QVariant& Value);
// An ordinal, or a float that is not NaN.
bool VarIsNumber(const QVariant& Value);

// The value as a 64-bit float: empty is 0, texts are read in the process
// number format; null and other texts raise EConvertError "Could not convert
// variant of type (<kind>) into type (Double)".
double VarToDouble(const QVariant& Value);
// The value as a 64-bit integer: floats and number texts are brought to the
// nearest integer (halves to even); failures raise EConvertError.
int64_t VarToInt64(const QVariant& Value);
// The value converted to the kind of a code (EConvertError when it cannot be).
// Codes without a kind here (currency) convert to a 64-bit float.
QVariant VarAsType(const QVariant& Value, uint16_t Type);
// The text of a value: empty and null give "", floats the general form in the
// process number format, Booleans "True"/"False".
QString VarToStr(const QVariant& Value);

// "%.<Decimals>f" with the process decimal separator.
QString FloatToFixed(double Value, int Decimals);

// -1, 0 or 1. Empty and null come before everything else and equal each
// other; two texts compare exactly; a text against a number is read as a
// number; numbers compare by value, NaN equal to every number.
int VarCompareValue(const QVariant& Left, const QVariant& Right);

} // namespace trv
