/*
 * Runs the Python fake service as a child process and talks to it through files in a folder of the
 * instance's own: the constructor waits for the port file, SetConfig replaces config.json, and
 * Requests parses the request log. The folders are numbered, so an http and an https server can
 * run side by side. The certificates are made once per process and shared.
 */
#include "skFakeService.h"

#include "TestSupport.h"
#include "TestTools.h"
#include "skTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace sktest {

namespace {

QString Tool()
{
    return trvtest::ToolsDir() + QStringLiteral("/fake_skyrandel.py");
}

QString CertDir()
{
    // A function-local static, so the tool runs at the first call alone. A failure is recorded in
    // the test that made that call; later calls return the same path without another attempt.
    static const QString dir = [] {
        const QString d = trvtest::UserHome() + QStringLiteral("/fake-service-certs");
        QString error;
        trvtest::RunTool(QStringLiteral("python3"), {Tool(), QStringLiteral("make-certs"), d}, &error);
        if (!error.isEmpty())
            ADD_FAILURE() << "making the test certificates failed: " << error.toStdString();
        return d;
    }();
    return dir;
}

} // namespace

FakeService::FakeService(bool Tls) : FTls(Tls)
{
    static int counter = 0;
    FDir = trvtest::UserHome() + QStringLiteral("/fake-service-%1").arg(++counter);
    QDir().mkpath(FDir);
    QStringList args{Tool(),
                     QStringLiteral("serve"),
                     QStringLiteral("--port-file"),
                     FDir + QStringLiteral("/port"),
                     QStringLiteral("--config"),
                     FDir + QStringLiteral("/config.json"),
                     QStringLiteral("--log"),
                     FDir + QStringLiteral("/requests.log"),
                     QStringLiteral("--data"),
                     SampleDataDir()};
    if (Tls)
        args << QStringLiteral("--tls") << CertDir() + QStringLiteral("/server.pem")
             << CertDir() + QStringLiteral("/server.key");
    FProcess = std::make_unique<trvtest::TChildProgram>(QStringLiteral("python3"), args);
    // No time limit: a loaded machine only makes the start slow. The wait
    // ends when the port file is there or the service has ended.
    QFile portFile(FDir + QStringLiteral("/port"));
    while (!portFile.exists() && FProcess->Running())
        FProcess->WaitForEnd(std::chrono::milliseconds(20));
    // With no port file, because the service ended early, FPort stays 0; Running() then answers
    // false, whatever the process does.
    if (portFile.open(QIODevice::ReadOnly))
        FPort = portFile.readAll().trimmed().toInt();
    EXPECT_GT(FPort, 0) << "the fake service did not start";
}

FakeService::~FakeService()
{
    if (FProcess)
        FProcess->End();
}

bool FakeService::Running() const
{
    return FPort > 0 && FProcess && FProcess->Running();
}

QString FakeService::BaseUrl(bool ByName) const
{
    return QStringLiteral("%1://%2:%3")
        .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"),
             ByName ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1"))
        .arg(FPort);
}

QString FakeService::CaFile()
{
    return CertDir() + QStringLiteral("/ca.pem");
}

void FakeService::SetConfig(const QJsonObject& Config)
{
    // Written whole and renamed, so the server never reads half a file.
    const QString name = FDir + QStringLiteral("/config.json");
    QFile f(name + QStringLiteral(".tmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(Config).toJson());
    f.close();
    // QFile::rename does not replace an existing file, so the old settings have to go first.
    QFile::remove(name);
    ASSERT_TRUE(QFile::rename(name + QStringLiteral(".tmp"), name));
}

void FakeService::ClearLog()
{
    QFile::remove(FDir + QStringLiteral("/requests.log"));
}

QList<QJsonObject> FakeService::Requests() const
{
    QList<QJsonObject> out;
    QFile f(FDir + QStringLiteral("/requests.log"));
    // After ClearLog there may be no log file until a request comes in; that reads as an empty
    // list and is no failure.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // A log ending in a newline leaves an empty last piece after the split, which is no
        // request.
        if (!line.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

} // namespace sktest
