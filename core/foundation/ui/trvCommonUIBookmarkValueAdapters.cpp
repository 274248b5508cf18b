/*
 * Reads the state of standard controls as text and writes it back for UI bookmarks. Each adapter
 * casts the control first, so a wrong class raises before anything is read or changed. Writing
 * follows one pattern where the control would signal only a real change: set the value with
 * signals blocked, then emit the signal by hand, so that connected handlers run once even when the
 * value was already there.
 */
#include "trvCommonUIBookmarkValueAdapters.h"

#include "trvSysUtils.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace trv {

namespace {

// A null control fails the cast as well and raises EInvalidCast.
template <typename T> T* CheckedCast(QWidget* Control)
{
    T* Result = dynamic_cast<T*>(Control);
    if (!Result)
        throw EInvalidCast();
    return Result;
}

QString CheckedStateData(QAbstractButton* Button)
{
    return BoolToStr(Button->isChecked());
}

void SetCheckedState(QAbstractButton* Button, const QString& Data)
{
    // Converted before the button is touched, so a text that is no Boolean leaves the state alone.
    const bool Checked = StrToBool(Data);
    Button->setChecked(Checked);
    // setChecked never emits clicked(), so handlers connected to it would not run without this
    // line.
    Q_EMIT Button->clicked(Checked);
}

const QString PagePrefix = QStringLiteral("page");

} // namespace

QString TCheckBoxUIBookmarkValueAdapter::GetData(QWidget* Control)
{
    return CheckedStateData(CheckedCast<QCheckBox>(Control));
}

void TCheckBoxUIBookmarkValueAdapter::UpdateControl(QWidget* Control, const QString& Data)
{
    SetCheckedState(CheckedCast<QCheckBox>(Control), Data);
}

QString TEditUIBookmarkValueAdapter::GetData(QWidget* Control)
{
    return CheckedCast<QLineEdit>(Control)->text();
}

void TEditUIBookmarkValueAdapter::UpdateControl(QWidget* Control, const QString& Data)
{
    QLineEdit* Edit = CheckedCast<QLineEdit>(Control);
    {
        // setText notifies only when the text differs; the handlers are to
        // run exactly once either way.
        const QSignalBlocker Blocker(Edit);
        Edit->setText(Data);
    }
    // The text is read back from the edit because its maximum length may have cut Data. The
    // signals come after the inner block, since the blocker would swallow them.
    Q_EMIT Edit->textChanged(Edit->text());
    Q_EMIT Edit->editingFinished();
}

QString TRadioButtonUIBookmarkValueAdapter::GetData(QWidget* Control)
{
    return CheckedStateData(CheckedCast<QRadioButton>(Control));
}

void TRadioButtonUIBookmarkValueAdapter::UpdateControl(QWidget* Control, const QString& Data)
{
    SetCheckedState(CheckedCast<QRadioButton>(Control), Data);
}

QString TComboBoxUIBookmarkValueAdapter::GetData(QWidget* Control)
{
    QComboBox* Combo = CheckedCast<QComboBox>(Control);
    if (Combo->currentIndex() < 0)
        return InvalidIndex;
    return Combo->itemText(Combo->currentIndex());
}

void TComboBoxUIBookmarkValueAdapter::UpdateControl(QWidget* Control, const QString& Data)
{
    QComboBox* Combo = CheckedCast<QComboBox>(Control);
    // Stays -1 for the invalid-index text or when no item matches, which clears the selection.
    // Among items with equal text the first one wins.
    int Index = -1;
    if (Data != InvalidIndex) {
        for (int I = 0; I < Combo->count(); ++I) {
            if (SameText(Combo->itemText(I), Data)) {
                Index = I;
                break;
            }
        }
    }
    {
        const QSignalBlocker Blocker(Combo);
        Combo->setCurrentIndex(Index);
    }
    // Emitted even when the index did not change, with the index the combo box really has now.
    Q_EMIT Combo->currentIndexChanged(Combo->currentIndex());
}

QString TPageControlUIBookmarkValueAdapter::GetData(QWidget* Control)
{
    QTabWidget* Pages = CheckedCast<QTabWidget>(Control);
    const QWidget* Page = Pages->currentWidget();
    // A current page with the object name "General" gives "page:General".
    return PagePrefix + QLatin1Char(':') + (Page ? Page->objectName() : QStringLiteral("nil"));
}

void TPageControlUIBookmarkValueAdapter::UpdateControl(QWidget* Control, const QString& Data)
{
    QTabWidget* Pages = CheckedCast<QTabWidget>(Control);
    if (Data == QLatin1String("page:nil"))
        return;
    const QStringList Parts = Data.split(QLatin1Char(':'));
    // Exactly one colon is accepted: "page:a" splits into two parts, while "page:a:b" gives three
    // and is ignored.
    if (Parts.size() != 2 || Parts[0] != PagePrefix)
        return;
    for (int I = 0; I < Pages->count(); ++I) {
        if (Pages->widget(I)->objectName() == Parts[1]) {
            {
                // The blocker lives only in this inner block, so the signal emitted after it gets
                // through.
                const QSignalBlocker Blocker(Pages);
                Pages->setCurrentIndex(I);
            }
            Q_EMIT Pages->currentChanged(I);
            return;
        }
    }
}

} // namespace trv
