#include "skvImageUtils.h"

#include "gpnInterpolateImageCreator.h"
#include "idlbIdrisiImages.h"
#include "skvSkyrandelPackage.h"
#include "trvSysUtils.h"

namespace skv {

int32_t ClampMonthIndex(int32_t MonthIndex, int32_t Count, const QString& VarName)
{
    if (Count <= 0)
        throw trv::EArgumentOutOfRangeException(
            QStringLiteral("The variable \"%1\" has no months").arg(VarName));
    if (MonthIndex < 0)
        throw trv::EArgumentOutOfRangeException(
            QStringLiteral("Month index %1 is outside the month list of \"%2\"")
                .arg(MonthIndex)
                .arg(VarName));
    return std::min(MonthIndex, Count - 1);
}

std::unique_ptr<idl::TAbstractImage> CreateMonthImage(sk::TSkyrandelPackage& Package, const QString& VarName,
                                                      int32_t MonthIndex, bool UseCache)
{
    gpn::TRegridBuffers buffers;
    return CreateMonthImageMaker(Package, VarName, MonthIndex, UseCache)(buffers);
}

gpn::TRasterImageMaker CreateMonthImageMaker(sk::TSkyrandelPackage& Package, const QString& VarName,
                                             int32_t MonthIndex, bool UseCache)
{
    const trv::TIntegerArray months = Package.GetMonths(VarName);
    const int32_t month = months[size_t(ClampMonthIndex(MonthIndex, int32_t(months.size()), VarName))];
    // Checked as the open checked it: what reaches the regrid fits it.
    const sk::TVarMonthGrid grid = Package.ReadCheckedMonth(VarName, month, UseCache);
    // The grids are shared read-only: the package's cache may hold them too.
    // The image keeps the grid: values at points are read from it.
    return [grid](gpn::TRegridBuffers& Buffers) -> std::unique_ptr<idl::TAbstractImage> {
        return gpn::InterpolateAndCreateImageFromGrid({grid.Lats, grid.Lons, grid.Data}, -9999.0f, true,
                                                      Buffers);
    };
}

} // namespace skv
