/*
 * Serves the area descriptor texts from one fixed table, as a list or singly by position.
 */
#include "trmConst.h"

namespace trm {

namespace {

// Order matters: the short list is cut after six entries, and callers pass positions as indexes.
const char* const AreaDescriptors[8] = {"Global", "Region",     "Country",  "Area",
                                        "State",  "Local area", "Baseline", "Pattern"};

} // namespace

QStringList GetAreaDescriptorStrings(bool FirstSixOnly)
{
    QStringList result;
    const int count = FirstSixOnly ? 6 : 8;
    for (int i = 0; i < count; ++i)
        result.append(QString::fromLatin1(AreaDescriptors[i]));
    return result;
}

QString GetAreaDescriptorString(int Index)
{
    return Index >= 1 && Index <= 7 ? QString::fromLatin1(AreaDescriptors[Index]) : QString();
}

} // namespace trm
