#pragma once

#include "skvImageProvider.h"

namespace sk {
class TSkyrandelPackage;
}

namespace skv {

// The images of one package; the package (which may be none) belongs to the
// package source, which outlives the provider.
class TPackageImageProvider : public IImageProvider
{
public:
    explicit TPackageImageProvider(sk::TSkyrandelPackage* Package) : FPackage(Package) {}

    // Raises EInvalidOperation when there is no package.
    std::unique_ptr<idl::TAbstractImage> GetImage(const QString& VarName, int32_t MonthIndex) override;
    // Raises EInvalidOperation when there is no package.
    gpn::TRasterImageMaker GetImageMaker(const QString& VarName, int32_t MonthIndex) override;
    bool HasVar(const QString& VarName) override;

private:
    sk::TSkyrandelPackage* FPackage;
};

} // namespace skv
