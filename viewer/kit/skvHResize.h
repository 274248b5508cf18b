#pragma once

// The splitter between the sidebar and the map panels: dragging with the
// left button moves it; OnMoved is raised when the drag ends.

#include "skvAppComponent.h"
#include "trvSysUtils.h"

namespace skv {

class THResize : public TAppComponent
{
public:
    THResize(QWidget* Owner, TAppController* Controller);
    trv::TNotifyEvent OnMoved;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool FIsDown = false;
    int FStartDown = 0;
    int FStartLeft = 0;
};

} // namespace skv
