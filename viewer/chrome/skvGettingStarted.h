#pragma once

// The Getting Started slides: the PNG files "gs1.png", "gs2.png", ... of the
// resource folder's "getting-started" folder, stepped through with "<" and
// ">".

#include <QDialog>
#include <QStringList>

class QLabel;
class QScrollArea;

namespace skv {

class TAppButton;
class TAppController;
class TDialogTitlebarLayout;

class TGettingStartedForm : public QDialog
{
public:
    // SlideDir: where the slides are (the resource folder's
    // "getting-started" unless given).
    TGettingStartedForm(QWidget* Owner, TAppController* Controller, const QString& SlideDir = QString());
    // The files "gs1.png", "gs2.png", ... of Dir in number order, up to the
    // first missing number.
    static QStringList ListSlides(const QString& Dir);
    const QStringList& Slides() const { return FImageList; }
    int ImageIndex() const { return FImageIndex; }
    // Steps by Delta within the slides; loads the target when it changes.
    // Raises trv::Exception when the slide cannot be read.
    void Step(int Delta);
    QLabel* View() const { return FView; }
    QScrollArea* ScrollBox() const { return FScrollBox; }
    TAppButton* PrevButton() const { return FPrevBtn; }
    TAppButton* NextButton() const { return FNextBtn; }
    TAppButton* CloseButton() const { return FCloseBtn; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void LoadSlide(int Index);
    void FormResize();
    TAppController* FController;
    TDialogTitlebarLayout* FTitlebar;
    QScrollArea* FScrollBox;
    QLabel* FView;
    QStringList FImageList;
    TAppButton* FNextBtn;
    TAppButton* FPrevBtn;
    TAppButton* FCloseBtn;
    int FImageIndex = 0;
};

// Shows the slides modally (no owner) and frees them.
void ShowGettingStarted(TAppController* Controller);

} // namespace skv
