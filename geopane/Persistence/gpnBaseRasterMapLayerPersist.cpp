/*
 * Stores what raster layers have in common as child nodes and restores it onto an existing layer.
 * Only opacity must be present; without a climate variable or colour calculator node, reading
 * keeps what the layer has. The calculator is left to a persister from a factory, picked by the
 * calculator itself on writing and by the node on reading.
 */
#include "gpnBaseRasterMapLayerPersist.h"

#include "gpnBaseRasterMapLayer.h"
#include "gpnColorCalcPersistFactory.h"
#include "trmVariableTypes.h"

namespace gpn {

void TBaseRasterMapLayerPersist::WriteLayer(TMapDocResourcePersist&, TBaseMapLayer* Layer, QDomElement& Node,
                                            TMapDocExternalResourcePolicy)
{
    TBaseRasterMapLayer* raster = CheckedLayer<TBaseRasterMapLayer>(Layer);
    if (raster->ClimateVariable().HasValue())
        AppendChildText(
            Node, QStringLiteral("climateVariable"),
            trm::TClimateVariableTypes::FDict().Items(raster->ClimateVariable().GetValue())->ShortName());
    AppendChildText(Node, QStringLiteral("opacity"), QString::number(raster->Opacity()));
    if (IColorCalcPersistPtr persist = TColorCalcPersistFactory::GetPersist(raster->ColorCalc())) {
        QDomElement calc = Node.ownerDocument().createElement(QStringLiteral("colorCalc"));
        // A QDomElement is a handle to shared data, so what the persister adds after this append
        // still ends up in Node.
        Node.appendChild(calc);
        persist->Write(raster->ColorCalc(), calc);
    }
}

void TBaseRasterMapLayerPersist::ReadLayer(TMapDocResourcePersist&, TBaseMapLayer* Layer,
                                           const QDomElement& Node)
{
    TBaseRasterMapLayer* raster = CheckedLayer<TBaseRasterMapLayer>(Layer);
    const int64_t opacity = ReadMapDocInt(
        RequiredChildText(Node, QStringLiteral("opacity"), QStringLiteral("Missing opacity node")));
    raster->SetOpacity(uint8_t(opacity));
    // A short name that yields no type leaves the layer's variable untouched.
    const QDomElement variable = Node.firstChildElement(QStringLiteral("climateVariable"));
    if (!variable.isNull())
        if (const trm::TClimateVariableType* type =
                trm::TClimateVariableTypes::FromShortName(variable.text()))
            raster->SetClimateVariable(trv::TNullable<trm::TClimateVariable>(type->Variable()));
    const QDomElement calcNode = Node.firstChildElement(QStringLiteral("colorCalc"));
    if (!calcNode.isNull())
        if (IColorCalcPersistPtr persist = TColorCalcPersistFactory::GetPersist(calcNode)) {
            // Filled completely before the layer gets it, so an exception in Read leaves the layer
            // with its old calculator.
            IBaseColorCalculatorPtr calc = persist->CreateCalculator();
            persist->Read(calc, calcNode);
            raster->SetColorCalc(calc);
        }
}

} // namespace gpn
