/*
 * Reads a data-layer description from XML text or a file and keeps its values for the getters.
 * LoadFile passes the file's text to Load, and the factory hands out objects either blank or
 * already loaded.
 */
#include "skvLayerInfo.h"

#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDomElement>
#include <QFile>

namespace sk {

void TLayerInfo::Load(const QString& Content)
{
    const QDomDocument doc =
        trv::XmlParseDocument(Content.toUtf8(), QStringLiteral("The data-layer description"));
    const QDomElement root = doc.documentElement();
    // A missing "legend" raises nothing: the null element yields an empty type and text.
    const QDomElement legend = root.firstChildElement(QStringLiteral("legend"));
    // Assigned only after the parse, so text that raises leaves the earlier values in place.
    FTitle = root.attribute(QStringLiteral("title"));
    FSource = root.attribute(QStringLiteral("source"));
    FLegendType = legend.attribute(QStringLiteral("type"));
    FLegendData = legend.text();
}

void TLayerInfo::LoadFile(const QString& FileName)
{
    QFile f(FileName);
    // Tested apart from opening, so a missing file raises its own exception type.
    if (!f.exists())
        throw trv::EFileNotFoundException(QStringLiteral("File not found: ") + FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw trv::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString()));
    Load(QString::fromUtf8(f.readAll()));
}

std::shared_ptr<ILayerInfo> TLayerInfoFactory::GetObject()
{
    return std::make_shared<TLayerInfo>();
}

std::shared_ptr<ILayerInfo> TLayerInfoFactory::GetObject(const QString& Content)
{
    auto info = std::make_shared<TLayerInfo>();
    info->Load(Content);
    return info;
}

std::shared_ptr<ILayerInfo> TLayerInfoFactory::LoadObject(const QString& FileName)
{
    auto info = std::make_shared<TLayerInfo>();
    info->LoadFile(FileName);
    return info;
}

} // namespace sk
