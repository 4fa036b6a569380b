#pragma once
// A work: the editor's grid of rows (a link and three cells a row) and its file, "*.rft".
// No widgets: the editor window (works/fr_script.h) shows and edits this grid; printing and
// the exports read it.
//
// The file holds one record a non-empty cell, column 0 rows 0..2000, then column 1, then
// column 2: "#<column>~<row>~<text>" (column 0 adds "~<link>"), CR LF. A text's further
// lines follow as lines of their own. The whole file is XORed with the scrambling key when
// it was written while ScrambledFiles was on; its first byte tells which ("#" or "#" ^ key).

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace works {

class WorkGrid {
public:
    static constexpr int kRows = 2001;      // rows 0..2000
    static constexpr int kShownRows = 2000; // rows the view reaches, 0..1999: row 2000 never moves
    static constexpr int kColumns = 3;      // link caption, text, tasks and comments
    static constexpr int kMaxTopRow = 1980; // 20 rows shown from here reach row 1999

    WorkGrid();

    // A text read from a file is decoded here, when asked for: a work is read many times
    // more often than all its cells are looked at, and a string a cell cost several times
    // the read of its bytes.
    QString cell(int row, int column) const;
    QString link(int row) const;
    // A text as the file can hold it (CleanCellText).
    void setCell(int row, int column, const QString &text);
    // A link is one line of the file: a line end in it becomes a blank.
    void setLink(int row, const QString &link);

    void clear();
    bool rowEmpty(int row) const; // its three cells (the link does not count)
    // The highest row with a text or a link, -1 for an empty work.
    int highestUsedRow() const;

    // Row r..1998 move down one; row 1999's content is lost, row 2000 stays; r is emptied.
    void insertRow(int row);
    // Rows r+1..1999 move up one; row 1999 is emptied, row 2000 stays.
    void deleteRow(int row);

private:
    // The reader stores texts that are as the file holds them already, without cleaning.
    friend bool ParseWorkFile(const QByteArray &bytes, uint8_t key, WorkGrid &grid);
    // Reads the records of a work's plain bytes into `into`; false for bytes that are no
    // work (a control character, a line or a cell too long, no record at all).
    static bool readRecords(const char *plain, qsizetype n, WorkGrid &into);
    static constexpr int kLink = kColumns; // a row's texts: its three cells, then its link
    static constexpr qint32 kOwn = -1;
    // A cell's or a link's text: `size` bytes of the file read (m_file) at `from`, in the
    // code page; or, with `size` kOwn, the string m_own[from]: a text set since the read,
    // or one the file holds in pieces (a link or another line end between its lines). A
    // string of its own stays with its text when rows move.
    struct Text {
        qint32 from = 0;
        qint32 size = 0;
    };
    using Row = std::array<Text, kColumns + 1>;
    static int index(int row) { return row < 0 ? 0 : row >= kRows ? kRows - 1 : row; }
    QString text(Text t) const;
    bool isEmpty(Text t) const { return t.size == 0 || (t.size == kOwn && m_own[t.from].isEmpty()); }
    void setText(Text &t, const QString &text);
    void release(const Row &row); // a row whose content is lost
    std::vector<Row> m_rows;
    QByteArray m_file; // plain (descrambled, in the code page)
    std::vector<QString> m_own;
};

// A cell text as a record can hold it: no "~" (the file's separator: dropped), every line
// end CR LF. A later line that begins with "#" would read as a record: it is written with a
// blank before it (WorkFileBytes), so the text stays as typed here.
QString CleanCellText(const QString &text);

// The largest first visible row for a work: 100 rows beyond its highest used row, at most
// kMaxTopRow (100 for an empty work).
int ScrollMaximumFor(const WorkGrid &grid);

// What a work file's bytes hold.
enum class WorkFileForm { Empty, Plain, Scrambled, NotAWork };
WorkFileForm DetectWorkFileForm(const QByteArray &bytes, uint8_t key);

// The longest text a cell takes in the editor, twice the original's 32767 characters a
// record: a box showed a text of 63 MiB at the cost of half a minute and half a gigabyte,
// and its text box lays out a long text in more than linear time. A link is cut to it too.
constexpr qsizetype kMaxWorkCellChars = 1 << 16;
// The longest line a work file may hold: the longest the editor writes (a record's head,
// a cell typed as one line and, after its "~", the row's link) with room to spare. A file
// with a longer one is broken (a 100 MB line once took more than a gigabyte to read); a
// cap below the editor's own lines refused works it had saved.
constexpr qsizetype kMaxWorkLineBytes = 2 * kMaxWorkCellChars + 16;
// The longest text of a cell a work file may hold: kMaxWorkCellChars characters, each a
// byte in the code page, or two for a line end written CR LF. A file with a longer one was
// not written by the editor and is refused as broken.
constexpr qsizetype kMaxWorkCellBytes = 2 * kMaxWorkCellChars;
// The largest work file read: 2000 rows of three cells never come near it.
constexpr qint64 kMaxWorkFileBytes = qint64(64) << 20;

// Reads a work file's bytes into `grid` (emptied first), in the form its first byte tells
// (after a UTF-8 byte-order mark, whose text is read as UTF-8). False, the grid untouched,
// for bytes that are no work: another first byte, control characters other than CR, LF and
// tab, no record at all in a file that is not empty, a line longer than kMaxWorkLineBytes
// or a cell's text longer than kMaxWorkCellBytes. Lines are read whole; a "#" line that is no record (no two "~",
// column not 0..2, row not 0..2000) is skipped with its continuation lines; an LF alone
// ends a line too. The cost is one pass over the bytes, however many lines a cell has.
// The grid keeps the plain bytes its texts are decoded from (`bytes` itself, shared, when
// they are plain already).
bool ParseWorkFile(const QByteArray &bytes, uint8_t key, WorkGrid &grid);

// The file's bytes for a grid: plain, or XORed with key when scrambled.
QByteArray WorkFileBytes(const WorkGrid &grid, bool scrambled, uint8_t key);

// With the program's files: ImpRef reads the file at a content or local path (the open
// error "Ошибка при открытии файла <path>" when it cannot be read or is no work, grid
// unchanged); WriteWorkFile writes the grid in the form ScrambledFiles gives, to a
// temporary file renamed over the old one, so a failed save keeps the old file (same
// message, false).
bool ReadWorkFile(const QString &path, WorkGrid &grid);
[[nodiscard]] bool WriteWorkFile(const QString &path, const WorkGrid &grid);

} // namespace works
