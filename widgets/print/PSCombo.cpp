/*
 * Keeps an editable combo box and its linked preview in step. Picking an item goes through
 * ChooseItem and typing a number with Enter goes through ApplyText; both set the preview's view
 * mode and scale, then call Update to show the resulting scale text. The list itself is filled
 * late, when the popup opens or an item is chosen by index.
 */
#include "PSCombo.h"

#include "PSCommon.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace trw {

TPreviewComboBox::TPreviewComboBox(QWidget* Parent) : QComboBox(Parent)
{
    setEditable(true);
    // Typed numbers must not become list items, since ChooseItem relies on the fixed order of the
    // list.
    setInsertPolicy(QComboBox::NoInsert);
    resize(125, 21);
    lineEdit()->installEventFilter(this);
    connect(this, QOverload<int>::of(&QComboBox::activated), this,
            [this](int Index) { trv::GuardHandler(this, [this, Index] { ChooseItem(Index); }); });
    Update();
}

void TPreviewComboBox::SetPreview(TCustomPreview* Value)
{
    FLink.Set(Value);
    Update();
}

void TPreviewComboBox::PreviewDestroyed(TCustomPreview* Preview)
{
    if (FLink.Forget(Preview))
        Update();
}

void TPreviewComboBox::Update()
{
    // Listeners on the box must not take this rewriting of the text for input by the user.
    const QSignalBlocker Blocker(this);
    setEditText(Preview() ? Preview()->ScaleText() : ps::NotLinked);
    if (OnUpdate)
        OnUpdate(this);
}

void TPreviewComboBox::FillList()
{
    const QSignalBlocker Blocker(this);
    // Clearing and refilling the list changes the edit text, so it is kept here and put back at
    // the end.
    const QString Text = currentText();
    clear();
    addItem(ps::ItemWholePage);
    addItem(ps::ItemPageWidth);
    for (const int Step : ps::ZoomSteps)
        addItem(QString::number(Step) + QLatin1Char('%'));
    setMaxVisibleItems(count());
    setEditText(Text);
}

void TPreviewComboBox::showPopup()
{
    FillList();
    QComboBox::showPopup();
}

void TPreviewComboBox::FocusPreview()
{
    if (Preview())
        Preview()->setFocus(Qt::OtherFocusReason);
}

void TPreviewComboBox::ChooseItem(int Index)
{
    // The list is still empty if the popup has never been opened, and Index would then match
    // nothing.
    if (count() == 0)
        FillList();
    if (!Preview() || Index < 0 || Index >= count())
        return;
    if (Index == 0)
        Preview()->SetViewMode(vmWholePage);
    else if (Index == 1)
        Preview()->SetViewMode(vmPageWidth);
    else {
        Preview()->SetViewMode(vmCustom);
        // The scale is read back from the item's text: "150%" gives 150.
        QString Digits = itemText(Index);
        Digits.remove(QLatin1Char('%'));
        Preview()->SetViewScale(Digits.toInt());
    }
    Update();
}

void TPreviewComboBox::ApplyText()
{
    if (!Preview())
        return;
    // Everything but digits and points is skipped, so an untouched "Page width (85%)" is read as
    // 85. An empty result or one such as "1.2.3" fails to convert and is reported below.
    QString Digits;
    for (const QChar C : currentText())
        if (C.isDigit() || C == QLatin1Char('.'))
            Digits += C;
    bool Ok = false;
    const double Value = QLocale::c().toDouble(Digits, &Ok);
    if (!Ok) {
        trv::TMsgBox::Error(ps::InvalidScaleValue, QString());
        Update();
        return;
    }
    Preview()->SetViewMode(vmCustom);
    // The fraction is cut off, not rounded: 99.9 becomes 99.
    Preview()->SetViewScale(static_cast<int>(Value));
    FocusPreview();
    Update();
}

bool TPreviewComboBox::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == lineEdit() && Event->type() == QEvent::KeyPress) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        switch (Key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            trv::GuardHandler(this, [this] { ApplyText(); });
            // Returning true keeps the key from the line edit.
            return true;
        case Qt::Key_Escape:
            FocusPreview();
            Update();
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
            return false;
        default: {
            // Only digits and "." reach the box.
            const QString Text = Key->text();
            // Keys that yield no text are held back too, so an editing key that must work has to
            // be listed in the cases above.
            const bool Allowed = !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar C) {
                return C.isDigit() || C == QLatin1Char('.');
            });
            return !Allowed;
        }
        }
    }
    return QComboBox::eventFilter(Watched, Event);
}

void TPreviewComboBox::focusOutEvent(QFocusEvent* Event)
{
    QComboBox::focusOutEvent(Event);
    // A number typed but not confirmed with Enter is dropped here in favour of the preview's scale
    // text.
    Update();
}

} // namespace trw
