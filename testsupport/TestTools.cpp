#include "TestTools.h"

#include "TestSourceTree.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace trvtest {

QByteArray RunTool(const QString& Program, const QStringList& Args, QString* Error)
{
    QProcess p;
    p.start(Program, Args);
    QString failure;
    if (!p.waitForFinished(120000))
        failure = Program + QStringLiteral(" did not run to its end: ") + p.errorString();
    else if (p.exitStatus() != QProcess::NormalExit)
        failure = Program + QStringLiteral(" crashed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    else if (p.exitCode() != 0)
        failure = Program + QStringLiteral(" ended with code %1: ").arg(p.exitCode()) +
                  QString::fromLocal8Bit(p.readAllStandardError());
    if (Error)
        *Error = failure;
    if (failure.isEmpty())
        return p.readAllStandardOutput();
    if (!Error)
        ADD_FAILURE() << failure.toStdString();
    return QByteArray();
}

bool WriteSampleData(const QString& Out, const QStringList& MoreArgs)
{
    QString error;
    RunTool(QStringLiteral("python3"),
            QStringList{ToolsDir() + QStringLiteral("/sk_sample_data.py"), QStringLiteral("--out"), Out} +
                MoreArgs,
            &error);
    if (error.isEmpty())
        return true;
    ADD_FAILURE() << "the sample-data generator failed: " << error.toStdString();
    return false;
}

} // namespace trvtest
