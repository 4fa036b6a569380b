/*
 * Looks up each archive operation by name in the zip module and forwards the arguments unchanged,
 * turning a missing entry into a false or empty result.
 */
#include "setup/journal_zip.h"

#include "platform/runtime/modules.h"

#include <QFile>

namespace setup {

namespace {

// The zip module's entry `name`; nullptr without the module (the user is told once).
template <class Entry> Entry zipEntry(const char *name)
{
    // The cast is unchecked, so the name and the type given by each caller must belong to the same
    // function.
    return reinterpret_cast<Entry>(plat::moduleEntry(plat::kZipModule, name));
}

} // namespace

bool ZipAddBytes(const QString &archive, const QByteArray &data, const QString &entry)
{
    auto add = zipEntry<decltype(&kronavZipAddBytes)>("kronavZipAddBytes");
    return add && add(archive, data, entry);
}

bool ExtractExpectedEntry(const QString &archive, const QString &entry, const QString &target, qint64 maxBytes)
{
    if (auto extract = zipEntry<decltype(&kronavExtractExpectedEntry)>("kronavExtractExpectedEntry"))
        return extract(archive, entry, target, maxBytes);
    // Without this, a file left from before could pass for a fresh extraction.
    QFile::remove(target);
    return false;
}

QByteArray ZipArchiveBytes(const ZipEntries &entries)
{
    QByteArray bytes;
    if (auto make = zipEntry<decltype(&kronavZipArchiveBytes)>("kronavZipArchiveBytes"))
        make(entries, bytes);
    return bytes;
}

} // namespace setup
