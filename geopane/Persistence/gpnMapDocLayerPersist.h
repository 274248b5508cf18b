#pragma once

// What a map document knows of a layer kind: a persister that writes the
// layer's own content into the "data" element of its manifest entry and reads
// it back, the registry that finds a persister by layer type, and the common
// properties every "layer" element carries.

#include "gpnMapDocResourcePersist.h"

#include <QDomElement>
#include <QMap>
#include <QString>

#include <memory>

namespace gpn {

class TBaseMapLayer;

class IMapDocLayerPersist
{
public:
    virtual ~IMapDocLayerPersist() = default;
    virtual void ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                           const QDomElement& Node) = 0;
    virtual void WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer, QDomElement& Node,
                            TMapDocExternalResourcePolicy ExtResPolicy) = 0;
};

using IMapDocLayerPersistPtr = std::shared_ptr<IMapDocLayerPersist>;

class IMapDocLayerPersistFactory
{
public:
    virtual ~IMapDocLayerPersistFactory() = default;
    // Null for an unregistered type (compared with regard to case).
    virtual IMapDocLayerPersistPtr GetPersist(const QString& LayerType) const = 0;
    // A null persister raises EArgumentNilException "Persist", a type
    // registered before EListError.
    virtual void Register(const QString& LayerType, const IMapDocLayerPersistPtr& Persist) = 0;
};

using IMapDocLayerPersistFactoryPtr = std::shared_ptr<IMapDocLayerPersistFactory>;

class TMapDocLayerPersistFactoryImpl : public IMapDocLayerPersistFactory
{
public:
    IMapDocLayerPersistPtr GetPersist(const QString& LayerType) const override;
    void Register(const QString& LayerType, const IMapDocLayerPersistPtr& Persist) override;

private:
    QMap<QString, IMapDocLayerPersistPtr> FPersists;
};

class TMapDocLayerPersistFactory
{
public:
    static IMapDocLayerPersistFactoryPtr GetObject();
    static IMapDocLayerPersistFactoryPtr GetSingleton();
    // The persisters of DefaultLayerKinds: the raster, vector-file,
    // shapefile, info-query, ruler and object layers.
    static void PopulateDefault(const IMapDocLayerPersistFactoryPtr& PersistFactory);
};

// The six attributes of a "layer" element: type, id, name, visible,
// refsystem, area. Null arguments raise EArgumentNilException.
void WriteDefaultLayerProperties(const TBaseMapLayer* Layer, QDomElement& Node);
// One "attribute" child of Node per attribute with a non-empty key.
void WriteAttributes(const TBaseMapLayer* Layer, QDomElement& Node);
bool HasDefaultLayerProperties(const QDomElement& Node);
// Identity, name, visibility and area; not the type.
void ReadDefaultLayerProperties(const QDomElement& Node, TBaseMapLayer* Layer);

// Layer as the persister's layer class, or EArgumentException "Layer".
template <typename TKind> TKind* CheckedLayer(TBaseMapLayer* Layer)
{
    auto* layer = dynamic_cast<TKind*>(Layer);
    if (!layer)
        throw trv::EArgumentException(QStringLiteral("Layer"));
    return layer;
}
// The archive folder of a layer's resources: its identity with braces.
QString LayerResourceFolder(const TBaseMapLayer* Layer);

// Map document values: Booleans as -1 and 0, colours as unsigned decimals
// read as 64-bit integers of which the low 32 bits count, and numbers written
// with "." and read with "." first, then the user's separator. Reads raise
// EConvertError naming the text.
QString MapDocBoolText(bool Value);
bool ReadMapDocBool(const QString& Text);
QString MapDocColorText(uint32_t Value);
uint32_t ReadMapDocColor(const QString& Text);
int64_t ReadMapDocInt(const QString& Text);
double ReadMapDocFloat(const QString& Text);

// The decimal separator the image and vector libraries are told to use for
// the embedded header and data streams: documents travel between machines.
inline constexpr QChar MapDocDecimalSeparator = QLatin1Char('.');

// Fn(Separator) with MapDocDecimalSeparator first; when that fails and the
// user's separator differs, Fn again with the user's (documents saved by
// older versions). Fn tells the readers it makes to use Separator, and must
// make them afresh on each call.
template <typename F> auto ReadPointFirst(F&& Fn)
{
    const QChar user = trv::FormatSettings().DecimalSeparator;
    if (user == MapDocDecimalSeparator)
        return Fn(user);
    try {
        return Fn(MapDocDecimalSeparator);
    } catch (const std::exception&) {
        return Fn(user);
    }
}

// The text of Node's child Name; a missing child raises trv::Exception
// with Message.
QString RequiredChildText(const QDomElement& Node, const QString& Name, const QString& Message);
// A linked file's name resolved against the document's folder (absolute
// names stay); raises trv::Exception with NotFoundMessage and the name when
// nothing is there, and EReadError when it is not a regular file (a folder
// or a device).
QString ResolveLinkedFile(const TMapDocResourcePersist& ResPersist, const QString& FileName,
                          const QString& NotFoundMessage);
// How a linked file is written so that ResolveLinkedFile finds it again: a
// name the layer knows relatively is taken against the working folder (as it
// was opened); the result is relative to the document's folder when the file
// lies in it or below it, absolute otherwise.
QString LinkedFileText(const TMapDocResourcePersist& ResPersist, const QString& FileName);
void AppendChildText(QDomElement& Node, const QString& Name, const QString& Text);

} // namespace gpn
