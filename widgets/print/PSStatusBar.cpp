/*
 * Fills a row of three sunken labels from a linked preview: the page text, the scale text and the
 * host's own text. The setters store a value and call Update, which rebuilds the list of parts to
 * show and hands it to the labels from left to right. With no preview linked the list is empty and
 * all three labels are hidden.
 */
#include "PSStatusBar.h"

#include "trwPaintHelpers.h"

#include <QLabel>

namespace trw {

TCustomPreviewStatusBar::TCustomPreviewStatusBar(QWidget* Parent) : QStatusBar(Parent)
{
    setFixedHeight(19);
    setAutoFillBackground(true);
    QPalette Palette = palette();
    Palette.setColor(QPalette::Window, VclToQColor(trv::clBtnFace));
    setPalette(Palette);
    for (int i = 0; i < 3; ++i) {
        auto* Part = new QLabel(this);
        Part->setFrameShape(QFrame::Panel);
        Part->setFrameShadow(QFrame::Sunken);
        addWidget(Part, i == 2 ? 1 : 0);
        FParts << Part;
    }
    Update();
}

void TCustomPreviewStatusBar::SetPreview(TCustomPreview* Value)
{
    FLink.Set(Value);
    Update();
}

void TCustomPreviewStatusBar::PreviewDestroyed(TCustomPreview* Preview)
{
    if (FLink.Forget(Preview))
        Update();
}

void TCustomPreviewStatusBar::SetPanels(TPanels Value)
{
    if (!(Value == FPanels)) {
        FPanels = Value;
        Update();
    }
}

void TCustomPreviewStatusBar::SetPagePanelWidth(int Value)
{
    if (Value != FPagePanelWidth) {
        FPagePanelWidth = Value;
        Update();
    }
}

void TCustomPreviewStatusBar::SetScalePanelWidth(int Value)
{
    if (Value != FScalePanelWidth) {
        FScalePanelWidth = Value;
        Update();
    }
}

void TCustomPreviewStatusBar::SetUserText(const QString& Value)
{
    if (Value != FUserText) {
        FUserText = Value;
        Update();
    }
}

void TCustomPreviewStatusBar::Update()
{
    // Parts: the page part and the scale part when chosen, then the user's
    // part up to the preview's width.
    struct Part
    {
        QString Text;
        int Width;
    };
    QList<Part> Shown;
    if (Preview()) {
        if (FPanels.Contains(pnPage))
            Shown << Part{Preview()->PageText(), FPagePanelWidth};
        if (FPanels.Contains(pnScale))
            Shown << Part{Preview()->ScaleText(), FScalePanelWidth};
        // With both panels at 100 and a preview 500 wide the user part gets 300; at 150 wide the
        // difference is -50, held at 0.
        int Used = 0;
        for (const Part& P : Shown)
            Used += P.Width;
        Shown << Part{FUserText, std::max(Preview()->width() - Used, 0)};
    }
    for (int i = 0; i < FParts.size(); ++i) {
        QLabel* Label = FParts[i];
        Label->setVisible(i < Shown.size());
        if (i < Shown.size()) {
            Label->setText(Shown[i].Text);
            // A label's role depends on the panels chosen: without pnScale the second label
            // carries the user text. The last part therefore lifts the fixed width an earlier call
            // may have set.
            if (i + 1 < Shown.size())
                Label->setFixedWidth(Shown[i].Width);
            else {
                Label->setMinimumWidth(0);
                Label->setMaximumWidth(QWIDGETSIZE_MAX);
            }
        }
    }
    if (OnUpdate)
        OnUpdate(this);
}

QStringList TCustomPreviewStatusBar::PartTexts() const
{
    QStringList Texts;
    // isHidden reads the label's own flag, so the texts are reported even while the bar itself is
    // not on screen.
    for (QLabel* Part : FParts)
        if (!Part->isHidden())
            Texts << Part->text();
    return Texts;
}

QList<int> TCustomPreviewStatusBar::PartWidths() const
{
    // A fixed width shows as equal minimum and maximum. The last part is freed from its limits and
    // so left out: the default panels give 100, 100.
    QList<int> Widths;
    for (QLabel* Part : FParts)
        if (!Part->isHidden() && Part->maximumWidth() == Part->minimumWidth())
            Widths << Part->maximumWidth();
    return Widths;
}

} // namespace trw
