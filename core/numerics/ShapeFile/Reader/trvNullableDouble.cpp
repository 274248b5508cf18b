/*
 * Implements a double that may have no value, with its parsing, arithmetic and comparison.
 * Arithmetic, and comparison with a plain double, raise EInvalidValue when a nullable operand has
 * no value, while comparison of two nullables accepts that state and orders it first. Valid
 * numbers are compared through SameValue, so the operators agree on which numbers are equal. Text
 * that cannot be parsed gives an invalid value instead of an exception.
 */
#include "trvNullableDouble.h"

#include "trvFloatUtils.h"

#include <cmath>

namespace trv {

namespace {

void Require(const TNullableDouble& N, const char* Message)
{
    if (!N.IsValid())
        throw EInvalidValue(QLatin1String(Message));
}

void Require(const TNullableDouble& A, const TNullableDouble& B, const char* Message)
{
    if (!A.IsValid() || !B.IsValid())
        throw EInvalidValue(QLatin1String(Message));
}

int CompareValues(double A, double B)
{
    // Equality is settled before the order, so two numbers that SameValue accepts as equal are
    // never reported as less or greater.
    if (SameValue(A, B))
        return 0;
    return A < B ? -1 : 1;
}

} // namespace

TNullableDouble::TNullableDouble(const QString& Text)
{
    // The text is parsed into a local, so rejected text leaves the members untouched. Unlike
    // AssignStr, this does not single out the word NULL.
    double value = 0;
    if (TryStrToNumber(Text, value, UserLocaleFormatSettings())) {
        FIsValid = true;
        FValue = value;
    }
}

void TNullableDouble::Invalidate()
{
    FIsValid = false;
    // The number is cleared too, so no stale value stays behind the flag.
    FValue = 0;
}

double TNullableDouble::Value() const
{
    Require(*this, "Double is invalid");
    return FValue;
}

bool TNullableDouble::GetValue(double& V) const
{
    if (!FIsValid)
        return false;
    V = FValue;
    return true;
}

double TNullableDouble::Abs() const
{
    // Value() makes the validity check, so an invalid object raises here as well.
    return std::fabs(Value());
}

QString TNullableDouble::ToString() const
{
    return FIsValid ? NumberToStr(FValue) : QString();
}

void TNullableDouble::AssignStr(const QString& Text, const TFormatSettings& Settings)
{
    double value = 0;
    // NULL and unparsable text end the same way: the previous number is discarded and the object
    // becomes invalid. A caller that must tell them apart has to look at the text itself.
    if (SameText(Text, QStringLiteral("NULL")) || !TryStrToNumber(Text, value, &Settings)) {
        Invalidate();
        return;
    }
    FIsValid = true;
    FValue = value;
}

void TNullableDouble::AssignStr(const QString& Text, QChar DecimalSeparator)
{
    TFormatSettings settings = GetDecimalLocaleSettings();
    // A null QChar stands for "."; passing ',' makes the comma the decimal mark. Only the
    // separator is replaced, and the other settings stay as GetDecimalLocaleSettings returned
    // them.
    settings.DecimalSeparator = DecimalSeparator.isNull() ? QLatin1Char('.') : DecimalSeparator;
    AssignStr(Text, settings);
}

void TNullableDouble::AssignStr(const QString& Text)
{
    AssignStr(Text, *UserLocaleFormatSettings());
}

TNullableDouble TNullableDouble::FromStr(const QString& Text)
{
    TNullableDouble result;
    result.AssignStr(Text);
    return result;
}

int TNullableDouble::Compare(const TNullableDouble& A, const TNullableDouble& B)
{
    // An invalid value sorts below every number and equal to another invalid one: invalid against
    // 5 gives -1, 5 against invalid gives 1, and two invalid values give 0.
    if (!A.FIsValid)
        return B.FIsValid ? -1 : 0;
    if (!B.FIsValid)
        return 1;
    return CompareValues(A.FValue, B.FValue);
}

// Value() raises before the assignment takes place, so incrementing an invalid object leaves it
// unchanged.
TNullableDouble& TNullableDouble::operator++()
{
    *this = Value() + 1;
    return *this;
}

TNullableDouble& TNullableDouble::operator--()
{
    *this = Value() - 1;
    return *this;
}

TNullableDouble operator+(const TNullableDouble& A, const TNullableDouble& B)
{
    // Once both operands have passed the check, FValue is read directly; the plain double result
    // converts back to a valid nullable.
    Require(A, B, "Cannot add two nullable values if one of them is not valid");
    return A.FValue + B.FValue;
}

TNullableDouble operator-(const TNullableDouble& A, const TNullableDouble& B)
{
    Require(A, B, "Cannot subtract two nullable values if one of them is not valid");
    return A.FValue - B.FValue;
}

TNullableDouble operator*(const TNullableDouble& A, const TNullableDouble& B)
{
    Require(A, B, "Cannot multiply two nullable values if one of them is not valid");
    return A.FValue * B.FValue;
}

TNullableDouble operator/(const TNullableDouble& A, const TNullableDouble& B)
{
    Require(A, B, "Cannot divide two nullable values if one of them is not valid");
    // Only validity is checked, so a valid zero divisor reaches the division and yields infinity
    // or NaN under IEEE arithmetic.
    return A.FValue / B.FValue;
}

TNullableDouble operator+(const TNullableDouble& A, double B)
{
    Require(A, "Cannot add to a nullable value if it is not valid");
    return A.FValue + B;
}

TNullableDouble operator+(double A, const TNullableDouble& B)
{
    Require(B, "Cannot add to a nullable value if it is not valid");
    return A + B.FValue;
}

TNullableDouble operator-(const TNullableDouble& A, double B)
{
    Require(A, "Cannot subtract from a nullable value if it is not valid");
    return A.FValue - B;
}

TNullableDouble operator-(double A, const TNullableDouble& B)
{
    // Only the nullable side can lack a value, so the single-operand check is enough in the mixed
    // overloads.
    Require(B, "Cannot subtract from a value if it is not valid");
    return A - B.FValue;
}

TNullableDouble operator*(const TNullableDouble& A, double B)
{
    Require(A, "Cannot multiply a nullable value if it is not valid");
    return A.FValue * B;
}

TNullableDouble operator*(double A, const TNullableDouble& B)
{
    Require(B, "Cannot multiply a nullable value if it is not valid");
    return A * B.FValue;
}

TNullableDouble operator/(const TNullableDouble& A, double B)
{
    Require(A, "Cannot divide a nullable value if it is not valid");
    return A.FValue / B;
}

TNullableDouble operator/(double A, const TNullableDouble& B)
{
    Require(B, "Cannot divide by a nullable value if it is not valid");
    return A / B.FValue;
}

bool operator==(const TNullableDouble& A, const TNullableDouble& B)
{
    // Two invalid values are equal and an invalid one differs from any number, which matches
    // Compare returning 0 only in the first case.
    if (!A.FIsValid || !B.FIsValid)
        return A.FIsValid == B.FIsValid;
    return SameValue(A.FValue, B.FValue);
}

bool operator!=(const TNullableDouble& A, const TNullableDouble& B)
{
    return !(A == B);
}
bool operator<(const TNullableDouble& A, const TNullableDouble& B)
{
    // The ordering operators between nullables rest on Compare and so do not raise: an invalid
    // value is less than -1000, and invalid <= invalid holds.
    return TNullableDouble::Compare(A, B) < 0;
}
bool operator<=(const TNullableDouble& A, const TNullableDouble& B)
{
    return TNullableDouble::Compare(A, B) <= 0;
}
bool operator>(const TNullableDouble& A, const TNullableDouble& B)
{
    return TNullableDouble::Compare(A, B) > 0;
}
bool operator>=(const TNullableDouble& A, const TNullableDouble& B)
{
    return TNullableDouble::Compare(A, B) >= 0;
}

bool operator==(const TNullableDouble& A, double B)
{
    // Value() raises for an invalid A, so the type of the right operand matters: an invalid value
    // compared with the double 5 raises, but compared with a nullable holding 5 it is simply
    // unequal. The remaining operators against a double behave alike.
    return CompareValues(A.Value(), B) == 0;
}
bool operator!=(const TNullableDouble& A, double B)
{
    return CompareValues(A.Value(), B) != 0;
}
bool operator<(const TNullableDouble& A, double B)
{
    return CompareValues(A.Value(), B) < 0;
}
bool operator<=(const TNullableDouble& A, double B)
{
    return CompareValues(A.Value(), B) <= 0;
}
bool operator>(const TNullableDouble& A, double B)
{
    return CompareValues(A.Value(), B) > 0;
}
bool operator>=(const TNullableDouble& A, double B)
{
    return CompareValues(A.Value(), B) >= 0;
}

} // namespace trv
