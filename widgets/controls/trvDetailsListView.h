#pragma once

#include <QTreeWidget>

namespace trw {

// A list view preset as a read-only report list: columns with a header,
// whole rows selected, and the selection still shown when the list loses the
// focus.
class TDetailsListView : public QTreeWidget
{
public:
    explicit TDetailsListView(QWidget* Parent = nullptr);
};

} // namespace trw
