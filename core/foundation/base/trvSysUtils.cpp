/*
 * Implements exception texts, ASCII case folding, trimming, number conversions and file-name
 * splitting as free functions. Each family of conversions rests on one parser: the Try form
 * reports failure as false, and the raising and defaulting forms wrap it through ConvertOrRaise
 * and ConvertOrDefault. Float texts are first rewritten into the form std::from_chars reads, and
 * formatting goes the other way from std::to_chars. The object behind FormatSettings() is the
 * mutable state shared here, and float conversions without a separator argument read it at each
 * call.
 */
#include "trvSysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace trv {

// The UTF-8 copy is made here because what() is noexcept and returns a pointer into it, which
// stays valid as long as the exception object.
Exception::Exception(const QString& Msg) : FMessage(Msg), FUtf8(Msg.toUtf8()) {}

QString ExceptionMessage(const std::exception& E)
{
    // Taking the stored QString spares the system's own exceptions a round trip through UTF-8;
    // other exceptions are taken to hold UTF-8 in what().
    if (const auto* own = dynamic_cast<const Exception*>(&E))
        return own->Message();
    return QString::fromUtf8(E.what());
}

QStringList ExceptionCauses(const std::exception& E)
{
    QStringList causes;
    try {
        // Does nothing when E carries no nested exception, so the list stays empty. Otherwise the
        // cause lands in a handler below, and the recursive call there walks the rest of the
        // chain, outermost first.
        std::rethrow_if_nested(E);
    } catch (const std::exception& inner) {
        causes.append(ExceptionMessage(inner));
        causes.append(ExceptionCauses(inner));
    } catch (...) {
        // Something not derived from std::exception has no text to read and no chain to follow, so
        // the walk ends with this entry.
        causes.append(QStringLiteral("unknown error"));
    }
    return causes;
}

QString MessageWithCauses(const std::exception& E)
{
    QStringList lines{ExceptionMessage(E)};
    lines.append(ExceptionCauses(E));
    return lines.join(QLatin1Char('\n'));
}

QString SystemErrorText(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

QStringList UntoldCauses(const std::exception& E)
{
    const QString message = ExceptionMessage(E);
    QStringList untold;
    // The match is an exact, case-sensitive substring test against E's own message; a cause quoted
    // only by another cause is still listed.
    for (const QString& cause : ExceptionCauses(E))
        if (!message.contains(cause))
            untold << cause;
    return untold;
}

TFormatSettings& FormatSettings()
{
    // Built on the first call, so static initialisers elsewhere can use it whatever their order.
    // Callers get a reference, and a change made through it affects later conversions in the whole
    // process; no lock guards such changes.
    static TFormatSettings Settings;
    return Settings;
}

// ---------------------------------------------------------------------------
// Case and trimming

QChar UpCase(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= u'a' && U <= u'z') ? QChar(char16_t(U - 32)) : C;
}

QChar LoCase(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= u'A' && U <= u'Z') ? QChar(char16_t(U + 32)) : C;
}

QString UpperCase(const QString& S)
{
    QString R = S;
    for (QChar& C : R)
        C = UpCase(C);
    return R;
}

QString LowerCase(const QString& S)
{
    QString R = S;
    for (QChar& C : R)
        C = LoCase(C);
    return R;
}

// Returns the difference of the first unequal characters, or of the lengths when one text is the
// start of the other: "ab" against "ABC" gives -1. Folding goes to upper case, which decides where
// the signs between "Z" and "a" sort: "_" (95) comes after "a", folded to 65.
int CompareText(const QString& A, const QString& B)
{
    const qsizetype N = std::min(A.size(), B.size());
    for (qsizetype I = 0; I < N; ++I) {
        const int D = int(UpCase(A[I]).unicode()) - int(UpCase(B[I]).unicode());
        if (D != 0)
            return D;
    }
    return int(A.size() - B.size());
}

bool SameText(const QString& A, const QString& B)
{
    // Texts of different length cannot be equal, since folding never changes the length, so the
    // scan is skipped for them.
    return A.size() == B.size() && CompareText(A, B) == 0;
}

int CompareStr(const QString& A, const QString& B)
{
    const qsizetype N = std::min(A.size(), B.size());
    for (qsizetype I = 0; I < N; ++I) {
        const int D = int(A[I].unicode()) - int(B[I].unicode());
        if (D != 0)
            return D;
    }
    return int(A.size() - B.size());
}

bool SameStr(const QString& A, const QString& B)
{
    return A == B;
}

// An empty Sub matches every S; the same holds for EndsText.
bool StartsText(const QString& Sub, const QString& S)
{
    return Sub.size() <= S.size() && SameText(S.left(Sub.size()), Sub);
}

bool EndsText(const QString& Sub, const QString& S)
{
    return Sub.size() <= S.size() && SameText(S.right(Sub.size()), Sub);
}

namespace {
bool IsTrimmed(QChar C)
{
    // Covers the space, tabs, line ends and the other control codes; a no-break space (160) is
    // kept.
    return C.unicode() <= 32;
}
} // namespace

QString TrimLeft(const QString& S)
{
    qsizetype I = 0;
    while (I < S.size() && IsTrimmed(S[I]))
        ++I;
    return S.mid(I);
}

QString TrimRight(const QString& S)
{
    qsizetype N = S.size();
    while (N > 0 && IsTrimmed(S[N - 1]))
        --N;
    return S.left(N);
}

QString Trim(const QString& S)
{
    return TrimLeft(TrimRight(S));
}

// ---------------------------------------------------------------------------
// Integers

namespace {

// Parses [blanks][sign](digits | $hex | 0xhex). Decimal values must lie in
// [Min, Max]; hexadecimal ones may use the whole unsigned range of the width
// (so "$FFFFFFFF" is -1 as a 32-bit integer).
template <typename TInt> bool ParseInteger(const QString& S, TInt& Value)
{
    using TUnsigned = std::make_unsigned_t<TInt>;
    qsizetype I = 0;
    const qsizetype N = S.size();
    // Only leading spaces are skipped. A tab, or a blank after the digits, reaches the digit loop
    // and makes the text invalid.
    while (I < N && S[I] == QLatin1Char(' '))
        ++I;
    bool Negative = false;
    if (I < N && (S[I] == QLatin1Char('-') || S[I] == QLatin1Char('+'))) {
        Negative = S[I] == QLatin1Char('-');
        ++I;
    }
    bool Hex = false;
    if (I < N && S[I] == QLatin1Char('$')) {
        Hex = true;
        ++I;
    } else if (I + 1 < N && S[I] == QLatin1Char('0') &&
               (S[I + 1] == QLatin1Char('x') || S[I + 1] == QLatin1Char('X'))) {
        Hex = true;
        I += 2;
    }
    // Nothing is left after the sign or prefix, so "", "-", "$" and "0x" all fail here.
    if (I >= N)
        return false;
    const uint64_t Base = Hex ? 16 : 10;
    // The largest magnitude allowed. For 32 bits that is 2147483647, or 2147483648 after a minus,
    // because the negative range reaches one further; hexadecimal digits may fill all 32 bits.
    const uint64_t Limit = Hex ? uint64_t(std::numeric_limits<TUnsigned>::max())
                               : (Negative ? uint64_t(std::numeric_limits<TInt>::max()) + 1
                                           : uint64_t(std::numeric_limits<TInt>::max()));
    uint64_t Acc = 0;
    for (; I < N; ++I) {
        const char16_t C = S[I].unicode();
        uint64_t D;
        if (C >= u'0' && C <= u'9')
            D = C - u'0';
        else if (Hex && C >= u'a' && C <= u'f')
            D = C - u'a' + 10;
        else if (Hex && C >= u'A' && C <= u'F')
            D = C - u'A' + 10;
        else
            return false;
        // Rearranged from Acc * Base + D > Limit so that the test itself cannot overflow. With
        // Limit 2147483647 and Acc 214748364, a digit 7 gives (2147483647 - 7) / 10 = 214748364
        // and passes, while 8 gives 214748363 and fails.
        if (Acc > (Limit - D) / Base)
            return false;
        Acc = Acc * Base + D;
    }
    TUnsigned U = TUnsigned(Acc);
    // Negated as unsigned, where wrapping is defined: the magnitude 2147483648 has no positive
    // 32-bit signed form, yet its negation yields the bits of -2147483648.
    if (Negative)
        U = TUnsigned(0) - U;
    // The only write to Value, so a text that fails leaves the caller's variable as it was.
    Value = TInt(U);
    return true;
}

[[noreturn]] void RaiseConvert(const QString& S, const char* What)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(S, QLatin1String(What)));
}

// The raising and the defaulting form of a Try conversion.
template <typename T, typename TTry> T ConvertOrRaise(const QString& S, TTry Try, const char* What)
{
    T V{};
    if (!Try(S, V))
        RaiseConvert(S, What);
    return V;
}

template <typename T, typename TTry> T ConvertOrDefault(const QString& S, TTry Try, T Default)
{
    // Try fills a local, so Default is returned untouched when the text does not convert.
    T V{};
    return Try(S, V) ? V : Default;
}

} // namespace

bool TryStrToInt(const QString& S, int32_t& Value)
{
    return ParseInteger(S, Value);
}

int32_t StrToInt(const QString& S)
{
    return ConvertOrRaise<int32_t>(
        S, [](const QString& X, int32_t& V) { return TryStrToInt(X, V); }, "integer");
}

int32_t StrToIntDef(const QString& S, int32_t Default)
{
    return ConvertOrDefault<int32_t>(
        S, [](const QString& X, int32_t& V) { return TryStrToInt(X, V); }, Default);
}

bool TryStrToInt64(const QString& S, int64_t& Value)
{
    return ParseInteger(S, Value);
}

int64_t StrToInt64(const QString& S)
{
    return ConvertOrRaise<int64_t>(
        S, [](const QString& X, int64_t& V) { return TryStrToInt64(X, V); }, "integer");
}

int64_t StrToInt64Def(const QString& S, int64_t Default)
{
    return ConvertOrDefault<int64_t>(
        S, [](const QString& X, int64_t& V) { return TryStrToInt64(X, V); }, Default);
}

QString IntToStr(int64_t Value)
{
    return QString::number(Value);
}

QString IntToHex(uint64_t Value, int Digits)
{
    // rightJustified pads but does not cut: 255 with four digits gives "00FF", and a number longer
    // than Digits keeps all its digits.
    return QString::number(Value, 16).toUpper().rightJustified(Digits, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------
// Booleans

bool TryStrToBool(const QString& S, bool& Value)
{
    if (SameText(S, QStringLiteral("true"))) {
        Value = true;
        return true;
    }
    if (SameText(S, QStringLiteral("false"))) {
        Value = false;
        return true;
    }
    // Any integer text counts, hexadecimal included, so "2" and "-1" are true and "$0" is false.
    // The words above get no trimming, whereas the integer parser accepts leading spaces: " 1"
    // converts and " true" does not.
    int64_t I = 0;
    if (TryStrToInt64(S, I)) {
        Value = I != 0;
        return true;
    }
    return false;
}

bool StrToBool(const QString& S)
{
    return ConvertOrRaise<bool>(
        S, [](const QString& X, bool& V) { return TryStrToBool(X, V); }, "boolean");
}

bool StrToBoolDef(const QString& S, bool Default)
{
    return ConvertOrDefault<bool>(
        S, [](const QString& X, bool& V) { return TryStrToBool(X, V); }, Default);
}

QString BoolToStr(bool B, bool UseBoolStrs)
{
    if (UseBoolStrs)
        return B ? QStringLiteral("True") : QStringLiteral("False");
    // TryStrToBool reads both of these back, as it does the two words.
    return B ? QStringLiteral("-1") : QStringLiteral("0");
}

// ---------------------------------------------------------------------------
// Floats

namespace {

// Turns the text into the plain ASCII form std::from_chars reads, or fails.
bool NormaliseFloatText(const QString& S, QChar Sep, std::string& Out)
{
    const QString T = Trim(S);
    qsizetype I = 0;
    const qsizetype N = T.size();
    Out.clear();
    // std::from_chars takes a leading minus but no plus, so a plus is consumed without being
    // copied.
    if (I < N && (T[I] == QLatin1Char('-') || T[I] == QLatin1Char('+'))) {
        if (T[I] == QLatin1Char('-'))
            Out += '-';
        ++I;
    }
    int MantissaDigits = 0;
    bool SeenSep = false;
    for (; I < N; ++I) {
        const QChar C = T[I];
        if (C.unicode() >= u'0' && C.unicode() <= u'9') {
            Out += char(C.unicode());
            ++MantissaDigits;
        } else if (C == Sep && !SeenSep) {
            Out += '.';
            SeenSep = true;
        } else {
            // Anything else ends the mantissa, a second separator too. Unless it starts an
            // exponent, it is still unread at the end and fails the I == N test, as the comma in
            // "1,234.5" does under a "." separator.
            break;
        }
    }
    // Digits may stand on either side of the separator, so ".5" and "5." pass, but a lone "." does
    // not.
    if (MantissaDigits == 0)
        return false;
    if (I < N && (T[I] == QLatin1Char('e') || T[I] == QLatin1Char('E'))) {
        Out += 'e';
        ++I;
        if (I < N && (T[I] == QLatin1Char('-') || T[I] == QLatin1Char('+'))) {
            Out += char(T[I].unicode());
            ++I;
        }
        int ExpDigits = 0;
        for (; I < N && T[I].unicode() >= u'0' && T[I].unicode() <= u'9'; ++I) {
            Out += char(T[I].unicode());
            ++ExpDigits;
        }
        if (ExpDigits == 0)
            return false;
    }
    return I == N;
}

template <typename F> bool ParseFloat(const QString& S, F& Value, QChar Sep)
{
    std::string Text;
    if (!NormaliseFloatText(S, Sep, Text))
        return false;
    F V{};
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), V, std::chars_format::general);
    // A value beyond the range of F is an error too, so "1E400" fails as a double instead of
    // becoming infinity. Value is set only after this test.
    if (R.ec != std::errc() || R.ptr != Text.data() + Text.size())
        return false;
    Value = V;
    return true;
}

// Rounds to Precision significant digits in scientific form, then lays the digits out again.
// 1234.5 at precision 15 gives Digits "12345" and Exp 3, so four digits go before the separator:
// "1234.5".
template <typename F> QString FormatGeneral(F Value, int Precision, QChar Sep)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal to zero as well, so it loses its sign here.
    if (Value == 0)
        return QStringLiteral("0");
    char Buf[80];
    const auto R = std::to_chars(Buf, Buf + sizeof(Buf), Value, std::chars_format::scientific, Precision - 1);
    const std::string Sci(Buf, R.ptr); // "-d.ddddde+XX"
    const std::size_t EPos = Sci.find('e');
    const bool Negative = Sci[0] == '-';
    std::string Digits;
    for (std::size_t K = Negative ? 1 : 0; K < EPos; ++K)
        if (Sci[K] != '.')
            Digits += Sci[K];
    // Read after rounding, which can raise it: 999999999999999.9 at precision 15 rounds to
    // 1.00000000000000e+15, so Exp is 15 and the result is "1E15".
    const int Exp = std::atoi(Sci.c_str() + EPos + 1);
    // Trailing zeros carry no value once Exp is known; one digit is kept because the layouts below
    // need it.
    while (Digits.size() > 1 && Digits.back() == '0')
        Digits.pop_back();

    QString Out;
    if (Negative)
        Out += QLatin1Char('-');
    if (Exp < Precision && Exp >= -5) {
        if (Exp >= 0) {
            const std::size_t IntLen = std::size_t(Exp) + 1;
            // The digits end before the units place, so the stripped zeros return: 1200 has Digits
            // "12" and IntLen 4, which adds two.
            if (Digits.size() <= IntLen) {
                Out += QString::fromLatin1(Digits) +
                       QString(qsizetype(IntLen - Digits.size()), QLatin1Char('0'));
            } else {
                Out += QString::fromLatin1(Digits.substr(0, IntLen)) + Sep +
                       QString::fromLatin1(Digits.substr(IntLen));
            }
        } else {
            // For 0.00001 Exp is -5, so four zeros stand between the separator and the digit.
            Out += QLatin1Char('0') + QString(Sep) + QString(qsizetype(-Exp - 1), QLatin1Char('0')) +
                   QString::fromLatin1(Digits);
        }
    } else {
        Out += QLatin1Char(Digits[0]);
        if (Digits.size() > 1)
            Out += Sep + QString::fromLatin1(Digits.substr(1));
        Out += QLatin1Char('E');
        Out += QString::number(Exp);
    }
    return Out;
}

} // namespace

bool TryStrToFloat(const QString& S, double& Value)
{
    return ParseFloat(S, Value, FormatSettings().DecimalSeparator);
}

bool TryStrToFloat(const QString& S, float& Value)
{
    return ParseFloat(S, Value, FormatSettings().DecimalSeparator);
}

bool TryStrToFloat(const QString& S, long double& Value)
{
    return ParseFloat(S, Value, FormatSettings().DecimalSeparator);
}

bool TryStrToFloat(const QString& S, double& Value, QChar DecimalSeparator)
{
    return ParseFloat(S, Value, DecimalSeparator);
}

bool TryStrToFloat(const QString& S, float& Value, QChar DecimalSeparator)
{
    return ParseFloat(S, Value, DecimalSeparator);
}

bool TryStrToFloat(const QString& S, long double& Value, QChar DecimalSeparator)
{
    return ParseFloat(S, Value, DecimalSeparator);
}

double StrToFloat(const QString& S)
{
    // The lambda's parameter types choose the double overload of TryStrToFloat, a name that could
    // not be passed by itself.
    return ConvertOrRaise<double>(
        S, [](const QString& X, double& V) { return TryStrToFloat(X, V); }, "floating point");
}

double StrToFloatDef(const QString& S, double Default)
{
    return ConvertOrDefault<double>(
        S, [](const QString& X, double& V) { return TryStrToFloat(X, V); }, Default);
}

QString FloatToStr(double Value)
{
    return FormatGeneral(Value, 15, FormatSettings().DecimalSeparator);
}

QString FloatToStr(float Value)
{
    // Seven digits hide the binary error of a float: 0.1f prints as "0.1", where 15 digits would
    // show 0.100000001490116.
    return FormatGeneral(Value, 7, FormatSettings().DecimalSeparator);
}

QString FloatToStr(long double Value)
{
    return FormatGeneral(Value, 18, FormatSettings().DecimalSeparator);
}

QString FloatToStr(double Value, QChar DecimalSeparator)
{
    return FormatGeneral(Value, 15, DecimalSeparator);
}

// ---------------------------------------------------------------------------
// File-name pieces

bool IsPathDelimiter(QChar C)
{
    return C == QLatin1Char('/') || C == QLatin1Char('\\');
}

namespace {
// Index of the last separator or drive colon, or -1.
qsizetype LastNameDelimiter(const QString& Path)
{
    for (qsizetype I = Path.size() - 1; I >= 0; --I)
        if (IsPathDelimiter(Path[I]) || Path[I] == QLatin1Char(':'))
            return I;
    return -1;
}

// Index of the extension's ".", or -1.
qsizetype ExtensionDot(const QString& Path)
{
    for (qsizetype I = Path.size() - 1; I >= 0; --I) {
        if (Path[I] == QLatin1Char('.'))
            return I;
        // The scan stops at the end of the name, so a dot in a folder is no extension:
        // "maps.d/readme" gives -1. A name's leading dot does count, which makes the whole of
        // ".config" an extension.
        if (IsPathDelimiter(Path[I]) || Path[I] == QLatin1Char(':'))
            return -1;
    }
    return -1;
}
} // namespace

QString ExtractFileName(const QString& Path)
{
    // Without a delimiter the index is -1, and adding 1 makes the whole path the name;
    // ExtractFilePath then returns an empty text by the same sum.
    return Path.mid(LastNameDelimiter(Path) + 1);
}

QString ExtractFilePath(const QString& Path)
{
    return Path.left(LastNameDelimiter(Path) + 1);
}

QString ExtractFileDir(const QString& Path)
{
    QString Dir = ExtractFilePath(Path);
    // A root keeps its separator, since "/" and "C:/" would mean something else without it;
    // "/maps/" becomes "/maps".
    if (Dir.size() > 1 && IsPathDelimiter(Dir.back()) && Dir[Dir.size() - 2] != QLatin1Char(':'))
        Dir.chop(1);
    return Dir;
}

QString ExtractFileExt(const QString& Path)
{
    const qsizetype Dot = ExtensionDot(Path);
    return Dot < 0 ? QString() : Path.mid(Dot);
}

QString ChangeFileExt(const QString& Path, const QString& Ext)
{
    const qsizetype Dot = ExtensionDot(Path);
    // Ext brings its own dot: "a.txt" with ".bak" gives "a.bak". A name without an extension gets
    // Ext appended, and an empty Ext removes the old one.
    return (Dot < 0 ? Path : Path.left(Dot)) + Ext;
}

QString IncludeTrailingPathDelimiter(const QString& Path)
{
    // An empty path does not count as ending in a separator, so it becomes "/".
    if (!Path.isEmpty() && IsPathDelimiter(Path.back()))
        return Path;
    return Path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString& Path)
{
    if (!Path.isEmpty() && IsPathDelimiter(Path.back()))
        return Path.left(Path.size() - 1);
    return Path;
}

} // namespace trv
