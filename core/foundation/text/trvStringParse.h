#pragma once

// HTML colour texts: "#rgb" and "#rrggbb" (the "#" may be left out).

#include <QString>

#include <cstdint>

namespace trv {

class THTMLColorString
{
public:
    THTMLColorString() = default;
    explicit THTMLColorString(const QString& HTMLColorString);

    // Raises Exception "HTML color string is empty" or "Invalid HTML color
    // string"; a pair that is no hexadecimal number raises EConvertError.
    // The colour is unchanged when parsing fails.
    void Parse(const QString& Str);

    uint8_t Red() const { return FRed; }
    uint8_t Green() const { return FGreen; }
    uint8_t Blue() const { return FBlue; }

    // "#RRGGBB" (upper-case digits), without "#" unless IncHash.
    QString AsHTMLColor(bool IncHash) const;
    // 0x00BBGGRR.
    uint32_t AsDelphiColor() const;
    // 0xFFRRGGBB.
    uint32_t AsColor32() const;
    // The same four bytes as AsColor32.
    uint32_t AsGPColor() const;

    static uint32_t HTMLToColor(const QString& HTMLColorString);
    static uint32_t HTMLToColor32(const QString& HTMLColorString);
    static uint32_t HTMLToGPColor(const QString& HTMLColorString);

private:
    uint8_t FRed = 0;
    uint8_t FGreen = 0;
    uint8_t FBlue = 0;
};

} // namespace trv
