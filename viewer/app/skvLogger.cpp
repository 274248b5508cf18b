#include "skvLogger.h"

namespace skv {

Q_LOGGING_CATEGORY(lcViewer, "forecastdesk")

TLogger& TLogger::Instance()
{
    static TLogger* logger = new TLogger(); // lives until the process ends
    return *logger;
}

void TLogger::LogError(const QString& ErrMsg)
{
    qCWarning(lcViewer).noquote() << ErrMsg;
}

} // namespace skv
