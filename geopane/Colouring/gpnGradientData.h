#pragma once

// Gradient definitions: groups of colours spread evenly between a start and
// an end on the value axis ("min", "max" or a number), turned into a
// concrete gradient once a map's value range is known. Kept as XML files:
//
//   <gradient>
//     <group startAtValue="min" endAtValue="0.0000">
//       <color>0,0,255,255</color> ...
//     </group> ...
//   </gradient>

#include "trvColor.h"
#include "trvGradient.h"
#include "trvSysUtils.h"

#include <QDomElement>
#include <QString>

#include <memory>
#include <vector>

namespace gpn {

using trv::TColor32;

class EGradientDataException : public trv::Exception
{
public:
    using trv::Exception::Exception;
};

enum TStartEndAtKind
{
    sekNotSpecified,
    sekMin,
    sekMax,
    sekValue
};

struct TStartEndAt
{
    TStartEndAtKind Kind = sekNotSpecified;
    double Value = 0; // with sekValue only

    // "min", "max", the value by "%.4f" with ".", or "".
    QString ToString() const;
    // Exactly "min" or "max", else a number (read with "." first, then the
    // user's separator), else not specified.
    static TStartEndAt FromString(const QString& Text);
};

// "r,g,b,a" in decimal.
QString GradientColorToString(TColor32 Color);
// "r,g,b,a", "r,g,b" (opaque) or "#RRGGBBAA"; raises EGradientDataException.
TColor32 GradientColorFromString(const QString& Text);

class TGradientGroup
{
public:
    std::vector<TColor32>& Colors() { return FColors; }
    const std::vector<TColor32>& Colors() const { return FColors; }
    const TStartEndAt& EndAt() const { return FEndAt; }
    void SetEndAt(const TStartEndAt& Value) { FEndAt = Value; }
    const TStartEndAt& StartAt() const { return FStartAt; }
    void SetStartAt(const TStartEndAt& Value) { FStartAt = Value; }

    void SaveToNode(const QDomElement& Node) const;
    static std::unique_ptr<TGradientGroup> LoadFromNode(const QDomElement& Node);

private:
    std::vector<TColor32> FColors;
    TStartEndAt FEndAt;
    TStartEndAt FStartAt;
};

using TGradientGroups = std::vector<std::unique_ptr<TGradientGroup>>;

class IGradientData
{
public:
    virtual ~IGradientData() = default;
    virtual TGradientGroups& GetGroups() = 0;
    virtual QString GetFileName() = 0;
    virtual void SaveToText(QString& Text) = 0;
    virtual void SaveToFile(const QString& FileName) = 0;
    virtual void LoadFromText(const QString& Text) = 0;
    virtual void LoadFromFile(const QString& FileName) = 0;
    virtual trv::IGradientPtr CreateGradient(double MinVal, double MaxVal) = 0;
};

using IGradientDataPtr = std::shared_ptr<IGradientData>;

class TGradientData : public IGradientData
{
public:
    TGradientGroups& GetGroups() override { return FGroups; }
    QString GetFileName() override { return FFileName; }
    void SaveToText(QString& Text) override;
    // UTF-8, through a temporary file; the remembered file name stays.
    void SaveToFile(const QString& FileName) override;
    // Groups read before an error stay; the file name is cleared.
    void LoadFromText(const QString& Text) override;
    void LoadFromFile(const QString& FileName) override;
    // Stops in group order at (value - MinVal) / (MaxVal - MinVal), not
    // clipped to 0..1. A group of one colour puts it at the group's start;
    // an empty range puts values at or below MinVal at 0, the others at 1.
    trv::IGradientPtr CreateGradient(double MinVal, double MaxVal) override;

private:
    QString FFileName;
    TGradientGroups FGroups;
};

class TGradientDataFactory
{
public:
    TGradientDataFactory() = delete;
    static IGradientDataPtr GetObject();
};

} // namespace gpn
