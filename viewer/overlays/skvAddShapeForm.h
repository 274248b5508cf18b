#pragma once

// The modal Add Shape file dialog: a shapefile from the open country's
// library or from disk, with its label, colour and projection. The caller
// runs it, reads GetData on OK and opens the file.

#include "skvAppDialog.h"
#include "trvColor.h"
#include "trvShapePrjUtils.h"

#include <optional>

namespace skv {

class TAddShapeFromLibLayout;
class TAddShapeLayout;
class TAddShapeSourceListLayout;
class TAppController;

class TAddShapeForm : public TAppDialog
{
public:
    TAddShapeForm(QWidget* Owner, const QString& Title, TAppController* Controller);

    void GetData(QString& ShpFileName, QString& ShpLabel, QString& Projection, trv::TColor& ShpColor) const;
    // The file's ".prj" as the check on OK read it, for the file's opening.
    std::optional<trv::TPrjSystem> PrjSystem() const;
    // Closes with OK when the shown page's check passes; while the page's
    // ".prj" is being read, checks again when it has been.
    void Validate() override;

    TAddShapeSourceListLayout* SourceList() const { return FSourceList; }
    TAddShapeFromLibLayout* LibraryPage() const { return FLibraryPage; }
    TAddShapeLayout* BrowsePage() const { return FBrowsePage; }

protected:
    void Layout() override;

private:
    void ShowSourcePage();

    TAddShapeSourceListLayout* FSourceList = nullptr;
    TAddShapeFromLibLayout* FLibraryPage = nullptr;
    TAddShapeLayout* FBrowsePage = nullptr;
    bool FValidateWhenRead = false;
};

} // namespace skv
