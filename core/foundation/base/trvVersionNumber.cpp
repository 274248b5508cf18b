/*
 * Parses, compares and prints four-part version numbers. Both constructors fill the same four
 * fields, and the factory hands out the objects through shared pointers. GetInstance lets a parse
 * failure reach its caller, while the lookups by file turn one into null.
 */
#include "trvVersionNumber.h"

#include "trvFileIO.h"
#include "trvFormat.h"
#include "trvString.h"

#include <QCoreApplication>

namespace trv {

EInvalidVersionNumberString::EInvalidVersionNumberString(const QString& VerString)
    : Exception(Format("Invalid version string \"%s\"", VerString)), FVerString(VerString)
{}

TVersionNumber::TVersionNumber(const QString& VerString)
{
    const TStringDynArray parts = SplitString(VerString, QLatin1Char('.'), true);
    int32_t numbers[4];
    // Tested before the loop, which indexes parts 0 to 3: "1.2.3" splits into three parts and is
    // refused here.
    if (parts.size() != 4)
        throw EInvalidVersionNumberString(VerString);
    for (int i = 0; i < 4; ++i)
        if (!TryStrToInt(parts[i], numbers[i]))
            throw EInvalidVersionNumberString(VerString);
    FMajor = numbers[0];
    FMinor = numbers[1];
    FRelease = numbers[2];
    FBuild = numbers[3];
}

TVersionNumber::TVersionNumber(int32_t Major, int32_t Minor, int32_t Release, int32_t Build)
    : FMajor(Major), FMinor(Minor), FRelease(Release), FBuild(Build)
{}

int32_t TVersionNumber::CompareTo(const IVersionNumber& VersionNumber) const
{
    const int32_t mine[] = {FMajor, FMinor, FRelease, FBuild};
    const int32_t theirs[] = {VersionNumber.Get_Major(), VersionNumber.Get_Minor(),
                              VersionNumber.Get_Release(), VersionNumber.Get_Build()};
    for (int i = 0; i < 4; ++i) {
        if (mine[i] < theirs[i])
            return -1;
        if (mine[i] > theirs[i])
            return 1;
    }
    return 0;
}

QString TVersionNumber::ToString() const
{
    return Format("%d.%d.%d.%d", FMajor, FMinor, FRelease, FBuild);
}

IVersionNumberPtr TVersionNumberFactory::GetInstance(const QString& VerString)
{
    return std::make_shared<TVersionNumber>(VerString);
}

IVersionNumberPtr TVersionNumberFactory::GetInstance(int32_t Major, int32_t Minor, int32_t Release,
                                                     int32_t Build)
{
    return std::make_shared<TVersionNumber>(Major, Minor, Release, Build);
}

IVersionNumberPtr TVersionNumberFactory::GetInstanceWithFileVersion(const QString& FileName)
{
    // Covers both reading the file's version and parsing it, so callers have to test the result
    // for null.
    try {
        return GetInstance(GetVersion(FileName));
    } catch (...) {
        return nullptr;
    }
}

IVersionNumberPtr TVersionNumberFactory::GetInstanceWithAppVersion()
{
    return GetInstanceWithFileVersion(QCoreApplication::applicationFilePath());
}

} // namespace trv
