/*
 * Writes zip archives through libzip and packs numbers into little-endian bytes for their members.
 * Members are first only registered with the open archive, and closing it does the actual writing.
 * Every failure leaves as an exception, and the archive's owner then discards whatever was
 * pending.
 */
#include "TestZipFiles.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <zip.h>

namespace trvtest {

namespace {

[[noreturn]] void Fail(const QString& FileName, const std::string& Why)
{
    throw std::runtime_error("cannot write the zip archive " + FileName.toStdString() + ": " + Why);
}

} // namespace

void WriteZip(const QString& FileName, const std::vector<ZipMember>& Members)
{
    QFile::remove(FileName);
    int error = 0;
    zip_t* opened = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!opened) {
        zip_error_t why;
        // A failed open leaves no archive to ask, so the message comes from the code; it is copied
        // before zip_error_fini releases it.
        zip_error_init_with_code(&why, error);
        const std::string text = zip_error_strerror(&why);
        zip_error_fini(&why);
        Fail(FileName, text);
    }
    // Discarded unless zip_close has written it.
    std::unique_ptr<zip_t, void (*)(zip_t*)> zip(opened, zip_discard);
    // The buffers must live until zip_close writes them.
    std::vector<QByteArray> keep;
    keep.reserve(Members.size());
    for (const ZipMember& m : Members) {
        keep.push_back(m.Data);
        // The final 0 keeps ownership of the buffer here: libzip will not free it.
        zip_source_t* src =
            zip_source_buffer(zip.get(), keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        if (!src)
            Fail(FileName, zip_strerror(zip.get()));
        const zip_int64_t index = zip_file_add(zip.get(), m.Name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when adding succeeds; after a failure it must be
        // freed here.
        if (index < 0) {
            zip_source_free(src);
            Fail(FileName, m.Name.toStdString() + ": " + zip_strerror(zip.get()));
        }
        if (m.SymLink) {
            // For Unix members the file mode sits in the upper 16 bits: 0120000 | 0777 is 0xA1FF,
            // giving 0xA1FF0000.
            const zip_uint32_t attributes = (S_IFLNK | 0777) << 16;
            if (zip_file_set_external_attributes(zip.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 attributes) != 0)
                Fail(FileName, m.Name.toStdString() + ": " + zip_strerror(zip.get()));
        }
    }
    // A failed close leaves the archive open for the owner to discard; a successful one frees it,
    // so the owner must let go.
    if (zip_close(zip.get()) != 0)
        Fail(FileName, zip_strerror(zip.get()));
    zip.release(); // closed
}

QByteArray IntBytes(const std::vector<int32_t>& Values)
{
    // Every byte is overwritten below. {1, -2} gives 01 00 00 00 FE FF FF FF.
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
        // Copies the bit pattern unchanged; 1.0 ends up as 00 00 00 00 00 00 F0 3F.
        std::memcpy(&bits, &Values[i], 8);
        qToLittleEndian<quint64>(bits, out.data() + 8 * i);
    }
    return out;
}

} // namespace trvtest
