#include "reference/person_index.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/runtime/trace.h"
#include "platform/text/list_order.h"
#include "platform/text/text.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/state.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace reference {

namespace {

// The year forms, tried in this order when no worded form opens the bracket.
constexpr std::array<const char16_t *, 10> kYearForms = {u" (1", u" (9", u" (8", u" (7", u" (6",
                                                         u" (5", u" (4", u" (3", u" (2", u" (?"};

const QString kPersonFile = QStringLiteral("\\ini\\person.TXT");
const QString kIndexFile = QStringLiteral("\\ini\\person.ndx");

// The person list read from the person file itself, each person with the offset just past
// the name line of the person before it (0 for the first).
bool readPersonFile(const QString &path, std::vector<PersonListItem> &items)
{
    const int16_t handle = shell::OpenTextFile(path, plat::OpenShareDenyNone);
    if (handle < 0)
        return false;
    script::RewindReader(handle);
    int32_t previous = 0;
    QString line;
    while (!script::ReaderAtEnd(handle) && items.size() < kMaxPersons) {
        script::ReadFilteredLine(handle, line);
        const int d = FindLifeDates(line);
        if (d >= 1) {
            items.push_back({line.left(d - 1), previous});
            previous = script::ReaderOffset(handle);
        }
    }
    plat::closeFile(handle);
    return true;
}

// An index is current when it is no older than the person file and none of its offsets
// points past the file's end (such an index was made from another file).
bool indexFits(const QString &index, const QString &personFile, const std::vector<PersonListItem> &items)
{
    if (personFile.isEmpty())
        return true; // nothing to compare with: the index is all there is
    const QFileInfo text(personFile);
    if (QFileInfo(index).lastModified() < text.lastModified())
        return false;
    return std::all_of(items.begin(), items.end(),
                       [size = text.size()](const PersonListItem &i) { return i.offset >= 0 && i.offset <= size; });
}

} // namespace

int16_t FindLifeDates(const QString &text)
{
    // Course texts are written for this exact rule: the worded forms anywhere in the line
    // first, then the first year form, checked by the "-" and the "). " that follow it.
    const auto result = [](qsizetype at) { return at < INT16_MAX ? int16_t(at + 1) : int16_t(0); };
    for (const char *worded : {" (р.", " (годы жизни не известны)", " (ум."}) {
        const qsizetype at = text.indexOf(QString::fromUtf8(worded));
        if (at >= 0)
            return result(at);
    }
    qsizetype s = -1;
    for (const char16_t *form : kYearForms) {
        s = text.indexOf(QStringView(form));
        if (s >= 0)
            break;
    }
    if (s < 0)
        return 0;
    const qsizetype close = text.indexOf(QStringLiteral("). "), s);
    const qsizetype dash = text.indexOf(u'-', s);
    if (close < 0 || dash < 0 || dash >= close || dash - s > 12 || close - dash > 12)
        return 0;
    return result(s);
}

bool PersonNameLess(const QString &a, const QString &b) { return plat::compareListText(a, b) < 0; }

QByteArray EncodePersonIndex(const std::vector<PersonListItem> &items)
{
    QByteArray out;
    for (const PersonListItem &i : items)
        out += QByteArray::number(i.offset) + '#' + plat::toCp1251(i.name) + "\r\n";
    return out;
}

std::vector<PersonListItem> DecodePersonIndex(const QByteArray &bytes)
{
    std::vector<PersonListItem> items;
    for (qsizetype from = 0; from < bytes.size() && items.size() <= kMaxPersons;) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + from, end - from);
        from = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype hash = line.indexOf('#');
        if (hash < 0)
            continue;
        const double offset = plat::leadingNumber(QString::fromLatin1(line.first(hash)));
        // A number that no 32-bit offset can be marks the index as not fitting its file.
        const int32_t value = offset >= 0 && offset <= INT32_MAX ? static_cast<int32_t>(offset) : -1;
        const QByteArrayView name = line.sliced(hash + 1);
        items.push_back({plat::fromCp1251(name.data(), name.size()), value});
    }
    return items;
}

namespace {

// Sorts by PersonNameLess, twins in the order they came.
void SortPersonList(std::vector<PersonListItem> &items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const PersonListItem &a, const PersonListItem &b) { return PersonNameLess(a.name, b.name); });
}

} // namespace

std::vector<PersonListItem> LoadPersonList()
{
    const QString personFile = shell::FindFile(kPersonFile);
    const QString index = shell::FindFile(kIndexFile);
    std::vector<PersonListItem> items;
    if (!index.isEmpty()) {
        QByteArray bytes;
        if (plat::readWholeFile(index, bytes)) {
            items = DecodePersonIndex(bytes);
            if (items.size() <= kMaxPersons && indexFits(index, personFile, items)) {
                // An index put in order by hand keeps the one order all the same.
                SortPersonList(items);
                return items;
            }
            items.clear();
        }
    }
    if (personFile.isEmpty() || !readPersonFile(personFile, items))
        return {};
    SortPersonList(items);
    const QString path = shell::LocalPath(shell::state().WorkFolder + kIndexFile);
    QDir().mkpath(QFileInfo(path).path());
    // Derived data: a work folder that cannot take it leaves the list serving this run and
    // the old index whole, without a message (the person window opens as usual).
    (void)plat::writeWholeFile(path, EncodePersonIndex(items));
    return items;
}

namespace {

// Reads forward from `offset` to the first name line of `name`; false at the file's end.
bool findNameLine(int16_t handle, const QString &name, int32_t offset, QString &line, int &lifeDates)
{
    script::RewindReader(handle, offset);
    while (!script::ReaderAtEnd(handle)) {
        script::ReadFilteredLine(handle, line);
        const int d = FindLifeDates(line);
        if (d >= 1 && line.left(d - 1) == name) {
            lifeDates = d;
            return true;
        }
    }
    return false;
}

} // namespace

PersonEntryRead ReadPersonEntry(const QString &name, int32_t offset)
{
    PersonEntryRead r;
    const QString path = shell::FindFile(kPersonFile);
    const int16_t handle = path.isEmpty() ? int16_t(-1) : shell::OpenTextFile(path, plat::OpenShareDenyNone);
    if (handle < 0)
        return r;
    // An offset from an index that does not fit this file is not followed.
    if (offset < 0 || offset > QFileInfo(path).size())
        offset = 0;
    QString line;
    // A list made before the person file was edited may point past its person: the
    // beginning of the file is the second place to look.
    const bool found = findNameLine(handle, name, offset, line, r.lifeDates)
                       || (offset > 0 && findNameLine(handle, name, 0, line, r.lifeDates));
    r.result = found ? PersonEntryRead::Found : PersonEntryRead::NotFound;
    if (found) {
        r.entry = line;
        const QString &cr = shell::state().LineEndCR;
        while (!script::ReaderAtEnd(handle)) {
            script::ReadFilteredLine(handle, line);
            if (line.startsWith(u'\'') || FindLifeDates(line) > 0)
                break;
            if (r.entry.size() + cr.size() + line.size() > kMaxPersonEntryChars) {
                plat::trace(plat::TraceTopic::Reference, QStringLiteral("the entry of %1 in %2 is cut at %3 characters")
                                                             .arg(name, kPersonFile)
                                                             .arg(r.entry.size()));
                break;
            }
            r.entry += cr + line;
        }
    }
    plat::closeFile(handle);
    return r;
}

PersonEntryParts SplitPersonEntry(const QString &entry, int lifeDates)
{
    PersonEntryParts parts;
    const qsizetype close = entry.indexOf(QStringLiteral("). "), std::max(0, lifeDates - 1));
    if (close < 0)
        return parts;
    parts.titled = true;
    parts.title = entry.left(close + 1);
    qsizetype q = close + 3;
    if (q < entry.size() && entry.at(q) == u'(') {
        const qsizetype r = entry.indexOf(u')', q);
        if (r < 0) {
            parts.captionUnclosed = true;
        } else {
            parts.captions = entry.mid(q + 1, r - q - 1);
            q = r + 1;
        }
    }
    // The first word ends at a blank or at the end of the name line; an entry with no
    // blank after it is all first word.
    qsizetype b = q;
    while (b < entry.size() && entry.at(b) != u' ' && entry.at(b) != u'\r')
        ++b;
    const QStringView first = QStringView(entry).mid(q, b - q);
    const bool portrait = first.startsWith(u'P') || first.startsWith(u'p') || first.startsWith(u"X4");
    if (portrait && !parts.captionUnclosed) {
        parts.code = first.toString();
        parts.text = entry.mid(b + 1);
    } else {
        parts.text = entry.mid(q);
    }
    return parts;
}

QString PortraitCaption(const QString &captions, int number)
{
    qsizetype start = 0;
    for (int i = 1; i < number; ++i) {
        const qsizetype plus = captions.indexOf(u'+', start);
        start = plus < 0 ? 0 : plus + 1;
    }
    const qsizetype end = captions.indexOf(u'+', start);
    return captions.mid(start, end < 0 ? -1 : end - start);
}

} // namespace reference
