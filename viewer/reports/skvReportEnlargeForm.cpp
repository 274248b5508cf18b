/*
 * Renders a chart again at the window's own size whenever the dialog is shown or resized, so that
 * it is never a scaled copy of the page's picture. The renderer is borrowed and must outlive the
 * dialog.
 */
#include "skvReportEnlargeForm.h"

#include "skvChartRender.h"
#include "skvReportLayout.h"
#include "trvAppExceptionHandler.h"
#include "trvWindowUtils.h"

namespace skv {

TReportEnlargeForm::TReportEnlargeForm(QWidget* Sender, TChartRender* Renderer)
    : QDialog(Sender), FRenderer(Renderer)
{
    setWindowTitle(QStringLiteral("Chart"));
    resize(690, 502);
    // A smaller screen gets a smaller window, its frame on the screen.
    trv::FitToScreen(*this);
    FImage = new TReportChartView(this);
}

void TReportEnlargeForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    trv::GuardHandler(this, [&] { Redraw(); });
}

void TReportEnlargeForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    trv::GuardHandler(this, [&] { Redraw(); });
}

void TReportEnlargeForm::Redraw()
{
    FImage->setGeometry(rect());
    // Returning here keeps the last picture; an image without width or height could not be painted
    // on.
    if (!FRenderer || width() <= 0 || height() <= 0)
        return;
    QImage picture(size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    FRenderer->Render(picture);
    FImage->SetPicture(picture);
}

} // namespace skv
