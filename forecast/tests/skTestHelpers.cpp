#include "skTestHelpers.h"

#include "TestSupport.h"
#include "TestTools.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace sktest {

const QString& SampleDataDir()
{
    static const QString dir = [] {
        const QString out = trvtest::UserHome() + QStringLiteral("/sample-data");
        trvtest::WriteSampleData(out);
        return out;
    }();
    return dir;
}

const QJsonObject& SampleManifest()
{
    static const QJsonObject manifest = [] {
        QFile f(SampleDataDir() + QStringLiteral("/manifest.json"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return manifest;
}

} // namespace sktest
