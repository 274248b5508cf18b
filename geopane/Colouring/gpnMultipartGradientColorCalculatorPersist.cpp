/*
 * Refuses to create, write or read a multipart gradient calculator by raising the same exception
 * from each operation.
 */
#include "gpnMultipartGradientColorCalculatorPersist.h"

#include "trvSysUtils.h"

namespace gpn {

using namespace trv;

namespace {

// Marked noreturn so that CreateCalculator can end without returning a value.
[[noreturn]] void NotImplemented()
{
    throw ENotImplemented(QStringLiteral("Not Implemented"));
}

} // namespace

IBaseColorCalculatorPtr TMultipartGradientColorCalculatorPersist::CreateCalculator()
{
    NotImplemented();
}

void TMultipartGradientColorCalculatorPersist::Write(const IBaseColorCalculatorPtr&, const QDomElement&)
{
    NotImplemented();
}

void TMultipartGradientColorCalculatorPersist::Read(const IBaseColorCalculatorPtr&, const QDomElement&)
{
    NotImplemented();
}

} // namespace gpn
