/*
 * Turns grid flag codes into translated texts and back. One table drives the reading of texts,
 * while writing goes through a chain of comparisons, so a new code has to be added to both.
 */
#include "trmSpatialConst.h"

#include "trvSysUtils.h"

#include <QCoreApplication>

#include <cmath>

namespace trm {

namespace {

struct FlagText
{
    const char* text;
    float code;
};

// Read in this order; "Ocean" is another name of the no-data code.
const FlagText FlagTexts[] = {
    {QT_TRANSLATE_NOOP("TSpatialConst", "Ocean"), -9999},
    {QT_TRANSLATE_NOOP("TSpatialConst", "NO DATA / Ocean"), -9999},
    {QT_TRANSLATE_NOOP("TSpatialConst", "Urban"), -9998},
    {QT_TRANSLATE_NOOP("TSpatialConst", "Non Arable"), -9997},
    {QT_TRANSLATE_NOOP("TSpatialConst", "Filtered"), -9996},
    {QT_TRANSLATE_NOOP("TSpatialConst", "Crop Failure"), -9992},
    {QT_TRANSLATE_NOOP("TSpatialConst", "Undefined"), -9991},
};

// The table holds untranslated literals, so the language is looked up at each call.
QString Tr(const char* text)
{
    return QCoreApplication::translate("TSpatialConst", text);
}

} // namespace

QString TSpatialConst::FlagString(float Value)
{
    if (!IsFlag(Value)) {
        QString text = QString::asprintf("%.4f", static_cast<double>(Value));
        text.replace(QLatin1Char('.'), trv::FormatSettings().DecimalSeparator);
        return text;
    }
    // Codes between whole numbers go to the lower one: -9998.5 becomes -9999. NaN equals none of
    // the codes and ends as "Undefined", as do -9990 and -9993.
    const double code = std::floor(static_cast<double>(Value));
    if (code == -9999)
        return Tr("NO DATA / Ocean");
    if (code == -9998)
        return Tr("Urban");
    if (code == -9997)
        return Tr("Non Arable");
    if (code == -9996)
        return Tr("Filtered");
    if (code == -9992)
        return Tr("Crop Failure");
    return Tr("Undefined");
}

bool TSpatialConst::FlagStringToValue(const QString& FlagString, float& Value)
{
    for (const FlagText& flag : FlagTexts)
        if (trv::SameText(FlagString, Tr(flag.text))) {
            Value = flag.code;
            return true;
        }
    return false;
}

// The match is exact, without the rounding of FlagString: "Urban" matches -9998 but not -9997.5.
bool TSpatialConst::FlagStringMatch(const QString& FlagString, float FlagValue)
{
    float value = 0;
    return FlagStringToValue(FlagString, value) && value == FlagValue;
}

} // namespace trm
