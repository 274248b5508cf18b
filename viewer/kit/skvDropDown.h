#pragma once

// A pop-up window that shows one content control under the control that
// opened it and hides itself when it loses the focus (a click elsewhere).

#include "trvSysUtils.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

namespace skv {

class TDropDown
{
public:
    explicit TDropDown(QWidget* OwnerForm);
    ~TDropDown();
    TDropDown(const TDropDown&) = delete;
    TDropDown& operator=(const TDropDown&) = delete;

    // Nothing without content or anchor. The pop-up takes the content's
    // size and opens at the anchor's bottom-left corner, right-aligned with
    // the anchor when it would pass the screen's right edge, above the
    // anchor when it would pass the bottom.
    void Show(QWidget* Content, QWidget* ByControl);
    void Hide();
    // The pop-up's content, or none.
    QWidget* GetCurrentContent() const;
    bool IsVisible() const;
    QWidget* Form() const;

    // Where a pop-up of Size opens beside Anchor (screen coordinates) within
    // WorkArea.
    static QPoint PlaceBeside(const QRect& Anchor, const QSize& Size, const QRect& WorkArea);

    trv::TNotifyEvent OnShow;
    trv::TNotifyEvent OnHide;

private:
    class TDropDownForm;
    QPointer<QWidget> FOwnerForm;
    std::unique_ptr<TDropDownForm> FDropDownForm;
};

} // namespace skv
