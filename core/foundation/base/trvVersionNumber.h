#pragma once

#include "trvSysUtils.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace trv {

// A four-part version number: major.minor.release.build.
class IVersionNumber
{
public:
    virtual ~IVersionNumber() = default;
    virtual int32_t Get_Major() const = 0;
    virtual int32_t Get_Minor() const = 0;
    virtual int32_t Get_Release() const = 0;
    virtual int32_t Get_Build() const = 0;
    // -1 when this version is lower than the other, 1 when higher, 0 when equal.
    virtual int32_t CompareTo(const IVersionNumber& VersionNumber) const = 0;
    virtual QString ToString() const = 0;
};

using IVersionNumberPtr = std::shared_ptr<IVersionNumber>;

// "Invalid version string \"<text>\"".
class EInvalidVersionNumberString : public Exception
{
public:
    explicit EInvalidVersionNumberString(const QString& VerString);
    const QString& VersionString() const { return FVerString; }

private:
    QString FVerString;
};

class TVersionNumber : public IVersionNumber
{
public:
    // Four integers separated by dots, blanks around each allowed;
    // EInvalidVersionNumberString for any other text.
    explicit TVersionNumber(const QString& VerString);
    TVersionNumber(int32_t Major, int32_t Minor, int32_t Release, int32_t Build);

    int32_t Get_Major() const override { return FMajor; }
    int32_t Get_Minor() const override { return FMinor; }
    int32_t Get_Release() const override { return FRelease; }
    int32_t Get_Build() const override { return FBuild; }
    int32_t CompareTo(const IVersionNumber& VersionNumber) const override;
    QString ToString() const override;

private:
    int32_t FMajor = 0;
    int32_t FMinor = 0;
    int32_t FRelease = 0;
    int32_t FBuild = 0;
};

class TVersionNumberFactory
{
public:
    TVersionNumberFactory() = delete;

    static IVersionNumberPtr GetInstance(const QString& VerString);
    static IVersionNumberPtr GetInstance(int32_t Major, int32_t Minor, int32_t Release, int32_t Build);
    // The file's version (the running program's when FileName is empty), or
    // null when it has none or it does not parse. Never raises.
    static IVersionNumberPtr GetInstanceWithFileVersion(const QString& FileName);
    static IVersionNumberPtr GetInstanceWithAppVersion();
};

} // namespace trv
