#pragma once

// The properties of one map layer as a list of named pages on the left and
// the selected page on the right; "&OK" and "&Apply" write every page back
// to the layer in the order the pages were added.

#include "gpnOptionFrame.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace gpn {

class TLayerPropertiesDialog : public QDialog
{
public:
    explicit TLayerPropertiesDialog(QWidget* Parent = nullptr);
    ~TLayerPropertiesDialog() override;

    // Raises EArgumentException "OptionFrame is null", "OptionFrame Name is
    // empty" or "OptionFrame.Frame is null"; the dialog owns the page.
    void AddOptionFrame(std::unique_ptr<TOptionFrame> OptionFrame);
    // True when every page applied; the first failure is shown as
    // "Error applying changes: " with its message and stops the rest.
    bool ApplyChanges();

    int PageCount() const { return static_cast<int>(FOptionFrames.size()); }
    TOptionFrame* Page(int Index) const { return FOptionFrames.at(Index).get(); }
    // The first page of type T, or null.
    template <typename T> T* FindPage() const
    {
        for (const auto& page : FOptionFrames)
            if (auto* typed = dynamic_cast<T*>(page.get()))
                return typed;
        return nullptr;
    }

    QListWidget* PagesList() const { return lvPages; }
    QWidget* Host() const { return pnHost; }
    QLabel* PageTitle() const { return lbPageTitle; }
    QPushButton* OKButton() const { return FOKButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QPushButton* ApplyButton() const { return btnApply; }

private:
    void PageSelectionChanged();

    std::vector<std::unique_ptr<TOptionFrame>> FOptionFrames;
    QListWidget* lvPages;
    QWidget* pnHost;
    QLabel* lbPageTitle;
    QPushButton* FOKButton;
    QPushButton* FCancelButton;
    QPushButton* btnApply;
};

} // namespace gpn
