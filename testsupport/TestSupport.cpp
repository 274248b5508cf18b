#include "TestSupport.h"

#include <QDir>

#include <atomic>

namespace trvtest {

QString g_userHome;

QString UserHome()
{
    return g_userHome;
}

QString SourceDir()
{
    return QString::fromLocal8Bit(qgetenv("TRV_SOURCE_DIR"));
}

namespace {

std::atomic<TWarningCapture*> g_capture{nullptr};

} // namespace

TWarningCapture::TWarningCapture()
{
    g_capture = this;
    FPrevious = qInstallMessageHandler(&TWarningCapture::Handler);
}

TWarningCapture::~TWarningCapture()
{
    qInstallMessageHandler(FPrevious);
    g_capture = nullptr;
}

QStringList TWarningCapture::Messages() const
{
    std::lock_guard guard(FLock);
    return FMessages;
}

void TWarningCapture::Handler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    TWarningCapture* capture = g_capture;
    if (capture && (Type == QtWarningMsg || Type == QtCriticalMsg)) {
        std::lock_guard guard(capture->FLock);
        capture->FMessages.append(Message);
    }
    if (capture && capture->FPrevious)
        capture->FPrevious(Type, Context, Message);
}

} // namespace trvtest
