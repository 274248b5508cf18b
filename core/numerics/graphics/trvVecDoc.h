#pragma once

// A small vector drawing: a design size in pixels and an ordered list of
// drawing commands (clear, polygon, text). Coordinates are either pixels of
// the design size ("12px" or "12") or percentages of the target ("50%"), so
// one document can be drawn at any size (see trvBitmap32VecDocRenderer).

#include "trvColor.h"
#include "trvNullable.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace trv {

// A length or coordinate; exactly one of the two parts holds a value in every
// number this unit makes.
struct TVecNum
{
    TNullable<float> Pcnt; // percent of the target's width or height
    TNullable<float> Px;   // pixels of the document's design size

    // "50%" is a percentage, "12px" and "12" are pixels (suffixes match with
    // their case). The number is read with "." as the decimal separator.
    // EInvalidOperation "Specified point value is not a valid number".
    static TVecNum Create(const QString& Val);
    // EInvalidOperation unless exactly one of the two holds a value.
    static TVecNum Create(const TNullable<float>& APcnt, const TNullable<float>& APx);
    static TVecNum Create(float APx);
};

TVecNum VecNum(const QString& Val);
TVecNum VecNum(const TNullable<float>& Pcnt, const TNullable<float>& Px);
TVecNum VecNum(float Px);

struct TNumPoint
{
    TVecNum X;
    TVecNum Y;

    static TNumPoint Create(const QString& AX, const QString& AY);
    static TNumPoint Create(const TVecNum& AX, const TVecNum& AY);
};

using TNumPoints = std::vector<TNumPoint>;

// Which point of a positioned item's box lies at its position.
enum THAlign
{
    haLeft,
    haCenter,
    haRight
};
enum TVAlign
{
    vaTop,
    vaCenter,
    vaBottom
};

class TVectorItem;

class TVectorDoc
{
public:
    TVectorDoc() = default;
    TVectorDoc(int32_t AWidth, int32_t AHeight) : Width(AWidth), Height(AHeight) {}
    TVectorDoc(const TVectorDoc&) = delete;
    TVectorDoc& operator=(const TVectorDoc&) = delete;
    ~TVectorDoc();

    // Appends a command and hands back a reference to it for chained setters.
    template <typename T> T& Add(std::unique_ptr<T> Item)
    {
        T& Ref = *Item;
        Commands.push_back(std::move(Item));
        return Ref;
    }

    int32_t Width = 0; // design size in pixels
    int32_t Height = 0;
    std::vector<std::unique_ptr<TVectorItem>> Commands; // drawing order, owned
};

// The base of every command. A plain TVectorItem draws nothing. Making a
// command does not add it to its document: the caller appends it to Commands.
class TVectorItem
{
public:
    explicit TVectorItem(TVectorDoc* ADoc) : Doc(ADoc) {}
    virtual ~TVectorItem() = default;
    TVectorItem(const TVectorItem&) = delete;
    TVectorItem& operator=(const TVectorItem&) = delete;

    TVectorItem& SetFillColor(TColor32 Color);
    TVectorItem& SetFillColor(const TNullable<TColor32>& Color);
    TVectorItem& SetStrokeColor(TColor32 Color);
    TVectorItem& SetStrokeColor(const TNullable<TColor32>& Color);
    TVectorItem& SetStrokeSize(int32_t Size);

    TVectorDoc* Doc; // not owned
    TNullable<TColor32> FillColor;
    TNullable<TColor32> StrokeColor;
    int32_t StrokeSize = 0; // outline width in pixels
};

// A command placed at a position with a size and an alignment.
class TRelativeVectorItem : public TVectorItem
{
public:
    using TVectorItem::TVectorItem;

    TRelativeVectorItem& SetPos(const TVecNum& AX, const TVecNum& AY);
    TRelativeVectorItem& SetSize(const TVecNum& AWidth, const TVecNum& AHeight);
    TRelativeVectorItem& SetAlign(THAlign AHAlign, TVAlign AVAlign);
    TRelativeVectorItem& SetHAlign(THAlign AHAlign);
    TRelativeVectorItem& SetVAlign(TVAlign AVAlign);

    TVecNum X;
    TVecNum Y;
    THAlign HAlign = haLeft;
    TVAlign VAlign = vaTop;
    TVecNum Width;
    TVecNum Height;
};

class TPolygonItem : public TVectorItem
{
public:
    using TVectorItem::TVectorItem;

    // Points from a text of blank-separated "x,y" pairs, e.g.
    // "256,53 256,256 203,203". Fails with EInvalidOperation "Split point
    // value must have two entries" for a pair without exactly one comma, with
    // an empty message for a text without pairs, or with the number error;
    // a failure leaves the previous points.
    TPolygonItem& SetPoints(const QString& APoints);
    TPolygonItem& SetPoints(const TNumPoints& APoints);

    TNumPoints Points;
};

class TClearItem : public TVectorItem
{
public:
    using TVectorItem::TVectorItem;

    TClearItem& SetColor(TColor32 AColor);

    TColor32 Color = 0;
};

// A line of text drawn in the fill colour; its position is the point of the
// text's box that the alignment names.
class TTextItem : public TRelativeVectorItem
{
public:
    using TRelativeVectorItem::TRelativeVectorItem;

    TTextItem& SetText(const QString& AText);
    // Size in points; -1 takes the font's pixel height from Height.
    TTextItem& SetFont(const QString& AFontName, int32_t ASize);

    QString Text;
    QString FontName;
    int32_t FontSize = 0;
};

} // namespace trv
