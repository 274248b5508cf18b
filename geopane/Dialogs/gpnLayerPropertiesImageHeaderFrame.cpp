/*
 * Fills a two-column, read-only list with the fields of a raster image header. The option
 * constructor creates the frame and passes it the header once; each value goes through an AddValue
 * overload that turns it into text and ends in the string one, which adds the row. The header is
 * not kept, and the page inherits the Apply that does nothing.
 */
#include "gpnLayerPropertiesImageHeaderFrame.h"

#include "gpnNumberText.h"
#include "idlbIdrisiImageHeader.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace gpn {

TLayerPropertiesImageHeaderFrame::TLayerPropertiesImageHeaderFrame(QWidget* Parent) : QWidget(Parent)
{
    auto* outer = new QVBoxLayout(this);
    lvValueList = new QTreeWidget(this);
    lvValueList->setRootIsDecorated(false);
    lvValueList->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    lvValueList->setColumnWidth(0, 150);
    lvValueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(lvValueList);
}

void TLayerPropertiesImageHeaderFrame::AddValue(const QString& Name, const QString& Value)
{
    // The item appends itself to the tree given as its parent, which then owns it, so the pointer
    // is not kept.
    new QTreeWidgetItem(lvValueList, {Name, Value});
}

void TLayerPropertiesImageHeaderFrame::AddValue(const QString& Name, int32_t Value)
{
    AddValue(Name, QString::number(Value));
}

void TLayerPropertiesImageHeaderFrame::AddValue(const QString& Name, float Value)
{
    AddValue(Name, FormatUserFloat("%.4f", Value));
}

// Rows are appended without clearing the list, so a second call on the same frame would repeat
// them.
void TLayerPropertiesImageHeaderFrame::SetHeader(const idl::TImageHeader& Header)
{
    AddValue(QStringLiteral("Min X"), Header.Minx);
    AddValue(QStringLiteral("Max X"), Header.Maxx);
    AddValue(QStringLiteral("Min Y"), Header.Miny);
    AddValue(QStringLiteral("Max Y"), Header.Maxy);
    AddValue(QStringLiteral("Width"), Header.Width);
    AddValue(QStringLiteral("Height"), Header.Height);
    AddValue(QStringLiteral("Min Value"), Header.MinValue);
    AddValue(QStringLiteral("Max Value"), Header.MaxValue);
    AddValue(QStringLiteral("Resolution X"), Header.ResolutionX);
    AddValue(QStringLiteral("Resolution Y"), Header.ResolutionY);
    AddValue(QStringLiteral("Ref Units"), Header.RefUnits);
    AddValue(QStringLiteral("Value Units"), Header.ValueUnits);
    AddValue(QStringLiteral("Flag Def"), Header.FlagDef);
    // The name tables are indexed by the header's value, so each needs an entry for it.
    AddValue(QStringLiteral("Data Type"), trm::DataTypeNames.at(Header.DataType));
    AddValue(QStringLiteral("File Type"), trm::FileTypeNames.at(Header.FileType));
    AddValue(QStringLiteral("Unit Distance"), Header.UnitDistance);
    AddValue(QStringLiteral("Flag Value"), Header.FlagValue);
    // Spelled out because a bool passed directly would promote to the integer overload and show as
    // 1 or 0.
    AddValue(QStringLiteral("Flag"), Header.Flag ? QStringLiteral("True") : QStringLiteral("False"));
    AddValue(QStringLiteral("Lineage"), Header.Lineage);
    AddValue(QStringLiteral("Completeness"), Header.Completeness);
    AddValue(QStringLiteral("Consistency"), Header.Consistency);
}

TLayerPropertiesImageHeaderOptionFrame::TLayerPropertiesImageHeaderOptionFrame(
    const idl::TImageHeader& Header)
    : TOwnedFrameOption(QStringLiteral("Image header"), new TLayerPropertiesImageHeaderFrame())
{
    // The base already owns the frame here, so an exception while filling it still frees it.
    TypedFrame()->SetHeader(Header);
}

} // namespace gpn
