#pragma once

// The fake Skyrandel web service of tools/, started by the tests on
// loopback over http or https (with a certificate authority made for the run).

#include "TestChildProgram.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

namespace sktest {

class FakeService
{
public:
    explicit FakeService(bool Tls);
    ~FakeService();

    bool Running() const;
    // Scheme, "127.0.0.1" or "localhost", and the port.
    QString BaseUrl(bool ByName = false) const;
    // The certificate authority the server's certificate chains to.
    static QString CaFile();

    // The settings the server reads before every request (see the tool).
    void SetConfig(const QJsonObject& Config);
    void ClearLog();
    // Every request received since ClearLog, in order.
    QList<QJsonObject> Requests() const;

private:
    bool FTls;
    QString FDir;
    int FPort = 0;
    std::unique_ptr<trvtest::TChildProgram> FProcess;
};

} // namespace sktest
