/*
 * Finds persisters by layer type and converts layer properties and values to and from their
 * manifest text. The writing and reading functions come in pairs and must change together, or
 * saved documents stop reading back. A layer's GUID links its manifest entry to its archive
 * folder, as one function makes both texts. Linked file names are handled the same way: one
 * function shortens them against the document's folder, the other resolves them against it.
 */
#include "gpnMapDocLayerPersist.h"

#include "gpnBaseMapLayer.h"
#include "gpnLayerKinds.h"
#include "gpnNumberText.h"
#include "nrkWorldSystemFactory.h"
#include "trvXml.h"

#include <QDir>
#include <QFileInfo>

namespace gpn {

IMapDocLayerPersistPtr TMapDocLayerPersistFactoryImpl::GetPersist(const QString& LayerType) const
{
    return FPersists.value(LayerType);
}

void TMapDocLayerPersistFactoryImpl::Register(const QString& LayerType, const IMapDocLayerPersistPtr& Persist)
{
    if (!Persist)
        throw trv::EArgumentNilException(QStringLiteral("Persist"));
    // A second registration is refused instead of replacing the first, so running PopulateDefault
    // twice on one registry raises.
    if (FPersists.contains(LayerType))
        throw trv::EInvalidOperation(QStringLiteral("Duplicates not allowed: ") + LayerType);
    FPersists.insert(LayerType, Persist);
}

IMapDocLayerPersistFactoryPtr TMapDocLayerPersistFactory::GetObject()
{
    return std::make_shared<TMapDocLayerPersistFactoryImpl>();
}

IMapDocLayerPersistFactoryPtr TMapDocLayerPersistFactory::GetSingleton()
{
    // Made on the first call and shared from then on. It starts empty, so persisters must be
    // registered before GetPersist can find one.
    static const IMapDocLayerPersistFactoryPtr singleton = GetObject();
    return singleton;
}

void TMapDocLayerPersistFactory::PopulateDefault(const IMapDocLayerPersistFactoryPtr& PersistFactory)
{
    for (const TLayerKind& kind : DefaultLayerKinds())
        PersistFactory->Register(kind.Key, kind.MakePersist());
}

namespace {

QString SystemText(const IWorldSystemPtr& System)
{
    return System ? System->Identifier() : QStringLiteral("null");
}

const char* const kLayerAttributes[] = {"type", "id", "name", "visible", "refsystem", "area"};

} // namespace

void WriteDefaultLayerProperties(const TBaseMapLayer* Layer, QDomElement& Node)
{
    if (!Layer)
        throw trv::EArgumentNilException(QStringLiteral("Layer"));
    if (Node.isNull())
        throw trv::EArgumentNilException(QStringLiteral("Node"));
    // The reader uses this text as the key for the persister and also to create or find the layer,
    // so all of them must agree on it.
    Node.setAttribute(QStringLiteral("type"), Layer->GetLayerClassName());
    Node.setAttribute(QStringLiteral("id"), LayerResourceFolder(Layer));
    Node.setAttribute(QStringLiteral("name"), Layer->LayerName());
    Node.setAttribute(QStringLiteral("visible"), MapDocBoolText(Layer->IsVisible()));
    Node.setAttribute(QStringLiteral("refsystem"), SystemText(Layer->LayerArea().WorldSystem));
    Node.setAttribute(QStringLiteral("area"), Layer->LayerArea().Area.ToString());
}

void WriteAttributes(const TBaseMapLayer* Layer, QDomElement& Node)
{
    const TAttributes& attributes = Layer->Attributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        QDomElement child = Node.ownerDocument().createElement(QStringLiteral("attribute"));
        child.setAttribute(QStringLiteral("name"), it.key());
        // The data type is stored as a number, so renumbering its values would change the meaning
        // of saved documents.
        child.setAttribute(QStringLiteral("type"), int(it.value().DataType));
        child.appendChild(Node.ownerDocument().createTextNode(it.value().Value));
        Node.appendChild(child);
    }
}

bool HasDefaultLayerProperties(const QDomElement& Node)
{
    // Only presence is tested: an empty or malformed value passes here and is left to the
    // conversions in ReadDefaultLayerProperties.
    for (const char* name : kLayerAttributes)
        if (!Node.hasAttribute(QLatin1String(name)))
            return false;
    return true;
}

void ReadDefaultLayerProperties(const QDomElement& Node, TBaseMapLayer* Layer)
{
    const QString idText = Node.attribute(QStringLiteral("id"));
    const QUuid id = QUuid::fromString(idText);
    // QUuid gives a null value for malformed text, so an all-zero GUID is refused along with it.
    // The test precedes the first setter, so a bad id leaves the layer unchanged; a bad visibility
    // text raises only after id and name are set.
    if (id.isNull())
        throw trv::EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(idText));
    Layer->SetLayerID(id);
    Layer->SetLayerName(Node.attribute(QStringLiteral("name")));
    Layer->SetIsVisible(ReadMapDocBool(Node.attribute(QStringLiteral("visible"))));
    TWorldMapArea area;
    area.Area = TMapArea(Node.attribute(QStringLiteral("area")));
    area.WorldSystem = TWorldSystemFactory::GetObject(Node.attribute(QStringLiteral("refsystem")));
    Layer->SetLayerArea(area);
}

QString LayerResourceFolder(const TBaseMapLayer* Layer)
{
    // The upper-case form goes into both the id attribute and the folder name, so the spelling
    // used when writing is the one looked up when reading.
    return Layer->LayerID().toString(QUuid::WithBraces).toUpper();
}

QString MapDocBoolText(bool Value)
{
    return Value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool ReadMapDocBool(const QString& Text)
{
    return trv::StrToBool(Text);
}

QString MapDocColorText(uint32_t Value)
{
    return QString::number(Value);
}

uint32_t ReadMapDocColor(const QString& Text)
{
    // The mask also accepts colours written as negative numbers: -16777216 becomes 4278190080,
    // which is 0xFF000000.
    return uint32_t(uint64_t(ReadMapDocInt(Text)) & 0xFFFFFFFFu);
}

int64_t ReadMapDocInt(const QString& Text)
{
    return trv::StrToInt64(Text);
}

double ReadMapDocFloat(const QString& Text)
{
    return StrToFloatPointFirst(Text);
}

QString RequiredChildText(const QDomElement& Node, const QString& Name, const QString& Message)
{
    // A child that is present but empty is accepted and gives an empty string.
    const QDomElement child = Node.firstChildElement(Name);
    if (child.isNull())
        throw trv::Exception(Message);
    return child.text();
}

QString ResolveLinkedFile(const TMapDocResourcePersist& ResPersist, const QString& FileName,
                          const QString& NotFoundMessage)
{
    // Joined to the folder, an empty name would mean the folder itself and pass the existence test
    // below.
    if (FileName.isEmpty())
        throw trv::Exception(NotFoundMessage + FileName);
    const QFileInfo info(QDir(ResPersist.Folder()), FileName);
    if (!info.exists())
        throw trv::Exception(NotFoundMessage + FileName);
    if (!info.isFile())
        throw trv::EReadError(
            QStringLiteral("The linked resource \"%1\" is not a regular file").arg(info.absoluteFilePath()));
    return info.absoluteFilePath();
}

QString LinkedFileText(const TMapDocResourcePersist& ResPersist, const QString& FileName)
{
    const QString absolute = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
    const QString relative = QDir(QDir::cleanPath(ResPersist.Folder())).relativeFilePath(absolute);
    // With the document in /maps/a, the file /maps/a/img/x.png becomes img/x.png, while
    // /maps/b/x.png gives ../b/x.png and is therefore kept absolute. The slash in the last test
    // lets a name such as "..data" stay relative. A path on another drive has no relative form and
    // comes back absolute.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative == QLatin1String("..") ||
        relative.startsWith(QLatin1String("../")))
        return absolute;
    return relative;
}

void AppendChildText(QDomElement& Node, const QString& Name, const QString& Text)
{
    QDomElement child = Node.ownerDocument().createElement(Name);
    // As a text node the value may hold characters such as "<"; they are escaped when the document
    // is serialised, so callers pass plain text.
    child.appendChild(Node.ownerDocument().createTextNode(Text));
    Node.appendChild(child);
}

} // namespace gpn
