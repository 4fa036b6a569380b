#include "script/line_source.h"

#include "shell/linereader.h"
#include "shell/state.h"

namespace {

class ShellReader : public LineSource {
public:
    bool ReadTextLine(int16_t handle, int32_t &offset, QString &text) override
    {
        return ::ReadTextLine(handle, offset, text);
    }
};

ShellReader g_shellReader;
LineSource *g_installed = nullptr;
int32_t g_scratchOffset = 0;
bool g_scratchAtEnd = false;

bool inRange(int16_t handle) { return handle >= 0 && handle < kLineReaderHandles; }

} // namespace

LineSource &lineSource() { return g_installed ? *g_installed : g_shellReader; }

void setLineSource(LineSource *source) { g_installed = source; }

int32_t &ReaderOffset(int16_t handle)
{
    return inRange(handle) ? shell().LineReaderOffsets[static_cast<size_t>(handle)] : g_scratchOffset;
}

bool &ReaderAtEnd(int16_t handle)
{
    return inRange(handle) ? shell().LineReaderAtEnd[static_cast<size_t>(handle)] : g_scratchAtEnd;
}
