#pragma once
// The table exercises' file \ini\table.ini. A [DEFAULT] section of layout keys stands
// before the tables; each table is a section of its own, headed by its name
// ("[TABLE 1]"), with its layout keys, PROPORTION (the column widths), caption rows (the
// cells of a row separated by ";"), one CORRECT line per row in row order (the row's
// answer key) and CAPTEXT (the caption, taken as written). The readers fill the table's
// entry and a TableSheet; the table window shows the sheet. Cells are measured through a
// callback, so this file knows no widgets.

#include "exercises/check_schemes.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace exercises {

// One table a test uses: its section name and the layout its section gives.
struct TableEntry {
    QString Name;          // the section's header line, trimmed and upper-cased
    QString FormPicture;   // full path of the background picture ("" when not found)
    QString FloatPicture;  // stored only: the table window shows no extra picture
    PlaceRect FloatRect;   // Left and Top only
    PlaceRect HideBoxRect; // the ready label
    PlaceRect LayoutRect;  // Left, Top, Width of the table (Height is kept, not used)
    float RectDistance = 0;
    TextStyleBlock CaptionStyle; // the table's caption: place, text and font
    TextStyleBlock TextStyle;    // the cells' font
};

// The defaults every table section starts from; read when the table window loads, never
// cleared (each reading applies its keys over what it holds).
struct TableFileState {
    TableEntry DefaultTableEntry;
};

constexpr int kTableCellRows = 18; // the window's cells per column
constexpr int kMaxTableRows = 17;  // rows a table may have

// One cell: its text and its identity (column digit and key of the row it starts in).
struct TableCell {
    QString Caption;
    QString Tag;
};

// What a section read gives the window.
struct TableSheet {
    int RowCount = 0;                // caption rows
    int ColCount = 0;                // 2 or 3, from PROPORTION
    std::array<float, 3> ColWidth{}; // twips; widened to the widest cell measured
    float RowHeight = 0;             // twips; the tallest cell measured
    std::vector<QString> RowAnswer;  // per CORRECT line: the expected join of the row's Tags
    int AnswerRowCount() const { return static_cast<int>(RowAnswer.size()); }
    std::array<std::array<TableCell, 3>, kTableCellRows> Cells{}; // [row][column]
};

// The size (twips) of a cell text laid into a word-wrapping label of the given width with
// the given font.
using CellMeasure = std::function<QSizeF(const TextStyleBlock &font, double width, const QString &text)>;

// The separators of a layout key line.
inline const QString kTableKeySeparators = QStringLiteral("=,");

// Reads the [DEFAULT] section into tableFile().DefaultTableEntry. A file that cannot be
// opened shows "Couldn't open Table's file."; a line with a structure error stops the
// reading there without a message (the keys before it stay), and is traced. False after
// either.
bool ReadTableDefaults(const QString &path);

// Reads the section of `entry` (found by entry.Name, whatever its case and blanks) into
// the entry (starting from the defaults) and into `sheet` (emptied first). False after any
// failure, each having shown its message: "Не могу открыть файл таблицы.", "Ошибка при
// чтении описания таблицы. Не найдена строка <name>", "Слишком много строк в таблице"
// (an 18th caption row) or "Ошибки в структуре файла.". CORRECT values are taken trimmed;
// in order mode (the second value a positive number) the row numbers compare as numbers,
// so " 2" and "02" name row 2.
bool ReadTableSection(const QString &path, TableEntry &entry, TableSheet &sheet, const CellMeasure &measure);

} // namespace exercises
