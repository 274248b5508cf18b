#pragma once

// The resource browser's dialog: sources and their folders in a tree on the
// left, the chosen folder's items with the source's columns on the right,
// and in save mode a name to save under.

#include "trwResBrowserModel.h"

#include <QDialog>
#include <QHash>

#include <map>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace trw {

class IResBrowserResult;

class TResBrowserDialog : public QDialog
{
public:
    explicit TResBrowserDialog(QWidget* Parent = nullptr);

    // Sets the mode: the save panel and the folder and delete buttons show
    // only in save mode; the heading reads "Save" or "Open".
    void Init(TResBrowserMode Mode);
    // The sources to show (not owned): all in open mode, those accepting
    // saves in save mode. Raises without sources or before Init.
    void SetSources(const std::vector<TResBrowserSource*>* Sources);
    std::shared_ptr<IResBrowserResult> GetResult() const;

    TResBrowserMode Mode() const { return FMode; }
    TResBrowserSource* CurrentSource() const { return FCurrentSource; }
    TResBrowserFolder* CurrentFolder() const { return FCurrentFolder; }
    TResBrowserItem* CurrentItem() const { return FCurrentItem; }

    QTreeWidget* SourcesTree() const { return tvSources; }
    QTreeWidget* ItemsList() const { return lvItems; }
    QLineEdit* SaveNameEdit() const { return edSaveName; }
    QWidget* SavePanel() const { return FSavePanel; }
    QPushButton* NewFolderButton() const { return btnNewFolder; }
    QPushButton* DeleteButton() const { return btnDelete; }
    QPushButton* PropertiesButton() const { return btnProperties; }
    QPushButton* OKButton() const { return FOKButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    // The column of the item list that a list column shows (null for "Name").
    const TResBrowserItemColumn* ColumnAt(int Column) const;
    // The item a row shows.
    TResBrowserItem* ItemAt(const QTreeWidgetItem* Row) const { return FRowItems.value(Row, nullptr); }

private:
    friend class TResBrowserItemDelegate;

    void BuildForm();
    void FillTree();
    void AddFolderNodes(QTreeWidgetItem* Parent, TResBrowserFolder* Folder);
    void NodeChosen(QTreeWidgetItem* Node);
    void RebuildItemList();
    void RowSelectionChanged();
    void UpdateButtons();
    void NewFolderClick();
    void DeleteClick();
    void PropertiesClick();
    void OKClick();

    TResBrowserMode FMode = mdOpen;
    std::vector<TResBrowserSource*> FSources;
    bool FIsInit = false;
    TResBrowserSource* FCurrentSource = nullptr;
    TResBrowserFolder* FCurrentFolder = nullptr;
    TResBrowserItem* FCurrentItem = nullptr;
    std::map<int, const TResBrowserItemColumn*> FColumns;
    QHash<const QTreeWidgetItem*, TResBrowserItem*> FRowItems;

    QTreeWidget* tvSources = nullptr;
    QTreeWidget* lvItems = nullptr;
    QWidget* FSavePanel = nullptr;
    QLineEdit* edSaveName = nullptr;
    QPushButton* btnNewFolder = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnProperties = nullptr;
    QPushButton* FOKButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    class TFormHeading* FHeading = nullptr;
};

} // namespace trw
