#pragma once

#include <QString>
#include <QStringView>

namespace idl {

// Number texts of the Idrisi files. "User" texts follow the process number
// format (its decimal separator); "Dot" texts always use ".".

// The separator of a reader or writer whose option is Separator: the option
// when set, otherwise (a null QChar) the process's decimal separator.
QChar NumberSeparator(QChar Separator);

// "%e" as the documentation files write it: 15 significant digits and an
// exponent with sign and at least three digits (1.00000000000000E+000).
QString UserExpText(double value);
QString ExpText(double value, QChar separator);

// printf "%.<decimals>f" with the process decimal separator.
QString UserFixedText(double value, int decimals);
QString FixedText(double value, int decimals, QChar separator);

// The general number text: `precision` significant digits, trailing zeros
// dropped, scientific form ("1E-5", "1.5E20") only for very small or large
// magnitudes; with the process decimal separator.
QString UserGeneralText(double value, int precision = 15);

// "%.<decimals>f" with ".", but with as many more digits as the 32-bit value
// needs to read back unchanged (0.5 -> "0.5000", 1/120 -> "0.008333334").
QString DotFixedExactText(float value, int decimals);

// DotFixedExactText with the process decimal separator, or with separator.
QString UserFixedExactText(float value, int decimals);
QString FixedExactText(float value, int decimals, QChar separator);

// The general number text with "." whatever the process number format.
QString DotGeneralText(double value, int precision = 15);

// A plain decimal number with "." (optional sign, digits, fraction,
// exponent). The whole text must be the number.
bool TryDotTextToFloat(QStringView text, float& value);

// A number in the process number format, as the documentation files hold.
bool TryUserTextToFloat(const QString& text, float& value);
bool TryTextToFloat(const QString& text, float& value, QChar separator);
// A number with separator as its decimal separator; EConvertError as
// trv::StrToFloat raises it for a text that is none.
double TextToFloat(const QString& text, QChar separator);

} // namespace idl
