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
    // Raises only for text that is not XML.
    static void Parse(const QString& Xml, QString& Url, TDownloadUrlStatus& Status);
};

} // namespace sk
