// The zip module (platform/runtime/modules.h): the journal archives and the office
// documents' zip files on libzip, which brings OpenSSL's libcrypto with it.
#include "setup/journal_zip.h"

#include "platform/text/text.h"

#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>
#include <zip.h>

namespace setup {

namespace {

// The first entry whose stored name is `name`, byte for byte; -1 when none. libzip's own
// lookup goes through its table of names converted to UTF-8, where a single-byte name
// that is no UTF-8 (a pupil's "і", "ї", "є", "ґ" in Windows-1251) is never found.
zip_int64_t entryNamed(zip_t *zip, const QByteArray &name)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *stored = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (stored && name == stored)
            return i;
    }
    return -1;
}

} // namespace

extern "C" Q_DECL_EXPORT bool kronavZipAddBytes(const QString &archive, const QByteArray &data, const QString &entry)
{
    QFile::remove(archive);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    // The buffer lives until zip_close, which reads it.
    zip_source_t *source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
    const QByteArray name = plat::toCp1251(entry);
    const zip_int64_t index = source ? zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_RAW) : -1;
    if (index < 0) {
        if (source)
            zip_source_free(source);
        zip_discard(zip);
        QFile::remove(archive);
        return false;
    }
    if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0 || zip_close(zip) != 0) {
        zip_discard(zip);
        QFile::remove(archive);
        return false;
    }
    return true;
}

extern "C" Q_DECL_EXPORT bool kronavExtractExpectedEntry(const QString &archive, const QString &entry,
                                                         const QString &target, qint64 maxBytes)
{
    QFile::remove(target);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return false;
    bool ok = false;
    const QByteArray name = plat::toCp1251(entry);
    const zip_int64_t index = entryNamed(zip, name);
    zip_stat_t st;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (index >= 0 && zip_stat_index(zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
        && st.size <= zip_uint64_t(maxBytes)
        && zip_file_get_external_attributes(zip, zip_uint64_t(index), 0, &system, &attributes) == 0) {
        const mode_t mode = attributes >> 16;
        // Links, folders and devices are refused; an entry whose mode has no file type
        // (as Python's zipfile writes them) is a plain file.
        const bool special = system == ZIP_OPSYS_UNIX && (mode & S_IFMT) != 0 && !S_ISREG(mode);
        zip_file_t *file = special ? nullptr : zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (file) {
            QByteArray bytes;
            char buffer[16384];
            zip_int64_t n = 0;
            // Never more than the size the entry claims: a lying header cannot blow up.
            while ((n = zip_fread(file, buffer, sizeof buffer)) > 0 && bytes.size() + n <= qint64(st.size))
                bytes.append(buffer, qsizetype(n));
            // libzip compares the checksum at the end of the data: -1 when it does not hold.
            const bool whole = n == 0 && bytes.size() == qint64(st.size);
            zip_fclose(file);
            if (whole) {
                QSaveFile out(target);
                ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
            }
        }
    }
    zip_discard(zip);
    if (!ok)
        QFile::remove(target);
    return ok;
}

extern "C" Q_DECL_EXPORT void kronavZipArchiveBytes(const ZipEntries &entries, QByteArray &bytes)
{
    bytes.clear();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return;
    zip_source_keep(buffer); // kept past zip_close to read the archive back
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_source_free(buffer);
        return;
    }
    for (const auto &[name, data] : entries) {
        // The data lives until zip_close, which reads it.
        zip_source_t *source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            zip_discard(zip);
            zip_source_free(buffer);
            return;
        }
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
    } else if (zip_source_open(buffer) == 0) {
        zip_stat_t st;
        if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            bytes.resize(qsizetype(st.size));
            if (zip_source_read(buffer, bytes.data(), st.size) != zip_int64_t(st.size))
                bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
}

} // namespace setup
