/*
 * Manages a nested wait cursor and switches whole trees of controls on or off. Wait and Restore
 * count their nesting in g_waitLevel, and only the outermost pair saves and puts back a cursor.
 * Cursor changes go through SetScreenCursor, which keeps at most one entry of its own on Qt's
 * override stack. The process checks at the end share no state with either part.
 */
#include "trvWindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <unistd.h>

namespace trv {

namespace {

int32_t g_waitLevel = 0;
Qt::CursorShape g_savedCursor = Qt::ArrowCursor;
// Whether this unit has pushed an override cursor that it still owns, and
// the cursor showing beneath it (another owner's override, or the arrow).
bool g_overridePushed = false;
Qt::CursorShape g_baseCursor = Qt::ArrowCursor;

Qt::CursorShape ShownCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// The first shape that differs from the one shown is pushed, later shapes replace that entry in
// place, and asking for the base shape pops it. Arrow, wait, cross, arrow therefore costs one
// push, one change and one pop, and leaves another owner's override beneath as it was.
void SetScreenCursor(Qt::CursorShape shape)
{
    if (g_overridePushed) {
        if (shape == g_baseCursor) {
            QGuiApplication::restoreOverrideCursor();
            g_overridePushed = false;
        } else {
            QGuiApplication::changeOverrideCursor(QCursor(shape));
        }
    } else if (shape != ShownCursor()) {
        // The base has to be read before the push; afterwards ShownCursor would return the new
        // shape.
        g_baseCursor = ShownCursor();
        QGuiApplication::setOverrideCursor(QCursor(shape));
        g_overridePushed = true;
    }
}

bool IsTextOrListControl(QWidget* w)
{
    // Edit box, combo box, list box, list view, memo, tree view.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w) ||
           qobject_cast<QListView*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QTreeView*>(w);
}

// Works down the tree by recursion. A child that was disabled on its own before the call is
// enabled along with the rest, as no earlier state is kept. Colouring is done by the parent's
// pass, so the control first passed in keeps its own palette.
void ApplyChildState(QWidget* control, bool enabled, const QColor& colour)
{
    control->setEnabled(enabled);
    const QList<QWidget*> children = control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->setEnabled(enabled);
        if (IsTextOrListControl(child)) {
            QPalette palette = child->palette();
            // A disabled widget paints from the Disabled group, so setting the active colours
            // alone would not show after the control is switched off.
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                palette.setColor(group, QPalette::Base, colour);
            child->setPalette(palette);
        }
        ApplyChildState(child, enabled, colour);
    }
}

} // namespace

Qt::CursorShape TWaitCursor::Current()
{
    return ShownCursor();
}

int32_t TWaitCursor::Level()
{
    return g_waitLevel;
}

void TWaitCursor::Wait()
{
    if (g_waitLevel == 0) {
        g_savedCursor = Current();
        SetScreenCursor(Qt::WaitCursor);
    }
    ++g_waitLevel;
}

void TWaitCursor::Restore()
{
    // A surplus Restore is ignored. A negative level would make the next Wait miss its test for 0
    // and leave the cursor unchanged.
    if (g_waitLevel <= 0)
        return;
    --g_waitLevel;
    if (g_waitLevel == 0)
        SetScreenCursor(g_savedCursor);
}

void TWaitCursor::Reset()
{
    // Drops every open level at once, so a late Restore from an abandoned Wait finds level 0 and
    // does nothing.
    g_waitLevel = 0;
    SetScreenCursor(g_savedCursor);
}

void TWaitCursor::SetCursor(Qt::CursorShape cur)
{
    g_savedCursor = Current();
    SetScreenCursor(cur);
}

void SetChildControlsState(QWidget* control, bool enabled)
{
    if (!control)
        return;
    const QPalette system = QApplication::palette();
    const QColor colour = enabled ? system.color(QPalette::Active, QPalette::Base)
                                  : system.color(QPalette::Active, QPalette::Button);
    ApplyChildState(control, enabled, colour);
}

bool IsWindowsAdmin()
{
    return geteuid() == 0;
}

bool IsRunningInDebugger()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

} // namespace trv
