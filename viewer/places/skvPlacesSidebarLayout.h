#pragma once

// The PLACES part of the sidebar: the places of the open package's country
// (optionally of one group), each with the values of the shown map panels
// at it, and the Add, Delete, Edit, Report and Groups buttons.

#include "skvAppComponent.h"
#include "skvPlace.h"
#include "skvPlaceStoredValues.h"
#include "trvEventList.h"

#include <QMenu>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;

namespace trw {
class TToggleButtonBar;
}

namespace skv {

class TForecastPanelModel;
class TIconButtonGroupItem;
class TPlacesSidebarLayout;

// The group filter: "All", then the groups of the country.
class TGroupsMenu : public QMenu
{
public:
    explicit TGroupsMenu(TPlacesSidebarLayout* Layout);
    // "All" (tag 0), and when Groups is not empty a separator and one item
    // per group (tag: its position). Picking one sets the model's selected
    // group and rebuilds the list.
    void SetGroups(const QStringList& Groups);
    const QStringList& Groups() const { return FGroups; }

private:
    TPlacesSidebarLayout* FLayout;
    QStringList FGroups;
};

class TPlacesSidebarLayout : public TAppComponent
{
public:
    // Listens to the places database, the package source and the models of
    // the controller's panels; those models must outlive the sidebar.
    TPlacesSidebarLayout(QWidget* Owner, TAppController* Controller);
    ~TPlacesSidebarLayout() override;

    // The listed places, in list order (entry i shows place i).
    const TPlaceArray& PlaceIndex() const { return FPlaceIndex; }
    // The stored values of a listed place, or none.
    const TPlaceStoredValues* PlaceValues(const TPlace* Place) const { return FPlaceValues.Find(Place); }
    QListWidget* PlaceList() const { return FPlaceList; }
    QLabel* Heading() const { return FHeading; }
    TIconButtonGroupItem* AddButton() const { return FAddButton; }
    TIconButtonGroupItem* DeleteButton() const { return FDeleteButton; }
    TIconButtonGroupItem* EditButton() const { return FEditButton; }
    TIconButtonGroupItem* ReportButton() const { return FReportButton; }
    TIconButtonGroupItem* GroupsButton() const { return FGroupsButton; }
    TGroupsMenu* GroupsMenu() const { return FGroupsMenu; }
    // The place of the selected entry, or none.
    TPlace* SelectedPlace() const;

    // Lists the places of the open package's country and selected group.
    void RebuildList();
    // Re-reads every listed place's values and re-measures its entry; the
    // selection stays.
    void RefreshValues();
    // Sets the model's group filter ("" for all) and rebuilds the list.
    void SelectGroup(const QString& Group);

    // The buttons' actions.
    void AddPlace();
    void DeletePlace();
    void EditPlace();
    void ShowGroupsMenu();

protected:
    void DoLayout() override;

private:
    void AddPlaceEntry(TPlace* Place);
    // Re-reads the values of the listed place at Row.
    void UpdateEntryValues(int Row);
    void PlaceAdded(TPlace* Place);
    void PlaceRemoved(TPlace* Place);
    void PlaceChanged(TPlace* Place);
    int ListedIndex(const TPlace* Place) const;
    TPackageSource* OpenSource() const;

    QLabel* FHeading;
    QListWidget* FPlaceList;
    trw::TToggleButtonBar* FButtonBar;
    TIconButtonGroupItem* FAddButton;
    TIconButtonGroupItem* FDeleteButton;
    TIconButtonGroupItem* FEditButton;
    TIconButtonGroupItem* FReportButton;
    TIconButtonGroupItem* FGroupsButton;
    TPlaceStoredValuesDictionary FPlaceValues;
    TPlaceArray FPlaceIndex;
    TGroupsMenu* FGroupsMenu;
    trv::TEventSubscription FChangedToken;
    trv::TEventSubscription FAddedToken;
    trv::TEventSubscription FRemovedToken;
    trv::TEventSubscription FSourceToken;
    std::vector<trv::TEventSubscription> FPanelTokens;
};

} // namespace skv
