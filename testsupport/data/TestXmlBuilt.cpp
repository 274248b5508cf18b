/*
 * Measures a parsed DOM and words the limits it exceeds. The walk moves through child, sibling and
 * parent links instead of recursing, adding each node's own size to running totals. Those totals
 * are then compared with the length of the source text and the reader's limits, giving an empty
 * string when all of them hold.
 */
#include "TestXmlBuilt.h"

#include "trvXml.h"

#include <QDomNamedNodeMap>

#include <algorithm>

namespace trvtest {

namespace {

// Counts what the node holds itself, not its children: the walk visits those separately, and
// including them here would count them twice.
int64_t NodeChars(const QDomNode& Node)
{
    switch (Node.nodeType()) {
    case QDomNode::ElementNode: {
        int64_t Chars = Node.nodeName().size();
        const QDomNamedNodeMap Attributes = Node.attributes();
        for (int I = 0; I < Attributes.count(); ++I)
            Chars += Attributes.item(I).nodeName().size() + Attributes.item(I).nodeValue().size();
        return Chars;
    }
    case QDomNode::ProcessingInstructionNode:
    case QDomNode::EntityReferenceNode:
        return Node.nodeName().size() + Node.nodeValue().size();
    case QDomNode::DocumentTypeNode: {
        const QDomDocumentType Type = Node.toDocumentType();
        return Type.name().size() + Type.publicId().size() + Type.systemId().size() +
               Type.internalSubset().size();
    }
    default:
        return Node.nodeValue().size(); // text, CDATA, comments
    }
}

} // namespace

TXmlBuilt XmlBuilt(const QDomDocument& Doc)
{
    TXmlBuilt Built;
    // Adds 0 when the document has no type declaration.
    Built.Chars = NodeChars(Doc.doctype());
    int32_t Depth = 0;
    QDomNode Node = Doc.firstChild();
    while (!Node.isNull()) {
        if (!Node.isDocumentType()) { // counted once above
            Built.Chars += NodeChars(Node);
            Built.Nodes += 1 + Node.attributes().count();
        }
        // For <a><b/></a> the level goes to 1 at a and 2 at b, then back to 0 as both are left.
        if (Node.isElement())
            Built.Depth = std::max(Built.Depth, ++Depth);
        if (Node.hasChildNodes()) {
            Node = Node.firstChild();
            continue;
        }
        if (Node.isElement())
            --Depth;
        // Climbs until an ancestor has a next sibling, giving back one level for each element
        // left; reaching the document ends the walk.
        while (Node.nextSibling().isNull()) {
            Node = Node.parentNode();
            if (Node.isNull() || Node.isDocument())
                return Built;
            if (Node.isElement())
                --Depth;
        }
        Node = Node.nextSibling();
    }
    return Built;
}

QString XmlBrokenPromise(const TXmlBuilt& Built, int64_t TextChars, const trv::TXmlLimits& Limits)
{
    QString Broken;
    // Only exceeding a limit breaks it: 100 characters may build exactly 5096.
    if (Built.Chars > XmlBuiltLimit(TextChars))
        Broken += QStringLiteral("a text of %1 characters built %2 (more than %3). ")
                      .arg(TextChars)
                      .arg(Built.Chars)
                      .arg(XmlBuiltLimit(TextChars));
    if (Built.Depth > Limits.MaxDepth)
        Broken += QStringLiteral("it nests %1 levels (more than %2). ").arg(Built.Depth).arg(Limits.MaxDepth);
    if (Built.Nodes > Limits.MaxNodes)
        Broken += QStringLiteral("it has %1 nodes (more than %2).").arg(Built.Nodes).arg(Limits.MaxNodes);
    return Broken.trimmed();
}

} // namespace trvtest
