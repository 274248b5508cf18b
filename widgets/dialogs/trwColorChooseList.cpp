/*
 * Keeps named colour lists in memory and moves them to and from an XML file. Loading replaces the
 * whole store and builds each list aside, adding it once all its colours were read. Saving writes
 * through a replacer that is committed at the end, so the two directions share the r, g, b
 * attribute form.
 */
#include "trwColorChooseList.h"

#include "trvFileReplacer.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace trw {

using namespace trv;

namespace {

bool ReadChannel(const QDomElement& E, const QString& Name, uint8_t& Channel)
{
    if (!E.hasAttribute(Name))
        return false;
    int32_t value = 0;
    if (!TryStrToInt(E.attribute(Name), value))
        return false;
    // Keeps the low eight bits, so 255 stays 255 while 256 becomes 0.
    Channel = static_cast<uint8_t>(value & 0xFF);
    return true;
}

} // namespace

// The returned pointer stays good while further lists are added, since the vector holds pointers
// and the lists do not move. It ends with Delete, Clear or a new load.
TColorChooseList* TColorChooseListDb::Add(const QString& Name)
{
    auto list = std::make_unique<TColorChooseList>();
    list->SetName(Name);
    FLists.push_back(std::move(list));
    return FLists.back().get();
}

// Index must be within 0 to Count() - 1; nothing checks it here.
void TColorChooseListDb::Delete(int Index)
{
    FLists.erase(FLists.begin() + Index);
}

void TColorChooseListDb::LoadFromFile(const QString& FileName)
{
    Clear();
    if (FileName.isEmpty() || !QFileInfo::exists(FileName))
        return;
    QDomDocument doc;
    try {
        doc = XmlLoadDocument(FileName);
    } catch (const std::exception&) {
        return;
    }
    // Element names are not looked at: each child of the root counts as a list and each child of
    // that as a colour.
    for (QDomElement listNode = doc.documentElement().firstChildElement(); !listNode.isNull();
         listNode = listNode.nextSiblingElement()) {
        auto list = std::make_unique<TColorChooseList>();
        list->SetName(listNode.attribute(QStringLiteral("name")));
        bool ok = true;
        for (QDomElement c = listNode.firstChildElement(); ok && !c.isNull(); c = c.nextSiblingElement()) {
            uint8_t r = 0, g = 0, b = 0;
            ok = ReadChannel(c, QStringLiteral("r"), r) && ReadChannel(c, QStringLiteral("g"), g) &&
                 ReadChannel(c, QStringLiteral("b"), b);
            if (ok)
                list->push_back(ColorFromRGB(r, g, b));
        }
        // One bad colour drops its whole list, but the following lists are still read.
        if (ok)
            FLists.push_back(std::move(list));
    }
}

void TColorChooseListDb::SaveToFile(const QString& FileName) const
{
    if (FileName.isEmpty())
        return;
    // A failed write keeps the old file; the lists are a convenience, so
    // nothing is reported.
    try {
        TFileReplacer file(FileName);
        // Written with a stream writer so the attributes keep the order r, g, b.
        QXmlStreamWriter xml(&file.Device());
        xml.setAutoFormatting(true);
        xml.writeStartDocument(QStringLiteral("1.0"));
        xml.writeStartElement(QStringLiteral("list"));
        for (const auto& list : FLists) {
            xml.writeStartElement(QStringLiteral("mycolors"));
            // The reader (XmlLoadDocument) puts back what XML cannot hold.
            xml.writeAttribute(QStringLiteral("name"), XmlHoldChars(list->Name()));
            for (TColor color : *list) {
                // System colours are resolved first, as the file holds plain channels; they come
                // back as fixed colours.
                const TColor rgb = ColorToRGB(color);
                xml.writeEmptyElement(QStringLiteral("color"));
                xml.writeAttribute(QStringLiteral("r"), QString::number(ColorRed(rgb)));
                xml.writeAttribute(QStringLiteral("g"), QString::number(ColorGreen(rgb)));
                xml.writeAttribute(QStringLiteral("b"), QString::number(ColorBlue(rgb)));
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        // Without Commit the replacer leaves the existing file in place.
        if (!xml.hasError())
            file.Commit();
    } catch (const Exception&) {
    }
}

} // namespace trw
