/*
 * Reads one paragraph's section of a definition file into test records. ReadParagraphTest finds
 * the header through DefinitionFile, appends a first record copied from the default scheme and
 * hands each following line to SectionReader, which writes to the last record of
 * testState().Fragments. A "?" line appends the next record, so every key line acts on the record
 * opened last. A handler that returns text ends the reading with a message, and what was read
 * before it stays. Records are copied from checkSchemes(), so the schemes have to be in place
 * first.
 */
#include "exercises/paragraph_test_file.h"

#include "exercises/definition_fields.h"
#include "exercises/definition_reader.h"
#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "shell/link_markup.h"

#include <optional>

namespace exercises {

TestState &testState() { return plat::program().part<TestState>(); }

namespace {

// A whole number as written (blanks around it allowed), or nothing.
std::optional<int16_t> wholeNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    bool fits = false;
    const int16_t n = plat::toInt16(v, &fits);
    if (!ok || !fits)
        return std::nullopt;
    return n;
}

// A new named entry at the end of a table or crossword registry; its number (from 1).
template <class Entry> int16_t addEntry(std::vector<Entry> &registry, const QString &name)
{
    // No search for an equal name is made, so two lines naming the same table give two entries.
    // The number returned is the new size, which puts the entry at index number - 1.
    registry.emplace_back();
    registry.back().Name = name;
    return static_cast<int16_t>(registry.size());
}

int16_t askType(const QString &value)
{
    const QString word = plat::upperCase(value.trimmed());
    // The position in this list is the stored code, so the order matters: "therm" gives 1, "CALL"
    // gives 4. An unknown or empty word gives 0, the same as CHECK.
    const char *types[] = {"CHECK", "THERM", "CROSS", "TABLE", "CALL"};
    for (int16_t i = 0; i < 5; ++i)
        if (word == QLatin1String(types[i]))
            return i;
    return 0;
}

// The reader of one section; each handler returns the text to report on a format error,
// or nothing.
class SectionReader {
public:
    std::optional<QString> line(const QString &line);

private:
    // Needs at least one record, which ReadParagraphTest appends before the first line is read.
    // The reference must not be kept across a "?" line, because push_back may move the records.
    TestFragment &record() { return testState().Fragments.back(); }
    std::optional<QString> answer(const QString &value);
    std::optional<QString> include(const QString &value);
    std::optional<QString> addFalse(const QString &value);
    // Read at the section's first term list, then asked for every list.
    const TermGlossary &glossary()
    {
        if (!m_glossary)
            m_glossary.emplace();
        return *m_glossary;
    }
    std::optional<TermGlossary> m_glossary;
};

std::optional<QString> SectionReader::line(const QString &line)
{
    TestState &t = testState();
    // Without "=" the whole line is the key, which is how "?" is recognised.
    const qsizetype eq = line.indexOf(u'=');
    const QString key = plat::upperCase((eq < 0 ? line : line.left(eq)).trimmed());
    // Texts may hold "=" themselves ("2x=4?"): TEXT, ANSWER and R keep all after the first
    // one; the other values end at the next "=".
    const QString rest = eq < 0 ? QString() : line.mid(eq + 1);
    const QString value = rest.section(u'=', 0, 0);

    if (key == u"SCHEME") {
        if (eq < 0)
            return std::nullopt;
        const std::optional<int16_t> n = wholeNumber(value);
        if (!n)
            return line;
        const CheckSchemeState &s = checkSchemes();
        // Schemes are numbered from 1; a number out of range leaves the record as it is and is no
        // error. A valid one replaces the whole record, so key lines read earlier for this record
        // are lost and SCHEME belongs before them.
        if (*n >= 1 && *n <= s.SchemeCount())
            record() = s.Schemes[static_cast<size_t>(*n - 1)];
        return std::nullopt;
    }
    if (key == u"?") {
        if (t.TestFragments() >= kMaxTestRecords)
            return line;
        t.Fragments.push_back(checkSchemes().DefaultScheme);
        return std::nullopt;
    }
    static const QStringList ownKeys = {"TEXT",      "ASKTYPE", "ANSWER", "INCLUDE", "ADDFALSE",
                                        "CROSSWORD", "TABLE",   "R",      "CALL"};
    // These keys mean nothing without a value, so a bare one is a format error, while a bare
    // SCHEME is passed over above.
    if (ownKeys.contains(key) && eq < 0)
        return line;
    if (key == u"TEXT") {
        int lines = 0;
        record().QuestionText() = shell::links::convertLineBreaks(rest, lines);
    } else if (key == u"ASKTYPE") {
        record().AskType = askType(value);
    } else if (key == u"ANSWER") {
        return answer(rest);
    } else if (key == u"INCLUDE") {
        return include(value);
    } else if (key == u"ADDFALSE") {
        return addFalse(value);
    } else if (key == u"CROSSWORD" || key == u"TABLE") {
        const QString name = plat::upperCase(value.trimmed());
        if (key == u"TABLE")
            record().TableIndex = addEntry(t.TableRegistry, name);
        else
            record().CrosswordIndex = addEntry(t.CrosswordRegistry, name);
    } else if (key == u"R") {
        record().Remark = rest;
    } else if (key == u"CALL") {
        record().CallTarget = value;
    } else if (!ApplySchemeKey(SplitFields(line, QStringLiteral("=,")), record())) {
        // A key line refused by ApplySchemeKey is reported whole; ANSWER, INCLUDE and ADDFALSE
        // report only their value.
        return line;
    }
    return std::nullopt;
}

std::optional<QString> SectionReader::answer(const QString &value)
{
    // The value is "text|flag": "Paris|1" stores the text "Paris" with flag 1, and a second bar
    // with what follows it is ignored. Nothing is stored until the flag has proved to be a number,
    // so a bad line leaves the record unchanged.
    TestFragment &f = record();
    const qsizetype bar = value.indexOf(u'|');
    if (bar < 0 || f.AnswerCount >= kMaxAnswers)
        return value;
    const std::optional<int16_t> flag = wholeNumber(value.mid(bar + 1).section(u'|', 0, 0));
    if (!flag)
        return value;
    f.AnswerTexts[static_cast<size_t>(f.AnswerCount)] = value.left(bar);
    f.AnswerFlags[static_cast<size_t>(f.AnswerCount)] = *flag;
    ++f.AnswerCount;
    return std::nullopt;
}

std::optional<QString> SectionReader::include(const QString &value)
{
    TestFragment &f = record();
    const QString text = value.trimmed();
    QStringList names = text.split(u';');
    if (names.size() > kMaxAnswers)
        names = names.mid(0, kMaxAnswers);
    const int n = static_cast<int>(names.size());
    // A second INCLUDE would take the counts past the fifteen rows the window has.
    if (f.AnswerCount + n > kMaxAnswers || f.TermCount + n > kMaxAnswers)
        return text;
    // The counts go up before the lookup, so the rows stay counted when the glossary finds
    // nothing.
    f.AnswerCount = static_cast<int16_t>(f.AnswerCount + n);
    f.TermCount = static_cast<int16_t>(f.TermCount + n);
    const TermEntriesResult found = glossary().find(names);
    if (!found.formatError.isEmpty())
        return text;
    if (found.entries.isEmpty())
        return std::nullopt;
    for (int k = 0; k < n; ++k) {
        // Fewer entries than names is a format error, but the rows copied up to here stay in the
        // record.
        if (k >= found.entries.size())
            return text;
        f.Terms[static_cast<size_t>(k)] = found.entries[k].Term;
        f.AnswerTexts[static_cast<size_t>(k)] = found.entries[k].Definition;
        // The flag is the number, from 1, of the term that belongs to this definition: three names
        // give the flags 1, 2 and 3.
        f.AnswerFlags[static_cast<size_t>(k)] = static_cast<int16_t>(k + 1);
    }
    return std::nullopt;
}

std::optional<QString> SectionReader::addFalse(const QString &value)
{
    TestFragment &f = record();
    QStringList names = value.split(u';');
    // Names past the free rows are dropped without a message, unlike in INCLUDE: with twelve of
    // fifteen rows taken, five names are cut to the first three. mid() takes a negative length as
    // "to the end", hence the lower limit of 0.
    const int room = kMaxAnswers - f.TermCount;
    if (names.size() > room)
        names = names.mid(0, std::max(room, 0));
    const int n = static_cast<int>(names.size());
    const TermEntriesResult found = glossary().find(names);
    if (!found.formatError.isEmpty())
        return value;
    if (!found.entries.isEmpty()) {
        for (int k = 0; k < n; ++k) {
            if (k >= found.entries.size())
                return value;
            // The terms go behind those already there and get no definition or flag of their own,
            // so they only add wrong choices.
            f.Terms[static_cast<size_t>(f.TermCount + k)] = found.entries[k].Term;
        }
    }
    f.TermCount = static_cast<int16_t>(f.TermCount + n);
    return std::nullopt;
}

} // namespace

bool ReadParagraphTest(const QString &path, int16_t paragraph)
{
    DefinitionFile file(path);
    if (!file.isOpen()) {
        plat::MsgBox(QStringLiteral("Couldn't open definition file."), plat::vbCritical);
        return false;
    }
    const QString header = QStringLiteral("[PARAGRAPH%1]").arg(paragraph);
    QString line;
    for (;;) {
        const int16_t r = file.next(line);
        if (r == kDefinitionEnd)
            return false;
        // The whole trimmed line must equal the header, in either case of letters. Condition lines
        // with a format error are passed over until the section is found.
        if (r == kDefinitionLine && plat::upperCase(line.trimmed()) == header)
            break;
    }
    // The header itself opens the first record, so a section without any lines still gives one
    // record.
    testState().Fragments.push_back(checkSchemes().DefaultScheme);
    SectionReader reader;
    for (;;) {
        const int16_t r = file.next(line);
        if (r == kDefinitionEnd)
            return true;
        std::optional<QString> error;
        if (r == kDefinitionFormatError)
            error = line;
        else if (plat::upperCase(line.trimmed()).startsWith(u"[PARAGRAPH"))
            return true;
        else
            error = reader.line(line);
        if (error) {
            plat::MsgBox(QStringLiteral("Ошибочный формат:") + *error, plat::vbCritical);
            return true;
        }
    }
}

} // namespace exercises
