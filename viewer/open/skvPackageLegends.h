#pragma once

// The legends a package holds as assets ("<variable>.xml"), read and parsed
// once, when the package source opens (on the thread that opens it): a draw
// makes its calculator from what was parsed and never reads the package, so
// a large legend costs its time once, not at every draw of every panel. A
// legend that cannot colour is known here, before any panel draws with it.
// Its colour lookup is made by its first draw, once, and shared by every
// later clone: a package may carry hundreds of legends, and the lookups of
// large gradients, a megabyte or more each, are kept only for the legends
// shown.

#include "gpnBaseColorCalculator.h"
#include "skvSkyrandelPackage.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace skv {

// A legend asset the package holds that is not used, and why.
struct TRefusedLegend
{
    QString Var;
    QString Reason;
};

class TPackageLegends
{
public:
    // Reads the legend asset of every variable the package lists. An asset
    // that cannot be used (over the asset limit, damaged, refused by the XML
    // reader, of no known kind, or unable to colour) gives no legend and is
    // listed in Refused with its reason. Heard is called before each asset
    // is read and before its colours are made; what it throws (a cancel, the
    // program's end) passes out as it is.
    static std::unique_ptr<const TPackageLegends> Read(const sk::TSkyrandelPackage& Package,
                                                       const std::function<void()>& Heard = {});

    // Whether the package holds a legend for the variable that can be used.
    bool Has(const QString& VarID) const { return FCalcs.contains(VarID); }
    // A calculator of the caller's own, sharing the legend's lookup; none
    // when the package holds no usable legend for the variable.
    gpn::IBaseColorCalculatorPtr CreateColorCalc(const QString& VarID) const;
    // The assets not used, in the order of the package's variables.
    const std::vector<TRefusedLegend>& Refused() const { return FRefused; }

private:
    QHash<QString, gpn::IBaseColorCalculatorPtr> FCalcs;
    std::vector<TRefusedLegend> FRefused;
};

} // namespace skv
