#include "idHeaderUtils.h"

#include "trvSysUtils.h"

namespace idl {

void IdrisiHeaderProcessLine(const QString& line, QString& key, QString& value)
{
    const int colon = int(line.indexOf(':'));
    if (colon < 0) {
        key = trv::Trim(line);
        value.clear();
        return;
    }
    key = trv::Trim(line.left(colon));
    value = trv::Trim(line.mid(colon + 1));
}

} // namespace idl
