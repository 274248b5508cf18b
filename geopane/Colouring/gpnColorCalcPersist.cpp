/*
 * Turns a calculator into XML text and back through a given persister, and holds the small text
 * and number helpers persisters share. Saving lets the persister fill the root of a fresh
 * document; loading hands it the root of the parsed text.
 */
#include "gpnColorCalcPersist.h"

#include "gpnNumberText.h"

#include "trvSysUtils.h"
#include "trvXml.h"

namespace gpn {

using namespace trv;

QString ColorCalcPersistGetString(const IColorCalcPersistPtr& Persist,
                                  const IBaseColorCalculatorPtr& ColorCalc)
{
    if (!Persist)
        throw EArgumentNilException(QStringLiteral("Persist"));
    if (!ColorCalc)
        throw EArgumentNilException(QStringLiteral("ColorCalc"));
    const QDomDocument doc = XmlNewDocument(QStringLiteral("colorCalc"));
    const QDomElement root = doc.documentElement();
    Persist->Write(ColorCalc, root);
    // The element alone, without the declaration.
    QDomDocument alone;
    // A node belongs to its document, so a deep copy is imported rather than the root being moved
    // over.
    alone.appendChild(alone.importNode(root, true));
    return alone.toString(2);
}

void ColorCalcPersistLoadString(const IColorCalcPersistPtr& Persist, const IBaseColorCalculatorPtr& ColorCalc,
                                const QString& XmlData)
{
    if (!Persist)
        throw EArgumentNilException(QStringLiteral("Persist"));
    const QDomDocument doc = XmlParseDocument(XmlData.toUtf8(), QStringLiteral("colour calculator"));
    // A null ColorCalc is not caught here; a persister that uses CheckedColorCalc raises for it.
    Persist->Read(ColorCalc, doc.documentElement());
}

void WriteChildText(const QDomElement& Node, const QString& Name, const QString& Text)
{
    XmlSetChildText(Node, Name, Text, false);
}

QString ReadChildText(const QDomElement& Node, const QString& Name)
{
    return XmlReadChildText(Node, Name);
}

QString ColorCalcNumberText(float Value)
{
    // Five decimals limit what survives a round trip: 0.000001 is written as 0.00000 and comes
    // back as 0.
    return FormatPointFloat("%.5f", Value);
}

float ReadColorCalcNumber(const QString& Text)
{
    return float(StrToFloatPointFirst(Text));
}

} // namespace gpn
