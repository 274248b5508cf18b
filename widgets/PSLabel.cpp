/*
 * Sets a label's text from a linked preview: its page or scale text, or ps::NotLinked when there
 * is none. The label registers with the preview it points to, and PreviewDestroyed drops the
 * pointer so that it cannot dangle.
 */
#include "PSLabel.h"

#include "PSCommon.h"

namespace trw {

TCustomPreviewLabel::TCustomPreviewLabel(QWidget* Parent) : QLabel(Parent)
{
    setTextFormat(Qt::PlainText);
    Update();
}

TCustomPreviewLabel::~TCustomPreviewLabel()
{
    if (FPreview)
        FPreview->DeleteControlNotification(this);
}

void TCustomPreviewLabel::SetPreview(TCustomPreview* Value)
{
    // Leaves the old preview before the pointer changes; a null Value unlinks.
    if (FPreview)
        FPreview->DeleteControlNotification(this);
    FPreview = Value;
    if (FPreview)
        FPreview->AddControlNotification(this);
    Update();
}

void TCustomPreviewLabel::PreviewDestroyed(TCustomPreview* Preview)
{
    if (Preview == FPreview) {
        FPreview = nullptr;
        Update();
    }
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
    if (!FPreview)
        setText(ps::NotLinked);
    else
        setText(FMode == lmPage ? FPreview->PageText() : FPreview->ScaleText());
    if (OnUpdate)
        OnUpdate(this);
}

} // namespace trw
