/*
 * Copies the shared state of a decoration to attributes of its XML element and back. The compass
 * rose and legend persisters call these two methods first and then handle child nodes of their
 * own. Values that aren't plain text go through a conversion, with one helper joining four
 * integers by commas. Reading changes an existing object and treats some attributes as optional,
 * so an element without those still loads.
 */
#include "gpnBaseObjectLayerTypeItemPersist.h"

#include "gpnMapDocLayerPersist.h"
#include "gpnObjectMapLayer.h"
#include "trvControlStringConversion.h"

namespace gpn {

namespace {

// Joins the numbers in the order given: -5, 0, 120 and 80 become "-5,0,120,80".
QString FourInts(int32_t A, int32_t B, int32_t C, int32_t D)
{
    return QStringLiteral("%1,%2,%3,%4").arg(A).arg(B).arg(C).arg(D);
}

} // namespace

void TBaseObjectLayerTypeItemPersist::Write(const TBaseObjectLayerItem* Obj, QDomElement& Node)
{
    // A null object is refused before the node gets its first attribute.
    if (!Obj)
        throw trv::EArgumentNilException(QStringLiteral("Obj"));
    const TAnchorData& anchorData = Obj->AnchorData();
    const trv::TRect& rect = Obj->Rect();
    Node.setAttribute(QStringLiteral("type"), Obj->GetObjectClassType());
    Node.setAttribute(QStringLiteral("anchors"), trv::AnchorsToString(Obj->Anchors()));
    Node.setAttribute(QStringLiteral("anchorData"),
                      FourInts(anchorData.Left, anchorData.Top, anchorData.Right, anchorData.Bottom));
    Node.setAttribute(QStringLiteral("name"), Obj->Name());
    Node.setAttribute(QStringLiteral("visible"), MapDocBoolText(Obj->IsVisible()));
    Node.setAttribute(QStringLiteral("rect"), FourInts(rect.Left, rect.Top, rect.Right, rect.Bottom));
    Node.setAttribute(QStringLiteral("showBg"), MapDocBoolText(Obj->ShowBackground()));
    Node.setAttribute(QStringLiteral("bgColor"), MapDocColorText(Obj->BackgroundColor()));
    Node.setAttribute(QStringLiteral("locked"), MapDocBoolText(Obj->Locked()));
    Node.setAttribute(QStringLiteral("showBorder"), MapDocBoolText(Obj->ShowBorder()));
    Node.setAttribute(QStringLiteral("borderColor"), MapDocColorText(Obj->BorderColor()));
}

void TBaseObjectLayerTypeItemPersist::Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
                                           const ILayerManagerPtr&)
{
    if (!Obj)
        throw trv::EArgumentNilException(QStringLiteral("Obj"));
    // Anchors, name, visibility and rectangle are read without a presence test: a missing
    // attribute reaches the conversion or setter as an empty string.
    Obj->SetAnchors(trv::StringToAnchors(Node.attribute(QStringLiteral("anchors"))));
    Obj->SetName(Node.attribute(QStringLiteral("name")));
    Obj->SetIsVisible(ReadMapDocBool(Node.attribute(QStringLiteral("visible"))));
    const QRect rect = trv::StringToRect(Node.attribute(QStringLiteral("rect")));
    Obj->SetAnchorAdjustedRect(MakeRect(rect.left(), rect.top(), rect.right(), rect.bottom()));
    // From here on an absent attribute means that its setter isn't called, so the object keeps the
    // value it had before the read.
    if (Node.hasAttribute(QStringLiteral("showBg")))
        Obj->SetShowBackground(ReadMapDocBool(Node.attribute(QStringLiteral("showBg"))));
    if (Node.hasAttribute(QStringLiteral("bgColor")))
        Obj->SetBackgroundColor(ReadMapDocColor(Node.attribute(QStringLiteral("bgColor"))));
    if (Node.hasAttribute(QStringLiteral("showBorder")))
        Obj->SetShowBorder(ReadMapDocBool(Node.attribute(QStringLiteral("showBorder"))));
    if (Node.hasAttribute(QStringLiteral("borderColor")))
        Obj->SetBorderColor(ReadMapDocColor(Node.attribute(QStringLiteral("borderColor"))));
    if (Node.hasAttribute(QStringLiteral("locked")))
        Obj->SetLocked(ReadMapDocBool(Node.attribute(QStringLiteral("locked"))));
}

} // namespace gpn
