#pragma once
// The seam between the script readers and the shared line reader: the next raw line of a
// file by handle. The shell's reader is the one in force; tests feed lines from memory.
// The per-handle read offsets and end flags are the shell's tables.

#include <QString>
#include <cstdint>

namespace script {

class LineSource {
public:
    virtual ~LineSource() = default;
    // Reads the line that begins at offset; moves offset to the next line's start. False
    // at the end of the file (text and offset are then left as they were).
    virtual bool ReadTextLine(int16_t handle, int32_t &offset, QString &text) = 0;
};

// The line source in force: the shell's ReadTextLine unless a test installed another.
LineSource &lineSource();
// Installs a source (not owned); nullptr restores the shell's reader.
void setLineSource(LineSource *source);

// The handle's entries of LineReaderOffsets and LineReaderAtEnd. A handle outside
// 0..32767 (-1: no file) gets scratch entries of its own that no real handle shares.
// The script's own reader moves them (SetReaderOffset, SetReaderAtEnd); other folders
// read them, and start a file anew through RewindReader.
int32_t ReaderOffset(int16_t handle);
bool ReaderAtEnd(int16_t handle);
void SetReaderOffset(int16_t handle, int32_t offset);
void SetReaderAtEnd(int16_t handle, bool atEnd);
// The handle's next line is read from byte offset (the file's first line at 0), its end mark
// taken away.
void RewindReader(int16_t handle, int32_t offset = 0);

} // namespace script
