#pragma once

// The "Layer attributes" page: a working copy of the layer's attributes,
// edited through the attribute dialog and copied back on Apply.

#include "gpnBaseMapLayer.h"
#include "gpnOptionFrame.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace gpn {

class TLayerPropertiesAttributesFrame : public QWidget
{
public:
    explicit TLayerPropertiesAttributesFrame(const TAttributes& Source, QWidget* Parent = nullptr);

    const TAttributes& Working() const { return FWorking; }

    QTreeWidget* AttrListView() const { return lvAttrListView; }
    QPushButton* AddButton() const { return btnAdd; }
    QPushButton* EditButton() const { return btnEdit; }
    QPushButton* DeleteButton() const { return btnDelete; }

private:
    void RebuildList();
    QString SelectedName() const;
    // Runs the attribute dialog until it is cancelled or gives a name that
    // no other attribute has (OwnName may be kept); true with the result.
    bool AskAttribute(const QString& OwnName, QString& Name, TAttributeData& Data);
    void AddClick();
    void EditClick();
    void DeleteClick();

    TAttributes FWorking;
    QTreeWidget* lvAttrListView;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
};

class TLayerPropertiesAttributesOptionFrame : public TOwnedFrameOption<TLayerPropertiesAttributesFrame>
{
public:
    // Source is the layer's own dictionary; it must outlive the page.
    explicit TLayerPropertiesAttributesOptionFrame(TAttributes& Source)
        : TOwnedFrameOption(QStringLiteral("Layer attributes"), new TLayerPropertiesAttributesFrame(Source)),
          FSource(Source)
    {}

    // Empties the layer's dictionary and copies the working entries in.
    void Apply() override;

private:
    TAttributes& FSource;
};

} // namespace gpn
