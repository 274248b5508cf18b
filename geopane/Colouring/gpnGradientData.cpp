/*
 * Keeps gradient definitions as groups of colours and stores them as XML. A group's start and end
 * may be fixed values or stand for the minimum or maximum, so a definition is not tied to one
 * value range. CreateGradient supplies the range: it resolves both ends, spreads the group's
 * colours evenly between them and turns the resulting values into gradient locations.
 */
#include "gpnGradientData.h"

#include "gpnNumberText.h"

#include "trvFileReplacer.h"
#include "trvGR32Utils.h"
#include "trvXml.h"

#include <QFile>

namespace gpn {

using namespace trv;

namespace {

const QString kStartAt = QStringLiteral("startAtValue");
const QString kEndAt = QStringLiteral("endAtValue");

uint8_t ReadGradientChannel(const QString& Text)
{
    try {
        return uint8_t(StrToInt(Text) & 0xFF);
    } catch (const Exception& e) {
        // Rewrapped so that a bad number reaches callers as the same exception type as the other
        // colour errors.
        throw EGradientDataException(QStringLiteral("Comma-seperated color value is invalid: ") +
                                     e.Message());
    }
}

} // namespace

QString TStartEndAt::ToString() const
{
    switch (Kind) {
    case sekMin:
        return QStringLiteral("min");
    case sekMax:
        return QStringLiteral("max");
    case sekValue:
        // Four decimals are kept, so 1.23456 is saved as 1.2346 and loads as that.
        return FormatPointFloat("%.4f", Value);
    case sekNotSpecified:
        break;
    }
    return QString();
}

TStartEndAt TStartEndAt::FromString(const QString& Text)
{
    if (Text == QLatin1String("min"))
        return {sekMin, 0};
    if (Text == QLatin1String("max"))
        return {sekMax, 0};
    double value = 0;
    if (TryStrToFloatPointFirst(Text, value))
        return {sekValue, value};
    // Text that reads as none of these raises nothing here. The words are matched with their case,
    // so "Min" does not count as "min".
    return {};
}

QString GradientColorToString(TColor32 Color)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(GetRValue32(Color))
        .arg(GetGValue32(Color))
        .arg(GetBValue32(Color))
        .arg(GetAValue(Color));
}

TColor32 GradientColorFromString(const QString& Text)
{
    if (Text.length() <= 5)
        throw EGradientDataException(QStringLiteral("Color value length is invalid: ") + Text);
    if (Text.startsWith(QLatin1Char('#'))) {
        try {
            return StringToColor32(Text);
        } catch (const Exception& e) {
            throw EGradientDataException(QStringLiteral("Hex color value is invalid: ") + e.Message());
        }
    }
    const QStringList pieces = Text.split(QLatin1Char(','));
    if (pieces.size() != 3 && pieces.size() != 4)
        throw EGradientDataException(QStringLiteral("Comma-seperated color value is invalid"));
    // Three pieces mean an opaque colour: "10,20,30" gets alpha 255. Saving writes all four.
    const uint8_t alpha = pieces.size() == 4 ? ReadGradientChannel(pieces[3]) : 255;
    return Color32(ReadGradientChannel(pieces[0]), ReadGradientChannel(pieces[1]),
                   ReadGradientChannel(pieces[2]), alpha);
}

void TGradientGroup::SaveToNode(const QDomElement& Node) const
{
    XmlSetAttribute(Node, kStartAt, FStartAt.ToString());
    XmlSetAttribute(Node, kEndAt, FEndAt.ToString());
    for (TColor32 color : FColors)
        XmlSetChildText(Node, QStringLiteral("color"), GradientColorToString(color), false);
}

std::unique_ptr<TGradientGroup> TGradientGroup::LoadFromNode(const QDomElement& Node)
{
    auto group = std::make_unique<TGradientGroup>();
    group->FStartAt = TStartEndAt::FromString(Node.attribute(kStartAt));
    group->FEndAt = TStartEndAt::FromString(Node.attribute(kEndAt));
    // Node order is kept, because CreateGradient places the colours by their index.
    for (QDomElement child = Node.firstChildElement(QStringLiteral("color")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("color")))
        group->FColors.push_back(GradientColorFromString(child.text()));
    return group;
}

void TGradientData::SaveToText(QString& Text)
{
    const QDomDocument doc = XmlNewDocument(QStringLiteral("gradient"));
    const QDomElement root = doc.documentElement();
    for (const auto& group : FGroups)
        group->SaveToNode(XmlNewChild(root, QStringLiteral("group")).toElement());
    Text = doc.toString(2);
}

void TGradientData::SaveToFile(const QString& FileName)
{
    QString text;
    SaveToText(text);
    ReplaceFile(FileName, text.toUtf8());
}

void TGradientData::LoadFromText(const QString& Text)
{
    // Cleared before parsing: text that does not parse leaves no groups, and a bad colour in a
    // later group leaves the groups read before it.
    FGroups.clear();
    FFileName.clear();
    const QDomDocument doc = XmlParseDocument(Text.toUtf8(), QStringLiteral("gradient definition"));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("gradient"))
        throw EGradientDataException(QStringLiteral("Root node must be named \"gradient\""));
    for (QDomElement child = root.firstChildElement(QStringLiteral("group")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("group")))
        FGroups.push_back(TGradientGroup::LoadFromNode(child));
}

void TGradientData::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    // Raised before LoadFromText runs, so a file that cannot be opened leaves the present groups
    // and file name alone.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    LoadFromText(QString::fromUtf8(file.readAll()));
    // Set last because LoadFromText clears it; after a failed load it stays empty.
    FFileName = FileName;
}

// Builds a new gradient for MinVal..MaxVal. Stops are added group by group in list order and are
// not sorted here.
IGradientPtr TGradientData::CreateGradient(double MinVal, double MaxVal)
{
    if (FGroups.empty())
        throw EGradientDataException(QStringLiteral("No color groups have been added"));
    const IGradientPtr gradient = TGradientFactory::GetObject();
    const double span = MaxVal - MinVal;
    auto location = [&](double Value) {
        // Avoids dividing by a zero span: values up to the minimum go to location 0, larger ones
        // to 1. Otherwise, in 0..200, the value 50 gives 0.25 and 250 gives 1.25, as nothing is
        // clamped.
        if (span == 0)
            return Value <= MinVal ? 0.0f : 1.0f;
        return float((Value - MinVal) / span);
    };
    auto resolve = [&](const TStartEndAt& At) {
        switch (At.Kind) {
        case sekMin:
            return MinVal;
        case sekMax:
            return MaxVal;
        case sekValue:
            return At.Value;
        case sekNotSpecified:
            break;
        }
        // Reached for an end that was not specified, so such a group raises unless it was skipped
        // before being resolved.
        throw EGradientDataException(QStringLiteral("Not supported StartEndAtKind"));
    };
    for (const auto& group : FGroups) {
        // Groups wholly outside the range are dropped, judged by fixed ends only. A group that
        // overlaps in part keeps all its stops, some of them at locations below 0 or above 1.
        if (group->EndAt().Kind == sekValue && group->EndAt().Value < MinVal)
            continue;
        if (group->StartAt().Kind == sekValue && group->StartAt().Value > MaxVal)
            continue;
        const double start = resolve(group->StartAt());
        const double end = resolve(group->EndAt());
        const std::vector<TColor32>& colors = group->Colors();
        // Three colours from 0 to 100 get a step of 50 and sit at 0, 50 and 100. A single colour
        // sits at the start; the test also keeps the divisor from being zero.
        const double step = colors.size() > 1 ? (end - start) / double(colors.size() - 1) : 0.0;
        for (size_t i = 0; i < colors.size(); ++i)
            gradient->GetStops().emplace_back(colors[i], location(start + double(i) * step));
    }
    return gradient;
}

IGradientDataPtr TGradientDataFactory::GetObject()
{
    return std::make_shared<TGradientData>();
}

} // namespace gpn
