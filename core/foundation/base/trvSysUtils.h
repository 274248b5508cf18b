#pragma once

// The small platform layer every library stands on: the exception hierarchy,
// the process number format, A-to-Z case helpers, trimming and the text/number
// conversions. Texts are compared and folded only for the letters A to Z.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>

namespace trv {

// ---------------------------------------------------------------------------
// Exceptions

// Root of every exception the system raises. Carries a QString message;
// what() gives it as UTF-8.
class Exception : public std::exception
{
public:
    explicit Exception(const QString& Msg);
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

class EArgumentException : public Exception
{
public:
    using Exception::Exception;
};

class EArgumentNilException : public EArgumentException
{
public:
    using EArgumentException::EArgumentException;
};

class EArgumentOutOfRangeException : public EArgumentException
{
public:
    using EArgumentException::EArgumentException;
};

class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// An index outside the range an operation allows.
class ERangeError : public Exception
{
public:
    using Exception::Exception;
};

// A checked cast to a class the object is not of.
class EInvalidCast : public Exception
{
public:
    EInvalidCast() : Exception(QStringLiteral("Invalid class typecast")) {}
};

class ENotSupportedException : public Exception
{
public:
    using Exception::Exception;
};

class ENotImplemented : public Exception
{
public:
    using Exception::Exception;
};

// Silent abort of an operation (a cancelled request, a user's "stop").
class EAbort : public Exception
{
public:
    using Exception::Exception;
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

class EFileNotFoundException : public Exception
{
public:
    using Exception::Exception;
};

class EDirectoryNotFoundException : public Exception
{
public:
    using Exception::Exception;
};

// Input/output failure with the system's error number (0 when unknown).
class EInOutError : public Exception
{
public:
    explicit EInOutError(const QString& Msg, int ErrorCode = 0) : Exception(Msg), FErrorCode(ErrorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

// The system's words for the errno value Error ("No space left on device").
QString SystemErrorText(int Error);

// An operating-system call failed; ErrorCode is its errno (0 when unknown).
class EOSError : public Exception
{
public:
    explicit EOSError(const QString& Msg, int ErrorCode = 0) : Exception(Msg), FErrorCode(ErrorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

class EStreamError : public Exception
{
public:
    using Exception::Exception;
};

class EFCreateError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

class EFOpenError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

class EReadError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

// Errors keep their cause: where a fixed message stands for a failure, the
// failure itself travels nested in it (std::throw_with_nested). These read
// the chain back. The message of any std::exception is its what() text.
QString ExceptionMessage(const std::exception& E);
// The messages of the exceptions nested in E, outermost first; empty when E
// carries no cause.
QStringList ExceptionCauses(const std::exception& E);
// E's message followed by each cause on a line of its own.
QString MessageWithCauses(const std::exception& E);
// The causes of E that its message does not already quote (a message that
// says "… : <cause>" tells it once).
QStringList UntoldCauses(const std::exception& E);
// Raises Outer with the text Cause nested in it as an Exception: for a fixed
// message whose cause is known as text (a device's error string).
template <typename E> [[noreturn]] void RaiseWithCause(const E& Outer, const QString& Cause)
{
    try {
        throw Exception(Cause);
    } catch (...) {
        std::throw_with_nested(Outer);
    }
}

// A notify handler: takes the object that sends the notification (any object
// pointer converts to void*; receivers mostly ignore it).
using TNotifyEvent = std::function<void(void* Sender)>;

// ---------------------------------------------------------------------------
// The process number format

// What "the process's (user's) number format" means on this platform. One
// object for the process; tests may change it (see TFormatSettingsGuard).
struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
};

// The one process-wide number format.
TFormatSettings& FormatSettings();

// Restores the process number format when it goes out of scope.
class TFormatSettingsGuard
{
public:
    TFormatSettingsGuard() : FSaved(FormatSettings()) {}
    ~TFormatSettingsGuard() { FormatSettings() = FSaved; }
    TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
    TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

private:
    TFormatSettings FSaved;
};

// ---------------------------------------------------------------------------
// Case and trimming (only A to Z fold; only codes <= 32 trim)

QChar UpCase(QChar C);
QChar LoCase(QChar C);
QString UpperCase(const QString& S);
QString LowerCase(const QString& S);
bool SameText(const QString& A, const QString& B);
// Compares after folding a-z to A-Z; negative, zero or positive.
int CompareText(const QString& A, const QString& B);
// Exact, ordinal comparison; negative, zero or positive.
int CompareStr(const QString& A, const QString& B);
bool SameStr(const QString& A, const QString& B);
// Whether S starts / ends with Sub, folding only A to Z.
bool StartsText(const QString& Sub, const QString& S);
bool EndsText(const QString& Sub, const QString& S);

QString Trim(const QString& S);
QString TrimLeft(const QString& S);
QString TrimRight(const QString& S);

// ---------------------------------------------------------------------------
// Conversions

// "true"/"false" in any case, or an integer (non-zero is true).
bool TryStrToBool(const QString& S, bool& Value);
bool StrToBool(const QString& S); // EConvertError
bool StrToBoolDef(const QString& S, bool Default);
QString BoolToStr(bool B, bool UseBoolStrs = false); // "-1"/"0", or "True"/"False"

// Decimal integers with an optional sign and leading blanks; "$" or "0x"
// introduce hexadecimal digits.
bool TryStrToInt(const QString& S, int32_t& Value);
int32_t StrToInt(const QString& S); // EConvertError
int32_t StrToIntDef(const QString& S, int32_t Default);
bool TryStrToInt64(const QString& S, int64_t& Value);
int64_t StrToInt64(const QString& S); // EConvertError
int64_t StrToInt64Def(const QString& S, int64_t Default);
QString IntToStr(int64_t Value);
// Upper-case hexadecimal, padded with zeros to Digits.
QString IntToHex(uint64_t Value, int Digits);

// Floats in the process number format: blanks around, a sign, digits with
// the decimal separator, an optional exponent with E or e. No thousands
// separators, no "inf" or "nan".
bool TryStrToFloat(const QString& S, double& Value);
bool TryStrToFloat(const QString& S, float& Value);
bool TryStrToFloat(const QString& S, long double& Value);
double StrToFloat(const QString& S); // EConvertError
double StrToFloatDef(const QString& S, double Default);
// The same with an explicit decimal separator (e.g. "." for fixed formats).
bool TryStrToFloat(const QString& S, double& Value, QChar DecimalSeparator);
bool TryStrToFloat(const QString& S, float& Value, QChar DecimalSeparator);
bool TryStrToFloat(const QString& S, long double& Value, QChar DecimalSeparator);

// The shortest general form with 15 significant digits for double (7 for
// float, 18 for long double): fixed notation unless the exponent reaches the
// precision or the value is below 0.00001, then "1.5E-7" / "1E20". NaN gives
// "NAN", infinities "INF" and "-INF".
QString FloatToStr(double Value);
QString FloatToStr(float Value);
QString FloatToStr(long double Value);
QString FloatToStr(double Value, QChar DecimalSeparator);

// ---------------------------------------------------------------------------
// File-name pieces. "/" and "\\" are both read as separators and ":" ends a
// drive; separators that these add are "/".

bool IsPathDelimiter(QChar C);                // "/" or "\\"
QString ExtractFileName(const QString& Path); // after the last separator or ":"
QString ExtractFilePath(const QString& Path); // up to and with the last separator or ":"
QString ExtractFileDir(const QString& Path);  // ExtractFilePath without a trailing separator
QString ExtractFileExt(const QString& Path);  // from the name's last ".", with it
QString ChangeFileExt(const QString& Path, const QString& Ext);
QString IncludeTrailingPathDelimiter(const QString& Path); // "/" appended when missing
QString ExcludeTrailingPathDelimiter(const QString& Path); // one trailing separator removed

} // namespace trv
