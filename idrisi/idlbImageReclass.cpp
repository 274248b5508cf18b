#include "idlbImageReclass.h"

#include "trmSpatialConst.h"

namespace idl {

void TKey::AddClass(float lValIn, float uValIn, int32_t colIn, const QString& indexIn)
{
    FNames.append(indexIn);
    FClasses.emplace_back(lValIn, uValIn, colIn);
}

float TKey::CheckRange(float valIn) const
{
    for (const TIndexClass& c : FClasses)
        if (c.Lower <= valIn && valIn <= c.Upper)
            return float(c.Color);
    return valIn;
}

void TKey::CopyToImage(TImageHeader& imageHeader) const
{
    imageHeader.Categories = FNames;
}

TImageReclass::TImageReclass()
    : FNoRangeClass(std::make_unique<TImageClass>()), FNoDataClass(std::make_unique<TImageClass>())
{
    FNoRangeClass->ClassVal = -9990;
    FNoDataClass->ClassVal = -9990;
}

TImageClass* TImageReclass::GetClass(float x) const
{
    for (const auto& c : FClasses)
        if (c->MinVal <= x && x <= c->MaxVal)
            return c.get();
    return nullptr;
}

void TImageReclass::GetClassesMinMax(int32_t& min, int32_t& max) const
{
    if (FClasses.empty())
        throw trv::EInvalidOperation("No classes have been added");
    min = max = FClasses.front()->ClassVal;
    for (const auto& c : FClasses) {
        min = std::min(min, c->ClassVal);
        max = std::max(max, c->ClassVal);
    }
}

std::unique_ptr<TIntegerImage> TImageReclass::Reclass(TAbstractImage* Source) const
{
    if (!Source)
        throw trv::EArgumentNilException("Source");
    if (FClasses.empty())
        throw trv::EInvalidOperation("No classes have been added");
    int32_t min = 0, max = 0;
    GetClassesMinMax(min, max);
    auto result = std::make_unique<TIntegerImage>(QString(), Source->Header());
    result->MemOnly = true;
    result->Header()->MinValue = float(min);
    result->Header()->MaxValue = float(max);
    result->ResetFile();
    for (int32_t i = 0; i < Source->NumRecs; ++i) {
        const float cell = Source->BufferRead(i);
        int32_t value = FNoDataClass->ClassVal;
        if (!trm::TSpatialConst::IsFlag(cell)) {
            const TImageClass* c = GetClass(cell);
            value = c ? c->ClassVal : FNoRangeClass->ClassVal;
        }
        result->FileWrite(float(value));
    }
    return result;
}

} // namespace idl
