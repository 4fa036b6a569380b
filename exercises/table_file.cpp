/*
 * Reads the table definition file: the shared defaults and the section of one table.
 * ReadTableDefaults fills DefaultTableEntry from the lines after "[DEFAULT]"; ReadTableSection
 * starts an entry from a copy of it, so the defaults have to be read first. Its SectionReader
 * sends layout keys to ApplyTableKey, which the defaults use too, and builds the TableSheet from
 * PROPORTION, caption rows and CORRECT lines. The order of lines counts: PROPORTION needs the
 * layout width and has to precede the caption rows and the CORRECT lines.
 */
#include "exercises/table_file.h"

#include "exercises/definition_fields.h"
#include "exercises/definition_reader.h"
#include "exercises/writable_state.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/runtime/trace.h"
#include "platform/text/text.h"
#include "script/player_style.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "shell/form_scaling.h"

#include <optional>

namespace exercises {

namespace {
// Declared ahead because SectionReader calls it before its definition.
bool ApplyTableKey(const QStringList &parts, TableEntry &entry);
} // namespace

TableFileState &tableFile() { return plat::program().part<TableFileState>(); }

namespace {

const QString kStructureError = QStringLiteral("Ошибки в структуре файла.");

double tppX() { return plat::Screen::TwipsPerPixelX(); }

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A design length as screen twips; the horizontal pixel size serves both ways.
float length(double v) { return static_cast<float>(v * shell::state().ScaleFactor * tppX() / plat::kTwipsPerPixel); }

bool flag(const QStringList &parts) { return parts.size() > 1 && plat::upperCase(parts.at(1).trimmed()) == u"TRUE"; }

// The place fields given among values 1..4 (parts 1..4). False for one that is no number.
bool setPlace(const QStringList &parts, PlaceRect &r, int count = 4)
{
    // Missing trailing values leave their fields as they were, so a section can override only the
    // first ones of the defaults. Fields before a bad number are already changed when false is
    // returned.
    float *fields[] = {&r.Left, &r.Top, &r.Width, &r.Height};
    for (int i = 1; i <= count && i < parts.size(); ++i) {
        const std::optional<double> n = number(parts.at(i));
        if (!n)
            return false;
        *fields[i - 1] = length(*n);
    }
    return true;
}

// A font size as stored for tables: the number x 12 / twips per pixel (96 bare).
bool setFontSize(const QStringList &parts, float &size)
{
    if (parts.size() < 2) {
        // A key without a value counts as size 8, since 8 x 12 = 96. At 15 twips per pixel that
        // stores 6.4, and a written 10 stores 8.
        size = static_cast<float>(96.0 / tppX());
        return true;
    }
    const std::optional<double> n = number(parts.at(1));
    if (!n)
        return false;
    size = static_cast<float>(*n * 12.0 / tppX());
    return true;
}

// The font keys of one text block (CAP... or TEXT...); matched tells whether the key was one.
bool applyFontKey(const QString &key, const QString &prefix, const QString &colorKey, const QStringList &parts,
                  TextStyleBlock &b, bool &matched)
{
    // The result and matched are separate answers: false with matched set means one of these keys
    // had a bad size. The other keys cannot fail, and without a value they fall back to false,
    // FontArial or colour 0.
    matched = true;
    if (key == prefix + QStringLiteral("FONTBOLD"))
        b.Bold = flag(parts);
    else if (key == prefix + QStringLiteral("FONTITALIC"))
        b.Italic = flag(parts);
    else if (key == prefix + QStringLiteral("FONTNAME"))
        b.FontName = parts.size() > 1 ? shell::MapFontName(parts.at(1).trimmed()) : shell::state().FontArial;
    else if (key == prefix + QStringLiteral("FONTSIZE"))
        return setFontSize(parts, b.FontSize);
    else if (key == colorKey)
        b.ForeColor = parts.size() > 1 ? script::ParseColor(parts.at(1)) : 0;
    else
        matched = false;
    return true;
}

// A number as the keys write it: no leading blank, no "-0".
QString numberText(double v)
{
    // The comparison holds for -0 as well, which would otherwise be written "-0" and differ from
    // "0" when keys are compared as text.
    if (v == 0)
        v = 0; // drops the sign of -0
    return QString::number(v, 'g', 15);
}

// The value of a section key: between the first "=" and the next one (or the end).
QString sectionValue(const QString &line)
{
    // "CAPTEXT=a=b" gives "a". The line must contain a "=", which the caller has checked.
    const qsizetype eq = line.indexOf(u'=');
    const qsizetype next = line.indexOf(u'=', eq + 1);
    return next < 0 ? line.mid(eq + 1) : line.mid(eq + 1, next - eq - 1);
}

// Holds references to the caller's entry, sheet and measuring function, so it must not outlive
// them. The sheet starts empty, and the lines of the section fill it in file order.
class SectionReader {
public:
    SectionReader(TableEntry &entry, TableSheet &sheet, const CellMeasure &measure)
        : m_entry(entry), m_sheet(sheet), m_measure(measure)
    {
    }
    enum Result { Ok, StructureError, TooManyRows };

    Result line(const QString &line)
    {
        // Having no "=" is what makes a line a caption row, so a cell text with that sign is read
        // as a key line instead.
        if (!line.contains(u'='))
            return captionRow(line);
        const QString key = plat::upperCase(line.left(line.indexOf(u'=')));
        const QString value = sectionValue(line);
        if (key == u"PROPORTION")
            return proportion(value);
        if (key == u"CORRECT")
            return correct(value);
        // Taken here and not in ApplyTableKey so that the commas of the text survive; the split
        // there would cut at them.
        if (key == u"CAPTEXT") {
            m_entry.CaptionStyle.Text = value;
            return Ok;
        }
        return ApplyTableKey(SplitFields(line, kTableKeySeparators), m_entry) ? Ok : StructureError;
    }

private:
    Result captionRow(const QString &line)
    {
        const QStringList cells = line.split(u';');
        if (cells.size() > m_sheet.ColCount)
            return StructureError; // before PROPORTION, or more cells than columns
        for (int k = 0; k < cells.size(); ++k) {
            // Each cell is measured at the width its column has now, which earlier rows may have
            // enlarged. Columns only grow, and all rows share one height, that of the tallest cell
            // so far.
            const QSizeF size = m_measure(m_entry.TextStyle, m_sheet.ColWidth[k], cells.at(k));
            m_sheet.ColWidth[k] = std::max(m_sheet.ColWidth[k], static_cast<float>(size.width()));
            m_sheet.RowHeight = std::max(m_sheet.RowHeight, static_cast<float>(size.height()));
        }
        // The row is stored before the count is tested, so Cells needs room for one row beyond
        // kMaxTableRows. Columns the line does not fill get an empty caption.
        std::array<TableCell, 3> &row = m_sheet.Cells[m_sheet.RowCount];
        for (int k = 0; k < 3; ++k)
            row[k].Caption = k < cells.size() ? cells.at(k) : QString();
        if (++m_sheet.RowCount > kMaxTableRows)
            return TooManyRows;
        return Ok;
    }

    Result proportion(const QString &value)
    {
        const QStringList parts = value.split(u';');
        if (parts.size() < 2 || parts.size() > 3)
            return StructureError;
        std::array<double, 3> w{};
        double sum = 0;
        for (int k = 0; k < parts.size(); ++k) {
            const std::optional<double> n = number(parts.at(k));
            if (!n)
                return StructureError;
            w[k] = *n;
            sum += *n;
        }
        // The widths are divided by the sum, so it must not be 0.
        if (sum == 0)
            return StructureError;
        m_sheet.ColCount = static_cast<int>(parts.size());
        // The numbers are shares of the layout width: "1;3" on a width of 400 gives columns of 100
        // and 300. The width is the one known at this line, so a RECTANGLE read later does not
        // change the columns.
        for (int k = 0; k < m_sheet.ColCount; ++k)
            m_sheet.ColWidth[k] = static_cast<float>(w[k] * m_entry.LayoutRect.Width / sum);
        return Ok;
    }

    Result correct(const QString &value)
    {
        QStringList p = value.split(u';');
        for (QString &v : p)
            v = v.trimmed(); // a stray blank must not make a row unanswerable
        // CORRECT lines have a row index of their own, separate from RowCount. They set the tags
        // and the caption rows set the captions of the same Cells, so the first CORRECT line
        // belongs to the first caption row.
        const int n = m_sheet.AnswerRowCount();
        if (p.size() < 2 || n >= kTableCellRows)
            return StructureError;
        // The second value alone chooses the mode: above 0 it names a row, otherwise it is a
        // negated class.
        const bool orderMode = plat::leadingNumber(p.at(1)) > 0;
        if (orderMode && p.size() < m_sheet.ColCount)
            return StructureError;
        // The answer joins each column number with its key. In order mode with three columns,
        // "5;3;2" gives "15", "23" and "32", so "152332"; in class mode "7;-2;-4" repeats the
        // first value, "172737".
        QString answer;
        for (int i = 1; i <= m_sheet.ColCount; ++i) {
            // Order mode names the caption row each cell comes from, compared as a number.
            const QString key = !orderMode || i == 1 ? p.at(0) : numberText(plat::leadingNumber(p.at(i - 1)));
            answer += QString::number(i) + key;
        }
        // A cell's identity: its column and, in order mode, the row it starts in, else
        // its class (the negated value).
        const auto cellKey = [n](const QString &v) {
            const double x = plat::leadingNumber(v);
            // In the first row (n = 0) the order line "5;3;2" tags its cells "15", "21" and "31",
            // while the class line "7;-2;-4" tags them "17", "22" and "34".
            return x > 0 ? QString::number(n + 1) : numberText(-x);
        };
        std::array<TableCell, 3> &row = m_sheet.Cells[n];
        row[0].Tag = QStringLiteral("1") + p.at(0);
        row[1].Tag = QStringLiteral("2") + cellKey(p.at(1));
        row[2].Tag = QStringLiteral("3");
        // With only two values the third cell keeps the bare tag "3".
        if (p.size() > 2)
            row[2].Tag += cellKey(p.at(2));
        m_sheet.RowAnswer.push_back(answer);
        return Ok;
    }

    TableEntry &m_entry;
    TableSheet &m_sheet;
    const CellMeasure &m_measure;
};

// Applies one layout key line, already split at "=" and "," (parts[0] the key). Unknown
// keys are ignored. False for a structure error: a value that should be a number and is
// none (an empty one included), or FORMPICTURE without a value.
bool ApplyTableKey(const QStringList &parts, TableEntry &e)
{
    if (parts.isEmpty())
        return true;
    const QString key = plat::upperCase(parts.at(0).trimmed());
    const auto text = [&parts](int i) { return parts.at(i).trimmed(); };

    if (key == u"FORMPICTURE") {
        if (parts.size() < 2)
            return false;
        e.FormPicture = shell::FindFile(u'\\' + text(1));
        return true;
    }
    if (key == u"FLOATPICTURE") {
        // Only the first two numbers are a place here; the part after them is the picture's name.
        if (!setPlace(parts, e.FloatRect, 2))
            return false;
        if (parts.size() > 3)
            e.FloatPicture = text(3);
        return true;
    }
    if (key == u"HIDEBOX")
        return setPlace(parts, e.HideBoxRect);
    if (key == u"RECTANGLE")
        return setPlace(parts, e.LayoutRect);
    if (key == u"CAPTION" || key == u"TEXTPLACE") {
        TextStyleBlock &b = key == u"CAPTION" ? e.CaptionStyle : e.TextStyle;
        if (!setPlace(parts, b.Place))
            return false;
        if (parts.size() > 5) {
            QStringList texts;
            // The split at commas has cut a caption text into several parts, so they are joined
            // again: "Red,green" comes back as "Red, green". TEXTPLACE takes the first part alone.
            const int last = key == u"CAPTION" ? static_cast<int>(parts.size()) - 1 : 5;
            for (int i = 5; i <= last; ++i)
                texts << text(i);
            b.Text = texts.join(QStringLiteral(", "));
        }
        return true;
    }
    if (key == u"TEXTPICTURE") {
        e.TextStyle.Picture = parts.size() > 1 ? text(1) : QString();
        return true;
    }
    bool matched = false;
    bool ok = applyFontKey(key, QStringLiteral("CAP"), QStringLiteral("CAPTEXTCOLOR"), parts, e.CaptionStyle, matched);
    if (matched)
        return ok;
    ok = applyFontKey(key, QStringLiteral("TEXT"), QStringLiteral("TEXTCOLOR"), parts, e.TextStyle, matched);
    // A key that neither block knows is accepted silently, so a misspelt key raises no error.
    return matched ? ok : true;
}
} // namespace

bool ReadTableDefaults(const QString &path)
{
    DefinitionFile file(path);
    if (!file.isOpen()) {
        plat::MsgBox(QStringLiteral("Couldn't open Table's file."), plat::vbCritical);
        return false;
    }
    // The defaults are changed in place without a reset: a key not named in the file keeps its
    // earlier value, and lines applied before a broken one stay in force.
    TableEntry &defaults = tableFile().DefaultTableEntry;
    bool inDefault = false;
    QString line;
    for (;;) {
        const int16_t r = file.next(line);
        if (r == kDefinitionEnd)
            return true;
        const QString head = plat::upperCase(line.trimmed());
        // The defaults end at the first table header, so a "[DEFAULT]" after it is never reached.
        // A file without that section returns true and changes nothing.
        if (r == kDefinitionLine && head.startsWith(u"[TABLE"))
            return true;
        if (!inDefault) {
            // Lines before the section are skipped, condition lines with a format error included.
            inDefault = r == kDefinitionLine && head == u"[DEFAULT]";
            continue;
        }
        if (r == kDefinitionLine && ApplyTableKey(SplitFields(line, kTableKeySeparators), defaults))
            continue;
        // The pupil can do nothing about a broken default line; the tables still run.
        plat::trace(plat::TraceTopic::Exercises,
                    QStringLiteral("table defaults: reading stopped at the broken line \"%1\" of %2").arg(line, path));
        return false;
    }
}

bool ReadTableSection(const QString &path, TableEntry &entry, TableSheet &sheet, const CellMeasure &measure)
{
    // Emptied before anything can fail, so the caller never sees the rows of the table read
    // before.
    sheet = TableSheet{};
    DefinitionFile file(path);
    if (!file.isOpen()) {
        plat::MsgBox(QStringLiteral("Не могу открыть файл таблицы."), plat::vbCritical);
        return false;
    }
    const QString name = plat::upperCase(entry.Name.trimmed());
    QString line;
    for (;;) {
        const int16_t r = file.next(line);
        if (r == kDefinitionEnd) {
            // Closed before the message so that the caller's skip state is already back while the
            // box is shown.
            file.close();
            plat::MsgBox(QStringLiteral("Ошибка при чтении описания таблицы. Не найдена строка ") + name,
                         plat::vbCritical);
            return false;
        }
        // The name is compared with the whole trimmed line, so it has to hold the complete header
        // line. An empty name matches nothing and ends in the message above.
        if (r == kDefinitionLine && !name.isEmpty() && plat::upperCase(line.trimmed()) == name)
            break;
    }
    const QString keepName = entry.Name;
    // Each reading starts again from the defaults, so nothing of an earlier reading remains. The
    // name has to survive, as the next search needs it.
    entry = tableFile().DefaultTableEntry;
    entry.Name = keepName; // the entry may be shown again

    SectionReader reader(entry, sheet, measure);
    for (;;) {
        const int16_t r = file.next(line);
        if (r == kDefinitionEnd)
            return true;
        // Preset to the error so that a condition line with a format error, which never reaches
        // the reader, is reported as one.
        SectionReader::Result result = SectionReader::StructureError;
        if (r == kDefinitionLine) {
            if (plat::upperCase(line.trimmed()).startsWith(u"[TABLE"))
                return true;
            result = reader.line(line);
        }
        if (result == SectionReader::Ok)
            continue;
        file.close();
        if (result == SectionReader::TooManyRows)
            plat::MsgBox(QStringLiteral("Слишком много строк в таблице"), plat::vbOKOnly);
        else
            plat::MsgBox(kStructureError, plat::vbCritical);
        return false;
    }
}

} // namespace exercises
