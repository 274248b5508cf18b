#pragma once

#include <QString>

class QWidget;

namespace trv {

// A form that carries out named commands. Nothing implements it yet; a form
// that wants to be driven by commands derives from it beside QWidget.
class ICommandableForm
{
public:
    virtual ~ICommandableForm() = default;
    virtual bool CanExecute(const QString& Command) const = 0;
    virtual bool Execute(const QString& Command) = 0;
    virtual QString GetCommandCaption(const QString& Command) const = 0;
    virtual void UpdateCommands() = 0;
};

// Sets form to the control's command interface; false (and null) when the
// control does not implement it.
bool GetCommandableForm(QWidget* control, ICommandableForm*& form);

} // namespace trv
