#include "shell/linereader.h"

#include "blkcode/blkcode32.h"
#include "platform/files/handles.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "shell/folders.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <memory>
#include <time.h>
#include <vector>

namespace shell {

namespace {

// A line is looked for in this many bytes from its offset.
constexpr int64_t kBlock = kTextLineBlock;
// The file is read in chunks of this size; every line inside a chunk is served from memory
// and every byte is descrambled once.
constexpr int64_t kChunk = 64 * 1024;

// A read-ahead is checked against the file at most once a tick of the coarse monotonic
// clock (a few milliseconds). File modification times advance in the same coarse ticks,
// so a change within one tick cannot be told by them anyway, and a system call per line
// would cost more than the line itself.
int64_t coarseTick()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// What is held of one handle's file: bytes [start, start + data.size()), XORed with
// `key` (0 = as stored in the file), read while the file had `stamp`.
struct Window {
    QByteArray data;
    int64_t start = 0;
    uint8_t key = 0;
    bool valid = false;
    plat::FileStamp stamp;
    int64_t checkedAt = -1; // coarseTick() of the last check
    // Where a reader that reads one block per line would have left the file pointer;
    // a following write goes there.
    int64_t position = -1;
};

// The windows by handle belong to the run, as the handles do: a reset program starts
// with none.
struct Windows {
    std::vector<std::unique_ptr<Window>> all;
};

std::vector<std::unique_ptr<Window>> &windows() { return plat::program().part<Windows>().all; }

Window &windowOf(int16_t handle)
{
    auto &all = windows();
    if (static_cast<size_t>(handle) >= all.size())
        all.resize(static_cast<size_t>(handle) + 1);
    if (!all[handle])
        all[handle] = std::make_unique<Window>();
    return *all[handle];
}

// The window's buffer keeps its room: a reader that opens file after file, or holds
// the lines it got while reading on, then reuses it instead of growing and trimming the
// heap at every fill.
void forget(Window &w)
{
    w.valid = false;
    w.position = -1;
    w.data.resize(0);
}

void xorBytes(char *data, int64_t count, uint8_t key)
{
    if (key == 0 || count < 1)
        return;
    const char k[2] = {static_cast<char>(key), 0};
    EncryptXORBlock(reinterpret_cast<unsigned char *>(data), static_cast<int32_t>(count), k);
}

// Appends what the file holds from `from`, up to the chunk size; false when the handle
// cannot be positioned or read.
bool readMore(int16_t handle, Window &w, int64_t from)
{
    if (plat::seekFile(handle, from, 0) != from)
        return false;
    const qsizetype old = w.data.size();
    const int64_t want = std::max<int64_t>(kChunk - old, kBlock);
    w.data.reserve(std::max<qsizetype>(kChunk + kBlock, old + want));
    w.data.resize(old + want);
    const int64_t got = plat::readFile(handle, w.data.data() + old, want);
    w.data.resize(old + std::max<int64_t>(got, 0));
    xorBytes(w.data.data() + old, std::max<int64_t>(got, 0), w.key);
    return got >= 0;
}

// True when the file is no longer what the window was read from (an outside editor
// saved it, or the handle is another file now).
bool changedOnDisc(int16_t handle, Window &w)
{
    const int64_t now = coarseTick();
    if (now == w.checkedAt)
        return false;
    w.checkedAt = now;
    plat::FileStamp stamp;
    return !plat::fileStamp(handle, stamp) || !(stamp == w.stamp);
}

// Makes the window hold the block from `offset` (as much of it as the file has).
bool fill(int16_t handle, Window &w, int64_t offset)
{
    if (w.valid && changedOnDisc(handle, w))
        w.valid = false;
    const int64_t end = w.start + w.data.size();
    if (w.valid && offset >= w.start && offset <= end) {
        if (offset + kBlock <= end)
            return true;
        // Near the end of what is held: keep the rest and read on behind it.
        w.data.remove(0, offset - w.start);
        w.start = offset;
        if (readMore(handle, w, end))
            return true;
    }
    w.data.resize(0);
    w.start = offset;
    // The stamp is taken before the read: a change during the read shows at the next check.
    plat::fileStamp(handle, w.stamp);
    w.checkedAt = coarseTick();
    w.valid = readMore(handle, w, offset);
    return w.valid;
}

bool isBlank(char c) { return c == ' '; }

} // namespace

int16_t OpenTextFile(const QString &path, int style)
{
    const int32_t handle = plat::openFile(LocalPath(path), style);
    if (handle < 0 || handle >= kLineReaderHandles) {
        if (handle >= 0)
            plat::closeFile(handle);
        return -1;
    }
    forget(windowOf(static_cast<int16_t>(handle)));
    return static_cast<int16_t>(handle);
}

bool ReadTextLine(int16_t handle, int32_t &offset, QString &text)
{
    if (handle < 0 || offset < 0)
        return false;
    Window &w = windowOf(handle);
    // Offset 0 always reads the file afresh (a file read again from its start may have
    // been rewritten meanwhile).
    if (offset == 0)
        w.valid = false;
    if (!fill(handle, w, offset)) {
        forget(w);
        return false;
    }
    const uint8_t key = shell::state().ScrambledFiles ? shell::state().ScrambleKey : 0;
    if (key != w.key) {
        xorBytes(w.data.data(), w.data.size(), w.key ^ key);
        w.key = key;
    }

    const char *block = w.data.constData() + (offset - w.start);
    const int64_t n = std::min<int64_t>(kBlock, w.start + w.data.size() - offset);
    TextLineSpan span;
    if (!SplitTextLine(block, n, span)) {
        forget(w);
        return false;
    }
    text = plat::fromCp1251(block + span.first, span.length);
    offset = static_cast<int32_t>(offset + span.next);
    w.position = offset;
    return true;
}

bool SplitTextLine(const char *block, int64_t n, TextLineSpan &span)
{
    // A CR ends the line and the byte after it (the LF of CR LF) is skipped; an LF before
    // any CR ends the line too, as the files of Linux editors end their lines.
    // The LF is looked for first: in a file of LF line ends a search for the CR would run
    // to the end of the block at every line.
    const char *lf = static_cast<const char *>(std::memchr(block, '\n', static_cast<size_t>(n)));
    const char *cr = static_cast<const char *>(std::memchr(block, '\r', static_cast<size_t>(lf ? lf - block : n)));
    if (cr || lf) {
        span.first = 0;
        span.length = (cr ? cr : lf) - block;
        span.next = span.length + (cr ? 2 : 1);
        return true;
    }
    // No line end in the block: the block without its end blanks is the line; blanks up to
    // the end of the file are the end.
    int64_t first = 0, last = n;
    while (first < last && isBlank(block[first]))
        ++first;
    while (last > first && isBlank(block[last - 1]))
        --last;
    if (first == last)
        return false;
    span.first = first;
    span.length = last - first;
    span.next = last;
    return true;
}

void RewindLineReader(int16_t handle, int32_t offset) { SetLineReaderPosition(handle, offset, false); }

void SetLineReaderPosition(int16_t handle, int32_t offset, bool atEnd)
{
    ShellState &s = writableState();
    s.LineReaderOffsets[static_cast<size_t>(handle)] = offset;
    s.LineReaderAtEnd[static_cast<size_t>(handle)] = atEnd;
}

} // namespace shell
