#include "TestXmlDocs.h"

namespace trvtest {

namespace {

// The element name of a start tag: "<skpkg code=\"NZ\">" gives "skpkg".
QByteArray RootName(const QByteArray& RootStart)
{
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

} // namespace trvtest
