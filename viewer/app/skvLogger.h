#pragma once

#include <QLoggingCategory>
#include <QString>

namespace skv {

Q_DECLARE_LOGGING_CATEGORY(lcViewer)

// The viewer's logger: errors that the program handles without telling the
// user go to the "forecastdesk" logging category (debugger output).
class TLogger
{
public:
    static TLogger& Instance();
    void LogError(const QString& ErrMsg);

private:
    TLogger() = default;
};

} // namespace skv
