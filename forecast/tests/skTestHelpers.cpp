#include "skTestHelpers.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace sktest {

void WriteZip(const QString& FileName, const std::vector<ZipMember>& Members)
{
    QFile::remove(FileName);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr) << "zip_open failed: " << error;
    // The buffers must live until zip_close writes them.
    std::vector<QByteArray> keep;
    keep.reserve(Members.size());
    for (const ZipMember& m : Members) {
        keep.push_back(m.Data);
        zip_source_t* src =
            zip_source_buffer(zip, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        ASSERT_NE(src, nullptr);
        const zip_int64_t index = zip_file_add(zip, m.Name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(zip);
        if (m.SymLink) {
            const zip_uint32_t attributes = (S_IFLNK | 0777) << 16;
            ASSERT_EQ(
                zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, attributes), 0);
        }
    }
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

QByteArray IntBytes(const std::vector<int32_t>& Values)
{
    QByteArray out(qsizetype(Values.size() * 4), Qt::Uninitialized);
    for (size_t i = 0; i < Values.size(); ++i)
        qToLittleEndian<qint32>(Values[i], out.data() + 4 * i);
    return out;
}

QByteArray DoubleBytes(const std::vector<double>& Values)
{
    QByteArray out(qsizetype(Values.size() * 8), Qt::Uninitialized);
    for (size_t i = 0; i < Values.size(); ++i) {
        quint64 bits;
        std::memcpy(&bits, &Values[i], 8);
        qToLittleEndian<quint64>(bits, out.data() + 8 * i);
    }
    return out;
}

int RunProgram(const QString& Program, const QStringList& Args, QByteArray* ErrorOutput, int TimeoutMs)
{
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(TimeoutMs);
    if (ErrorOutput)
        *ErrorOutput = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

const QString& SampleDataDir()
{
    static const QString dir = [] {
        const QString out = trvtest::UserHome() + QStringLiteral("/sample-data");
        QByteArray err;
        const int rc = RunProgram(
            QStringLiteral("python3"),
            {QStringLiteral(SK_TOOLS_DIR "/sk_sample_data.py"), QStringLiteral("--out"), out}, &err);
        EXPECT_EQ(rc, 0) << "the sample-data generator failed: " << err.constData();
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
