#pragma once

// A status bar linked to a preview: the page text, the scale text and a
// text of the host's, in parts of set widths.

#include "PSPreview.h"
#include "trvEnumSet.h"

#include <QStatusBar>

#include <functional>

class QLabel;

namespace trw {

enum TPanelKind
{
    pnPage,
    pnScale
};
using TPanels = trv::TEnumSet<TPanelKind>;

class TCustomPreviewStatusBar : public QStatusBar, public IPreviewControl
{
public:
    explicit TCustomPreviewStatusBar(QWidget* Parent = nullptr);

    TCustomPreview* Preview() const { return FLink.Get(); }
    void SetPreview(TCustomPreview* Value);
    TPanels Panels() const { return FPanels; }
    void SetPanels(TPanels Value);
    int PagePanelWidth() const { return FPagePanelWidth; }
    void SetPagePanelWidth(int Value);
    int ScalePanelWidth() const { return FScalePanelWidth; }
    void SetScalePanelWidth(int Value);
    QString UserText() const { return FUserText; }
    void SetUserText(const QString& Value);
    bool SizeGrip() const { return isSizeGripEnabled(); }
    void SetSizeGrip(bool Value) { setSizeGripEnabled(Value); }
    void Update();

    // The texts and widths of the parts shown, in order.
    QStringList PartTexts() const;
    QList<int> PartWidths() const;

    std::function<void(TCustomPreviewStatusBar* Sender)> OnUpdate;

    void PreviewUpdate() override { Update(); }
    void PreviewDestroyed(TCustomPreview* Preview) override;

private:
    TPreviewLink FLink{this};
    TPanels FPanels{pnPage, pnScale};
    int FPagePanelWidth = 100;
    int FScalePanelWidth = 100;
    QString FUserText;
    QList<QLabel*> FParts;
};

class TPreviewStatusBar : public TCustomPreviewStatusBar
{
public:
    using TCustomPreviewStatusBar::TCustomPreviewStatusBar;
};

} // namespace trw
