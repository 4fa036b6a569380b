/*
 * Decides where raw lines come from and keeps the read position and end mark of each handle.
 * Handles from 0 up use the shell's tables, while all negative handles share one scratch pair, so
 * callers need no check of their own. The source is looked up on each lineSource call, so an
 * installed one takes effect from the next call on.
 */
#include "script/line_source.h"

#include "platform/state/program_state.h"
#include "shell/linereader.h"
#include "shell/state.h"

#include <limits>

namespace script {

namespace {

class ShellReader : public LineSource {
public:
    bool ReadTextLine(int16_t handle, int32_t &offset, QString &text) override
    {
        return shell::ReadTextLine(handle, offset, text);
    }
};

ShellReader g_shellReader;

// The installed source, and the entries that handles outside the shell's tables get.
struct LineSourceState {
    LineSource *installed = nullptr;
    int32_t scratchOffset = 0;
    bool scratchAtEnd = false;
};

LineSourceState &state() { return plat::program().part<LineSourceState>(); }

// The shell's tables have a slot for every handle a 16-bit number can give.
static_assert(shell::kLineReaderHandles > std::numeric_limits<int16_t>::max());
// The sign is enough, because the assertion above covers the upper bound.
bool inRange(int16_t handle) { return handle >= 0; }

} // namespace

LineSource &lineSource()
{
    LineSource *installed = state().installed;
    return installed ? *installed : g_shellReader;
}

// Only the pointer is kept, so the source must outlive its installation.
void setLineSource(LineSource *source) { state().installed = source; }

int32_t ReaderOffset(int16_t handle)
{
    return inRange(handle) ? shell::state().LineReaderOffsets[static_cast<size_t>(handle)] : state().scratchOffset;
}

bool ReaderAtEnd(int16_t handle)
{
    return inRange(handle) ? shell::state().LineReaderAtEnd[static_cast<size_t>(handle)] : state().scratchAtEnd;
}

void SetReaderOffset(int16_t handle, int32_t offset)
{
    // The shell sets offset and end mark together, so the mark is read back and passed on
    // unchanged; SetReaderAtEnd does the same with the offset.
    if (inRange(handle))
        shell::SetLineReaderPosition(handle, offset, ReaderAtEnd(handle));
    else
        state().scratchOffset = offset;
}

void SetReaderAtEnd(int16_t handle, bool atEnd)
{
    if (inRange(handle))
        shell::SetLineReaderPosition(handle, ReaderOffset(handle), atEnd);
    else
        state().scratchAtEnd = atEnd;
}

void RewindReader(int16_t handle, int32_t offset)
{
    if (inRange(handle)) {
        shell::RewindLineReader(handle, offset);
        return;
    }
    state().scratchOffset = offset;
    state().scratchAtEnd = false;
}

} // namespace script
