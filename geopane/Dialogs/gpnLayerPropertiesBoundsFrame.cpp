/*
 * Builds a read-only page that shows a layer's type name and the four edges of its area. The
 * constructor does all the work: it reads the layer once, turns each edge into text and lays the
 * boxes out as a cross. No reference to the layer is kept, so later changes to the layer do not
 * reach an open page.
 */
#include "gpnLayerPropertiesBoundsFrame.h"

#include "gpnBaseMapLayer.h"
#include "gpnNumberText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace gpn {

namespace {

// Narrows the edge to double before formatting it with three decimals, so the box shows a rounded
// value. The edit belongs to Owner through Qt parenting.
QLineEdit* ReadOnlyEdit(QWidget* Owner, long double Value)
{
    auto* edit = new QLineEdit(FormatUserFloat("%.3f", static_cast<double>(Value)), Owner);
    edit->setReadOnly(true);
    edit->setFixedWidth(110);
    return edit;
}

} // namespace

TLayerPropertiesBoundsFrame::TLayerPropertiesBoundsFrame(const TBaseMapLayer& Layer, QWidget* Parent)
    : QWidget(Parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* status = new QHBoxLayout();
    status->addWidget(new QLabel(QStringLiteral("Layer type: "), this));
    lbStatus = new QLabel(Layer.GetLayerTypeName(), this);
    status->addWidget(lbStatus, 1);
    outer->addLayout(status);

    const TMapArea& area = Layer.LayerArea().Area;
    edTop = ReadOnlyEdit(this, area.Top);
    edLeft = ReadOnlyEdit(this, area.Left);
    edRight = ReadOnlyEdit(this, area.Right);
    edBottom = ReadOnlyEdit(this, area.Bottom);

    // The cross of edges stays centred as the page is resized.
    auto* cross = new QGridLayout();
    cross->addWidget(new QLabel(QStringLiteral("Top"), this), 0, 1, Qt::AlignHCenter);
    cross->addWidget(edTop, 1, 1);
    cross->addWidget(new QLabel(QStringLiteral("Left"), this), 2, 0, Qt::AlignHCenter);
    cross->addWidget(new QLabel(QStringLiteral("Right"), this), 2, 2, Qt::AlignHCenter);
    cross->addWidget(edLeft, 3, 0);
    cross->addWidget(edRight, 3, 2);
    cross->addWidget(edBottom, 4, 1);
    cross->addWidget(new QLabel(QStringLiteral("Bottom"), this), 5, 1, Qt::AlignHCenter);
    auto* centred = new QHBoxLayout();
    centred->addStretch(1);
    centred->addLayout(cross);
    centred->addStretch(1);
    outer->addLayout(centred);
    // Takes the spare height, so the type line and the cross stay at the top.
    outer->addStretch(1);
}

} // namespace gpn
