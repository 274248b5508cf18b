#pragma once

// The zoom box linked to a preview: shows the preview's scale text and offers
// "Whole page", "Page width" and the zoom steps; a typed number and Enter set
// a custom scale.

#include "PSPreview.h"

#include <QComboBox>

#include <functional>

namespace trw {

class TPreviewComboBox : public QComboBox, public IPreviewControl
{
public:
    explicit TPreviewComboBox(QWidget* Parent = nullptr);

    TCustomPreview* Preview() const { return FLink.Get(); }
    void SetPreview(TCustomPreview* Value);
    // The text becomes the preview's scale text, or "not linked".
    void Update();
    // Takes the item at Index as the view mode or scale.
    void ChooseItem(int Index);
    // Takes the digits of the typed text as a custom scale; "Invalid scale
    // value" when they make no number.
    void ApplyText();

    std::function<void(TPreviewComboBox* Sender)> OnUpdate;

    void PreviewUpdate() override { Update(); }
    void PreviewDestroyed(TCustomPreview* Preview) override;
    void showPopup() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void FillList();
    void FocusPreview();

    TPreviewLink FLink{this};
};

} // namespace trw
