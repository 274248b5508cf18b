#pragma once

#include "TestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace idltest {

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The file's text without a leading UTF-8 byte-order mark.
inline QString ReadText(const QString& path)
{
    QByteArray bytes = ReadFile(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// What the object's SaveToStream writes, without a leading byte-order mark.
template <typename T> QByteArray StreamBytes(T& object)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    object.SaveToStream(buffer);
    QByteArray bytes = buffer.data();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}

// A reader's or writer's own decimal separator (null: none) under a process
// format, and the separator its numbers then have.
struct TSeparatorCase
{
    QChar Process, Option, Written;

    // The separator that is not Written.
    QChar Other() const { return Written == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.'); }
    std::string Name() const
    {
        return QString(QStringLiteral("process %1, own %2"))
            .arg(Process)
            .arg(Option.isNull() ? QStringLiteral("none") : QString(Option))
            .toStdString();
    }
};

inline const TSeparatorCase SeparatorCases[] = {
    {QLatin1Char(','), QLatin1Char('.'), QLatin1Char('.')},
    {QLatin1Char('.'), QLatin1Char(','), QLatin1Char(',')},
    {QLatin1Char(','), QChar(), QLatin1Char(',')},
};

// A fixture with a fresh temporary folder.
class TempDirTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

using trvtest::MessageOf;

} // namespace idltest
