#pragma once
// The seam between the script readers and the shared line reader: the next raw line of a
// file by handle, and the per-handle tables of read offsets and end flags that every
// reader of text files keeps. The shell's reader is wired in with setLineSource(); tests
// feed lines from memory.

#include <QString>
#include <array>
#include <cstdint>

class LineSource {
public:
    virtual ~LineSource() = default;
    // Reads the line that begins at offset; moves offset to the next line's start. False
    // at the end of the file (text and offset are then left as they were).
    virtual bool ReadTextLine(int16_t handle, int32_t &offset, QString &text) = 0;
    // The handle's entries of LineReaderOffsets and LineReaderAtEnd.
    virtual int32_t &readerOffset(int16_t handle) = 0;
    virtual int16_t &readerAtEnd(int16_t handle) = 0;
};

// Keeps the per-handle tables; a subclass supplies the reading.
class LineSourceTables : public LineSource {
public:
    // A handle of -1 (no file) gets entries of its own that no real handle shares.
    int32_t &readerOffset(int16_t handle) override
    {
        return handle < 0 ? m_noFileOffset : m_offsets[static_cast<size_t>(handle)];
    }
    int16_t &readerAtEnd(int16_t handle) override
    {
        return handle < 0 ? m_noFileAtEnd : m_atEnd[static_cast<size_t>(handle)];
    }

private:
    std::array<int32_t, 32768> m_offsets{};
    std::array<int16_t, 32768> m_atEnd{};
    int32_t m_noFileOffset = 0;
    int16_t m_noFileAtEnd = 0;
};

// The line source in force. Until the shell's reader is wired in, every file reads as
// empty.
LineSource &lineSource();
// Installs a source (not owned); nullptr restores the empty one.
void setLineSource(LineSource *source);
