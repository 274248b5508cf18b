#pragma once

// The Add Shape file dialog's choice of where the shapefile comes from: the
// open country's library or a file picked on disk.

#include "skvAppComponent.h"

#include <functional>

class QLabel;

namespace skv {

class TListToggleButton;

enum TSourceListType
{
    srcLib,
    srcFile
};

class TAddShapeSourceListLayout : public TAppComponent
{
public:
    TAddShapeSourceListLayout(QWidget* Owner, TAppController* Controller);

    TSourceListType SourceListType() const { return FSourceListType; }
    // On a change selects exactly the matching button and raises OnChanged.
    void SetSourceListType(TSourceListType Value);

    TListToggleButton* LibraryButton() const { return FLibraryButton; }
    TListToggleButton* BrowseButton() const { return FBrowseButton; }

    std::function<void()> OnChanged;

    // Lays out and takes the height of the lowest child.
    void UpdateSize() override;

protected:
    void DoLayout() override;

private:
    TListToggleButton* MakeButton(const QString& Caption, TSourceListType Type);

    QLabel* FLabel;
    TListToggleButton* FLibraryButton;
    TListToggleButton* FBrowseButton;
    TSourceListType FSourceListType = srcLib;
};

} // namespace skv
