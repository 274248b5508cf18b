/*
 * Shows the page or scale text of a linked preview, rebuilt by Update after a link change, a mode
 * change or a notice from the preview.
 */
#include "PSLabel.h"

#include "PSCommon.h"

namespace trw {

TCustomPreviewLabel::TCustomPreviewLabel(QWidget* Parent) : QLabel(Parent)
{
    setTextFormat(Qt::PlainText);
    Update();
}

void TCustomPreviewLabel::SetPreview(TCustomPreview* Value)
{
    FLink.Set(Value);
    Update();
}

void TCustomPreviewLabel::PreviewDestroyed(TCustomPreview* Preview)
{
    // Forget is true just for the linked preview, so the label then falls back to the not-linked
    // text.
    if (FLink.Forget(Preview))
        Update();
}

void TCustomPreviewLabel::SetMode(TMode Value)
{
    if (Value != FMode) {
        FMode = Value;
        Update();
    }
}

void TCustomPreviewLabel::Update()
{
    if (!Preview())
        setText(ps::NotLinked);
    else
        setText(FMode == lmPage ? Preview()->PageText() : Preview()->ScaleText());
    if (OnUpdate)
        OnUpdate(this);
}

} // namespace trw
