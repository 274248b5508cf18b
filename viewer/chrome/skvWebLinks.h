#pragma once

// Web pages of the installation opened in the desktop's browser, and the
// program's restart.

#include "trvOpenUrl.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace skv {

// Opens an address in the browser; true when the desktop accepted it.
using TUrlOpener = trv::TUrlOpener;
// Starts a program detached with its arguments as a list; true when started.
using TProgramStarter = std::function<bool(const QString& Program, const QStringList& Arguments)>;

// Whether Url is an http or https address with a host: only those go to the
// browser (an installation file could otherwise open local files or run a
// handler of another scheme).
bool IsWebAddress(const QUrl& Url);

// Opens the installation's web page Name ("Download", "AnomaliesHelp",
// "Home", "MakerHome") through Opener (the desktop's when empty). False, and
// nothing opened, when the installation names no such page or its address is
// not http(s). When the browser does not take the page, the user is told
// with its address (trv::OpenUrl).
bool OpenWebLink(const QString& Name, const TUrlOpener& Opener = {});
bool OpenWebAddress(const QString& Address, const TUrlOpener& Opener = {});

// Starts the running program again with Arguments, never through a shell.
bool RestartProgram(const QStringList& Arguments, const TProgramStarter& Starter = {});

// A label that runs OnClick on a left click released over it (the links of
// the title bar and the About box).
class TClickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

} // namespace skv
