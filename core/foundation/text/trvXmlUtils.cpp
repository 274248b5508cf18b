/*
 * Checks and reads QDom trees through static functions that keep no state between calls.
 * CheckAttributes and CheckChildNodes turn a false answer from their Contains counterparts into an
 * exception, while lookups of a single child go through XmlGetChildEx and the child value reads
 * build on them. GetChildNodes walks the direct children itself, and ForEachChildNode calls back
 * over the list it returns. A null node stands for a missing child, so a lookup's result can go
 * straight into GetValue.
 */
#include "trvXmlUtils.h"

#include "trvExceptions.h"
#include "trvXml.h"

#include <QDomElement>

namespace trv {

void XmlUtils::CheckNodeName(const QDomNode& Node, const QString& Name)
{
    if (Node.nodeName() != Name)
        throw Exception(QStringLiteral("XML node name is not exepcted value"));
}

void XmlUtils::CheckAttributes(const QDomNode& Node, const TStringDynArray& Attributes)
{
    if (!ContainsAllAttributes(Node, Attributes))
        throw Exception(QStringLiteral("XML node does not contain all expected attributes"));
}

// A null Node leaves as EExArgumentNilException from ContainsAllChildNodes, before the message
// here is reached.
void XmlUtils::CheckChildNodes(const QDomNode& Node, const TStringDynArray& ChildNames)
{
    if (!ContainsAllChildNodes(Node, ChildNames))
        throw Exception(QStringLiteral("XML node does not contain all expected child nodes"));
}

QDomElement XmlUtils::GetRootNode(const QDomDocument& XmlDoc, const QString& ExpectedNodeName)
{
    const QString Method = QStringLiteral("XmlUtils.GetRootNode");
    if (XmlDoc.isNull())
        throw EExArgumentNilException(Method, QStringLiteral("XmlDoc"));
    const QDomElement Root = XmlDoc.documentElement();
    // Without this test a document lacking a root element would go on to the name comparison and
    // be reported as having a wrong name.
    if (Root.isNull())
        throw EExArgumentNilException(Method, QStringLiteral("XmlDoc.DocumentElement"));
    if (Root.nodeName() != ExpectedNodeName)
        throw Exception(QStringLiteral("XML document root node name is unexpected"));
    return Root;
}

bool XmlUtils::ContainsAllAttributes(const QDomNode& Node, const TStringDynArray& Attributes)
{
    const QDomElement E = Node.toElement();
    // An empty list gives true even for a null node. With names to look for, a node that is not an
    // element fails at the first one, as toElement gives a null element.
    for (const QString& Name : Attributes)
        if (E.isNull() || !E.hasAttribute(Name))
            return false;
    return true;
}

bool XmlUtils::ContainsAllChildNodes(const QDomNode& Node, const TStringDynArray& ChildNames)
{
    if (Node.isNull())
        throw EExArgumentNilException(QStringLiteral("XmlUtils.ContainsAllChildNodes"),
                                      QStringLiteral("Node"));
    for (const QString& Name : ChildNames)
        if (!HasChild(Node, Name))
            return false;
    return true;
}

bool XmlUtils::HasChild(const QDomNode& Node, const QString& ChildName)
{
    return !XmlGetChildEx(Node, ChildName).isNull();
}

bool XmlUtils::GetChild(const QDomNode& Node, const QString& ChildName, QDomNode& ResultNode)
{
    ResultNode = XmlGetChildEx(Node, ChildName);
    return !ResultNode.isNull();
}

QDomNode XmlUtils::GetChild(const QDomNode& Node, const QString& ChildName)
{
    return XmlGetChildEx(Node, ChildName);
}

std::shared_ptr<IList<QDomNode>> XmlUtils::GetChildNodes(const QDomNode& XmlNode, const QString& Name)
{
    auto List = TInterfacedList<QDomNode>::Create();
    // Only direct children are visited, in document order. A null XmlNode has no first child, so
    // the result is an empty list.
    for (QDomNode Child = XmlNode.firstChild(); !Child.isNull(); Child = Child.nextSibling())
        if (Child.nodeName() == Name)
            List->Add(Child);
    return List;
}

void XmlUtils::ForEachChildNode(const QDomNode& XmlNode, const QString& Name,
                                const TXmlUtilsForEachChildNodeFunc& Func)
{
    const QString Method = QStringLiteral("XmlUtils.ForEachChildNode");
    if (XmlNode.isNull())
        throw EExArgumentNilException(Method, QStringLiteral("XmlNode"));
    if (!Func)
        throw EExArgumentNilException(Method, QStringLiteral("Func"));
    // The matches are gathered before the first call, so Func may remove a child from the tree
    // without upsetting the walk. Children a, b, a with Name a give indexes 0 and 1.
    const auto Children = GetChildNodes(XmlNode, Name);
    for (int32_t I = 0; I < Children->Count(); ++I)
        Func(I, Children->GetItem(I));
}

QString XmlUtils::GetValue(const QDomNode& Node)
{
    if (Node.isNull())
        return QString();
    // nodeValue is empty for an element, so its text comes from text(), which also joins in the
    // text of nested elements.
    return Node.isElement() ? Node.toElement().text() : Node.nodeValue();
}

QString XmlUtils::GetAttributeValue(const QDomNode& Node, const QString& Name)
{
    return Node.toElement().attribute(Name); // "" for a missing attribute or a non-element
}

bool XmlUtils::GetChildValue(const QDomNode& Node, const QString& Name, QString& Value)
{
    Value.clear();
    QDomNode Child;
    if (!GetChild(Node, Name, Child))
        return false;
    // A child that exists but is empty gives true with an empty Value; only the return value tells
    // it from a missing one.
    Value = GetValue(Child);
    return true;
}

bool XmlUtils::GetChildValue(const QDomNode& Node, const QString& Name, bool& Value)
{
    QString Text;
    if (!GetChildValue(Node, Name, Text))
        return false;
    // If StrToBool raises, the assignment never happens and the caller's Value stays as it was.
    Value = StrToBool(Text);
    return true;
}

QString XmlUtils::GetChildValue(const QDomNode& Node, const QString& Name)
{
    return GetValue(GetChild(Node, Name));
}

} // namespace trv
