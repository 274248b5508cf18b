/*
 * Builds the in-memory description of a vector drawing; nothing is drawn here. Coordinates given
 * as text pass through TVecNum::Create, which sorts them by suffix into a percent or a pixel part,
 * and end up in polygon points or in an item's position and size. The setters store what they are
 * given and return the item itself, so calls can be chained. Text or number pairs that cannot be
 * used raise EInvalidOperation before an item is changed.
 */
#include "trvVecDoc.h"

#include "trvString.h"

namespace trv {

namespace {

float ParseVecNumber(const QString& Text)
{
    // The texts are written in code and pair numbers with ",", so the decimal
    // separator is "." whatever the process number format says.
    float Value = 0;
    // A text that does not parse raises here, so a bad coordinate cannot slip through as the
    // initial 0.
    if (!TryStrToFloat(Text, Value, QLatin1Char('.')))
        throw EInvalidOperation(QStringLiteral("Specified point value is not a valid number"));
    return Value;
}

} // namespace

// ---------------------------------------------------------------------------
// TVecNum

TVecNum TVecNum::Create(const QString& Val)
{
    // The suffix is cut off before parsing: "50%" passes "50" on and fills Pcnt, "12px" passes
    // "12" on and fills Px. A text such as "12PX" matches neither suffix and goes whole, letters
    // included, to ParseVecNumber.
    TVecNum Result;
    if (Val.endsWith(QLatin1Char('%')))
        Result.Pcnt.SetValue(ParseVecNumber(Val.left(Val.size() - 1)));
    else if (Val.endsWith(QLatin1String("px")))
        Result.Px.SetValue(ParseVecNumber(Val.left(Val.size() - 2)));
    else
        Result.Px.SetValue(ParseVecNumber(Val));
    return Result;
}

TVecNum TVecNum::Create(const TNullable<float>& APcnt, const TNullable<float>& APx)
{
    // Both checks come before anything is built, so the plain copies below keep the rule that
    // exactly one part is set.
    if (!APcnt.HasValue() && !APx.HasValue())
        throw EInvalidOperation(QStringLiteral("Neither pcnt or px values are set (one must be set)"));
    if (APcnt.HasValue() && APx.HasValue())
        throw EInvalidOperation(
            QStringLiteral("Pcnt and px values are both specified (only one may be set)"));
    TVecNum Result;
    Result.Pcnt = APcnt;
    Result.Px = APx;
    return Result;
}

TVecNum TVecNum::Create(float APx)
{
    TVecNum Result;
    Result.Px.SetValue(APx);
    return Result;
}

TVecNum VecNum(const QString& Val)
{
    return TVecNum::Create(Val);
}

TVecNum VecNum(const TNullable<float>& Pcnt, const TNullable<float>& Px)
{
    return TVecNum::Create(Pcnt, Px);
}

TVecNum VecNum(float Px)
{
    return TVecNum::Create(Px);
}

// ---------------------------------------------------------------------------
// TNumPoint

TNumPoint TNumPoint::Create(const QString& AX, const QString& AY)
{
    // The two axes are converted independently, so a point may mix units, such as "50%" across and
    // "12px" down.
    return Create(VecNum(AX), VecNum(AY));
}

TNumPoint TNumPoint::Create(const TVecNum& AX, const TVecNum& AY)
{
    TNumPoint Result;
    Result.X = AX;
    Result.Y = AY;
    return Result;
}

// ---------------------------------------------------------------------------
// TVectorDoc

TVectorDoc::~TVectorDoc() = default;

// ---------------------------------------------------------------------------
// TVectorItem

TVectorItem& TVectorItem::SetFillColor(TColor32 Color)
{
    // The result is typed as the base TVectorItem, so in a chain the setters of a derived item
    // must come first: SetText, then SetPos, then SetFillColor.
    FillColor.SetValue(Color);
    return *this;
}

TVectorItem& TVectorItem::SetFillColor(const TNullable<TColor32>& Color)
{
    // Assigns the whole nullable, so passing one without a value clears a colour set earlier,
    // which the plain TColor32 overload cannot do.
    FillColor = Color;
    return *this;
}

TVectorItem& TVectorItem::SetStrokeColor(TColor32 Color)
{
    StrokeColor.SetValue(Color);
    return *this;
}

TVectorItem& TVectorItem::SetStrokeColor(const TNullable<TColor32>& Color)
{
    StrokeColor = Color;
    return *this;
}

TVectorItem& TVectorItem::SetStrokeSize(int32_t Size)
{
    StrokeSize = Size;
    return *this;
}

// ---------------------------------------------------------------------------
// TRelativeVectorItem

TRelativeVectorItem& TRelativeVectorItem::SetPos(const TVecNum& AX, const TVecNum& AY)
{
    X = AX;
    Y = AY;
    return *this;
}

TRelativeVectorItem& TRelativeVectorItem::SetSize(const TVecNum& AWidth, const TVecNum& AHeight)
{
    Width = AWidth;
    Height = AHeight;
    return *this;
}

TRelativeVectorItem& TRelativeVectorItem::SetAlign(THAlign AHAlign, TVAlign AVAlign)
{
    HAlign = AHAlign;
    VAlign = AVAlign;
    return *this;
}

TRelativeVectorItem& TRelativeVectorItem::SetHAlign(THAlign AHAlign)
{
    HAlign = AHAlign;
    return *this;
}

TRelativeVectorItem& TRelativeVectorItem::SetVAlign(TVAlign AVAlign)
{
    VAlign = AVAlign;
    return *this;
}

// ---------------------------------------------------------------------------
// TPolygonItem

TPolygonItem& TPolygonItem::SetPoints(const QString& APoints)
{
    const TStringDynArray PointTexts = SplitString(APoints, QLatin1Char(' '), false);
    if (PointTexts.empty())
        throw EInvalidOperation(QString());

    // Points are gathered in a local list and moved into the item only after the last pair has
    // parsed; filling the member directly would leave a half-read polygon after an error.
    TNumPoints NewPoints;
    NewPoints.reserve(PointTexts.size());
    for (const QString& PointText : PointTexts) {
        const TStringDynArray Parts = SplitString(PointText, QLatin1Char(','), false);
        // "256,53" gives two parts and becomes one point with 256 and 53 pixels; "1,2,3" gives
        // three and is refused.
        if (Parts.size() != 2)
            throw EInvalidOperation(QStringLiteral("Split point value must have two entries"));
        NewPoints.push_back(TNumPoint::Create(Parts[0], Parts[1]));
    }
    Points = std::move(NewPoints);
    return *this;
}

// Takes the list as it is: unlike the text overload, it accepts an empty one, which removes the
// points.
TPolygonItem& TPolygonItem::SetPoints(const TNumPoints& APoints)
{
    Points = APoints;
    return *this;
}

// ---------------------------------------------------------------------------
// TClearItem

TClearItem& TClearItem::SetColor(TColor32 AColor)
{
    Color = AColor;
    return *this;
}

// ---------------------------------------------------------------------------
// TTextItem

TTextItem& TTextItem::SetText(const QString& AText)
{
    Text = AText;
    return *this;
}

TTextItem& TTextItem::SetFont(const QString& AFontName, int32_t ASize)
{
    // The size is stored unchecked, so the special value -1 reaches the drawing code unchanged; an
    // item using it also needs a Height from SetSize.
    FontName = AFontName;
    FontSize = ASize;
    return *this;
}

} // namespace trv
