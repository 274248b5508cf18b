#pragma once

// A set of panels of which one is shown, switched by a row of upper-case
// heading labels above them.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace trw {

class TMultiPanelContainer;

class TMultiPanelItem : public QWidget
{
public:
    TMultiPanelItem(TMultiPanelContainer* Container, QWidget* Parent);

    TMultiPanelContainer* Container() const { return FContainer; }
    QString Heading() const { return FHeading; }
    // The heading label keeps the text it was made with.
    void SetHeading(const QString& Value);
    // Makes the item active when it is one of its container's items.
    void Activate();
    // Parents Control to the item and makes it fill it.
    void SetControl(QWidget* Control);

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    TMultiPanelContainer* FContainer;
    QString FHeading;
    QPointer<QWidget> FControl;
};

class TMultiPanelHeading : public QWidget
{
public:
    TMultiPanelHeading(TMultiPanelContainer* Container, QWidget* Parent);

    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    TMultiPanelItem* Current() const { return FCurrent; }
    // Highlights the item's label (none for nullptr or an unknown item).
    void SetCurrent(TMultiPanelItem* Item);
    // The label of an item, or nullptr.
    QLabel* LabelOf(const TMultiPanelItem* Item) const { return FLabelIndex.value(Item); }

    void AddLabel(TMultiPanelItem* Item);
    void RemoveLabel(const TMultiPanelItem* Item);
    void LayoutLabels();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    TMultiPanelContainer* FContainer;
    std::vector<QLabel*> FTabLabels; // children, in order
    QHash<const TMultiPanelItem*, QLabel*> FLabelIndex;
    int FMargin = 5;
    TMultiPanelItem* FCurrent = nullptr;
};

class TMultiPanelPanelHost : public QWidget
{
public:
    TMultiPanelPanelHost(TMultiPanelContainer* Container, QWidget* Parent);

    TMultiPanelItem* ActiveItem() const { return FActiveItem; }
    // Hides the previous item when it is still an item of the container and
    // shows the new one filling the host.
    void SetActiveItem(TMultiPanelItem* Item);

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    TMultiPanelContainer* FContainer;
    TMultiPanelItem* FActiveItem = nullptr;
};

class TMultiPanelContainer : public QWidget
{
public:
    explicit TMultiPanelContainer(QWidget* Parent = nullptr);
    ~TMultiPanelContainer() override;

    // A new item with a heading label, not activated.
    TMultiPanelItem* AddItem(const QString& Heading);
    // Takes the item out of Items with its heading label and hands it over
    // (deactivated, without a parent).
    std::unique_ptr<TMultiPanelItem> ExtractItem(TMultiPanelItem* Item);
    // Takes the item out and frees it.
    void RemoveItem(TMultiPanelItem* Item);

    const std::vector<TMultiPanelItem*>& Items() const { return FItems; }
    bool Contains(const TMultiPanelItem* Item) const;
    TMultiPanelItem* ActiveItem() const { return FActiveItem; }
    void SetActiveItem(TMultiPanelItem* Value);
    TMultiPanelHeading* Heading() const { return FHeading; }
    TMultiPanelPanelHost* Host() const { return FHost; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    std::vector<TMultiPanelItem*> FItems; // owned through the host
    TMultiPanelHeading* FHeading;
    TMultiPanelPanelHost* FHost;
    TMultiPanelItem* FActiveItem = nullptr;
};

} // namespace trw
