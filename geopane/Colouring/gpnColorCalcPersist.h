#pragma once

// A colour calculator as one XML element (the "colorCalc" element of legend
// files and map documents): the persister interface and the routines that
// turn a calculator into XML text and back.

#include "gpnBaseColorCalculator.h"

#include "trvSysUtils.h"

#include <QDomElement>
#include <QString>

#include <memory>

namespace gpn {

class IColorCalcPersist
{
public:
    virtual ~IColorCalcPersist() = default;
    // A new, empty calculator of the persister's kind.
    virtual IBaseColorCalculatorPtr CreateCalculator() = 0;
    // Sets "colorCalcType" on Node and appends the kind's children.
    virtual void Write(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) = 0;
    // Sets the calculator's properties from Node's children, each as soon as
    // its text is read.
    virtual void Read(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) = 0;
};

using IColorCalcPersistPtr = std::shared_ptr<IColorCalcPersist>;

// The text of a root element "colorCalc" written by Persist (no XML
// declaration). Raises the nil-argument error "Persist" or "ColorCalc".
QString ColorCalcPersistGetString(const IColorCalcPersistPtr& Persist,
                                  const IBaseColorCalculatorPtr& ColorCalc);
// Reads XmlData's document element into ColorCalc, whatever its name.
void ColorCalcPersistLoadString(const IColorCalcPersistPtr& Persist, const IBaseColorCalculatorPtr& ColorCalc,
                                const QString& XmlData);

// Shared by the persisters: ColorCalc as the persister's kind, or the
// argument error "ColorCalc".
template <typename TKind> std::shared_ptr<TKind> CheckedColorCalc(const IBaseColorCalculatorPtr& ColorCalc)
{
    auto calc = std::dynamic_pointer_cast<TKind>(ColorCalc);
    if (!calc)
        throw trv::EArgumentException(QStringLiteral("ColorCalc"));
    return calc;
}

// A child element holding Text.
void WriteChildText(const QDomElement& Node, const QString& Name, const QString& Text);
QString ReadChildText(const QDomElement& Node, const QString& Name);
// Numbers as "%.5f" with "."; read with "." first, then the user's separator.
QString ColorCalcNumberText(float Value);
float ReadColorCalcNumber(const QString& Text);

} // namespace gpn
