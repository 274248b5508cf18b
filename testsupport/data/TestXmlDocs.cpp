/*
 * Assembles XML texts by joining bytes around a start tag the caller supplies. Each builder puts
 * its bulk inside the root element, in its start tag or in a declaration above it, and the end
 * tag's name is cut from the start tag. Nothing is parsed or checked here, so the start tag must
 * begin with "<" and end with a plain ">".
 */
#include "TestXmlDocs.h"

namespace trvtest {

namespace {

// The element name of a start tag: "<skpkg code=\"NZ\">" gives "skpkg".
QByteArray RootName(const QByteArray& RootStart)
{
    // Starts behind the "<"; the name ends at a space, ">" or "/", so no other whitespace may
    // follow it.
    qsizetype End = 1;
    while (End < RootStart.size() && RootStart[End] != ' ' && RootStart[End] != '>' && RootStart[End] != '/')
        ++End;
    return RootStart.mid(1, End - 1);
}

QByteArray Closed(const QByteArray& RootStart, const QByteArray& Inside)
{
    return RootStart + Inside + "</" + RootName(RootStart) + ">";
}

} // namespace

// By default about 14 KB of text, 4000 characters plus 2000 references of 5 each, stands for
// 8,000,000 expanded characters.
QByteArray EntityBombXml(const QByteArray& RootStart, const QByteArray& Body, int References, int EntityChars)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + RootName(RootStart) + " [<!ENTITY big \"" +
           QByteArray(EntityChars, 'x') + "\">]>\n" +
           Closed(RootStart, Body + QByteArray("&big;").repeated(References));
}

QByteArray PlainDoctypeXml(const QByteArray& RootStart, const QByteArray& Body)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + RootName(RootStart) + ">\n" + Closed(RootStart, Body);
}

QByteArray DeeplyNestedXml(const QByteArray& RootStart, int Levels, const QByteArray& Body)
{
    return Closed(RootStart, Body + QByteArray("<n>").repeated(Levels) + QByteArray("</n>").repeated(Levels));
}

// By default 2000 elements of 4 characters share one default of 4000, so about 12 KB becomes
// 8,000,000 characters once copied.
QByteArray AttributeDefaultsXml(const QByteArray& RootStart, const QByteArray& Body, int Elements,
                                int DefaultChars)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + RootName(RootStart) + " [<!ATTLIST z b CDATA \"" +
           QByteArray(DefaultChars, 'x') + "\">]>\n" +
           Closed(RootStart, Body + QByteArray("<z/>").repeated(Elements));
}

// Fault follows Body directly, so a reader meets it before the first nested element.
QByteArray NamespaceFaultThenDeepXml(const QByteArray& RootStart, const QByteArray& Fault, int Levels,
                                     const QByteArray& Body)
{
    return DeeplyNestedXml(RootStart, Levels, Body + Fault);
}

QByteArray ManyAttributesXml(const QByteArray& RootStart, int Count, const QByteArray& Body)
{
    QByteArray Attributes;
    // The running number keeps the added names distinct, as XML refuses a repeated attribute.
    for (int I = 0; I < Count; ++I)
        Attributes += " a" + QByteArray::number(I) + "=\"\"";
    // With Count 2, "<r>" becomes "<r a0="" a1="">".
    const qsizetype End = RootStart.size() - 1; // before the start tag's ">"
    return Closed(RootStart.left(End) + Attributes + RootStart.mid(End), Body);
}

QByteArray ManyNodesXml(const QByteArray& RootStart, int Count, const QByteArray& Body,
                        const QByteArray& Unit)
{
    return Closed(RootStart, Body + Unit.repeated(Count));
}

QByteArray EntityReferencesXml(const QByteArray& RootStart, int Count, const QByteArray& Body,
                               const QByteArray& Unit)
{
    const QByteArray Name = RootName(RootStart);
    return "<!DOCTYPE " + Name + " SYSTEM \"" + Name + ".dtd\">\n" +
           ManyNodesXml(RootStart, Count, Body, Unit);
}

} // namespace trvtest
