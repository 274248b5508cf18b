#pragma once

// Colour keys: ordered lists of named colours (the classes of a basic palette
// calculator) with a one-line text form ("Dry":#FF0000FF),("Wet":#0000FFFF).

#include "trvColor.h"

#include <QString>

#include <memory>
#include <vector>

namespace gpn {

using trv::TColor32;

struct TColorKeyItem
{
    QString Name;
    TColor32 Color = 0;

    TColorKeyItem() = default;
    TColorKeyItem(const QString& AName, TColor32 AColor) : Name(AName), Color(AColor) {}

    bool operator==(const TColorKeyItem& Other) const = default;

    // ("name":#RRGGBBAA), the name C-style escaped.
    QString Serialize() const;
    // Reads exactly that form; every piece is checked within the text, so a
    // short or damaged item raises "Expected: ..." instead of reading on.
    void DeSerialize(const QString& Str);
};

using TColorKeyItems = std::vector<TColorKeyItem>;

class IColorKey
{
public:
    virtual ~IColorKey() = default;
    // The key's own list, in key order.
    virtual TColorKeyItems& GetColors() = 0;
    virtual QString Serialize() = 0;
    virtual void DeSerialize(const QString& Str) = 0;
};

using IColorKeyPtr = std::shared_ptr<IColorKey>;

class TColorKey : public IColorKey
{
public:
    TColorKeyItems& GetColors() override { return FColors; }
    // The items' texts joined by ",".
    QString Serialize() override;
    // Reads items while the text starts one ("(" and a double quote); any
    // other text ends the reading and keeps what was read. An item that has
    // started must be whole: a cut or damaged one raises.
    void DeSerialize(const QString& Str) override;

private:
    TColorKeyItems FColors;
};

class TColorKeyFactory
{
public:
    TColorKeyFactory() = delete;
    static IColorKeyPtr GetObject();
    static IColorKeyPtr GetObject(const TColorKeyItems& ColorKeys);
    // A copy of Source's items.
    static IColorKeyPtr GetObject(const IColorKeyPtr& Source);
    static IColorKeyPtr GetObject(const QString& Str);
};

// Shared by the key and class readers: the text at 0-based Pos begins an
// item, "(" followed by a double quote.
bool StartsColorItem(const QString& Str, qsizetype Pos);
// The 0-based index just after the quoted name that starts at Pos + 1, or
// raises when the quote does not close.
qsizetype ColorItemNameEnd(const QString& Str, qsizetype Pos);
// Checks "(" and the opening quote at the start of an item text.
void CheckColorItemStart(const QString& Str);
// Raises "Expected: <What>".
[[noreturn]] void ColorItemExpected(const QString& What);

} // namespace gpn
