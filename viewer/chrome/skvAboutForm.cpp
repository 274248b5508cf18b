/*
 * Builds the About box as one centred column of fixed width. Each item is placed from the bottom
 * edge of the one above, so a longer text or larger font pushes down all that follows, and the
 * close button at the end settles the height. AddLabel makes, wraps and centres a text; AddLink
 * builds on it and adds the link's look and click. Escape rejects the dialog, while the button
 * accepts it.
 */
#include "skvAboutForm.h"

#include "skvAppButton.h"
#include "skvAppComponent.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvDialogLayouts.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvTheme.h"
#include "skvUpdateCheck.h"
#include "trvAppExceptionHandler.h"
#include "trwPaintHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace skv {

namespace {

// The box's width, and the least room beside a text.
constexpr int AboutWidth = 430;
constexpr int AboutTextMargin = 10;

} // namespace

TAboutForm::TAboutForm(QWidget* Owner, TAppController* Controller)
    : QDialog(Owner), FController(Controller), FKeyboardHandler(std::make_unique<TDialogKeyboardHandler>())
{
    const TTheme& theme = *Controller->Theme();
    setWindowTitle("About");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, trw::VclToQColor(theme.DocBackground));
    pal.setColor(QPalette::WindowText, trw::VclToQColor(theme.GeneralText));
    setPalette(pal);
    setAutoFillBackground(true);
    // Must come before the labels: AddLabel starts from the dialog's font, and a PointSize of 0
    // there keeps these 10 points.
    setFont(theme.SizedFont(font(), 10));
    FKeyboardHandler->OnEscape = [this](void*) { reject(); };
    FKeyboardHandler->Init(this);

    const int width = AboutWidth;
    FLogo = new QLabel(this);
    // With no image registered the label stays empty but is still placed, since the texts below
    // are measured from it.
    if (const QImage* logo = RegisteredImage("Logo"))
        FLogo->setPixmap(QPixmap::fromImage(*logo));
    FLogo->adjustSize();
    FLogo->move((width - FLogo->width()) / 2, 40);

    // QRect's bottom() is top + height - 1, hence the + 1 before each gap: a logo 60 high at 40
    // has its bottom at 99, so this text starts at 140.
    QLabel* product = AddLabel("Skyrandel Viewer", FLogo->geometry().bottom() + 1 + 40, 14, true);
    FVersionLabel = AddLabel("Version: " + TUpdateCheck::CompiledVersion(),
                             product->geometry().bottom() + 1 + 20, 0, false);
    QLabel* developed = AddLabel("Developed by:", FVersionLabel->geometry().bottom() + 1 + 20, 0, true);
    FServiceLink = AddLink("Skyrandel", developed->geometry().bottom() + 1 + 5, "Home");
    const TInstallSettings& install = TAppConfig::InstallSettings();
    FMakerLink = AddLink(install.MakerName(), FServiceLink->geometry().bottom() + 1 + 5, "MakerHome");
    FNoticeLabel = AddLabel(install.MakerNotice(), FMakerLink->geometry().bottom() + 1 + 20, 0, false);
    FNoticeLabel->setCursor(Qt::PointingHandCursor);

    FCloseButton = CreateAppButton(this, theme, "Close", 80, 23, [this](void*) { accept(); });
    FCloseButton->move((width - FCloseButton->width()) / 2, FNoticeLabel->geometry().bottom() + 1 + 40);
    setFixedSize(width, FCloseButton->geometry().bottom() + 1 + 40);
}

TAboutForm::~TAboutForm() = default;

QLabel* TAboutForm::AddLabel(const QString& Text, int Top, int PointSize, bool Bold)
{
    auto* l = new TClickLabel(Text, this);
    QFont f = font();
    if (PointSize > 0)
        f.setPointSize(PointSize);
    f.setBold(Bold);
    l->setFont(f);
    l->adjustSize();
    // A text wider than the box (the maker's notice, say) breaks into
    // centred lines within the margins rather than being cut at both edges.
    if (l->width() > AboutWidth - 2 * AboutTextMargin) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // 430 - 2 * 10 gives 410, which the move below then centres at x = 10.
        const int w = AboutWidth - 2 * AboutTextMargin;
        l->resize(w, l->heightForWidth(w));
    }
    l->move((AboutWidth - l->width()) / 2, Top);
    return l;
}

QLabel* TAboutForm::AddLink(const QString& Text, int Top, const QString& LinkName)
{
    // The cast holds only because AddLabel makes a TClickLabel, though it returns a QLabel
    // pointer.
    auto* l = static_cast<TClickLabel*>(AddLabel(Text, Top, 0, false));
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, trw::VclToQColor(FController->Theme()->BlueText));
    l->setPalette(pal);
    l->setCursor(Qt::PointingHandCursor);
    // LinkName is captured by value, as the click comes long after the caller's string may be
    // gone.
    l->OnClick = [this, LinkName] { OpenWebLink(LinkName, UrlOpener); };
    return l;
}

} // namespace skv
