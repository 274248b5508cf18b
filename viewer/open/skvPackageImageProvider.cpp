#include "skvPackageImageProvider.h"

#include "skvImageUtils.h"
#include "skvSkyrandelPackage.h"
#include "trvSysUtils.h"

namespace skv {

std::unique_ptr<idl::TAbstractImage> TPackageImageProvider::GetImage(const QString& VarName,
                                                                     int32_t MonthIndex)
{
    if (!FPackage)
        throw trv::EInvalidOperation(QStringLiteral("No package holds the variable \"%1\"").arg(VarName));
    return CreateMonthImage(*FPackage, VarName, MonthIndex, true);
}

bool TPackageImageProvider::HasVar(const QString& VarName)
{
    return FPackage && FPackage->HasVar(VarName);
}

} // namespace skv
