#include "script/line_source.h"

namespace {

class EmptySource : public LineSourceTables {
public:
    bool ReadTextLine(int16_t, int32_t &, QString &) override { return false; }
};

EmptySource g_empty;
LineSource *g_installed = nullptr;

} // namespace

LineSource &lineSource() { return g_installed ? *g_installed : g_empty; }

void setLineSource(LineSource *source) { g_installed = source; }
