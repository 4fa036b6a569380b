#pragma once
// The one line reader of the program's text files, and the block writer. Files are opened
// by handle; a caller keeps the offset of its next line (usually in
// shell::state().LineReaderOffsets[handle]) and passes it to every ReadTextLine. While
// ScrambledFiles is on, what is read is descrambled and what is written is scrambled.

#include <QString>
#include <cstdint>

namespace shell {

// Opens a file (plat::OpenStyle: 0 read, 64 read shared, 4096 create or truncate) and
// returns its handle (0..32767), or -1 when it cannot be opened. Close it with
// plat::closeFile.
int16_t OpenTextFile(const QString &path, int style);

// Reads the line that begins at `offset`, without its line end, into `text` and moves
// `offset` to the next line: True. At the end of the file (or for a bad handle): False,
// with text and offset untouched.
// Lines end at CR, and the one byte after the CR (the LF) is skipped; an LF before any CR
// (a Linux line end) ends the line too. A line is looked for in the 8192 bytes from
// `offset`: when they hold no line end, they are the line, without blanks at either end,
// and the next line begins behind their last non-blank byte (so a longer line arrives in
// pieces, and a last line without a line end loses its end blanks). Nothing but blanks up
// to the end of the file is the end.
// Lines are served from a read-ahead that is dropped when the file changed on disc (size,
// modification time or the file itself), at offset 0, and when the handle is opened.
bool ReadTextLine(int16_t handle, int32_t &offset, QString &text);

// The handle's next line is read from byte offset (the file's first line at 0) and its end
// mark is taken away (LineReaderOffsets, LineReaderAtEnd).
void RewindLineReader(int16_t handle, int32_t offset = 0);
// Keeps where the handle's reader stands: the offset of its next line, and whether it met
// the end of the file (LineReaderOffsets, LineReaderAtEnd).
void SetLineReaderPosition(int16_t handle, int32_t offset, bool atEnd);

// The bytes a line is looked for in, from its offset.
constexpr int64_t kTextLineBlock = 8192;

// Where the line that opens a block ends, by the rules of ReadTextLine: the line is
// `length` bytes from `first`, and the next line begins `next` bytes into the block.
// `n` is the block's size (at most kTextLineBlock; less where the file ends). False when
// the block holds nothing but blanks up to the end of the file.
struct TextLineSpan {
    int64_t first = 0;
    int64_t length = 0;
    int64_t next = 0;
};
bool SplitTextLine(const char *block, int64_t n, TextLineSpan &span);

} // namespace shell
