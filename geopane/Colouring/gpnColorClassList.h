#pragma once

// Colour classes: value ranges with a label and a colour (the classes of a
// colour-class calculator), with the text form
// ("name":0.0000:10.0000:#FF0000FF),("":10.0000:20.0000:#00FF00FF).

#include "trvColor.h"
#include "trvValueRange.h"

#include <QString>

#include <memory>
#include <vector>

namespace gpn {

using trv::TColor32;

class TColorClass
{
public:
    TColorClass() = default;
    TColorClass(const QString& Name, float MinVal, float MaxVal, TColor32 Color);
    TColorClass(const TColorClass& Source) = default;
    TColorClass& operator=(const TColorClass& Source) = default;

    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    float MinValue() const { return FMinValue; }
    void SetMinValue(float Value) { FMinValue = Value; }
    float MaxValue() const { return FMaxValue; }
    void SetMaxValue(float Value) { FMaxValue = Value; }
    TColor32 Color() const { return FColor; }
    void SetColor(TColor32 Value) { FColor = Value; }

    // MinValue <= Value <= MaxValue; NaN is outside.
    bool InRange(float Value) const { return FMinValue <= Value && Value <= FMaxValue; }
    trv::TValueRange GetRange() const;
    // The name unless it is blank, else the range's text.
    QString GetLabel() const;

    // ("name":min:max:#RRGGBBAA), numbers with four decimals and ".".
    QString Serialize() const;
    // Every piece is checked within the text: a short or damaged class
    // raises "Expected: ..." (or the number or colour conversion error).
    void DeSerialize(const QString& Str);

private:
    QString FName;
    float FMinValue = 0;
    TColor32 FColor = 0;
    float FMaxValue = 0;
};

using TColorClassOwningList = std::vector<std::unique_ptr<TColorClass>>;
using TColorClassArray = std::vector<TColorClass>;

enum TOutOfRangePolicy
{
    orpReturnNil,
    orpClosestMatch
};

class IColorClasses
{
public:
    virtual ~IColorClasses() = default;
    // The list's own classes, in order.
    virtual TColorClassOwningList& GetClasses() = 0;
    // The class for Value (borrowed from the list), or nullptr.
    virtual TColorClass* GetClass(float Value, TOutOfRangePolicy OutOfRangePolicy) = 0;
    virtual QString Serialize() = 0;
    virtual void DeSerialize(const QString& Str) = 0;
};

using IColorClassesPtr = std::shared_ptr<IColorClasses>;

class TColorClasses : public IColorClasses
{
public:
    TColorClassOwningList& GetClasses() override { return FColorClasses; }
    TColorClass* GetClass(float Value, TOutOfRangePolicy OutOfRangePolicy) override;
    QString Serialize() override;
    // Replaces the classes; on an error the list is left empty.
    void DeSerialize(const QString& Str) override;

private:
    TColorClassOwningList FColorClasses;
};

// The classes' texts joined by ",".
QString SerializeColorClasses(const TColorClassArray& ColorClasses);
QString SerializeColorClasses(const TColorClassOwningList& ColorClasses);
// Reads classes while the text starts one; other text ends the reading. A
// class that fails to read raises and nothing is returned.
TColorClassArray DeSerializeColorClasses(const QString& Str);

class TColorClassesFactory
{
public:
    TColorClassesFactory() = delete;
    static IColorClassesPtr GetObject();
    static IColorClassesPtr GetObject(const TColorClassArray& ColorClasses);
    // Copies of Source's classes.
    static IColorClassesPtr GetObject(const IColorClassesPtr& Source);
    static IColorClassesPtr GetObject(const QString& Str);
};

} // namespace gpn
