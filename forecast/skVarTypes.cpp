/*
 * Builds the list of variable types from XML elements and answers lookups by reference name. Load
 * appends one immutable object per "type" element, and the lookups scan that list from the front,
 * so the order of registration decides between types that share a name. GetSkVarName reads the
 * process-wide registry, which must be loaded first, or it just returns the name it was given.
 */
#include "skVarTypes.h"

#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <QDomElement>

namespace sk {

namespace {

constexpr trv::TColor32 OpaqueBlack = 0xFF000000u;

} // namespace

TSkVarType::TSkVarType(QString ID, QString Name, QString ForecastName, QString HistoricalName,
                       QString ForecastUnits, QString HistoricalUnits, QStringList RefNames,
                       QString DefaultForecastLegend, QString DefaultHistoricalLegend, QString HistoricalType,
                       bool UseSplitBgColor, trv::TColor32 SplitBgColor1, trv::TColor32 SplitBgColor2)
    : FID(std::move(ID)), FName(std::move(Name)), FForecastName(std::move(ForecastName)),
      FHistoricalName(std::move(HistoricalName)), FForecastUnits(std::move(ForecastUnits)),
      FHistoricalUnits(std::move(HistoricalUnits)), FRefNames(std::move(RefNames)),
      FDefaultForecastLegend(std::move(DefaultForecastLegend)),
      FDefaultHistoricalLegend(std::move(DefaultHistoricalLegend)),
      FHistoricalType(std::move(HistoricalType)), FUseSplitBgColor(UseSplitBgColor),
      FSplitBgColor1(SplitBgColor1), FSplitBgColor2(SplitBgColor2)
{}

TSkVarTypes& TSkVarTypes::Instance()
{
    // Built on the first call and shared from then on; C++ makes that construction thread-safe,
    // but nothing here locks later loads against lookups.
    static TSkVarTypes instance;
    return instance;
}

void TSkVarTypes::LoadFromNode(const QDomNode& Node)
{
    Instance().Load(Node);
}

void TSkVarTypes::Load(const QDomNode& Node)
{
    for (QDomNode child = Node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement() || child.nodeName() != QLatin1String("type"))
            continue;
        const QDomElement e = child.toElement();
        auto attr = [&](const char* name) { return e.attribute(QLatin1String(name)); };
        // The attribute's presence decides, not its content: an empty one splits into a single
        // part and raises below.
        bool split = e.hasAttribute(QStringLiteral("chartBgSplitColors"));
        trv::TColor32 color1 = OpaqueBlack;
        trv::TColor32 color2 = OpaqueBlack;
        if (split) {
            const QStringList parts = attr("chartBgSplitColors").split(QLatin1Char(','));
            if (parts.size() != 2)
                throw trv::Exception(QStringLiteral("Invalid Split Color String"));
            color1 = trv::StringToColor32(parts[0]);
            color2 = trv::StringToColor32(parts[1]);
        }
        // Empty items (a missing attribute, doubled blanks) are no names: an
        // empty one would make GetVarType("") find this type.
        const QStringList refNames = attr("refNames").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Reached only when the colours parsed, so a failing element adds nothing. Each type has
        // its own heap object, so pointers handed out by GetVarType stay valid when the vector
        // grows. Loading the same node twice adds second entries, which lookups never reach.
        FItems.push_back(std::make_unique<TSkVarType>(
            attr("id"), attr("name"), attr("forecastName"), attr("historicalName"), attr("forecastUnits"),
            attr("historicalUnits"), refNames, attr("forecastLegend"), attr("historicalLegend"),
            attr("historicalType"), split, color1, color2));
    }
}

const TSkVarType* TSkVarTypes::GetVarType(const QString& VarName) const
{
    for (const auto& item : FItems) {
        for (const QString& ref : item->RefNames()) {
            if (trv::SameText(ref, VarName))
                return item.get();
        }
    }
    return nullptr;
}

const TSkVarType* TSkVarTypes::GetHistoricalVarType(const QString& VarName) const
{
    const TSkVarType* found = GetVarType(VarName);
    if (!found)
        return nullptr;
    // HistoricalType is matched against reference names, not IDs, and only one step is followed.
    // If it is empty or unknown, the type found first serves the historical view too.
    const TSkVarType* historical = GetVarType(found->HistoricalType());
    return historical ? historical : found;
}

QString GetSkVarName(const QString& Name)
{
    const TSkVarType* type = TSkVarTypes::Instance().GetVarType(Name);
    return type ? type->Name() : Name;
}

} // namespace sk
