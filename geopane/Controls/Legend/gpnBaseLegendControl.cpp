/*
 * Gives legend controls object names built from a class name and the instance's address.
 */
#include "gpnBaseLegendControl.h"

#include <cstdint>

namespace gpn {

TBaseLegendControl::TBaseLegendControl(QWidget* Parent) : QWidget(Parent)
{
    // Derived constructors call this again and replace the name.
    SetInstanceName("TBaseLegendControl");
}

void TBaseLegendControl::SetInstanceName(const char* ClassName)
{
    setObjectName(QStringLiteral("%1_%2")
                      .arg(QLatin1String(ClassName))
                      .arg(quint64(reinterpret_cast<std::uintptr_t>(this))));
}

} // namespace gpn
