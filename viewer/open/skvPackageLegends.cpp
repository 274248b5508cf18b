#include "skvPackageLegends.h"

#include "skvLegendsDb.h"

namespace skv {

namespace {

// Raises for a legend that cannot colour, as its draws would: its colour at
// the ends and the middle of its range, asked as a draw's lookup asks it.
// The lookup itself is made by the legend's first draw and shared by every
// later clone: made here for every legend, a package of many large
// gradients held hundreds of megabytes of lookups at open for the few
// variables a user looks at.
void CheckColours(gpn::IBaseColorCalculator& Calc)
{
    float lo = 0, hi = 0;
    if (auto* ranged = dynamic_cast<gpn::IBaseMinMaxColorCalculator*>(&Calc)) {
        lo = ranged->GetMinVal();
        hi = ranged->GetMaxVal();
    }
    for (float v : {lo, lo + (hi - lo) / 2, hi})
        Calc.GetColor(v);
}

} // namespace

std::unique_ptr<const TPackageLegends> TPackageLegends::Read(const sk::TSkyrandelPackage& Package,
                                                             const std::function<void()>& Heard)
{
    auto legends = std::make_unique<TPackageLegends>();
    if (!Package.Info())
        return legends;
    // The description lists each variable once.
    for (const QString& var : Package.Info()->Vars) {
        const QString asset = var + QStringLiteral(".xml");
        if (!Package.HasAsset(asset))
            continue;
        // Heard between the steps, never inside a try: what it throws is
        // not a legend's fault.
        if (Heard)
            Heard();
        gpn::IBaseColorCalculatorPtr calc;
        try {
            // Read as it unpacks: one the XML step refuses is unpacked no further.
            const QDomDocument doc = Package.ReadAssetXml(asset, TLegendsDb::LegendXmlLimits);
            calc = TLegendsDb::ReadLegend(doc.documentElement());
        } catch (const std::exception& e) {
            legends->FRefused.push_back({var, QString::fromUtf8(e.what())});
            continue;
        }
        if (Heard)
            Heard();
        try {
            CheckColours(*calc);
        } catch (const std::exception& e) {
            legends->FRefused.push_back({var, QString::fromUtf8(e.what())});
            continue;
        }
        legends->FCalcs.insert(var, calc);
    }
    return legends;
}

gpn::IBaseColorCalculatorPtr TPackageLegends::CreateColorCalc(const QString& VarID) const
{
    const gpn::IBaseColorCalculatorPtr calc = FCalcs.value(VarID);
    return calc ? calc->Clone() : nullptr;
}

} // namespace skv
