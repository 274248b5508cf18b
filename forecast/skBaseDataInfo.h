#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace sk {

enum TBaseDataInfoStatus
{
    bdiOK,
    bdiNotFound,
    bdiError
};

// The service's word on a country's base data: its version and where to
// download it.
class TBaseDataInfo
{
public:
    TBaseDataInfo(QString CountryCode, QString DownloadLink, int32_t Version)
        : FCountryCode(std::move(CountryCode)), FDownloadLink(std::move(DownloadLink)), FVersion(Version)
    {}

    const QString& CountryCode() const { return FCountryCode; }
    const QString& DownloadLink() const { return FDownloadLink; }
    int32_t Version() const { return FVersion; }

private:
    QString FCountryCode;
    QString FDownloadLink;
    int32_t FVersion;
};

// Reader of the base-data information reply: root "info" with "status" and,
// with "OK", the children "version", "code" and "link". Raises
// trv::EXmlDocError for text that is not XML or is refused, or "OK" without
// one of its children (naming it), and trv::EConvertError naming the value
// for a version that is not an integer: the client tells each as a reply
// that does not read. Another root or status gives bdiError.
class TBaseDataInfoXml
{
public:
    static void Parse(const QString& Xml, std::unique_ptr<TBaseDataInfo>& Info, TBaseDataInfoStatus& Status);
};

} // namespace sk
