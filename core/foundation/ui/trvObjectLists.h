#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QEvent;
class QMdiArea;

namespace trv {

// A list of forms (top-level widgets or MDI sub-windows). An owning list
// deletes the forms still alive when it is destroyed.
class TFormList
{
public:
    explicit TFormList(bool OwnsObjects = false);
    ~TFormList();
    TFormList(const TFormList&) = delete;
    TFormList& operator=(const TFormList&) = delete;

    void Add(QWidget* Form);
    int Count() const { return FItems.size(); }
    QWidget* Item(int Index) const { return FItems.at(Index); }

    // Appends every sub-window of the MDI area, in the area's creation order.
    void AddMDIChildForms(QMdiArea* MDIParentForm);
    // Sends a copy of the event synchronously to each listed form, in order.
    void ForwardMessage(const QEvent& Event);

private:
    QList<QPointer<QWidget>> FItems;
    bool FOwnsObjects;
};

} // namespace trv
