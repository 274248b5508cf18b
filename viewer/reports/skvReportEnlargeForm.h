#pragma once

// One report chart drawn to the size of its own window.

#include <QDialog>

namespace skv {

class TChartRender;
class TReportChartView;

class TReportEnlargeForm : public QDialog
{
public:
    // The renderer stays the report page's.
    TReportEnlargeForm(QWidget* Sender, TChartRender* Renderer);
    TReportChartView* Image() const { return FImage; }

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void Redraw();

    TChartRender* FRenderer;
    TReportChartView* FImage;
};

} // namespace skv
