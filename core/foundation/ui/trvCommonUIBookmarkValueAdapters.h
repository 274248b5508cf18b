#pragma once

// Value adapters for the standard controls. Each one first casts the control
// to its class (EInvalidCast for another class). After writing a value they
// emit the control's notification signals once each, as a user's change would:
// the "handlers" a host connects to.

#include "trvSysUtils.h"
#include "trvUIBookmark.h"

namespace trv {

// QCheckBox: "-1" when checked, "0" when not. Reads a Boolean text
// (EConvertError for others), sets the state, then emits clicked().
class TCheckBoxUIBookmarkValueAdapter : public IUIBookmarkValueAdapter
{
public:
    QString GetData(QWidget* Control) override;
    void UpdateControl(QWidget* Control, const QString& Data) override;
    QString GetControlTypeName() override { return QStringLiteral("TCheckBox"); }
};

// QLineEdit: the text. Sets it, then emits textChanged() and
// editingFinished() once each.
class TEditUIBookmarkValueAdapter : public IUIBookmarkValueAdapter
{
public:
    QString GetData(QWidget* Control) override;
    void UpdateControl(QWidget* Control, const QString& Data) override;
    QString GetControlTypeName() override { return QStringLiteral("TEdit"); }
};

// QRadioButton: as the check box.
class TRadioButtonUIBookmarkValueAdapter : public IUIBookmarkValueAdapter
{
public:
    QString GetData(QWidget* Control) override;
    void UpdateControl(QWidget* Control, const QString& Data) override;
    QString GetControlTypeName() override { return QStringLiteral("TRadioButton"); }
};

// QComboBox: the selected item's text, or "##_INVALID_INDEX_##" without a
// selection. Selects the first item matching the text with A to Z folded (or
// nothing), then emits currentIndexChanged() once.
class TComboBoxUIBookmarkValueAdapter : public IUIBookmarkValueAdapter
{
public:
    static inline const QString InvalidIndex = QStringLiteral("##_INVALID_INDEX_##");
    QString GetData(QWidget* Control) override;
    void UpdateControl(QWidget* Control, const QString& Data) override;
    QString GetControlTypeName() override { return QStringLiteral("TComboBox"); }
};

// QTabWidget: "page:" and the object name of the current page, "page:nil"
// without pages. Makes the first page of that exact name current and emits
// currentChanged() once; other texts change nothing.
class TPageControlUIBookmarkValueAdapter : public IUIBookmarkValueAdapter
{
public:
    QString GetData(QWidget* Control) override;
    void UpdateControl(QWidget* Control, const QString& Data) override;
    QString GetControlTypeName() override { return QStringLiteral("TPageControl"); }
};

} // namespace trv
