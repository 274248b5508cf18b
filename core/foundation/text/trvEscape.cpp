#include "trvEscape.h"

#include "trvSysUtils.h"

namespace trv {

namespace {

struct TEscapePair
{
    char16_t Plain;
    char16_t Escaped; // the character written after the backslash
};

// Searched in this order in both directions.
constexpr TEscapePair EscapeTable[] = {{u'\\', u'\\'}, {u'\'', u'\''}, {u'"', u'"'}, {u'\t', u't'},
                                       {u'\n', u'n'},  {u'\r', u'r'},  {u'?', u'?'}};

} // namespace

QString CStyleEscape(const QString& S)
{
    QString R;
    R.reserve(S.size());
    for (const QChar C : S) {
        bool Escaped = false;
        for (const TEscapePair& P : EscapeTable) {
            if (C.unicode() == P.Plain) {
                R += QLatin1Char('\\');
                R += QChar(P.Escaped);
                Escaped = true;
                break;
            }
        }
        if (!Escaped)
            R += C;
    }
    return R;
}

QString CStyleUnescape(const QString& S)
{
    // Most texts hold no escape: they are handed back shared, not rebuilt a
    // character at a time (a legend of a thousand long labels spent a tenth
    // of its reading here).
    if (!S.contains(QLatin1Char('\\')))
        return S;
    QString R;
    R.reserve(S.size());
    for (qsizetype I = 0; I < S.size(); ++I) {
        if (S[I] != QLatin1Char('\\')) {
            R += S[I];
            continue;
        }
        if (I + 1 >= S.size())
            throw Exception(QStringLiteral("Unexpected end of string"));
        const char16_t Next = S[++I].unicode();
        bool Known = false;
        for (const TEscapePair& P : EscapeTable) {
            if (Next == P.Escaped) {
                R += QChar(P.Plain);
                Known = true;
                break;
            }
        }
        if (!Known)
            throw Exception(QStringLiteral("Unknown unescape char"));
    }
    return R;
}

int32_t CStyleEscapedGetEndIndex(const QString& S, int32_t StartIndex)
{
    if (StartIndex >= S.size())
        throw Exception(QStringLiteral("StartIndex is set at (or beyond) the end of the given string"));
    // A position before the text holds no quote either.
    if (StartIndex < 1 || S[StartIndex - 1] != QLatin1Char('"'))
        throw Exception(QStringLiteral("Specified StartIndex must point to a quote"));
    for (qsizetype I = StartIndex; I < S.size(); ++I) {
        if (S[I] == QLatin1Char('\\'))
            ++I;
        else if (S[I] == QLatin1Char('"'))
            return int32_t(I + 1);
    }
    throw Exception(QStringLiteral("End of string reached without finding closing quote"));
}

int32_t CStyleEscapedGetLength(const QString& S, int32_t StartIndex)
{
    return CStyleEscapedGetEndIndex(S, StartIndex) - StartIndex + 1;
}

} // namespace trv
