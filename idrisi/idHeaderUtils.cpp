/*
 * Maps the keys of documentation lines to fixed-width labels, so that readers and writers share
 * one spelling. A writer starts a line with DocLabel; a reader splits it with
 * IdrisiHeaderProcessLine, offers the key to ReadGeoreferenceKey and tests other keys with
 * IsDocKey. Labels and bare keys are both cut from one table, which TDocKey indexes.
 */
#include "idHeaderUtils.h"

#include "idlNumberText.h"
#include "trvSysUtils.h"

#include <array>
#include <string_view>
#include <utility>

namespace idl {

namespace {

constexpr int kKeyWidth = 12;

// Entries stand in the order of TDocKey, since LabelOf uses the key as the index. The size comes
// from Consistency, so a key added after it needs a new bound here.
constexpr std::array<std::string_view, int(TDocKey::Consistency) + 1> kDocLabels = {
    "file title  : ", "data type   : ", "file type   : ", "id type     : ", "object type : ",
    "columns     : ", "rows        : ", "ref. system : ", "ref. units  : ", "unit dist.  : ",
    "min. X      : ", "max. X      : ", "min. Y      : ", "max. Y      : ", "pos'n error : ",
    "resolution  : ", "min. value  : ", "max. value  : ", "value units : ", "value error : ",
    "flag value  : ", "flag def'n  : ", "legend cats : ", "Comment     : ", "Lineage     : ",
    "Completeness: ", "Consistency : "};

// Values start in one column: every label is its key padded to 12
// characters and ": ".
constexpr bool LabelsArePadded()
{
    // Too few labels would leave empty entries at the end; the size test fails on those before
    // front() is reached.
    for (const std::string_view label : kDocLabels)
        if (label.size() != kKeyWidth + 2 || label.substr(kKeyWidth) != ": " || label.front() == ' ')
            return false;
    return true;
}
static_assert(LabelsArePadded(), "a documentation label is not a 12-character key and \": \"");

std::string_view LabelOf(TDocKey Key)
{
    return kDocLabels.at(size_t(Key));
}

} // namespace

QString DocLabel(TDocKey Key)
{
    const std::string_view label = LabelOf(Key);
    return QString::fromLatin1(label.data(), qsizetype(label.size()));
}

QString DocKey(TDocKey Key)
{
    const std::string_view label = LabelOf(Key);
    return trv::Trim(QString::fromLatin1(label.data(), kKeyWidth));
}

bool IsDocKey(const QString& key, TDocKey Key)
{
    return trv::SameText(key, DocKey(Key));
}

void IdrisiHeaderProcessLine(const QString& line, QString& key, QString& value)
{
    const int colon = int(line.indexOf(':'));
    if (colon < 0) {
        key = trv::Trim(line);
        value.clear();
        return;
    }
    // Later colons stay in the value: "Comment     : scale 1:50" gives "Comment" and "scale 1:50".
    key = trv::Trim(line.left(colon));
    value = trv::Trim(line.mid(colon + 1));
}

bool ReadGeoreferenceKey(const QString& key, const QString& value, const TGeoreferenceTargets& Targets,
                         QChar Separator)
{
    const std::pair<TDocKey, float*> numbers[] = {{TDocKey::UnitDist, Targets.UnitDist},
                                                  {TDocKey::MinX, Targets.MinX},
                                                  {TDocKey::MaxX, Targets.MaxX},
                                                  {TDocKey::MinY, Targets.MinY},
                                                  {TDocKey::MaxY, Targets.MaxY}};
    if (IsDocKey(key, TDocKey::RefSystem)) {
        Targets.RefSystem(value);
        return true;
    }
    if (IsDocKey(key, TDocKey::RefUnits)) {
        *Targets.RefUnits = value;
        return true;
    }
    for (const auto& [name, target] : numbers) {
        // A value that is no number raises EConvertError from TextToFloat, and the target keeps
        // its old content.
        if (IsDocKey(key, name)) {
            *target = float(TextToFloat(value, Separator));
            return true;
        }
    }
    return false;
}

} // namespace idl
