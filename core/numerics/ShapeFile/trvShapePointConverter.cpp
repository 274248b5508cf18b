/*
 * Matches a datum name against two spellings and returns a fresh converter, or null, which makes
 * loading skip conversion.
 */
#include "trvShapePointConverter.h"

#include "trvNZGD2000ShapeFileConverter.h"
#include "trvSysUtils.h"

namespace trv {

IShapePointConverterPtr TSHapePointConverterFactory::GetObject(const QString& Datum)
{
    if (SameText(Datum, QStringLiteral("D_NZGD_2000")) || SameText(Datum, QStringLiteral("NZGD2000")))
        return std::make_shared<TNZGD2000ShapeFileConverter>();
    return nullptr;
}

} // namespace trv
