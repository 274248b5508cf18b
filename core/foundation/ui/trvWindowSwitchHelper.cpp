/*
 * Holds a small modal notice on screen for half a second, then brings another window to the front.
 * Execute builds the dialog on the stack and blocks in exec; the show event starts the timer, and
 * its tick records the result, raises the target and closes the dialog, which lets exec return.
 */
#include "trvWindowSwitchHelper.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>

namespace trv {

TSwitchToHelper::TSwitchToHelper(QWidget* Owner, QWidget* SwitchTo)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint), FSwitchTo(SwitchTo)
{
    setWindowTitle(QStringLiteral("Please wait..."));
    setFixedSize(343, 50);
    setAutoFillBackground(true);
    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Dark));
    Colours.setColor(QPalette::WindowText, Colours.color(QPalette::Light));
    setPalette(Colours);

    Label1 = new QLabel(QStringLiteral("Please Wait..."), this);
    Label1->setGeometry(2, 2, width() - 4, height() - 4);
    Label1->setAlignment(Qt::AlignCenter);
    QFont Bold = Label1->font();
    Bold.setBold(true);
    Label1->setFont(Bold);

    SwitchTimer = new QTimer(this);
    SwitchTimer->setInterval(500);
    SwitchTimer->setSingleShot(false);
    connect(SwitchTimer, &QTimer::timeout, this, &TSwitchToHelper::SwitchTimerTimer);
}

bool TSwitchToHelper::Execute(QWidget* Owner, QWidget* SwitchTo)
{
    TSwitchToHelper Helper(Owner, SwitchTo);
    // Not through the modal-dialog hook: the window ends by itself after
    // its first tick, so it never waits for a user.
    Helper.exec();
    return Helper.SwitchResult();
}

void TSwitchToHelper::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    SwitchTimer->start();
}

void TSwitchToHelper::SwitchTimerTimer()
{
    // The timer repeats, so it is stopped before anything else to keep this to one tick for each
    // show.
    SwitchTimer->stop();
    // FSwitchTo turns null by itself if the target is destroyed during the wait, so it is tested
    // at the tick.
    FSwitchResult = !FSwitchTo.isNull();
    if (FSwitchTo) {
        FSwitchTo->raise();
        FSwitchTo->activateWindow();
    }
    close();
}

} // namespace trv
