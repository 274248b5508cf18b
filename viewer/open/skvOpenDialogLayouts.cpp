/*
 * Builds and lays out the three pages that the Open dialog switches between. The pages hold
 * widgets and little logic: what the user does leaves them through OnClick and OnOpenForecast, and
 * the dialog pushes texts, progress and the listing in. The sign-in and progress pages take their
 * width from outside and work out their own height in UpdateSize, while the browser page fills
 * whatever size it is given. The browser page keeps plain pointers into a listing it does not own,
 * and finds countries and forecasts by row number, so list rows and listing items must stay in the
 * same order.
 */
#include "skvOpenDialogLayouts.h"

#include "skvAppButton.h"
#include "skvListing.h"
#include "skvTheme.h"
#include "skvWebLinks.h"
#include "trvAppExceptionHandler.h"
#include "trvDateTime.h"
#include "trvMessageBox.h"
#include "trwPaintHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>

namespace skv {

namespace {

// BlueButton gives its buttons this size; the layouts below only move them and read the size back.
constexpr int OpenButtonWidth = 75;
constexpr int OpenButtonHeight = 23;
// Country rows: the name CountryRowPadding in from the left, with that much
// above and below it. Forecast rows: two lines, ForecastRowPadding in from the
// left and the top and below the second line, ForecastLineGap apart.
constexpr int CountryRowPadding = 6;
constexpr int ForecastRowPadding = 8;
constexpr int ForecastLineGap = 2;
// The sign-in page: user name and password side by side, each half the width
// less LoginColumnTrim, the right one LoginRightColumnOffset past the middle;
// Login ends LoginButtonRightInset before the right column does, "Forgot
// password" LoginLinkGap before Login and LoginLinkDrop lower.
constexpr int LoginColumnTrim = 5;
constexpr int LoginRightColumnOffset = 4;
constexpr int LoginButtonRightInset = 2;
constexpr int LoginLinkGap = 20;
constexpr int LoginLinkDrop = 3;
constexpr int LoginTitleGap = 15;
constexpr int LoginLabelGap = 5;
constexpr int LoginEditGap = 10;
// The progress page and the browser page: their parts OpenPageGap apart.
constexpr int OpenPageGap = 10;
constexpr int LoadingBarHeight = 23;
// The browser page: countries take 0.4 of the width, forecasts 0.6, each less
// BrowserListTrim.
constexpr double CountryListShare = 0.4;
// The two shares add up to 1, so the trims alone make the gap between the lists: 2 *
// BrowserListTrim = 10 pixels, give or take rounding.
constexpr double ForecastListShare = 0.6;
constexpr int BrowserListTrim = 5;

void SetTextColour(QWidget* W, trv::TColor Colour)
{
    // palette() gives a copy, so the change counts only once it is set back. Both roles are set
    // because widgets differ in which one they draw their text with; labels use WindowText.
    QPalette pal = W->palette();
    pal.setColor(QPalette::WindowText, trw::VclToQColor(Colour));
    pal.setColor(QPalette::Text, trw::VclToQColor(Colour));
    W->setPalette(pal);
}

TAppButton* BlueButton(QWidget* Parent, const QString& Caption, const TTheme& Theme)
{
    // The parent owns the button and frees it. It also lends its font, so a page must set its own
    // font before it makes its buttons.
    auto* b = new TAppButton(Parent);
    b->SetCaption(Caption);
    b->resize(OpenButtonWidth, OpenButtonHeight);
    b->SetColor(Theme.BlueText);
    b->SetTextColor(Theme.PanelBackground);
    b->setFont(Parent->font());
    return b;
}

// Country rows: the name at x = 6 on the row's colour.
class TCountryDelegate : public QStyledItemDelegate
{
public:
    // The theme is kept by reference, here and in TForecastDelegate: it must outlive the list that
    // the delegate serves.
    TCountryDelegate(const TTheme& Theme, QObject* Parent) : QStyledItemDelegate(Parent), FTheme(Theme) {}
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const override
    {
        // A font 13 pixels high gives rows of 13 + 2 * 6 = 25 pixels. paint relies on no exact
        // height, as it centres the name in the row it gets.
        return QSize(Option.rect.width(), QFontMetrics(Option.font).height() + 2 * CountryRowPadding);
    }
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        P->fillRect(Option.rect,
                    trw::VclToQColor(selected ? FTheme.OffsetPanelBackground : FTheme.DocBackground));
        const QFontMetrics fm(Option.font);
        P->setFont(Option.font);
        P->setPen(trw::VclToQColor(FTheme.GeneralText));
        // drawText takes the baseline, not the top of the text, hence the ascent. In a row of 25
        // pixels with a font of 13 the text's top lies (25 - 13) / 2 = 6 below the row's.
        P->drawText(Option.rect.left() + CountryRowPadding,
                    Option.rect.top() + (Option.rect.height() - fm.height()) / 2 + fm.ascent(),
                    Index.data().toString());
        if (selected && (Option.state & QStyle::State_HasFocus)) {
            P->setPen(QPen(trw::VclToQColor(FTheme.GeneralText), 1, Qt::DotLine));
            // A one-pixel pen draws drawRect's right and bottom edges one pixel outside the
            // rectangle; taking one off each keeps the frame within the row, where the next
            // repaint covers it.
            P->drawRect(Option.rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    const TTheme& FTheme;
};

// Forecast rows: the identifier in bold, "Published: " and the date below.
class TForecastDelegate : public QStyledItemDelegate
{
public:
    TForecastDelegate(const TTheme& Theme, QObject* Parent) : QStyledItemDelegate(Parent), FTheme(Theme) {}
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const override
    {
        QFont bold = Option.font;
        bold.setBold(true);
        // The sum of what paint stacks up: padding, bold line, gap, plain line, padding. With both
        // fonts 13 pixels high that is 13 + 13 + 16 + 2 = 44. A change to the offsets in paint
        // needs the same change here, or the second line is cut off.
        return QSize(Option.rect.width(), QFontMetrics(bold).height() + QFontMetrics(Option.font).height() +
                                              2 * ForecastRowPadding + ForecastLineGap);
    }
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        P->fillRect(Option.rect,
                    trw::VclToQColor(selected ? FTheme.OffsetPanelBackground : FTheme.DocBackground));
        QFont bold = Option.font;
        bold.setBold(true);
        const QFontMetrics fb(bold), fm(Option.font);
        P->setPen(trw::VclToQColor(FTheme.GeneralText));
        P->setFont(bold);
        const int x = Option.rect.left() + ForecastRowPadding, y = Option.rect.top() + ForecastRowPadding;
        P->drawText(x, y + fb.ascent(), Index.data().toString());
        P->setFont(Option.font);
        // The second line comes ready made from the item's UserRole data, where CountrySelected
        // puts it; an item without that data shows a blank line.
        P->drawText(x, y + fb.height() + ForecastLineGap + fm.ascent(), Index.data(Qt::UserRole).toString());
    }

private:
    const TTheme& FTheme;
};

} // namespace

TOpenDialogLoginLayout::TOpenDialogLoginLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    // Set before the child widgets are made, as they take their font from the page. The same holds
    // for the other two pages.
    setFont(Theme().SizedFont(font(), 10));
    SetColor(Theme().DocBackground);
    FInfoLabel = CreateTitleLabel(this, "Skyrandel Account Login", Theme().BlueText);
    FUserNameLabel = new QLabel("Username/email address:", this);
    FPasswordLabel = new QLabel("Password:", this);
    FUserNameEdit = new QLineEdit(this);
    FPasswordEdit = new QLineEdit(this);
    FPasswordEdit->setEchoMode(QLineEdit::Password);
    FSaveDataCheckBox = new QCheckBox("Save my information", this);
    FLoginButton = BlueButton(this, "Login", Theme());
    FForgotPasswordLink = new QLabel(this);
    // The href is only a mark that makes the text a link. The label does not open it itself but
    // emits linkActivated, and the handler below ignores the address it is passed.
    FForgotPasswordLink->setText(
        "<a href=\"reset\" style=\"text-decoration: underline\">Forgot password</a>");
    SetTextColour(FForgotPasswordLink, Theme().BlueText);
    QPalette pal = FForgotPasswordLink->palette();
    // Rich text draws anchors in the palette's Link colour, so the WindowText set above would not
    // reach the underlined words.
    pal.setColor(QPalette::Link, trw::VclToQColor(Theme().BlueText));
    FForgotPasswordLink->setPalette(pal);
    FForgotPasswordLink->setCursor(Qt::PointingHandCursor);
    // Only an http(s) address with a host goes to the browser, as for every
    // other web link of the installation.
    QObject::connect(FForgotPasswordLink, &QLabel::linkActivated, this,
                     trv::Guarded(this, [this](const QString&) { OpenWebLink("PasswordReset", UrlOpener); }));
    // DoLayout moves the "Forgot password" link without sizing it and reads its width to place it,
    // so the link must have its final size before the first UpdateSize.
    for (QLabel* l : {FInfoLabel, FUserNameLabel, FPasswordLabel, FForgotPasswordLink})
        l->adjustSize();
    UpdateSize();
}

QString TOpenDialogLoginLayout::UserName() const
{
    return FUserNameEdit->text();
}
void TOpenDialogLoginLayout::SetUserName(const QString& Value)
{
    FUserNameEdit->setText(Value);
}
QString TOpenDialogLoginLayout::Password() const
{
    return FPasswordEdit->text();
}
void TOpenDialogLoginLayout::SetPassword(const QString& Value)
{
    FPasswordEdit->setText(Value);
}
bool TOpenDialogLoginLayout::SaveData() const
{
    return FSaveDataCheckBox->isChecked();
}
void TOpenDialogLoginLayout::SetSaveData(bool Value)
{
    FSaveDataCheckBox->setChecked(Value);
}
void TOpenDialogLoginLayout::SetOnLoginClick(trv::TNotifyEvent Value)
{
    // Replaces the earlier handler. The page does not act on the click itself; the owner reads
    // UserName, Password and SaveData when it comes.
    FLoginButton->OnClick = std::move(Value);
}

void TOpenDialogLoginLayout::DoLayout()
{
    // h is half the width, not a height. For a width of 536 it is 268: the columns are 263 wide
    // and start at 0 and 272, and Login, 75 wide, starts at 536 - 2 - 75 = 459.
    const int w = width(), h = trw::RoundToInt(w / 2.0);
    FInfoLabel->setGeometry(0, 0, w, FInfoLabel->sizeHint().height());
    const int cw = h - LoginColumnTrim, right = h + LoginRightColumnOffset;
    // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 is the first free one.
    // The layouts in this document all step down this way; without the + 1 each gap would be a
    // pixel short.
    int y = FInfoLabel->geometry().bottom() + 1 + LoginTitleGap;
    FUserNameLabel->setGeometry(0, y, cw, FUserNameLabel->sizeHint().height());
    FPasswordLabel->setGeometry(right, y, cw, FPasswordLabel->sizeHint().height());
    y = FUserNameLabel->geometry().bottom() + 1 + LoginLabelGap;
    FUserNameEdit->setGeometry(0, y, cw, FUserNameEdit->sizeHint().height());
    FPasswordEdit->setGeometry(right, y, cw, FPasswordEdit->sizeHint().height());
    y = FUserNameEdit->geometry().bottom() + 1 + LoginEditGap;
    FLoginButton->move(2 * h - LoginButtonRightInset - FLoginButton->width(), y);
    // Placed from the button leftwards, so the button must have been moved first.
    FForgotPasswordLink->move(FLoginButton->x() - LoginLinkGap - FForgotPasswordLink->width(),
                              y + LoginLinkDrop);
    const int ch = FSaveDataCheckBox->sizeHint().height();
    // Centred on the button's height: a check box 17 pixels high beside the button of 23 sits 3
    // pixels lower than the button's top.
    FSaveDataCheckBox->setGeometry(0, y + (FLoginButton->height() - ch) / 2, cw, ch);
}

void TOpenDialogLoginLayout::UpdateSize()
{
    // The layout comes first because the new height is read from where it put the button, the
    // lowest part. The width is the caller's and is kept, so a caller sets the width and then
    // calls this.
    DoLayout();
    resize(width(), FLoginButton->geometry().bottom() + 1);
}

TOpenDialogLoadingLayout::TOpenDialogLoadingLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    setFont(Theme().SizedFont(font(), 10));
    SetTextColour(this, Theme().GeneralText);
    SetColor(Theme().DocBackground);
    FMainMessageLabel = CreateTitleLabel(this, QString(), Theme().BlueText);
    FProgressBar = new TAppProgressBar(this);
    FProgressBar->SetProgressColor(Theme().BlueText);
    FStatusMessageLabel = new QLabel(this);
    // The count stands in for progress nobody can measure, such as waiting for a reply. The timer
    // is only set up here; StartSlowCount starts it.
    FSlowCountTimer.setInterval(250);
    QObject::connect(&FSlowCountTimer, &QTimer::timeout, this,
                     [this] { FProgressBar->SetProgressPos(FProgressBar->ProgressPos() + 1); });
    UpdateSize();
}

void TOpenDialogLoadingLayout::ShowProgress(int64_t Pos, int64_t Max)
{
    // The timer stops before the numbers go in, and the maximum goes in before the position, so
    // that a new position is not measured against the total of an earlier transfer.
    FSlowCountTimer.stop();
    FProgressBar->SetProgressMax(Max);
    FProgressBar->SetProgressPos(Pos);
}

QString TOpenDialogLoadingLayout::MainMessage() const
{
    return FMainMessageLabel->text();
}
void TOpenDialogLoadingLayout::SetMainMessage(const QString& Value)
{
    FMainMessageLabel->setText(Value);
}
QString TOpenDialogLoadingLayout::StatusMessage() const
{
    return FStatusMessageLabel->text();
}
void TOpenDialogLoadingLayout::SetStatusMessage(const QString& Value)
{
    FStatusMessageLabel->setText(Value);
}

void TOpenDialogLoadingLayout::DoLayout()
{
    // The title and status heights come from their size hints, while the bar's is fixed; the parts
    // are stacked from the top, so each must be placed before the one below it.
    FMainMessageLabel->setGeometry(0, 0, width(), FMainMessageLabel->sizeHint().height());
    FProgressBar->setGeometry(0, FMainMessageLabel->geometry().bottom() + 1 + OpenPageGap, width(),
                              LoadingBarHeight);
    FStatusMessageLabel->setGeometry(0, FProgressBar->geometry().bottom() + 1 + OpenPageGap, width(),
                                     FStatusMessageLabel->sizeHint().height());
}

void TOpenDialogLoadingLayout::UpdateSize()
{
    DoLayout();
    // As on the sign-in page, the height follows from the layout just done: the status line is the
    // lowest part and ends the page.
    resize(width(), FStatusMessageLabel->geometry().bottom() + 1);
}

TOpenDialogForecastBrowserLayout::TOpenDialogForecastBrowserLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    setFont(Theme().SizedFont(font(), 10));
    SetColor(Theme().DocBackground);
    FTitleLabel = CreateTitleLabel(this, "Select forecast", Theme().BlueText);
    FInfoLabel = new QLabel(
        "Select your country of interest, select the Forecast you wish to work with and click \"Open\".",
        this);
    FCountryList = new QListWidget(this);
    // A view does not own its delegate, so the list is passed as the delegate's parent and frees
    // it. The forecast list below does the same.
    FCountryList->setItemDelegate(new TCountryDelegate(Theme(), FCountryList));
    FForecastList = new QListWidget(this);
    FForecastList->setItemDelegate(new TForecastDelegate(Theme(), FForecastList));
    FOpenButton = BlueButton(this, "Open", Theme());
    FOpenButton->OnClick = [this](void*) { OpenButton_OnClick(); };
    // Follows the current row, so the arrow keys fill the forecast list as a click does.
    // GuardHandler stands between the handler and Qt's signal code, which exceptions must not pass
    // through.
    QObject::connect(FCountryList, &QListWidget::currentRowChanged, this,
                     [this](int) { trv::GuardHandler(this, [&] { CountrySelected(); }); });
    // A double click also makes the item current, so the shared handler finds the right row and
    // needs no item passed to it.
    QObject::connect(FForecastList, &QListWidget::itemDoubleClicked, this,
                     [this](QListWidgetItem*) { trv::GuardHandler(this, [&] { OpenButton_OnClick(); }); });
}

void TOpenDialogForecastBrowserLayout::Populate(const sk::TListing* Listing)
{
    // Both pointers are replaced before the lists are touched. The earlier listing may already be
    // freed, and clearing a list can signal a change of row, which runs CountrySelected on these
    // pointers.
    FListing = Listing;
    FSelCountry = nullptr;
    FForecastList->clear();
    FCountryList->clear();
    if (!Listing)
        return;
    // Row i stands for Item(i), which CountrySelected relies on; sorting or filtering the list
    // would open the wrong country. A null listing leaves both lists empty.
    for (int i = 0; i < Listing->Count(); ++i)
        FCountryList->addItem(Listing->Item(i).Name());
}

void TOpenDialogForecastBrowserLayout::CountrySelected()
{
    FForecastList->clear();
    const int row = FCountryList->currentRow();
    // currentRow() is -1 when nothing is selected, as after a clear. The pointer leads into the
    // listing and is good only as long as the listing is.
    FSelCountry = FListing && row >= 0 && row < FListing->Count() ? &FListing->Item(row) : nullptr;
    if (!FSelCountry)
        return;
    for (int i = 0; i < FSelCountry->Count(); ++i) {
        const sk::TForecastListing& f = FSelCountry->Item(i);
        // Giving the list to the constructor appends the item and makes the list its owner. Rows
        // again match the positions in the country, as OpenButton_OnClick needs.
        auto* item = new QListWidgetItem(f.ForecastID(), FForecastList);
        // The date is put into words here, in the user's short format, so that the delegate only
        // has to draw a string.
        item->setData(Qt::UserRole,
                      "Published: " + QLocale().toString(trv::DateTimeToQDateTime(f.PubDate()).date(),
                                                         QLocale::ShortFormat));
    }
}

void TOpenDialogForecastBrowserLayout::OpenButton_OnClick()
{
    // The Open button, a double click and the dialog's Return key all come here, the last two
    // without regard to the button. So the selection is tested at this point and not by disabling
    // the button.
    const int row = FForecastList->currentRow();
    if (!FSelCountry || row < 0 || row >= FSelCountry->Count()) {
        trv::TMsgBox::Info("Please select a country and forecast to view.", "Forecast not selected");
        return;
    }
    if (OnOpenForecast)
        OnOpenForecast(this, FSelCountry, &FSelCountry->Item(row));
}

void TOpenDialogForecastBrowserLayout::DoLayout()
{
    const int w = width(), h = height();
    FTitleLabel->setGeometry(0, 0, w, FTitleLabel->sizeHint().height());
    FInfoLabel->setGeometry(0, FTitleLabel->geometry().bottom() + 1 + OpenPageGap, w,
                            FInfoLabel->sizeHint().height());
    // The button is placed from the bottom right corner first, because its top sets where the
    // lists end. The lists take all the height left between the introduction and the button.
    FOpenButton->move(w - 1 - FOpenButton->width(), h - 1 - FOpenButton->height());
    const int top = FInfoLabel->geometry().bottom() + 1 + OpenPageGap;
    const int bottom = FOpenButton->y() - OpenPageGap;
    // For a width of 604 the countries get 0.4 * 604 - 5 = 236.6, rounded to 237, and the
    // forecasts 357.4, rounded to 357. The right list starts at 604 - 357 = 247, which leaves a
    // gap of 10.
    const int cw = trw::RoundToInt(CountryListShare * w - BrowserListTrim),
              fw = trw::RoundToInt(ForecastListShare * w - BrowserListTrim);
    FCountryList->setGeometry(0, top, cw, bottom - top);
    FForecastList->setGeometry(w - fw, top, fw, bottom - top);
}

} // namespace skv
