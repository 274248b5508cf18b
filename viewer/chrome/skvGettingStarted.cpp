/*
 * Browses a numbered set of PNG images, one at a time, in a modal dialog. The constructor lists
 * the files once, builds the controls, loads the first slide and places everything; the arrow
 * buttons then call Step, which loads another slide and records its index. FImageList and
 * FImageIndex hold the position, and the pixmap in FView matches that index whenever the list is
 * not empty. FormResize computes all positions by hand and needs every control to exist.
 */
#include "skvGettingStarted.h"

#include "skvAppButton.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvDialogLayouts.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trvWindowUtils.h"
#include "trwPaintHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace skv {

TGettingStartedForm::TGettingStartedForm(QWidget* Owner, TAppController* Controller, const QString& SlideDir)
    : QDialog(Owner), FController(Controller)
{
    FImageList =
        ListSlides(SlideDir.isEmpty() ? TAppConfig::GetResourceFileName("getting-started") : SlideDir);
    const TTheme& theme = *Controller->Theme();
    setWindowTitle("Getting Started");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, trw::VclToQColor(theme.DocBackground));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f = font();
    theme.ApplyFontName(f);
    setFont(f);

    FTitlebar = new TDialogTitlebarLayout(this, Controller);
    FTitlebar->SetTitleText("Getting Started");
    FTitlebar->UpdateSize();
    FScrollBox = new QScrollArea(this);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FScrollBox->setBackgroundRole(QPalette::Base);
    QPalette white = FScrollBox->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    FScrollBox->setPalette(white);
    FView = new QLabel;
    FView->setAutoFillBackground(false);
    // The scroll area becomes the owner of FView here, which is why the label is created without a
    // parent.
    FScrollBox->setWidget(FView);

    FPrevBtn = CreateAppButton(this, theme, "<", 23, 23, [this](void*) { Step(-1); });
    FNextBtn = CreateAppButton(this, theme, ">", 23, 23, [this](void*) { Step(1); });
    FCloseBtn = CreateAppButton(this, theme, "Close", 60, 23, [this](void*) { accept(); });
    if (!FImageList.isEmpty())
        LoadSlide(0);
    resize(700, 519);
    trv::FitToScreen(*this);
    trv::CentreOnScreen(*this);
    // Qt holds back the resize event of a hidden widget until it is shown, so the controls are
    // placed by a direct call once the size is settled.
    FormResize();
}

QStringList TGettingStartedForm::ListSlides(const QString& Dir)
{
    QStringList out;
    for (int n = 1;; ++n) {
        const QString file = QDir(Dir).filePath(QString::asprintf("gs%d.png", n));
        if (!QFileInfo(file).isFile())
            break;
        out << file;
    }
    return out;
}

void TGettingStartedForm::LoadSlide(int Index)
{
    QImageReader reader(FImageList.at(Index));
    const QImage image = reader.read();
    if (image.isNull())
        throw trv::Exception(QStringLiteral("Cannot read the slide \"%1\": %2")
                                 .arg(FImageList.at(Index), reader.errorString()));
    FView->setPixmap(QPixmap::fromImage(image));
    // A QScrollArea does not resize its widget by default, so the label takes the pixmap's size
    // itself and the scroll range follows.
    FView->adjustSize();
}

void TGettingStartedForm::Step(int Delta)
{
    if (FImageList.isEmpty())
        return;
    // With three slides and index 2, a Delta of 1 gives 3, clamped back to 2, and nothing is
    // reloaded. The check for an empty list must come first: std::clamp does not allow an upper
    // bound of -1 below a lower bound of 0.
    const int target = std::clamp(FImageIndex + Delta, 0, int(FImageList.size()) - 1);
    if (target == FImageIndex)
        return;
    // The index moves only after the load has succeeded, so an exception leaves the old picture
    // and the old index together.
    LoadSlide(target);
    FImageIndex = target;
    FScrollBox->verticalScrollBar()->setValue(0);
}

void TGettingStartedForm::FormResize()
{
    FTitlebar->setGeometry(0, 0, width(), FTitlebar->height());
    const int top = FTitlebar->geometry().bottom() + 1 + 5;
    // In a dialog 700 wide and 519 high the box starts at x 40 and ends at y 474; Close then sits
    // at y 484 and ends 12 pixels above the lower edge.
    const int bottom = height() - 45;
    FScrollBox->setGeometry((width() - 620) / 2, top, 620, std::max(0, bottom - top));
    const QRect box = FScrollBox->geometry();
    const int midY = box.y() + (box.height() - FPrevBtn->height()) / 2;
    FPrevBtn->move(box.x() - 21, midY);
    FNextBtn->move(box.x() + box.width(), midY);
    FCloseBtn->move((width() - FCloseBtn->width()) / 2, box.y() + box.height() + 10);
}

void TGettingStartedForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    trv::GuardHandler(this, [&] { FormResize(); });
}

void ShowGettingStarted(TAppController* Controller)
{
    TGettingStartedForm form(nullptr, Controller);
    trv::TModalDialog::Exec(form);
}

} // namespace skv
