/*
 * Fills the toolbar with its four groups and connects each button to the controller or the model.
 * A click on a map tool or a layer button only asks for a change; the model's event then leads to
 * SyncTools or SyncLayers, which read the current state back and set the selection. The sidebar
 * button differs, as its click handler sets the selection itself. Buttons that change later are
 * kept in members, and others can be found by their hint.
 */
#include "skvMainToolbarLayout.h"

#include "skvAppModel.h"

namespace skv {

TMainToolbarLayout::TMainToolbarLayout(QWidget* Owner, TAppController* Controller)
    : TToolbarLayout(Owner, Controller)
{
    // The click handlers keep these two plain pointers, so the controller and its model must
    // outlive any click on the toolbar.
    TAppController* c = Controller;
    TAppModel* model = &Controller->ViewModel();

    TButtonGroup* general = AddGroup("GENERAL");
    general->AddButton("Open", "open", [c](void*) { c->OpenForecast(); });
    general->AddButton("Copy image", "copy", [c](void*) { c->CopyImage(); });
    general->AddButton("Export image", "export", [c](void*) { c->ExportImage(); });
    FNavSyncButton = general->AddButton("Navigation Sync", "navsync_off", "navsync_on",
                                        [c](void*) { c->SetNavSync(!c->NavSync()); });
    general->AddButton("Report", "report", [c](void*) { c->CreateReport(); });

    TButtonGroup* tools = AddGroup("TOOLS");
    const struct
    {
        const char* Hint;
        const char* Image;
        TMapTool Tool;
    } toolItems[] = {{"Select", "select", mptSelect}, {"Pan", "pan", mptPan},
                     {"Zoom", "zoom", mptZoom},       {"Selection", "selection", mptSelection},
                     {"Info", "info", mptInfo},       {"Add to Places", "addplace", mptAddPlace}};
    for (const auto& t : toolItems) {
        const QString image = QString::fromLatin1(t.Image);
        // Copied out of the table, because the handler runs long after this local array is gone.
        // The images follow one pattern: "pan" gives "pan_off" and "pan_on".
        const TMapTool tool = t.Tool;
        FToolButtons[tool] = tools->AddButton(t.Hint, image + "_off", image + "_on",
                                              [c, tool](void*) { c->SetMapTool(tool); });
    }

    TButtonGroup* panels = AddGroup("PANELS");
    panels->AddButton("Show/hide Sidebar", "sidebar", [c](void* Sender) {
        // ToggleSidebar reports the new state through this variable, and the button shows whatever
        // it reports; if it is left untouched, the button is unselected.
        bool on = false;
        c->ToggleSidebar(on);
        static_cast<TIconButtonGroupItem*>(Sender)->SetSelected(on);
    });
    const char* panelHints[] = {"One Panel", "Two Panels", "Three Panels", "Four Panels"};
    // The count n serves three times: 2 gives the hint "Two Panels", the image "panel2" and a call
    // of SetNumPanels(2).
    for (int n = 1; n <= 4; ++n)
        panels->AddButton(panelHints[n - 1], QStringLiteral("panel%1").arg(n),
                          [c, n](void*) { c->SetNumPanels(n); });

    TButtonGroup* layers = AddGroup("LAYERS");
    FPinsButton = layers->AddButton("Show/hide pins", "pins_off", "pins_on",
                                    [model](void*) { model->SetShowPins(!model->ShowPins()); });
    FPlaceNamesButton =
        layers->AddButton("Show/hide Place Names", "placenames_off", "placenames_on",
                          [model](void*) { model->SetShowPlaceNames(!model->ShowPlaceNames()); });
    layers->AddButton("Add Shapefile", "add", [c](void*) { c->AddShapeFile(); });
    UpdateSize();

    FToolToken = model->OnMapToolChanged().Add([this](TAppModel*) { SyncTools(); });
    FPinsToken = model->OnShowPinsChanged().Add([this](TAppModel*) { SyncLayers(); });
    FPlaceNamesToken = model->OnShowPlaceNamesChanged().Add([this](TAppModel*) { SyncLayers(); });
    // The events report later changes only, so the first state is read here, when all the buttons
    // exist.
    SyncTools();
    SyncLayers();
}

// Compares the tool tip exactly and stops at the first match. A match that is some other kind of
// toggle button also gives null.
TIconButtonGroupItem* TMainToolbarLayout::Button(const QString& Hint) const
{
    for (TButtonGroup* g : Groups())
        for (trw::TBaseToggleButton* b : g->Buttons())
            if (b->toolTip() == Hint)
                return dynamic_cast<TIconButtonGroupItem*>(b);
    return nullptr;
}

TIconButtonGroupItem* TMainToolbarLayout::ToolButton(TMapTool Tool) const
{
    // A lookup with find adds no entry for an unknown tool, so SyncTools never meets a null
    // button.
    const auto it = FToolButtons.find(Tool);
    return it == FToolButtons.end() ? nullptr : it->second;
}

void TMainToolbarLayout::SyncTools()
{
    const TMapTool current = Controller()->MapTool();
    // At most one tool button ends up selected; a current tool that has no button here leaves them
    // all off.
    for (const auto& [tool, button] : FToolButtons)
        button->SetSelected(tool == current);
    FNavSyncButton->SetSelected(Controller()->NavSync());
}

void TMainToolbarLayout::SyncLayers()
{
    FPinsButton->SetSelected(Controller()->ViewModel().ShowPins());
    FPlaceNamesButton->SetSelected(Controller()->ViewModel().ShowPlaceNames());
}

} // namespace skv
