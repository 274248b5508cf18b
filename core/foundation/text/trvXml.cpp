#include "trvXml.h"

#include "trvString.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QFile>
#include <QSaveFile>

namespace trv {

namespace {

const QString NodeNotInitialized = QStringLiteral("Node has not been initialized");

void CheckInitialized(const QDomNode& Node)
{
    if (Node.isNull())
        throw Exception(NodeNotInitialized);
}

// The index of the first child named Name, or -1.
int32_t ChildIndexByName(const QDomNode& Node, const QString& Name)
{
    const QDomNodeList Children = Node.childNodes();
    for (int I = 0; I < Children.count(); ++I)
        if (Children.item(I).nodeName() == Name)
            return I;
    return -1;
}

QDomDocument OwnerDocument(const QDomNode& Node)
{
    return Node.isDocument() ? Node.toDocument() : Node.ownerDocument();
}

QString NodeText(const QDomNode& Node)
{
    return Node.isElement() ? Node.toElement().text() : Node.nodeValue();
}

void SetNodeText(QDomNode Node, const QString& Text)
{
    if (!Node.isElement()) {
        Node.setNodeValue(Text);
        return;
    }
    while (Node.hasChildNodes())
        Node.removeChild(Node.firstChild());
    Node.appendChild(OwnerDocument(Node).createTextNode(Text));
}

QDomNode AppendElement(const QDomNode& Node, const QString& Name)
{
    QDomNode Parent = Node;
    return Parent.appendChild(OwnerDocument(Node).createElement(Name));
}

} // namespace

// ---------------------------------------------------------------------------
// Routines over DOM nodes

bool XmlHasChild(const QDomNode& Node, const QString& Name)
{
    CheckInitialized(Node);
    return ChildIndexByName(Node, Name) >= 0;
}

QDomNode XmlGetChild(const QDomNode& Node, const QString& Name)
{
    const QDomNode Child = XmlGetChildEx(Node, Name);
    if (Child.isNull())
        throw Exception(QStringLiteral("Node does not exist"));
    return Child;
}

QDomNode XmlGetChildEx(const QDomNode& Node, const QString& Name)
{
    if (Node.isNull())
        return QDomNode();
    const int32_t Index = ChildIndexByName(Node, Name);
    return Index < 0 ? QDomNode() : Node.childNodes().item(Index);
}

QString XmlGetChildText(const QDomNode& Node, const QString& Name, const QString& Default)
{
    if (Node.isNull() || !XmlHasChild(Node, Name))
        return Default;
    return NodeText(XmlGetChild(Node, Name));
}

QString XmlReadText(const QDomNode& Node)
{
    CheckInitialized(Node);
    return NodeText(Node);
}

QString XmlReadChildText(const QDomNode& Node, const QString& Name)
{
    return XmlReadText(XmlGetChild(Node, Name));
}

QString XmlReadAttribute(const QDomNode& Node, const QString& AttrName)
{
    if (Node.isNull() || !Node.isElement() || !Node.toElement().hasAttribute(AttrName))
        throw Exception(QStringLiteral("Attribute not present"));
    return Node.toElement().attribute(AttrName);
}

QString XmlReadChildAttribute(const QDomNode& Node, const QString& ChildName, const QString& AttrName)
{
    return XmlReadAttribute(XmlGetChild(Node, ChildName), AttrName);
}

void XmlSetAttribute(const QDomNode& Node, const QString& AttrName, const QString& Value)
{
    CheckInitialized(Node);
    QDomElement E = Node.toElement();
    E.setAttribute(AttrName, Value);
}

QDomNode XmlNewChild(const QDomNode& Node, const QString& Name)
{
    CheckInitialized(Node);
    return AppendElement(Node, Name);
}

QDomNode XmlCreateChild(const QDomNode& Node, const QString& Name)
{
    CheckInitialized(Node);
    const QDomNode Existing = XmlGetChildEx(Node, Name);
    return Existing.isNull() ? XmlNewChild(Node, Name) : Existing;
}

QDomNode XmlSetChildAttribute(const QDomNode& Node, const QString& ChildName, const QString& AttrName,
                              const QString& AttrValue, bool Reuse)
{
    const QDomNode Child = Reuse ? XmlCreateChild(Node, ChildName) : XmlNewChild(Node, ChildName);
    XmlSetAttribute(Child, AttrName, AttrValue);
    return Child;
}

QDomNode XmlSetChildText(const QDomNode& Node, const QString& ChildName, const QString& Text, bool Reuse)
{
    const QDomNode Child = Reuse ? XmlCreateChild(Node, ChildName) : XmlNewChild(Node, ChildName);
    SetNodeText(Child, Text);
    return Child;
}

int32_t XmlCountChildren(const QDomNode& Node, const QString& Name)
{
    CheckInitialized(Node);
    int32_t N = 0;
    const QDomNodeList Children = Node.childNodes();
    for (int I = 0; I < Children.count(); ++I)
        if (Children.item(I).nodeName() == Name)
            ++N;
    return N;
}

TXmlNodes XmlGetChildren(const QDomNode& Node, const QString& Name)
{
    TXmlNodes Nodes;
    const QDomNodeList Children = Node.childNodes(); // empty for a null node
    for (int I = 0; I < Children.count(); ++I) {
        const QDomNode Child = Children.item(I);
        if (Name == QLatin1String("*") || Child.nodeName() == Name)
            Nodes.push_back(Child);
    }
    return Nodes;
}

QDomElement XmlGetRoot(const QDomDocument& Doc, const QString& Name)
{
    const QDomElement Root = Doc.documentElement();
    if (Root.isNull() || Root.nodeName() != Name)
        throw Exception(QStringLiteral("Root name mismatch"));
    return Root;
}

QDomDocument XmlNewDocument(const QString& RootName)
{
    QDomDocument Doc;
    Doc.appendChild(
        Doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    Doc.appendChild(Doc.createElement(RootName));
    return Doc;
}

QDomDocument XmlParseDocument(const QByteArray& Data, const QString& Source)
{
    QDomDocument Doc;
    QString Error;
    int Line = 0;
    int Column = 0;
    if (!Doc.setContent(Data, &Error, &Line, &Column))
        throw EXmlDocError(
            QStringLiteral("%1: %2 (line %3, column %4)").arg(Source, Error).arg(Line).arg(Column));
    return Doc;
}

QDomDocument XmlLoadDocument(const QString& FileName)
{
    QFile File(FileName);
    if (!File.exists())
        throw EFileNotFoundException(QStringLiteral("File \"%1\" not found").arg(FileName));
    if (!File.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, File.errorString()));
    return XmlParseDocument(File.readAll(), FileName);
}

bool XmlSaveDocument(const QDomDocument& Doc, const QString& FileName)
{
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    const QByteArray Data = Doc.toByteArray(2);
    if (File.write(Data) != Data.size())
        return false;
    return File.commit();
}

// ---------------------------------------------------------------------------
// ETrevXml

ETrevXml::ETrevXml(TTrevXmlError Error) : Exception(ErrorText(Error)), FError(Error) {}

QString ETrevXml::ErrorText(TTrevXmlError Error)
{
    switch (Error) {
    case txeAttributeDoesNotExist:
        return QStringLiteral("Attribute does not exist");
    case txeChildDoesNotExist:
        return QStringLiteral("Child does not exist");
    case txeInvalidCondition:
        return QStringLiteral("Condition is invalid");
    case txeUnableToSaveXml:
        return QStringLiteral("Unable to save XML content");
    }
    return QStringLiteral("Unknown error");
}

// ---------------------------------------------------------------------------
// TTrevXml

TTrevXml::TTrevXml(const QDomNode& Node) : FNode(Node), FDocument(OwnerDocument(Node)) {}

ITrevXmlPtr TTrevXml::Create(const QString& RootName)
{
    return std::make_shared<TTrevXml>(XmlNewDocument(RootName).documentElement());
}

QString TTrevXml::Name() const
{
    return FNode.nodeName();
}

int32_t TTrevXml::AttributeCount() const
{
    return FNode.attributes().count();
}

int32_t TTrevXml::ChildCount() const
{
    return FNode.childNodes().count();
}

QString TTrevXml::Value() const
{
    return NodeText(FNode);
}

void TTrevXml::SetValue(const QString& Value)
{
    SetNodeText(FNode, Value);
}

QString TTrevXml::GetAttributeValue(const QString& Name) const
{
    if (!HasAttribute(Name)) {
        HandleError(txeAttributeDoesNotExist);
        return QString();
    }
    return FNode.toElement().attribute(Name);
}

void TTrevXml::SetAttributeValue(const QString& Name, const QString& Value)
{
    QDomElement E = FNode.toElement();
    E.setAttribute(Name, Value);
}

void TTrevXml::HandleError(TTrevXmlError Error) const
{
    if (FErrorLevel == txelException)
        throw ETrevXml(Error);
}

ITrevXmlPtr TTrevXml::GetChild(const QString& Name) const
{
    const int32_t Index = IndexOfFirst(txElement, Name);
    if (Index < 0) {
        HandleError(txeChildDoesNotExist);
        return nullptr;
    }
    return GetChildAt(Index);
}

QString TTrevXml::GetChildValue(const QString& Name) const
{
    const ITrevXmlPtr Child = GetChild(Name);
    return Child ? Child->Value() : QString();
}

QString TTrevXml::GetChildValueWithFallback(const QString& Name, const QString& Fallback) const
{
    try {
        const int32_t Index = IndexOfFirst(txElement, Name);
        return Index < 0 ? Fallback : GetChildAt(Index)->Value();
    } catch (...) {
        return Fallback;
    }
}

ITrevXmlPtr TTrevXml::GetChildAt(int32_t Index) const
{
    const QDomNodeList Children = FNode.childNodes();
    if (Index < 0 || Index >= Children.count())
        RaiseListIndexError();
    return std::make_shared<TTrevXml>(Children.item(Index));
}

ITrevXmlPtr TTrevXml::AddChild(const QString& Name)
{
    return std::make_shared<TTrevXml>(AppendElement(FNode, Name));
}

ITrevXmlPtr TTrevXml::AddChildAndSetValue(const QString& Name, const QString& Value)
{
    ITrevXmlPtr Child = AddChild(Name);
    Child->SetValue(Value);
    return Child;
}

ITrevXmlPtr TTrevXml::ForceGetChild(const QString& Name)
{
    const int32_t Index = IndexOfFirst(txElement, Name);
    return Index < 0 ? AddChild(Name) : GetChildAt(Index);
}

int32_t TTrevXml::GetChildrenWithName(const QString& Name, TTrevXmlNodeList& NodeList) const
{
    for (const QDomNode& Child : XmlGetChildren(FNode, Name))
        if (Child.nodeName() == Name)
            NodeList.AddNode(std::make_shared<TTrevXml>(Child));
    return NodeList.Count();
}

std::shared_ptr<IList<ITrevXmlPtr>> TTrevXml::GetChildrenWithNameAsList(const QString& Name) const
{
    auto List = TInterfacedList<ITrevXmlPtr>::Create();
    for (const QDomNode& Child : XmlGetChildren(FNode, Name))
        if (Child.nodeName() == Name)
            List->Add(std::make_shared<TTrevXml>(Child));
    return List;
}

int32_t TTrevXml::CountChildrenWithName(const QString& Name) const
{
    return FNode.isNull() ? 0 : XmlCountChildren(FNode, Name);
}

int32_t TTrevXml::IndexOfFirst(TTrevXmlNodeType NodeType, const QString& WithName) const
{
    if (NodeType == txElement)
        return ChildIndexByName(FNode, WithName);
    const QDomNamedNodeMap Attributes = FNode.attributes();
    for (int I = 0; I < Attributes.count(); ++I)
        if (Attributes.item(I).nodeName() == WithName)
            return I;
    return -1;
}

bool TTrevXml::Verify(const TStringDynArray& Conditions) const
{
    for (const QString& Condition : Conditions) {
        const TStringDynArray Parts = SplitString(Condition, QLatin1Char(':'), true);
        const bool Valid = Parts.size() == 3 &&
                           (Parts[0] == QLatin1String("e") || Parts[0] == QLatin1String("a")) &&
                           (Parts[2] == QLatin1String("1") || Parts[2] == QLatin1String("m") ||
                            Parts[2] == QLatin1String("mr"));
        if (!Valid) {
            HandleError(txeInvalidCondition);
            return false;
        }
        const QString& Name = Parts[1];
        bool Holds = true;
        if (Parts[0] == QLatin1String("a")) {
            Holds = HasAttribute(Name);
        } else if (Parts[2] == QLatin1String("1")) {
            Holds = CountChildrenWithName(Name) == 1;
        } else if (Parts[2] == QLatin1String("mr")) {
            Holds = CountChildrenWithName(Name) >= 1;
        }
        if (!Holds)
            return false;
    }
    return true;
}

bool TTrevXml::HasAttribute(const QString& Name) const
{
    return FNode.isElement() && FNode.toElement().hasAttribute(Name);
}

bool TTrevXml::SaveToFile(const QString& FileName) const
{
    if (XmlSaveDocument(Document(), FileName))
        return true;
    HandleError(txeUnableToSaveXml);
    return false;
}

// ---------------------------------------------------------------------------
// TTrevXmlNodeList and TTrevXmlFactory

int32_t TTrevXmlNodeList::AddNode(const ITrevXmlPtr& Node)
{
    FNodes.push_back(std::make_unique<TTrevXmlNode>(Node));
    return int32_t(FNodes.size()) - 1;
}

ITrevXmlPtr TTrevXmlNodeList::GetNodeAt(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError();
    return FNodes[std::size_t(Index)]->NodeObject();
}

ITrevXmlPtr TTrevXmlFactory::GetObject(const QDomNode& Node)
{
    return std::make_shared<TTrevXml>(Node);
}

ITrevXmlPtr TTrevXmlFactory::CreateDocument(const QString& RootName)
{
    return TTrevXml::Create(RootName);
}

ITrevXmlPtr TTrevXmlFactory::LoadDocument(const QString& FileName)
{
    return GetObject(XmlLoadDocument(FileName).documentElement());
}

} // namespace trv
