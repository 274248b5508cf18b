#pragma once

// A 64-bit float that may be absent, with arithmetic that refuses absent
// operands and comparisons that order absent values first.

#include "trvShapeUtils.h"
#include "trvSysUtils.h"

#include <QString>

namespace trv {

class EInvalidValue : public Exception
{
public:
    using Exception::Exception;
};

struct TNullableDouble
{
    bool FIsValid = false;
    double FValue = 0;

    TNullableDouble() = default;
    TNullableDouble(double Value) : FIsValid(true), FValue(Value) {}
    // Present when the text reads as a number in the user's number format.
    explicit TNullableDouble(const QString& Text);

    static TNullableDouble Invalid() { return TNullableDouble(); }
    void Invalidate();

    bool IsValid() const { return FIsValid; }
    // The value; an absent one raises EInvalidValue "Double is invalid".
    double Value() const;
    explicit operator double() const { return Value(); }
    bool GetValue(double& V) const;
    double Abs() const;

    // Number text; empty for an absent value.
    QString ToString() const;
    operator QString() const { return ToString(); }

    // "NULL" in any case gives an absent value; otherwise the text read with
    // the settings (absent when it does not read).
    void AssignStr(const QString& Text, const TFormatSettings& Settings);
    // The same with "." settings whose separator is DecimalSeparator ("." for
    // the NUL character).
    void AssignStr(const QString& Text, QChar DecimalSeparator);
    void AssignStr(const QString& Text);
    static TNullableDouble FromStr(const QString& Text);

    // -1, 0 or 1; absent values come first and equal each other.
    static int Compare(const TNullableDouble& A, const TNullableDouble& B);

    TNullableDouble operator-() const { return -Value(); }
    TNullableDouble operator+() const { return Value(); }
    TNullableDouble& operator++();
    TNullableDouble& operator--();
};

TNullableDouble operator+(const TNullableDouble& A, const TNullableDouble& B);
TNullableDouble operator-(const TNullableDouble& A, const TNullableDouble& B);
TNullableDouble operator*(const TNullableDouble& A, const TNullableDouble& B);
TNullableDouble operator/(const TNullableDouble& A, const TNullableDouble& B);
TNullableDouble operator+(const TNullableDouble& A, double B);
TNullableDouble operator+(double A, const TNullableDouble& B);
TNullableDouble operator-(const TNullableDouble& A, double B);
TNullableDouble operator-(double A, const TNullableDouble& B);
TNullableDouble operator*(const TNullableDouble& A, double B);
TNullableDouble operator*(double A, const TNullableDouble& B);
TNullableDouble operator/(const TNullableDouble& A, double B);
TNullableDouble operator/(double A, const TNullableDouble& B);

bool operator==(const TNullableDouble& A, const TNullableDouble& B);
bool operator!=(const TNullableDouble& A, const TNullableDouble& B);
bool operator<(const TNullableDouble& A, const TNullableDouble& B);
bool operator<=(const TNullableDouble& A, const TNullableDouble& B);
bool operator>(const TNullableDouble& A, const TNullableDouble& B);
bool operator>=(const TNullableDouble& A, const TNullableDouble& B);

// With a plain float: on Value() (an absent value raises), tolerantly.
bool operator==(const TNullableDouble& A, double B);
bool operator!=(const TNullableDouble& A, double B);
bool operator<(const TNullableDouble& A, double B);
bool operator<=(const TNullableDouble& A, double B);
bool operator>(const TNullableDouble& A, double B);
bool operator>=(const TNullableDouble& A, double B);

} // namespace trv
