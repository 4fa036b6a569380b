#include "tests/fuzz/fuzz_targets.h"

#include "exercises/check_schemes.h"
#include "exercises/crossword_file.h"
#include "exercises/crossword_grid.h"
#include "exercises/definition_fields.h"
#include "exercises/definition_reader.h"
#include "exercises/paragraph_test_file.h"
#include "exercises/picture_regions.h"
#include "exercises/table_file.h"
#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "platform/files/handles.h"
#include "platform/files/profile.h"
#include "platform/forms/picture.h"
#include "platform/fx/fxshape.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "reference/doc_pages.h"
#include "reference/full_text_search.h"
#include "reference/person_index.h"
#include "script/arguments.h"
#include "script/command_line.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "script/writable_state.h"
#include "setup/writable_state.h"
#include "shell/linereader.h"
#include "journal/fr_log.h"
#include "journal/journal_store.h"
#include "journal/protocol_analysis.h"
#include "journal/password.h"
#include "journal/registration.h"
#include "setup/update.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "startprog/rights.h"
#include "works/view_layout.h"
#include "works/work_grid.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

QTemporaryDir *g_scratch = nullptr;
plat::ScriptedAnswers *g_answers = nullptr;

QString scratchFile(const QString &name) { return g_scratch->filePath(name); }

// Writes the input as a file the reader then opens.
QString asFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = scratchFile(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort(); // the scratch folder itself failed: no finding to report
    f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    return path;
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

void check(bool promise)
{
    if (!promise)
        std::abort();
}

// Settings, pupil and common files: the plain reader, the writer over what is there
// (the written key reads back, other lines stay), and the armoured values of USERS\All.txt.
void settingsFile(const uint8_t *data, size_t size)
{
    const QString ini = asFile(QStringLiteral("KRONAV20.INI"), data, size);
    for (const char *key : {"VDIR", "WAIT", "Currdir", ""})
        plat::readProfileString(ini, QStringLiteral("VemraSoft"), QString::fromLatin1(key), QStringLiteral("d"));
    plat::profileKeys(ini, QStringLiteral("VemraSoft"));
    if (plat::writeProfileString(ini, QStringLiteral("VemraSoft"), QStringLiteral("Full"), QStringLiteral("-1")))
        check(plat::readProfileString(ini, QStringLiteral("VemraSoft"), QStringLiteral("Full"), QString())
              == QStringLiteral("-1"));

    QDir().mkpath(scratchFile(QStringLiteral("USERS")));
    asFile(QStringLiteral("USERS/All.txt"), data, size);
    shell::writableState().WorkFolder = g_scratch->path();
    QString value;
    for (const char *key : {"FIRSTLOAD", "UR", "R"})
        shell::ReadCommonValue(QString::fromLatin1(key), value, QStringLiteral("0"));
}

// The line reader over a file, plain or scrambled (the first byte chooses the key; 0 is
// plain): every line moves the offset on, and the reading ends.
void lineReader(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    shell::writableState().ScrambledFiles = data[0] != 0;
    shell::writableState().ScrambleKey = data[0] ? data[0] : shell::kDefaultScrambleKey;
    const QString path = asFile(QStringLiteral("lines.txt"), data + 1, size - 1);
    const int16_t h = shell::OpenTextFile(path, 0);
    check(h >= 0);
    int32_t offset = 0;
    QString text;
    while (shell::ReadTextLine(h, offset, text)) {
        check(offset > 0 && offset <= static_cast<int64_t>(size) + 1);
        check(text.size() <= 8192);
    }
    plat::closeFile(h);
    shell::writableState().ScrambledFiles = false;
}

// A script as the engine reads it: condition lines through the filter, then every line
// cut into its command and arguments, and the arguments converted as the commands do.
void scriptLines(const uint8_t *data, size_t size)
{
    script::writableLineFilter().reset();
    script::SeedAlternation(1);
    const QString path = asFile(QStringLiteral("main.scr"), data, size);
    const int16_t h = shell::OpenTextFile(path, 0);
    check(h >= 0);
    script::RewindReader(h);
    for (size_t lines = 0; !script::ReaderAtEnd(h); ++lines) {
        check(lines <= size + 1); // every pass reads a line or ends
        // The memory of alternation decisions ends the program when full: start it over.
        if (script::lineFilter().AlternationMemory.back().position != 0)
            script::writableLineFilter().AlternationMemory = {};
        QString line;
        script::ReadFilteredLine(h, line);
        QString command;
        script::CommandArgs args;
        script::SplitCommand(line, command, args);
        for (const QString &a : args) {
            script::argNumber(a);
            script::argInt(a);
            script::argLong(a);
            script::argSingle(a);
        }
    }
    plat::closeFile(h);
    g_answers->clear();
}

void pcx(const uint8_t *data, size_t size)
{
    const QImage image = plat::decodePcx(bytes(data, size));
    check(image.isNull() || plat::pictureSizeAllowed(image.width(), image.height()));
}

// Every picture file as the program loads it: decided by content (BMP, JPEG, PNG, GIF,
// ICO, PCX and the course's pictures).
void picture(const uint8_t *data, size_t size)
{
    const plat::PictureFile pf = plat::decodePicture(bytes(data, size));
    check(pf.image.isNull() == (pf.error != 0));
    plat::headerColorDepth(bytes(data, size));
}

// A region file: the outline of the first regions, and its copy scaled for the screen at
// scales 1 to 3 (at most the 19 shapes in use; at scale 1 a sound file is copied as it is).
void region(const uint8_t *data, size_t size)
{
    const QString path = asFile(QStringLiteral("regions.rgn"), data, size);
    QPolygon outline;
    for (int number : {0, 1, 2, 7})
        plat::readRegionOutline(path, number, outline);
    shell::writableState().WorkFolder = g_scratch->path() + QStringLiteral("/work");
    QDir().mkpath(shell::state().WorkFolder);
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const bool whole = plat::parseRegionFile(bytes).whole;
    for (int scale : {1, 2, 3}) {
        shell::writableState().ScaleFactor = static_cast<int16_t>(scale);
        QString copy;
        exercises::ScaleHotspotFile(path, copy);
        check(!copy.isEmpty());
        const exercises::PictureRegionState &st = exercises::pictureRegions();
        check(st.RegionCount >= 0 && st.RegionCount <= plat::kMaxRegionShapes);
        check(st.Regions.size() == static_cast<size_t>(st.RegionCount));
        QFile f(copy);
        check(f.open(QIODevice::ReadOnly));
        const QByteArray copied = f.readAll();
        f.close();
        if (scale == 1 && whole)
            check(bytes.startsWith(copied) && copied.size() >= plat::kRegionHeaderSize);
        QFile::remove(copy);
    }
    check(QDir(shell::state().WorkFolder).isEmpty());
}

} // namespace

// A document file as the document window reads it: the documents chosen by the filter on
// the first line, laid out into page lines with their links (every character 100 twips,
// a page 30 characters wide), and the text that printing the listed documents sends.
// Every placed link stands on a laid-out line.
void documents(const uint8_t *data, size_t size)
{
    const QString path = asFile(QStringLiteral("doc.txt"), data, size);
    shell::writableState().ProgramFolder = g_scratch->path();
    shell::writableState().WorkFolder = g_scratch->path();
    const std::optional<QStringList> lines = reference::ReadDocumentFile(QStringLiteral("\\doc.txt"));
    check(lines.has_value());
    const QString filter = lines->isEmpty() ? QString() : lines->first();
    const reference::DocSelection chosen = reference::SelectDocuments(*lines, filter);
    const reference::LinkedLayout laid =
        reference::LayOutLinkedText(chosen.text, reference::DocumentPageParams(3000, 240, QStringLiteral("3"), false),
                                    [](const QString &t) { return 100.0 * t.size(); });
    check(laid.linkCount >= 0 && laid.linkCount <= 60);
    for (int i = 0; i < laid.linkCount; ++i)
        check(laid.links[static_cast<size_t>(i)].line < static_cast<int>(laid.lines.size()));
    reference::DocumentsToPrint(*lines, chosen.listDoc);
    QFile::remove(path);
}

// A person file as the person window reads it: the list rebuilt from it (and the index
// written), read again from that index, every listed person's entry read from its offset
// and taken apart; and the bytes read as an index file themselves.
void persons(const uint8_t *data, size_t size)
{
    QDir(g_scratch->path()).mkpath(QStringLiteral("ini"));
    const QString path = asFile(QStringLiteral("ini/person.TXT"), data, size);
    QFile::remove(scratchFile(QStringLiteral("ini/person.ndx")));
    shell::writableState().ProgramFolder = g_scratch->path();
    shell::writableState().WorkFolder = g_scratch->path();
    script::writableLineFilter().reset();
    const std::vector<reference::PersonListItem> items = reference::LoadPersonList();
    check(reference::LoadPersonList().size() == items.size());
    for (const reference::PersonListItem &item : items) {
        check(item.offset >= 0 && item.offset <= static_cast<int32_t>(size));
        const reference::PersonEntryRead read = reference::ReadPersonEntry(item.name, item.offset);
        check(read.result != reference::PersonEntryRead::NoFile);
        const reference::PersonEntryParts parts = reference::SplitPersonEntry(read.entry, read.lifeDates);
        check(parts.title.size() <= read.entry.size());
        reference::PortraitCaption(parts.captions, 4);
    }
    reference::DecodePersonIndex(bytes(data, size));
    QFile::remove(path);
}

// The course texts as the full-text search reads them: the first line of the input is
// the query (its first byte chooses the mode), the rest stands as every file the search
// reads (R1, the documents of paragraph 1, persons, chronology, glossary). The hit store
// keeps its bounds, a lecture hit points into its file, and the text matcher agrees with
// the code-page matcher on every line.
void search(const uint8_t *data, size_t size)
{
    const QByteArray all = bytes(data, size);
    const qsizetype end = all.indexOf('\n');
    const QByteArray queryLine = end < 0 ? all : all.left(end);
    const QByteArray text = end < 0 ? QByteArray() : all.mid(end + 1);
    for (const char *name : {"ini/R1.TXT", "P1/Doc.txt", "ini/person.TXT", "ini/hronolog.txt", "ini/therm.ini"}) {
        QDir(g_scratch->path()).mkpath(QString::fromLatin1(name).section(u'/', 0, 0));
        asFile(QString::fromLatin1(name), reinterpret_cast<const uint8_t *>(text.constData()),
               static_cast<size_t>(text.size()));
    }
    shell::writableState().ProgramFolder = g_scratch->path();
    shell::writableState().WorkFolder = g_scratch->path();
    script::writableLineFilter().reset();
    reference::SearchQuery query;
    const auto mode =
        static_cast<reference::SearchMode>(queryLine.isEmpty() ? 0 : static_cast<uint8_t>(queryLine[0]) % 3);
    reference::SetSearchQuery(query, plat::fromCp1251(queryLine.mid(1)), mode);
    reference::SearchHits hits;
    reference::SearchCourse(query, hits);
    check(hits.HitCount >= 0 && hits.HitCount <= reference::SearchHits::kMaxHits);
    check(hits.Lines.size() == hits.HitCount && hits.HitCommands.size() == hits.HitCount);
    for (int i = 0; i < hits.HitCount; ++i)
        if (hits.HitCommands[i].isEmpty())
            check(hits.HitSection[i] == 1 && hits.HitPosition[i] >= 0 && hits.HitPosition[i] <= text.size());
    const reference::Cp1251WordMatcher matcher(query);
    for (const QByteArray &line : text.split('\n')) {
        QByteArray folded = line;
        reference::Cp1251WordMatcher::FoldCp1251(folded.data(), folded.size());
        check(matcher.find(folded.constData(), folded.size()) == reference::FindWord(plat::fromCp1251(line), query));
    }
    for (const char *name : {"ini/R1.TXT", "P1/Doc.txt", "ini/person.TXT", "ini/hronolog.txt", "ini/therm.ini"})
        QFile::remove(scratchFile(QString::fromLatin1(name)));
}

// An exercise definition file: read through the definition reader (offsets only grow),
// as the check scheme file, and as the glossary asked for the keys of its first lines.
void definitions(const uint8_t *data, size_t size)
{
    QDir(g_scratch->path()).mkpath(QStringLiteral("ini"));
    const QString path = asFile(QStringLiteral("ini/check.ini"), data, size);
    asFile(QStringLiteral("ini/therm.ini"), data, size);
    shell::writableState().ProgramFolder = g_scratch->path();
    shell::writableState().WorkFolder = g_scratch->path();
    script::writableLineFilter().reset();
    {
        exercises::DefinitionFile file(path);
        QString line;
        int lines = 0;
        while (file.next(line) != exercises::kDefinitionEnd)
            check(++lines <= static_cast<int>(size));
    }
    exercises::LoadCheckSchemes(path);
    // The records of a paragraph test: never more than the cap, whatever the file holds.
    exercises::testState() = exercises::TestState();
    exercises::ReadParagraphTest(path, 1);
    check(exercises::testState().TestFragments() <= exercises::kMaxTestRecords);
    QStringList names;
    for (const QByteArray &line : bytes(data, size).split('\n').mid(0, 16))
        names << plat::fromCp1251(line).section(u',', 0, 1);
    const exercises::TermEntriesResult terms = exercises::LoadTermEntries(names);
    check(terms.entries.size() <= names.size());
}

// A crossword file: its defaults, then the section named by the first header-like line
// (and the usual first one); a sound section builds a grid of as many cells as it has
// letters, and filling each cell with its own letter solves it unless a letter cannot
// be typed.
void crossword(const uint8_t *data, size_t size)
{
    QDir(g_scratch->path()).mkpath(QStringLiteral("ini"));
    const QString path = asFile(QStringLiteral("ini/cross.ini"), data, size);
    shell::writableState().ProgramFolder = g_scratch->path();
    shell::writableState().WorkFolder = g_scratch->path();
    script::writableLineFilter().reset();
    exercises::crosswordFile() = exercises::CrosswordFileState();
    exercises::ReadCrosswordDefaults(path);
    QStringList names = {QStringLiteral("[CROSSWRD1]")};
    for (const QByteArray &line : bytes(data, size).split('\n').mid(0, 32))
        if (line.trimmed().startsWith('['))
            names << plat::upperCase(plat::fromCp1251(line).trimmed());
    for (const QString &name : names.mid(0, 3)) {
        const exercises::CrosswordSection s = exercises::ReadCrosswordSection(path, name);
        if (s.Result != -1) {
            check(s.Steps.empty());
            continue;
        }
        check(s.Words >= 1 && s.Words <= exercises::kMaxCrosswordWords && s.Letters <= exercises::kMaxCrosswordCells);
        exercises::CrosswordGrid grid;
        bool typeable = true;
        for (const exercises::CrosswordStep &step : s.Steps)
            if (step.kind == exercises::CrosswordStep::Word)
                grid.placeWord(step.Text, step.Direction, step.Column, step.Row, step.Clue);
        check(grid.cellCount() == s.Letters && static_cast<int>(grid.numbers().size()) == s.Words);
        for (int i = 0; i < grid.cellCount(); ++i) {
            const QString tag(grid.cells()[static_cast<size_t>(i)].Tag);
            typeable = typeable && exercises::CrosswordGrid::acceptable(exercises::CrosswordGrid::normalised(tag));
            const exercises::CrosswordGrid::Input in = grid.enter(i, tag);
            check(in.focus < grid.cellCount());
        }
        // Twins share a square: a later word may overwrite an earlier letter there.
        bool clash = false;
        for (int i = 0; i < grid.cellCount(); ++i)
            for (int j : grid.twinsOf(i))
                clash = clash || grid.cells()[static_cast<size_t>(i)].Tag != grid.cells()[static_cast<size_t>(j)].Tag;
        if (!clash)
            check(grid.solved() == typeable);
    }
}

// The table file: its defaults, then every table the input names in its first lines (as
// a section header) or a fixed name, with cells measured by their text's length.
void tables(const uint8_t *data, size_t size)
{
    const QString path = asFile(QStringLiteral("table.ini"), data, size);
    shell::writableState().ProgramFolder = g_scratch->path();
    shell::writableState().WorkFolder = g_scratch->path();
    script::writableLineFilter().reset();
    exercises::ReadTableDefaults(path);
    QStringList names = {QStringLiteral("[TABLE 1]")};
    for (const QByteArray &line : bytes(data, size).split('\n').mid(0, 32))
        if (line.trimmed().toUpper().startsWith("[TABLE"))
            names << plat::fromCp1251(line).trimmed().toUpper();
    const exercises::CellMeasure measure = [](const exercises::TextStyleBlock &, double width, const QString &text) {
        return QSizeF(std::max(width, 100.0 * text.size()), 300.0 + text.size());
    };
    for (const QString &name : names.mid(0, 8)) {
        exercises::TableEntry entry;
        entry.Name = name;
        exercises::TableSheet sheet;
        if (!exercises::ReadTableSection(path, entry, sheet, measure))
            continue;
        check(sheet.RowCount >= 0 && sheet.RowCount <= exercises::kMaxTableRows);
        check(sheet.ColCount == 0 || sheet.ColCount == 2 || sheet.ColCount == 3);
        check(sheet.AnswerRowCount() <= exercises::kTableCellRows);
        for (int i = 0; i < sheet.AnswerRowCount(); ++i)
            check(sheet.Cells[i][0].Tag.startsWith(u'1') && sheet.Cells[i][1].Tag.startsWith(u'2'));
    }
}

// The class journal over a common file and pupil files made of the input: the raw bytes
// as All.txt and as a pupil file, then its lines as row ids and as a pupil's name, level,
// month and marks; the protocol cut over the input as an old protocol.
void journalFiles(const uint8_t *data, size_t size)
{
    QDir().mkpath(scratchFile(QStringLiteral("USERS")));
    shell::writableState().WorkFolder = g_scratch->path();
    for (int n = 0; n < 9; ++n)
        shell::writableState().SectionStart[n] = static_cast<int16_t>(n < 7 ? 1 + 10 * n : 0);
    asFile(QStringLiteral("USERS/All.txt"), data, size);
    asFile(QStringLiteral("USERS/raw.ini"), data, size);
    const QStringList lines = plat::fromCp1251(bytes(data, size)).split(u'\n').mid(0, 16);
    // A line the data makes unstorable (a CR in it) is refused and its key reads as before;
    // the journal must take whatever the files then hold.
    for (int i = 0; i < lines.size() && i < 11; ++i)
        (void)shell::WriteCommonValue(QStringLiteral("U%1").arg(i + 1), lines[i].left(140));
    const char *keys[] = {"UN", "UR", "UM", "R"};
    for (int i = 0; i < lines.size() && i < 4; ++i)
        (void)shell::WriteUserValue(QStringLiteral("raw"), QString::fromLatin1(keys[i]), lines[i].left(140));
    const journal::JournalData journal = journal::FillJournal(1);
    check(journal.ListUsers.size() <= 16);
    const QByteArray cut = journal::CutProtocol(bytes(data, size));
    check(cut.size() <= static_cast<qsizetype>(size) && bytes(data, size).endsWith(cut));
    QDir(scratchFile(QStringLiteral("USERS"))).removeRecursively();
}

// Pupil keys the registration and the password prompt read: the input's lines as stored
// passwords (also typed against each other), last-work dates of full rows and entries of
// the registration form.
void pupilKeys(const uint8_t *data, size_t size)
{
    QDir().mkpath(scratchFile(QStringLiteral("USERS")));
    shell::writableState().WorkFolder = g_scratch->path();
    const QStringList lines = plat::fromCp1251(bytes(data, size)).split(u'\n').mid(0, 16);
    for (int i = 0; i < lines.size(); ++i) {
        const QString stored = lines[i].left(146);
        const QString typed = lines.value(i + 1).left(40);
        journal::CheckPassword(typed, stored);
        if (!stored.isEmpty() && !journal::IsPasswordHash(stored))
            check(journal::CheckPassword(stored.toUpper(), stored)
                  == (journal::PasswordForm(stored.toUpper()) == journal::PasswordForm(stored)));
        check(journal::RegistrationDisplayName(lines[i].left(21), typed.left(21), stored.left(21)).size() <= 21);
        journal::RegistrationYearAccepted(stored, 2026);
    }
    for (int r = 1; r <= 11; ++r) {
        const QString id = QStringLiteral("p%1").arg(r);
        check(shell::WriteCommonValue(QStringLiteral("U%1").arg(r), id));
        // A date the data makes unstorable (a CR in it) leaves the key unset, which reads as no date.
        (void)shell::WriteUserValue(id, QStringLiteral("LW"), lines.value(r - 1).left(140));
    }
    const int row = journal::RegistrationRowToFree(11, QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    check(row >= 0 && row <= 10);
    QDir(scratchFile(QStringLiteral("USERS"))).removeRecursively();
}

// A pupil's work protocol as the teacher panel reads it: the statistics (a report of 17
// lines whatever the input) and the viewer's line list.
void protocolFile(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    const journal::ProtocolAnalysis analysis = journal::AnalyzeProtocol(input);
    check(analysis.Report.count(QStringLiteral("\r\n")) == 16);
    // The walk every processor of the family has gives the same figures.
    check(journal::AnalyzeProtocol(input, journal::ProtocolWalk::Baseline).Report == analysis.Report);
    check(analysis.Days >= 1 && analysis.Sessions >= analysis.Interrupted && analysis.TotalSeconds >= 0);
    check(journal::ProtocolLines(input).size() <= static_cast<qsizetype>(size));
}

// A work file (*.rft): read in the form its first byte tells (the key is the one that
// makes the first byte "#"), written back plain and read again: the same cells, and the
// links of the rows whose link caption is not empty (the file keeps no other).
void workFile(const uint8_t *data, size_t size)
{
    const QByteArray in = bytes(data, size);
    const uint8_t key = size > 0 && data[0] != '#' ? static_cast<uint8_t>(data[0] ^ '#') : 16;
    works::WorkGrid grid;
    if (!works::ParseWorkFile(in, key, grid))
        return;
    works::WorkGrid again;
    check(works::ParseWorkFile(works::WorkFileBytes(grid, false, key), key, again));
    check(works::ParseWorkFile(WorkFileBytes(grid, true, key), key, again) || key == 0);
    for (int r = 0; r < works::WorkGrid::kRows; ++r) {
        for (int c = 0; c < works::WorkGrid::kColumns; ++c)
            check(again.cell(r, c) == grid.cell(r, c));
        if (!grid.cell(r, 0).isEmpty())
            check(again.link(r) == grid.link(r));
    }
    check(works::ScrollMaximumFor(grid) >= 100 && ScrollMaximumFor(grid) <= works::WorkGrid::kMaxTopRow);
}

// A lecture text or album as the viewer lays it out (the first byte picks the album entry,
// the view and the area's width): every display line is counted, anchors lie in the text
// area's columns, at most 81 get a label, and scrolling to any line keeps them in step.
void viewText(const uint8_t *data, size_t size)
{
    const uint8_t pick = size > 0 ? data[0] : 0;
    QString text = u'\r' + plat::fromCp1251(bytes(data, size).mid(1));
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    const works::ViewMeasure measure{[](const QString &w) { return 100.0 * w.size(); }, 225};
    works::ViewLayoutInput in;
    in.formWidth = 420 + 100.0 * (pick % 60);
    in.formHeight = 3000;
    in.albumEntry = pick % 5;
    in.lectureText = (pick & 0x80) != 0;
    in.searchHit = [](const QString &w) { return w.startsWith(u'к'); };
    in.transfer = true;
    works::ViewLayout l = LayOutViewText(text, in, measure);
    check(static_cast<int32_t>(l.ViewLines.size()) == l.LineCount + 1);
    check(l.ViewLines.back().isEmpty());
    check(works::PlacedAnchors(l, 225).size() <= static_cast<size_t>(works::kViewLabels));
    for (const works::ViewAnchor &a : l.Anchors)
        check(a.Width >= 0 && a.Left >= l.TextLeft);
    if (l.AnchorCount() > 0) {
        const int32_t top = l.Anchors.front().Top;
        works::ScrollViewLayout(l, l.LineCount / 2);
        ScrollViewLayout(l, 0);
        check(l.Anchors.front().Top == top);
    }
    check(works::VisibleViewText(l).size() <= text.size() + 2 * (l.LineCount + 1));
}

// The update-information file from the maker's server, read plain and scrambled (the
// line filter's directives obeyed): the banner weights keep to their table, the date
// reads as one of the two forms or as none, and a signature check of the text never
// passes with a key that signed nothing.
void updateInfo(const uint8_t *data, size_t size)
{
    const QString path = asFile(QStringLiteral("20.ini"), data, size);
    for (bool scrambledFiles : {false, true}) {
        shell::writableState().ScrambledFiles = scrambledFiles;
        script::writableLineFilter().reset();
        setup::BannerWeights() = setup::BannerWeightsState{};
        QString date, url, weight;
        setup::ReadUpdateInfo(path, date, url, weight);
        const QDate parsed = setup::ParseUpdateDate(date);
        // Four digits of year: "0020" is the year 20 (an old update, never offered).
        check(!parsed.isValid() || std::abs(parsed.year()) <= 9999);
        check(!setup::VerifyUpdateSignature(url.toUtf8(), date.toUtf8().left(64).leftJustified(64, '\0'),
                                            QStringLiteral("00").repeated(32)));
    }
    shell::writableState().ScrambledFiles = false;
}

// The accounts' user-id range of a login.defs: keys the text does not hold keep their
// defaults.
void loginDefs(const uint8_t *data, size_t size)
{
    const QByteArray in = bytes(data, size);
    unsigned long low = 0, high = 0;
    startprog::UidRange(in, low, high);
    check(in.contains("UID_MIN") || low == 1000);
    check(in.contains("UID_MAX") || high == 60000);
}

const std::vector<FuzzTarget> &fuzzTargets()
{
    static const std::vector<FuzzTarget> targets = {
        {"settings", settingsFile}, {"linereader", lineReader},
        {"script", scriptLines},    {"pcx", pcx},
        {"picture", picture},       {"region", region},
        {"documents", documents},   {"persons", persons},
        {"search", search},         {"definitions", definitions},
        {"journal", journalFiles},  {"pupilkeys", pupilKeys},
        {"crossword", crossword},   {"table", tables},
        {"protocol", protocolFile}, {"works", workFile},
        {"viewtext", viewText},     {"updateinfo", updateInfo},
        {"logindefs", loginDefs},
    };
    return targets;
}

const FuzzTarget *findFuzzTarget(const char *name)
{
    for (const FuzzTarget &t : fuzzTargets())
        if (std::strcmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

void prepareFuzzing()
{
    if (g_scratch)
        return;
    g_scratch = new QTemporaryDir;
    // Removed when the run ends: a fuzzer ends through exit(), past every destructor.
    std::atexit([] {
        delete g_scratch;
        g_scratch = nullptr;
    });
    shell::resetShellState();
    g_answers = new plat::ScriptedAnswers;
    plat::setMessageSink(g_answers);
}
