#include "trvOpenUrl.h"

#include "trvMessageBox.h"

#include <QDesktopServices>

namespace trv {

namespace {

TUrlOpener& DesktopUrlOpener()
{
    static TUrlOpener opener;
    return opener;
}

void TellNotOpened(const QUrl& Url)
{
    const QString scheme = Url.scheme(); // QUrl keeps schemes in lower case
    if (Url.isLocalFile())
        TMsgBox::Error(QStringLiteral("No application could be started to open this file:\n") +
                           ShownAddress(Url),
                       QStringLiteral("Open file"));
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        TMsgBox::Error(QStringLiteral("No web browser could be started to show this page:\n") +
                           ShownAddress(Url),
                       QStringLiteral("Web page"));
    else
        TMsgBox::Error(QStringLiteral("No application could be started to open this address:\n") +
                           ShownAddress(Url),
                       QStringLiteral("Open"));
}

} // namespace

bool DesktopOpenUrl(const QUrl& Url)
{
    return DesktopUrlOpener() ? DesktopUrlOpener()(Url) : QDesktopServices::openUrl(Url);
}

bool OpenUrl(const QUrl& Url, const TUrlOpener& Opener)
{
    const bool opened = Opener ? Opener(Url) : DesktopOpenUrl(Url);
    if (!opened)
        TellNotOpened(Url);
    return opened;
}

QString ShownAddress(const QUrl& Url)
{
    if (Url.isLocalFile())
        return Url.toLocalFile();
    return Url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toDisplayString();
}

TUrlOpener SetDesktopUrlOpener(TUrlOpener Opener)
{
    TUrlOpener previous = std::move(DesktopUrlOpener());
    DesktopUrlOpener() = std::move(Opener);
    return previous;
}

TDesktopUrlOpenerScope::TDesktopUrlOpenerScope(TUrlOpener Opener)
    : FPrevious(SetDesktopUrlOpener(std::move(Opener)))
{}

TDesktopUrlOpenerScope::~TDesktopUrlOpenerScope()
{
    SetDesktopUrlOpener(std::move(FPrevious));
}

} // namespace trv
