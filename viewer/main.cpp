#include "skvAppConfig.h"
#include "skvLogger.h"
#include "skvMainForm.h"
#include "skvSessionEnd.h"
#include "skvUserSession.h"
#include "trvMemoryPolicy.h"
#include "trvMessageBox.h"

#include <QApplication>

#include <memory>

namespace {

int RunProgram(int argc, char* argv[])
{
    // A file-size limit refuses a write instead of ending the program.
    skv::RefuseWritesPastFileSizeLimit();
    // Grids, images and bitmaps are made again at every step: keep their
    // pages in the heap, within the bounds the policy sets. First, before
    // any thread: all threads share the one heap.
    trv::ApplyLargeBufferPolicy();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Skyrandel Viewer");
    QApplication::setApplicationVersion(FORECASTDESK_VERSION);

    skv::TAppConfig::Init();
    // "-install-settings FILE" (or "--install-settings FILE") points the
    // program at another installation settings file: the demo and the tests.
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("-install-settings") || args[i] == QLatin1String("--install-settings"))
            skv::TAppConfig::SetInstallSettingsFileName(args[i + 1]);

    std::unique_ptr<skv::TMainForm> mainForm;
    try {
        // Read and checked before anything takes the lock or uses them: what
        // is wrong with them ends the start here, with the reader's words,
        // rather than later inside the event loop (the update check).
        skv::TAppConfig::InstallSettings();
        mainForm = std::make_unique<skv::TMainForm>();
    } catch (const std::exception& E) {
        // No start ends without a word.
        const QString why = QString::fromUtf8(E.what());
        skv::TLogger::Instance().LogError(QStringLiteral("Could not start. ") + why);
        trv::TMsgBox::Error(QStringLiteral("Skyrandel Viewer could not start: %1").arg(why),
                            "Skyrandel Viewer");
        return 1;
    }
    // A start refused by the lock or by resources that cannot be read: the
    // box that said why was shown and the window stays hidden.
    if (!mainForm->Created())
        return 1;
    // A logout or shutdown ends the program as Exit does, without a box.
    std::unique_ptr<skv::TSessionEnd> sessionEnd;
    try {
        sessionEnd = std::make_unique<skv::TSessionEnd>(mainForm->Session());
    } catch (const std::exception& E) {
        skv::TLogger::Instance().LogError(QString::fromUtf8(E.what()));
    }
    mainForm->show();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    // A reading of a ".prj" still under way waits for its helper, which
    // ends with the program (trvPrjHelper.h): nothing of it runs in here.
    return RunProgram(argc, argv);
}
