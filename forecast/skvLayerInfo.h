#pragma once

#include <QString>
#include <memory>

namespace sk {

// A data-layer description (".layer"): the root's "title" and "source" (the
// image file, relative to the description's folder) and the child "legend"
// with its "type" and its text.
class ILayerInfo
{
public:
    virtual ~ILayerInfo() = default;
    // Raises trv::EXmlDocError for text that is not XML.
    virtual void Load(const QString& Content) = 0;
    // Raises the file error for a file that cannot be read.
    virtual void LoadFile(const QString& FileName) = 0;
    virtual QString GetLegendData() const = 0;
    virtual QString GetLegendType() const = 0;
    virtual QString GetSource() const = 0;
    virtual QString GetTitle() const = 0;
};

class TLayerInfo : public ILayerInfo
{
public:
    void Load(const QString& Content) override;
    void LoadFile(const QString& FileName) override;
    QString GetLegendData() const override { return FLegendData; }
    QString GetLegendType() const override { return FLegendType; }
    QString GetSource() const override { return FSource; }
    QString GetTitle() const override { return FTitle; }

private:
    QString FTitle, FSource, FLegendType, FLegendData;
};

class TLayerInfoFactory
{
public:
    static std::shared_ptr<ILayerInfo> GetObject();
    static std::shared_ptr<ILayerInfo> GetObject(const QString& Content);
    static std::shared_ptr<ILayerInfo> LoadObject(const QString& FileName);
};

} // namespace sk
