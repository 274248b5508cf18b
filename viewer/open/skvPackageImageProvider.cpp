/*
 * Answers image requests by passing them to the month image functions with the one package it was
 * given, checking first that there is a package.
 */
#include "skvPackageImageProvider.h"

#include "skvImageUtils.h"
#include "skvSkyrandelPackage.h"
#include "trvSysUtils.h"

namespace skv {

namespace {

void CheckProviderPackage(const sk::TSkyrandelPackage* Package, const QString& VarName)
{
    // Runs before the callers dereference the pointer; the variable's name goes into the message.
    if (!Package)
        throw trv::EInvalidOperation(QStringLiteral("No package holds the variable \"%1\"").arg(VarName));
}

} // namespace

std::unique_ptr<idl::TAbstractImage> TPackageImageProvider::GetImage(const QString& VarName,
                                                                     int32_t MonthIndex)
{
    CheckProviderPackage(FPackage, VarName);
    return CreateMonthImage(*FPackage, VarName, MonthIndex, true);
}

gpn::TRasterImageMaker TPackageImageProvider::GetImageMaker(const QString& VarName, int32_t MonthIndex)
{
    CheckProviderPackage(FPackage, VarName);
    return CreateMonthImageMaker(*FPackage, VarName, MonthIndex, true);
}

bool TPackageImageProvider::HasVar(const QString& VarName)
{
    // Without a package this answers false rather than raising, so it can be asked before
    // GetImage.
    return FPackage && FPackage->HasVar(VarName);
}

} // namespace skv
