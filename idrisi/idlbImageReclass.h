#pragma once

#include "idlbIdrisiImages.h"
#include "trvColor.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace idl {

// One range of a classification key, both ends included, with its output.
class TIndexClass
{
public:
    TIndexClass(float lvalIn, float uValIn, int32_t colIn) : Lower(lvalIn), Upper(uValIn), Color(colIn) {}
    float Lower;
    float Upper;
    int32_t Color;
};

// A classification key: named value ranges, each with an output number.
class TKey
{
public:
    void AddClass(float lValIn, float uValIn, int32_t colIn, const QString& indexIn);
    // The output of the first range holding valIn, or valIn itself.
    float CheckRange(float valIn) const;
    // Replaces the header's categories with the class names.
    void CopyToImage(TImageHeader& imageHeader) const;

    int32_t Count() const { return int32_t(FNames.size()); }
    QString Name(int32_t index) const { return FNames.at(index); }
    const TIndexClass& Class(int32_t index) const { return FClasses.at(size_t(index)); }

private:
    QStringList FNames;
    std::vector<TIndexClass> FClasses;
};

// One class of a reclass: a value range (ends included) and its output.
class TImageClass
{
public:
    float MinVal = 0;
    float MaxVal = 0;
    int32_t ClassVal = 0;
    QString Name;
    trv::TColor32 Color = 0; // carried for the caller
};

// Turns an image into an integer image of class values.
class TImageReclass
{
public:
    TImageReclass();

    std::vector<std::unique_ptr<TImageClass>>& Classes() { return FClasses; }
    TImageClass& NoRangeClass() { return *FNoRangeClass; }
    TImageClass& NoDataClass() { return *FNoDataClass; }

    TImageClass* GetClass(float x) const;
    void GetClassesMinMax(int32_t& min, int32_t& max) const;
    std::unique_ptr<TIntegerImage> Reclass(TAbstractImage* Source) const;

private:
    std::vector<std::unique_ptr<TImageClass>> FClasses;
    std::unique_ptr<TImageClass> FNoRangeClass;
    std::unique_ptr<TImageClass> FNoDataClass;
};

} // namespace idl
