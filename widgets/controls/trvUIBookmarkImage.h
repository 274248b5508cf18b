#pragma once

// A star icon that opens the "templates" menu. A template is a named UI
// bookmark: a snapshot of the values of the controls a binder has bound. From
// the menu the user saves the current values as a new template, applies one,
// overwrites one with the current values, or deletes one; every change is
// saved to the bookmark store at once.

#include "trvSysUtils.h"
#include "trvUIBookmark.h"

#include <QImage>
#include <QWidget>

class QAction;
class QMenu;

namespace trw {

class TUIBookmarkImage : public QWidget
{
public:
    // The tag of the menu's fixed items.
    static constexpr int FixedItemTag = -9999;

    explicit TUIBookmarkImage(QWidget* Parent = nullptr);

    trv::IUIBookmarkDbPtr Db() const { return FDb; }
    void SetDb(const trv::IUIBookmarkDbPtr& Value);
    trv::IUIBookmarkCollectionPtr Collection() const { return FCollection; }
    void SetCollection(const trv::IUIBookmarkCollectionPtr& Value);
    trv::IUIBookmarkBinderPtr Binder() const { return FBinder; }
    void SetBinder(const trv::IUIBookmarkBinderPtr& Value);

    // Fired after a template has been applied to the controls.
    trv::TNotifyEvent OnBookmarkClick;

    QMenu* Popup() const { return FPopup; }
    QMenu* UpdateMenu() const { return FUpdateMenuItem; }
    QMenu* DeleteMenu() const { return FDeleteMenuItem; }
    const QImage& Icon() const { return FIcon; }

    // The commands of the menu.
    void AddTemplate();
    void ApplyTemplate(int Index);
    void UpdateTemplate(int Index);
    void DeleteTemplate(int Index);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    bool Ready() const { return FDb && FCollection && FBinder; }
    void RebuildMenu();
    void RebuildIcon();
    void RunCommand(const std::function<void()>& Command);

    QMenu* FPopup;
    QMenu* FUpdateMenuItem;
    QMenu* FDeleteMenuItem;
    trv::IUIBookmarkDbPtr FDb;
    trv::IUIBookmarkCollectionPtr FCollection;
    trv::IUIBookmarkBinderPtr FBinder;
    QImage FIcon;
};

} // namespace trw
