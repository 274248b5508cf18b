#pragma once

#include <QString>

namespace sk {

enum TDownloadUrlStatus
{
    dumError,
    dumAccessError,
    dumTokenError,
    dumUserError,
    dumForecastNotFound,
    dumForecastBlobNotFound,
    dumUrlError,
    dumOK
};

// Reader of the download-address reply: root "downloadinfo" with "status"
// and, with "OK", the child "url".
class TDownloadUrlXml
{
public:
    // Raises trv::EXmlDocError for text that is not XML, and for "OK"
    // without its "url": the client tells both as a reply that does not
    // read. Another root or status gives dumError.
    static void Parse(const QString& Xml, QString& Url, TDownloadUrlStatus& Status);
};

} // namespace sk
