#pragma once

// Three 32-pixel images that open the maker's video channel, page and feed
// in the user's browser. The three addresses are installation settings that
// the host passes in; an address opens only when it is an http or https
// address.

#include <QLabel>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace trw {

class TSocialIcons : public QWidget
{
public:
    explicit TSocialIcons(QWidget* Parent = nullptr);

    // A frame owned by and placed in Container at (0, 0).
    static TSocialIcons* CreateControl(QWidget* Container);

    QLabel* imgYoutube;
    QLabel* imgFacebook;
    QLabel* imgTwitter;

    QString YoutubeUrl() const { return FYoutubeUrl; }
    void SetYoutubeUrl(const QString& Value) { FYoutubeUrl = Value; }
    QString FacebookUrl() const { return FFacebookUrl; }
    void SetFacebookUrl(const QString& Value) { FFacebookUrl = Value; }
    QString TwitterUrl() const { return FTwitterUrl; }
    void SetTwitterUrl(const QString& Value) { FTwitterUrl = Value; }

    // How an address is opened; the desktop's browser unless replaced.
    void SetUrlOpener(std::function<bool(const QUrl&)> Opener);

    // Opens Address when it is an absolute http or https address; false
    // (nothing opened) otherwise. When the browser does not take it, the
    // user is told with the address (trv::OpenUrl).
    bool OpenAddress(const QString& Address) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QString FYoutubeUrl;
    QString FFacebookUrl;
    QString FTwitterUrl;
    std::function<bool(const QUrl&)> FOpener;
};

} // namespace trw
