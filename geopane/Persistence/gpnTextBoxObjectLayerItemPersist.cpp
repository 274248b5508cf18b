/*
 * Saves and loads a text box decoration, adding its text, font, alignment and colour as child
 * nodes to what the base persister handles. Reading fetches the nodes as text first and converts
 * them afterwards, so a missing node raises before any of these settings change.
 */
#include "gpnTextBoxObjectLayerItemPersist.h"

#include "gpnMapDocLayerPersist.h"
#include "gpnTextBoxObject.h"
#include "trvColor.h"
#include "trvControlStringConversion.h"

namespace gpn {

void TTextBoxObjectLayerItemPersist::Write(const TBaseObjectLayerItem* Obj, QDomElement& Node)
{
    TBaseObjectLayerTypeItemPersist::Write(Obj, Node);
    const auto* text = Checked<const TTextBoxObjectLayerItem>(Obj);
    AppendChildText(Node, QStringLiteral("text"), text->Text());
    AppendChildText(Node, QStringLiteral("font"), text->Font());
    AppendChildText(Node, QStringLiteral("fontSize"), QString::number(text->FontSize()));
    AppendChildText(Node, QStringLiteral("fontStyles"), trv::FontStylesToString(text->FontStyles()));
    // Stored as the enumerator's number, so the order of TAlignment is part of the document
    // format: reordering it would change the alignment of saved text boxes.
    AppendChildText(Node, QStringLiteral("textAlign"), QString::number(int(text->TextAlign())));
    // Written as a signed number, so a colour with the top bit set comes out negative: 0xFF000005
    // is saved as -16777211.
    AppendChildText(Node, QStringLiteral("color"), QString::number(int32_t(text->Color())));
}

void TTextBoxObjectLayerItemPersist::Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
                                          const ILayerManagerPtr& LayerManager)
{
    TBaseObjectLayerTypeItemPersist::Read(Node, Obj, LayerManager);
    auto* text = Checked<TTextBoxObjectLayerItem>(Obj);
    const QString missing = QStringLiteral("Required node missing");
    const QString body = RequiredChildText(Node, QStringLiteral("text"), missing);
    const QString font = RequiredChildText(Node, QStringLiteral("font"), missing);
    const QString size = RequiredChildText(Node, QStringLiteral("fontSize"), missing);
    const QString styles = RequiredChildText(Node, QStringLiteral("fontStyles"), missing);
    const QString align = RequiredChildText(Node, QStringLiteral("textAlign"), missing);
    const QString color = RequiredChildText(Node, QStringLiteral("color"), missing);
    text->SetText(body);
    text->SetFont(font);
    text->SetFontSize(int32_t(ReadMapDocInt(size)));
    text->SetFontStyles(trv::StringToFontStyles(styles));
    const int64_t alignment = ReadMapDocInt(align);
    // Tested on the 64-bit value before the cast, so a number outside the enumeration raises with
    // the text that was read and does not become a TAlignment without a name.
    if (alignment < taLeftJustify || alignment > taCenter)
        throw trv::EConvertError(QStringLiteral("'%1' is not a text alignment").arg(align));
    text->SetTextAlign(TAlignment(alignment));
    text->SetColor(trv::TColor(int32_t(ReadMapDocColor(color))));
}

std::unique_ptr<TBaseObjectLayerItem> TTextBoxObjectLayerItemPersist::CreateObject(TObjectMapLayer* DestLayer)
{
    return std::make_unique<TTextBoxObjectLayerItem>(DestLayer);
}

} // namespace gpn
