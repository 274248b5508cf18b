#pragma once

#include "TestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace coretest {

// The one MessageOf of the tests.
using trvtest::MessageOf;

// Writes bytes to a file of the folder and returns its path.
inline QString WriteBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

} // namespace coretest
