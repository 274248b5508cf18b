#pragma once

// The About box: the logo, the product name and version, and links to the
// service's and the maker's home pages.

#include "skvWebLinks.h"

#include <QDialog>
#include <memory>

class QLabel;

namespace skv {

class TAppButton;
class TAppController;
class TDialogKeyboardHandler;

class TAboutForm : public QDialog
{
public:
    TAboutForm(QWidget* Owner, TAppController* Controller);
    ~TAboutForm() override;
    QLabel* VersionLabel() const { return FVersionLabel; }
    QLabel* ServiceLink() const { return FServiceLink; }
    QLabel* MakerLink() const { return FMakerLink; }
    // The maker's notice, in centred lines within the box when it is long.
    QLabel* NoticeLabel() const { return FNoticeLabel; }
    TAppButton* CloseButton() const { return FCloseButton; }
    // How the links open their pages (the desktop's browser when empty).
    TUrlOpener UrlOpener;

private:
    QLabel* AddLabel(const QString& Text, int Top, int PointSize, bool Bold);
    QLabel* AddLink(const QString& Text, int Top, const QString& LinkName);
    TAppController* FController;
    std::unique_ptr<TDialogKeyboardHandler> FKeyboardHandler;
    QLabel* FLogo = nullptr;
    QLabel* FVersionLabel = nullptr;
    QLabel* FServiceLink = nullptr;
    QLabel* FMakerLink = nullptr;
    QLabel* FNoticeLabel = nullptr;
    TAppButton* FCloseButton = nullptr;
};

} // namespace skv
