/*
 * Converts an HTML colour text to three colour bytes and packs those bytes into 32-bit integers in
 * two channel orders. Text enters through Parse alone: the constructor and the static one-call
 * conversions rely on it, so they raise its exceptions too. The output methods only read the three
 * bytes.
 */
#include "trvStringParse.h"

#include "trvSysUtils.h"

namespace trv {

THTMLColorString::THTMLColorString(const QString& HTMLColorString)
{
    Parse(HTMLColorString);
}

void THTMLColorString::Parse(const QString& Str)
{
    if (Str.isEmpty())
        throw Exception(QStringLiteral("HTML color string is empty"));
    QString Digits = Str.startsWith(QLatin1Char('#')) ? Str.mid(1) : Str;
    // The short form doubles each digit, so "#1AF" becomes "11AAFF".
    if (Digits.size() == 3) {
        QString Doubled;
        for (const QChar C : Digits)
            Doubled += QString(2, C);
        Digits = Doubled;
    } else if (Digits.size() != 6) {
        throw Exception(QStringLiteral("Invalid HTML color string"));
    }
    const auto Pair = [&](int I) { return uint8_t(StrToInt(QLatin1Char('$') + Digits.mid(I * 2, 2))); };
    // All three pairs are converted before the first field is stored; storing them one by one
    // would leave a mixed colour when a later pair raises.
    const uint8_t R = Pair(0), G = Pair(1), B = Pair(2);
    FRed = R;
    FGreen = G;
    FBlue = B;
}

QString THTMLColorString::AsHTMLColor(bool IncHash) const
{
    return QString::asprintf("%s%.2X%.2X%.2X", IncHash ? "#" : "", FRed, FGreen, FBlue);
}

uint32_t THTMLColorString::AsDelphiColor() const
{
    // "#112233" gives 0x00332211.
    return uint32_t(FRed) | (uint32_t(FGreen) << 8) | (uint32_t(FBlue) << 16);
}

uint32_t THTMLColorString::AsColor32() const
{
    return 0xFF000000u | (uint32_t(FRed) << 16) | (uint32_t(FGreen) << 8) | uint32_t(FBlue);
}

uint32_t THTMLColorString::AsGPColor() const
{
    return AsColor32();
}

uint32_t THTMLColorString::HTMLToColor(const QString& HTMLColorString)
{
    return THTMLColorString(HTMLColorString).AsDelphiColor();
}

uint32_t THTMLColorString::HTMLToColor32(const QString& HTMLColorString)
{
    return THTMLColorString(HTMLColorString).AsColor32();
}

uint32_t THTMLColorString::HTMLToGPColor(const QString& HTMLColorString)
{
    return THTMLColorString(HTMLColorString).AsGPColor();
}

} // namespace trv
