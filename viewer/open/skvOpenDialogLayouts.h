#pragma once

// The three pages of the Open Forecast dialog: sign-in, progress and the
// browser of countries and forecasts.

#include "skvAppComponent.h"
#include "skvAppProgressBar.h"
#include "skvWebLinks.h"
#include "trvSysUtils.h"

#include <QListWidget>
#include <QTimer>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace sk {
class TCountryListing;
class TForecastListing;
class TListing;
} // namespace sk

namespace skv {

class TAppButton;

class TOpenDialogLoginLayout : public TAppComponent
{
public:
    TOpenDialogLoginLayout(QWidget* Owner, TAppController* Controller);
    QString UserName() const;
    void SetUserName(const QString& Value);
    QString Password() const;
    void SetPassword(const QString& Value);
    bool SaveData() const;
    void SetSaveData(bool Value);
    TAppButton* LoginButton() const { return FLoginButton; }
    QLineEdit* UserNameEdit() const { return FUserNameEdit; }
    QLineEdit* PasswordEdit() const { return FPasswordEdit; }
    QLabel* ForgotPasswordLink() const { return FForgotPasswordLink; }
    void SetOnLoginClick(trv::TNotifyEvent Value);
    void UpdateSize() override;
    // How "Forgot password" opens its page (tests record); the desktop's
    // browser when empty.
    TUrlOpener UrlOpener;

protected:
    void DoLayout() override;

private:
    QLabel* FInfoLabel;
    QLabel* FUserNameLabel;
    QLabel* FPasswordLabel;
    QLineEdit* FUserNameEdit;
    QLineEdit* FPasswordEdit;
    QCheckBox* FSaveDataCheckBox;
    TAppButton* FLoginButton;
    QLabel* FForgotPasswordLink;
};

class TOpenDialogLoadingLayout : public TAppComponent
{
public:
    TOpenDialogLoadingLayout(QWidget* Owner, TAppController* Controller);
    QString MainMessage() const;
    void SetMainMessage(const QString& Value);
    QString StatusMessage() const;
    void SetStatusMessage(const QString& Value);
    int64_t ProgressMax() const { return FProgressBar->ProgressMax(); }
    void SetProgressMax(int64_t Value) { FProgressBar->SetProgressMax(Value); }
    int64_t ProgressPos() const { return FProgressBar->ProgressPos(); }
    void SetProgressPos(int64_t Value) { FProgressBar->SetProgressPos(Value); }
    TAppProgressBar* ProgressBar() const { return FProgressBar; }
    // While on, each 250 ms tick moves the bar one step.
    void StartSlowCount() { FSlowCountTimer.start(); }
    // Real progress (bytes received, the check's steps) ends the slow count:
    // a tick after it would show more than was done.
    void ShowProgress(int64_t Pos, int64_t Max);
    void StopSlowCount() { FSlowCountTimer.stop(); }
    bool SlowCounting() const { return FSlowCountTimer.isActive(); }
    void UpdateSize() override;

protected:
    void DoLayout() override;

private:
    QLabel* FMainMessageLabel;
    TAppProgressBar* FProgressBar;
    QLabel* FStatusMessageLabel;
    QTimer FSlowCountTimer;
};

using TOpenForecastEvent = std::function<void(void* Sender, const sk::TCountryListing* Country,
                                              const sk::TForecastListing* Forecast)>;

class TOpenDialogForecastBrowserLayout : public TAppComponent
{
public:
    TOpenDialogForecastBrowserLayout(QWidget* Owner, TAppController* Controller);
    // Shows Listing (not owned; it must outlive the page's use of it).
    void Populate(const sk::TListing* Listing);
    QListWidget* CountryList() const { return FCountryList; }
    QListWidget* ForecastList() const { return FForecastList; }
    TAppButton* OpenButton() const { return FOpenButton; }
    TOpenForecastEvent OnOpenForecast;
    // "Open": needs a country and a forecast.
    void OpenButton_OnClick();

protected:
    void DoLayout() override;

private:
    void CountrySelected();
    QLabel* FTitleLabel;
    QLabel* FInfoLabel;
    QListWidget* FCountryList;
    QListWidget* FForecastList;
    TAppButton* FOpenButton;
    const sk::TListing* FListing = nullptr;
    const sk::TCountryListing* FSelCountry = nullptr;
};

} // namespace skv
