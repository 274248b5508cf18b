/*
 * Declares a toolbar widget with one button for each TButtonKind value and a scale box. Settings
 * are kept in fields or on the user button itself, and the setters that affect the row lay it out
 * again. The toolbar reaches its preview through FLink and hears from it through the
 * IPreviewControl overrides, while hosts hook in through the function members.
 */
#pragma once

// The button bar linked to a preview: print, dialogs, paging, view modes,
// zoom, refresh, close and a user button, with the zoom box among them.

#include "PSCombo.h"
#include "PSPreview.h"
#include "trvEnumSet.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>

class QToolButton;

namespace trw {

// The order is also the order of the buttons from left to right and the index into the hint and
// widget arrays. btnUser must stay last, since ButtonCount is derived from it: 13 + 1 = 14.
enum TButtonKind
{
    btnPrint,
    btnPrintDialog,
    btnPrinterSetupDialog,
    btnFirstPage,
    btnPrevPage,
    btnNextPage,
    btnLastPage,
    btnWholePage,
    btnPageWidth,
    btnZoomOut,
    btnZoomIn,
    btnRefresh,
    btnClose,
    btnUser
};
using TButtons = trv::TEnumSet<TButtonKind>;
using TButtonClickEvent = std::function<void(void* Sender, TButtonKind Button, bool& AllowDefault)>;

class TCustomPreviewToolbar : public QWidget, public IPreviewControl
{
public:
    static constexpr int ButtonCount = btnUser + 1;
    // Eight of the fourteen; the print dialog, whole page, page width, refresh, close and user
    // buttons must be asked for.
    static TButtons DefaultButtons()
    {
        return {btnPrint,    btnPrinterSetupDialog, btnFirstPage, btnPrevPage,
                btnNextPage, btnLastPage,           btnZoomOut,   btnZoomIn};
    }

    explicit TCustomPreviewToolbar(QWidget* Parent = nullptr);

    TCustomPreview* Preview() const { return FLink.Get(); }
    void SetPreview(TCustomPreview* Value);
    TButtons Buttons() const { return FButtons; }
    void SetButtons(TButtons Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool ScaleBox() const { return FScaleBox; }
    void SetScaleBox(bool Value);
    TButtonKind ScaleBoxPos() const { return FScaleBoxPos; }
    void SetScaleBoxPos(TButtonKind Value);
    bool UserButtonEnabled() const;
    void SetUserButtonEnabled(bool Value);
    QPixmap UserButtonGlyph() const { return FUserButtonGlyph; }
    void SetUserButtonGlyph(const QPixmap& Value);
    QString UserButtonHint() const;
    void SetUserButtonHint(const QString& Value);

    // Kind is used as an index without a check. The button is returned even when it is hidden.
    QToolButton* Button(TButtonKind Kind) const { return FButtonWidgets[Kind]; }
    TPreviewComboBox* ScaleBoxControl() const { return FComboBox; }

    void UpdateButtons();
    void EnableButtons();
    void Update();
    virtual void ButtonClick(TButtonKind Button);

    std::function<void(TCustomPreviewToolbar* Sender)> OnUpdate;
    std::function<void(TCustomPreviewToolbar* Sender)> OnUserButtonClick;
    TButtonClickEvent OnButtonClick;

    void PreviewUpdate() override { Update(); }
    void PreviewDestroyed(TCustomPreview* Preview) override;

private:
    TPreviewLink FLink{this};
    TButtons FButtons = DefaultButtons();
    bool FFlat = true;
    bool FScaleBox = true;
    // The scale box stands just before this button.
    TButtonKind FScaleBoxPos = btnZoomOut;
    // Kept here because UpdateButtons sets the icon again on each layout.
    QPixmap FUserButtonGlyph;
    std::array<QToolButton*, ButtonCount> FButtonWidgets{};
    // Set in the constructor, ahead of the first UpdateButtons call that reads it.
    TPreviewComboBox* FComboBox;
};

class TPreviewToolbar : public TCustomPreviewToolbar
{
public:
    using TCustomPreviewToolbar::TCustomPreviewToolbar;
};

} // namespace trw
