#pragma once

// Checks and reads of XML trees: expected root, attributes and children,
// values, and walks over the children of a name. Lookups never create nodes;
// names compare exactly.

#include "trvList.h"
#include "trvType.h"

#include <QDomDocument>
#include <QDomNode>

#include <functional>

namespace trv {

// Position among the matching children (from 0) and the child.
using TXmlUtilsForEachChildNodeFunc = std::function<void(int32_t Index, const QDomNode& Node)>;

class XmlUtils
{
public:
    XmlUtils() = delete;

    // Raise Exception with the fixed texts "XML node name is not exepcted
    // value", "XML node does not contain all expected attributes", "XML node
    // does not contain all expected child nodes".
    static void CheckNodeName(const QDomNode& Node, const QString& Name);
    static void CheckAttributes(const QDomNode& Node, const TStringDynArray& Attributes);
    static void CheckChildNodes(const QDomNode& Node, const TStringDynArray& ChildNames);
    // A null document or one without an element raises EExArgumentNilException
    // ("XmlDoc" / "XmlDoc.DocumentElement"); another root name raises
    // Exception "XML document root node name is unexpected".
    static QDomElement GetRootNode(const QDomDocument& XmlDoc, const QString& ExpectedNodeName);

    static bool ContainsAllAttributes(const QDomNode& Node, const TStringDynArray& Attributes);
    // A null node raises EExArgumentNilException ("Node").
    static bool ContainsAllChildNodes(const QDomNode& Node, const TStringDynArray& ChildNames);
    static bool HasChild(const QDomNode& Node, const QString& ChildName);

    static bool GetChild(const QDomNode& Node, const QString& ChildName, QDomNode& ResultNode);
    static QDomNode GetChild(const QDomNode& Node, const QString& ChildName);
    static std::shared_ptr<IList<QDomNode>> GetChildNodes(const QDomNode& XmlNode, const QString& Name);
    // A null node or function raises EExArgumentNilException ("XmlNode" / "Func").
    static void ForEachChildNode(const QDomNode& XmlNode, const QString& Name,
                                 const TXmlUtilsForEachChildNodeFunc& Func);

    // The node's value as text ("" for none).
    static QString GetValue(const QDomNode& Node);
    // "" when the attribute is missing.
    static QString GetAttributeValue(const QDomNode& Node, const QString& Name);
    // Value is cleared, then set from the child when there is one.
    static bool GetChildValue(const QDomNode& Node, const QString& Name, QString& Value);
    // Value is read with StrToBool (EConvertError for other texts) when the
    // child exists, else left as it was.
    static bool GetChildValue(const QDomNode& Node, const QString& Name, bool& Value);
    // "" when there is no such child (nothing is created).
    static QString GetChildValue(const QDomNode& Node, const QString& Name);
};

} // namespace trv
