#include "idHeaderUtils.h"

#include "trvSysUtils.h"

#include <utility>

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

bool ReadGeoreferenceKey(const QString& key, const QString& value, const TGeoreferenceTargets& Targets)
{
    auto is = [&key](const char* known) { return trv::SameText(key, QLatin1String(known)); };
    const std::pair<const char*, float*> numbers[] = {{"unit dist.", Targets.UnitDist},
                                                      {"min. X", Targets.MinX},
                                                      {"max. X", Targets.MaxX},
                                                      {"min. Y", Targets.MinY},
                                                      {"max. Y", Targets.MaxY}};
    if (is("ref. system")) {
        Targets.RefSystem(value);
        return true;
    }
    if (is("ref. units")) {
        *Targets.RefUnits = value;
        return true;
    }
    for (const auto& [name, target] : numbers) {
        if (is(name)) {
            *target = float(trv::StrToFloat(value));
            return true;
        }
    }
    return false;
}

} // namespace idl
