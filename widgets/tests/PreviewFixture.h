#pragma once

// A preview in a shown window over a three-page A4 job whose page area is
// red, for the tests of the preview and its bars.

#include "PSPreview.h"
#include "TestSupport.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace trwtest {

class PreviewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Job.SetPrinter(trwtest::A4PdfPrinter(Folder.filePath("p.pdf")));
        Job.SetPageCount(3);
        Job.OnDraw = [this](trw::TCustomPrintJob*, QPainter& Canvas, int Page, const trv::TRect& R,
                            trw::TDrawArea, trw::TDrawTarget Target) {
            Drawn << Page;
            Targets << Target;
            Canvas.fillRect(QRect(R.Left + 300, R.Top + 300, R.Right - R.Left - 600, R.Bottom - R.Top - 600),
                            Qt::red);
        };
        Preview = new trw::TPreview(&Window);
        Window.resize(400, 500);
        Preview->resize(400, 500);
        Window.show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&Window));
        Preview->SetPrintJob(&Job);
    }
    QTemporaryDir Folder;
    trw::TPrintJob Job;
    QWidget Window;
    trw::TPreview* Preview = nullptr;
    QList<int> Drawn;
    QList<trw::TDrawTarget> Targets;
};

} // namespace trwtest
