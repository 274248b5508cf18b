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

void SetTextColour(QWidget* W, trv::TColor Colour)
{
    QPalette pal = W->palette();
    pal.setColor(QPalette::WindowText, trw::VclToQColor(Colour));
    pal.setColor(QPalette::Text, trw::VclToQColor(Colour));
    W->setPalette(pal);
}

TAppButton* BlueButton(QWidget* Parent, const QString& Caption, const TTheme& Theme)
{
    auto* b = new TAppButton(Parent);
    b->SetCaption(Caption);
    b->resize(75, 23);
    b->SetColor(Theme.BlueText);
    b->SetTextColor(Theme.PanelBackground);
    b->setFont(Parent->font());
    return b;
}

// Country rows: the name at x = 6 on the row's colour.
class TCountryDelegate : public QStyledItemDelegate
{
public:
    TCountryDelegate(const TTheme& Theme, QObject* Parent) : QStyledItemDelegate(Parent), FTheme(Theme) {}
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const override
    {
        return QSize(Option.rect.width(), QFontMetrics(Option.font).height() + 12);
    }
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        P->fillRect(Option.rect,
                    trw::VclToQColor(selected ? FTheme.OffsetPanelBackground : FTheme.DocBackground));
        const QFontMetrics fm(Option.font);
        P->setFont(Option.font);
        P->setPen(trw::VclToQColor(FTheme.GeneralText));
        P->drawText(Option.rect.left() + 6,
                    Option.rect.top() + (Option.rect.height() - fm.height()) / 2 + fm.ascent(),
                    Index.data().toString());
        if (selected && (Option.state & QStyle::State_HasFocus)) {
            P->setPen(QPen(trw::VclToQColor(FTheme.GeneralText), 1, Qt::DotLine));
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
        return QSize(Option.rect.width(),
                     QFontMetrics(bold).height() + QFontMetrics(Option.font).height() + 18);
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
        const int x = Option.rect.left() + 8, y = Option.rect.top() + 8;
        P->drawText(x, y + fb.ascent(), Index.data().toString());
        P->setFont(Option.font);
        P->drawText(x, y + fb.height() + 2 + fm.ascent(), Index.data(Qt::UserRole).toString());
    }

private:
    const TTheme& FTheme;
};

} // namespace

TOpenDialogLoginLayout::TOpenDialogLoginLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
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
    FForgotPasswordLink->setText(
        "<a href=\"reset\" style=\"text-decoration: underline\">Forgot password</a>");
    SetTextColour(FForgotPasswordLink, Theme().BlueText);
    QPalette pal = FForgotPasswordLink->palette();
    pal.setColor(QPalette::Link, trw::VclToQColor(Theme().BlueText));
    FForgotPasswordLink->setPalette(pal);
    FForgotPasswordLink->setCursor(Qt::PointingHandCursor);
    // Only an http(s) address with a host goes to the browser, as for every
    // other web link of the installation.
    QObject::connect(FForgotPasswordLink, &QLabel::linkActivated, this,
                     [this](const QString&) { OpenWebLink("PasswordReset", UrlOpener); });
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
    FLoginButton->OnClick = std::move(Value);
}

void TOpenDialogLoginLayout::DoLayout()
{
    const int w = width(), h = trw::RoundToInt(w / 2.0);
    FInfoLabel->setGeometry(0, 0, w, FInfoLabel->sizeHint().height());
    int y = FInfoLabel->geometry().bottom() + 1 + 15;
    FUserNameLabel->setGeometry(0, y, h - 5, FUserNameLabel->sizeHint().height());
    FPasswordLabel->setGeometry(h + 4, y, h - 5, FPasswordLabel->sizeHint().height());
    y = FUserNameLabel->geometry().bottom() + 1 + 5;
    FUserNameEdit->setGeometry(0, y, h - 5, FUserNameEdit->sizeHint().height());
    FPasswordEdit->setGeometry(h + 4, y, h - 5, FPasswordEdit->sizeHint().height());
    y = FUserNameEdit->geometry().bottom() + 1 + 10;
    FLoginButton->move(2 * h - 2 - FLoginButton->width(), y);
    FForgotPasswordLink->move(FLoginButton->x() - 20 - FForgotPasswordLink->width(), y + 3);
    const int ch = FSaveDataCheckBox->sizeHint().height();
    FSaveDataCheckBox->setGeometry(0, y + (FLoginButton->height() - ch) / 2, h - 5, ch);
}

void TOpenDialogLoginLayout::UpdateSize()
{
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
    FSlowCountTimer.setInterval(250);
    QObject::connect(&FSlowCountTimer, &QTimer::timeout, this,
                     [this] { FProgressBar->SetProgressPos(FProgressBar->ProgressPos() + 1); });
    UpdateSize();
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
    FMainMessageLabel->setGeometry(0, 0, width(), FMainMessageLabel->sizeHint().height());
    FProgressBar->setGeometry(0, FMainMessageLabel->geometry().bottom() + 1 + 10, width(), 23);
    FStatusMessageLabel->setGeometry(0, FProgressBar->geometry().bottom() + 1 + 10, width(),
                                     FStatusMessageLabel->sizeHint().height());
}

void TOpenDialogLoadingLayout::UpdateSize()
{
    DoLayout();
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
    FCountryList->setItemDelegate(new TCountryDelegate(Theme(), FCountryList));
    FForecastList = new QListWidget(this);
    FForecastList->setItemDelegate(new TForecastDelegate(Theme(), FForecastList));
    FOpenButton = BlueButton(this, "Open", Theme());
    FOpenButton->OnClick = [this](void*) { OpenButton_OnClick(); };
    QObject::connect(FCountryList, &QListWidget::currentRowChanged, this,
                     [this](int) { trv::GuardHandler(this, [&] { CountrySelected(); }); });
    QObject::connect(FForecastList, &QListWidget::itemDoubleClicked, this,
                     [this](QListWidgetItem*) { trv::GuardHandler(this, [&] { OpenButton_OnClick(); }); });
}

void TOpenDialogForecastBrowserLayout::Populate(const sk::TListing* Listing)
{
    FListing = Listing;
    FSelCountry = nullptr;
    FForecastList->clear();
    FCountryList->clear();
    if (!Listing)
        return;
    for (int i = 0; i < Listing->Count(); ++i)
        FCountryList->addItem(Listing->Item(i).Name());
}

void TOpenDialogForecastBrowserLayout::CountrySelected()
{
    FForecastList->clear();
    const int row = FCountryList->currentRow();
    FSelCountry = FListing && row >= 0 && row < FListing->Count() ? &FListing->Item(row) : nullptr;
    if (!FSelCountry)
        return;
    for (int i = 0; i < FSelCountry->Count(); ++i) {
        const sk::TForecastListing& f = FSelCountry->Item(i);
        auto* item = new QListWidgetItem(f.ForecastID(), FForecastList);
        item->setData(Qt::UserRole,
                      "Published: " + QLocale().toString(trv::DateTimeToQDateTime(f.PubDate()).date(),
                                                         QLocale::ShortFormat));
    }
}

void TOpenDialogForecastBrowserLayout::OpenButton_OnClick()
{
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
    FInfoLabel->setGeometry(0, FTitleLabel->geometry().bottom() + 1 + 10, w, FInfoLabel->sizeHint().height());
    FOpenButton->move(w - 1 - FOpenButton->width(), h - 1 - FOpenButton->height());
    const int top = FInfoLabel->geometry().bottom() + 1 + 10;
    const int bottom = FOpenButton->y() - 10;
    const int cw = trw::RoundToInt(0.4 * w - 5), fw = trw::RoundToInt(0.6 * w - 5);
    FCountryList->setGeometry(0, top, cw, bottom - top);
    FForecastList->setGeometry(w - fw, top, fw, bottom - top);
}

} // namespace skv
