#pragma once

// A small borderless "Please Wait..." window that brings another window to
// the top half a second after it is shown, then closes itself.

#include <QDialog>
#include <QPointer>

class QLabel;
class QTimer;

namespace trv {

class TSwitchToHelper : public QDialog
{
public:
    TSwitchToHelper(QWidget* Owner, QWidget* SwitchTo);

    // Shows the window modally until it has switched (it closes itself), and
    // returns whether the other window could be raised: false when it no
    // longer exists.
    static bool Execute(QWidget* Owner, QWidget* SwitchTo);

    bool SwitchResult() const { return FSwitchResult; }

    QLabel* Label1;
    QTimer* SwitchTimer;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void SwitchTimerTimer();

    QPointer<QWidget> FSwitchTo;
    bool FSwitchResult = false;
};

} // namespace trv
