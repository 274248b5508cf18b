/*
 * Declares a label that keeps its preview through a TPreviewLink and rebuilds its text whenever
 * the preview calls PreviewUpdate.
 */
#pragma once

// A label linked to a preview showing its page text or scale text.

#include "PSPreview.h"

#include <QLabel>

#include <functional>

namespace trw {

enum TMode
{
    lmPage,
    lmScale
};

class TCustomPreviewLabel : public QLabel, public IPreviewControl
{
public:
    explicit TCustomPreviewLabel(QWidget* Parent = nullptr);

    TCustomPreview* Preview() const { return FLink.Get(); }
    void SetPreview(TCustomPreview* Value);
    TMode Mode() const { return FMode; }
    void SetMode(TMode Value);
    void Update();

    // Called at the end of every Update, once the text is set; the constructor's own Update runs
    // before a caller can assign it.
    std::function<void(TCustomPreviewLabel* Sender)> OnUpdate;

    void PreviewUpdate() override { Update(); }
    void PreviewDestroyed(TCustomPreview* Preview) override;

private:
    TPreviewLink FLink{this};
    TMode FMode = lmPage;
};

class TPreviewLabel : public TCustomPreviewLabel
{
public:
    using TCustomPreviewLabel::TCustomPreviewLabel;
};

} // namespace trw
