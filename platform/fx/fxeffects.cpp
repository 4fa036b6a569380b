#include "platform/fx/fxeffects.h"

#include <QPainter>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace plat {

namespace {

using F = FxFamily;

// The catalogue. The numbers the course scripts name mean what they say (1 left to right,
// 2 right to left, 23 implode, 34 horizontal blinds, 35 vertical blinds, 44 double wipe
// out, 95 growing blind bottom to top); the other numbers repeat the families with other
// band counts, cell sizes and block sizes, so every number 1..113 is a real transition.
struct Catalogue {
    std::array<FxEffect, kFxLastEffect + 1> e{};
    void set(int id, F f, int dir = 0, int grain = 0) { e[id] = {f, uint8_t(dir), uint8_t(grain)}; }
    Catalogue()
    {
        for (int d = 0; d < 8; ++d)
            set(1 + d, F::Wipe, d); // 1..4 edges, 5..8 corners
        for (int d = 0; d < 4; ++d) {
            set(9 + d, F::Split, d);
            set(13 + d, F::Slide, d);
            set(17 + d, F::Push, d);
        }
        set(21, F::Box, 1);
        set(22, F::Iris, 1);
        set(23, F::Box, 0); // implode
        set(24, F::Iris, 0);
        for (int i = 0; i < 8; ++i)
            set(25 + i, F::Checker, i % 2, 8 << (i / 2)); // cells 8, 16, 32, 64
        set(33, F::Dissolve, 0, 1);
        set(34, F::Blinds, 2, 8); // horizontal bands opening downwards
        set(35, F::Blinds, 0, 8); // vertical bands opening to the right
        set(36, F::Blinds, 3, 8);
        set(37, F::Blinds, 1, 8);
        for (int d = 0; d < 4; ++d)
            set(38 + d, F::Blinds, d, 16);
        set(42, F::Dissolve, 0, 2);
        set(43, F::DoubleWipe, 0);
        set(44, F::DoubleWipe, 1); // double wipe out
        static const int bands[] = {4, 6, 12, 24};
        for (int i = 0; i < 16; ++i)
            set(45 + i, F::Blinds, i % 4, bands[i / 4]);
        for (int i = 0; i < 8; ++i)
            set(61 + i, F::Checker, i % 2, 12 << (i / 2)); // cells 12, 24, 48, 96
        static const int blocks[] = {3, 4, 6, 8};
        for (int i = 0; i < 4; ++i)
            set(69 + i, F::Dissolve, 0, blocks[i]);
        for (int i = 0; i < 8; ++i)
            set(73 + i, F::GrowingBlind, i % 4, i < 4 ? 4 : 16);
        for (int d = 0; d < 4; ++d) {
            set(81 + d, F::Split, d);
            set(85 + d, F::Slide, d);
            set(89 + d, F::Push, d);
        }
        set(93, F::Dissolve, 0, 16);
        set(94, F::GrowingBlind, 2, 8);
        set(95, F::GrowingBlind, 3, 8); // growing blind bottom to top
        set(96, F::GrowingBlind, 0, 8);
        set(97, F::GrowingBlind, 1, 8);
        for (int i = 0; i < 8; ++i)
            set(98 + i, F::GrowingBlind, i % 4, i < 4 ? 6 : 12);
        set(106, F::Box, 0);
        set(107, F::Box, 1);
        set(108, F::Iris, 0);
        set(109, F::Iris, 1);
        set(110, F::DoubleWipe, 0);
        set(111, F::DoubleWipe, 1);
        set(112, F::Checker, 0, 4);
        set(113, F::Checker, 1, 4);
    }
};

int ceilDiv(int a, int b) { return (a + b - 1) / b; }
bool across(uint8_t dir) { return dir == 0 || dir == 1; }

// Band size and the lag between two growing blinds.
void blindGeometry(const FxEffect &e, QSize s, int &band, int &lag)
{
    const int dim = across(e.dir) ? s.width() : s.height();
    band = std::max(1, ceilDiv(dim, std::max<int>(1, e.grain)));
    lag = std::max(1, band / 2);
}

// Plain blinds sweep across the whole area: the front travels the full width (height),
// and each band turns open over two bands' travel of the front, starting in order from
// the start edge, so neighbouring slats open overlapped like a wave and the transition
// lasts as long as a wipe over the same area.
struct BlindSweep {
    int dim = 1, band = 1, bands = 1, span = 1;
    BlindSweep(const FxEffect &e, QSize s)
    {
        dim = std::max(1, across(e.dir) ? s.width() : s.height());
        band = std::max(1, ceilDiv(dim, std::max<int>(1, e.grain)));
        bands = ceilDiv(dim, band);
        span = std::min(dim, 2 * band);
        reversed = e.dir == 1 || e.dir == 3;
    }
    // How many pixels of band k (counted from the left or top) are open after p pixels.
    int open(int k, int p) const
    {
        const int order = reversed ? bands - 1 - k : k;
        const int64_t start = bands > 1 ? int64_t(order) * (dim - span) / (bands - 1) : 0;
        const int64_t moved = int64_t(p) - start;
        if (moved <= 0)
            return 0;
        return static_cast<int>(std::min<int64_t>(band, (moved * band + span - 1) / span));
    }
    bool reversed = false;
};

// Checkers sweep cell column after cell column (across) or row after row (down): a cell
// opens one cell's travel after its neighbour on the other colour, so the front is a
// staircase of cells and the transition lasts a wipe plus one cell.
int checkerStart(int row, int col, int cell, bool down)
{
    const int parity = (row + col) % 2;
    return ((down ? row : col) + parity) * cell;
}

uint16_t dissolveRank(uint32_t i)
{
    // A fixed hash of the block number: the same dissolve every time.
    uint32_t h = i * 0x9E3779B1u + 0x7F4A7C15u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<uint16_t>(h >> 16);
}

// Each block row's columns sorted by rank (ties left to right): a radix sort of the row's
// 16-bit ranks, one byte at a time, which stays in the first-level cache for any width.
std::vector<uint32_t> dissolveRows(uint32_t across, uint32_t down)
{
    std::vector<uint32_t> cols(size_t(across) * down), byLow(across);
    std::vector<uint16_t> rank(across);
    std::array<uint32_t, 257> at{};
    for (uint32_t r = 0; r < down; ++r) {
        const size_t base = size_t(r) * across;
        for (uint32_t c = 0; c < across; ++c)
            rank[c] = dissolveRank(static_cast<uint32_t>(base + c));
        at.fill(0);
        for (uint32_t c = 0; c < across; ++c)
            ++at[(rank[c] & 0xFFu) + 1];
        for (size_t i = 1; i < at.size(); ++i)
            at[i] += at[i - 1];
        for (uint32_t c = 0; c < across; ++c)
            byLow[at[rank[c] & 0xFFu]++] = c;
        at.fill(0);
        for (uint32_t c = 0; c < across; ++c)
            ++at[(rank[c] >> 8) + 1];
        for (size_t i = 1; i < at.size(); ++i)
            at[i] += at[i - 1];
        uint32_t *row = cols.data() + base;
        for (const uint32_t c : byLow)
            row[at[rank[c] >> 8]++] = c;
    }
    return cols;
}

// The runs of new pixels in each row of the span families (all but slides, pushes and
// dissolves) after p pixels of travel, in area coordinates, handed to copy(a, b) unclipped.
// The runs of a row only ever grow with p, which lets a frame copy just the difference.
struct RowSpans {
    RowSpans(const FxEffect &effect, int width, int height, int extent, int progress)
        : e(effect), w(width), h(height), E(extent), p(progress), sweep(effect, {width, height})
    {
        if (e.family == F::GrowingBlind)
            blindGeometry(e, {w, h}, band, lag);
        cell = std::max<int>(1, e.grain);
        f = double(p) / E;
        cx = w / 2.0;
        cy = h / 2.0;
        crossW = std::min(w, int(std::lround(w * f)));
        crossH = std::min(h, int(std::lround(h * f)));
        cornerW = int(std::lround(w / 2.0 * f));
        cornerH = int(std::lround(h / 2.0 * f));
        boxW = int(std::lround(w * (e.dir ? f : 1 - f)));
        boxH = int(std::lround(h * (e.dir ? f : 1 - f)));
    }
    // Growing blinds across a row: the revealed share of band k.
    int grown(int k) const { return std::clamp(p - k * lag, 0, band); }

    template <typename Copy> void row(int ry, Copy &&copy) const
    {
        switch (e.family) {
        case F::Wipe:
            return wipeRow(ry, copy);
        case F::Split:
            return splitRow(ry, copy);
        case F::DoubleWipe:
            return doubleWipeRow(ry, copy);
        case F::Box:
            return boxRow(ry, copy);
        case F::Iris:
            return irisRow(ry, copy);
        case F::Blinds:
            return blindsRow(ry, copy);
        case F::GrowingBlind:
            return growingBlindRow(ry, copy);
        case F::Checker:
            return checkerRow(ry, copy);
        default:
            return;
        }
    }

    // An edge (dir 0..3) or a diagonal from a corner (4..7) moving across.
    template <typename Copy> void wipeRow(int ry, Copy &copy) const
    {
        switch (e.dir) {
        case 0:
            copy(0, p);
            break;
        case 1:
            copy(w - p, w);
            break;
        case 2:
            if (ry < p)
                copy(0, w);
            break;
        case 3:
            if (ry >= h - p)
                copy(0, w);
            break;
        case 4:
            copy(0, p - ry);
            break; // from the top left corner
        case 5:
            copy(w - (p - ry), w);
            break; // top right
        case 6:
            copy(0, p - (h - 1 - ry));
            break; // bottom left
        default:
            copy(w - (p - (h - 1 - ry)), w);
            break; // bottom right
        }
    }

    // Two edges from the middle line outwards (dir 0, 2) or from the sides inwards (1, 3).
    template <typename Copy> void splitRow(int ry, Copy &copy) const
    {
        const int half = std::min(p, E);
        if (e.dir == 0) {
            const int span = std::min(w, 2 * half);
            copy((w - span) / 2, (w - span) / 2 + span);
        } else if (e.dir == 1) {
            copy(0, half);
            copy(w - half, w);
        } else {
            const int span = std::min(h, 2 * half);
            const bool in =
                e.dir == 3 ? (ry < half || ry >= h - half) : (ry >= (h - span) / 2 && ry < (h - span) / 2 + span);
            if (in)
                copy(0, w);
        }
    }

    template <typename Copy> void doubleWipeRow(int ry, Copy &copy) const
    {
        if (e.dir == 1) { // a cross growing from the middle lines
            if (ry >= (h - crossH) / 2 && ry < (h - crossH) / 2 + crossH)
                copy(0, w);
            else
                copy((w - crossW) / 2, (w - crossW) / 2 + crossW);
        } else if (ry < cornerH || ry >= h - cornerH) { // four corners growing inwards
            copy(0, cornerW);
            copy(w - cornerW, w);
        }
    }

    template <typename Copy> void boxRow(int ry, Copy &copy) const
    {
        const bool inBoxRow = ry >= (h - boxH) / 2 && ry < (h - boxH) / 2 + boxH;
        if (e.dir == 1) { // explode: the box is new
            if (inBoxRow)
                copy((w - boxW) / 2, (w - boxW) / 2 + boxW);
        } else if (!inBoxRow) { // implode: everything outside the shrinking box
            copy(0, w);
        } else {
            copy(0, (w - boxW) / 2);
            copy((w - boxW) / 2 + boxW, w);
        }
    }

    // A circle growing from the middle (dir 1) or shrinking into it (0).
    template <typename Copy> void irisRow(int ry, Copy &copy) const
    {
        const double r = e.dir == 1 ? p : E - p;
        const double dy = ry + 0.5 - cy;
        const double span = r * r - dy * dy;
        const double half = span > 0 ? std::sqrt(span) : -1;
        const int a = half < 0 ? int(cx) : int(std::ceil(cx - half - 0.5));
        const int b = half < 0 ? int(cx) : int(std::ceil(cx + half - 0.5));
        if (e.dir == 1) {
            copy(a, b);
        } else {
            copy(0, a);
            copy(b, w);
        }
    }

    template <typename Copy> void blindsRow(int ry, Copy &copy) const
    {
        if (across(e.dir)) {
            for (int k = 0; k < sweep.bands; ++k) {
                const int q = sweep.open(k, p);
                e.dir == 0 ? copy(k * sweep.band, k * sweep.band + q)
                           : copy(k * sweep.band + sweep.band - q, k * sweep.band + sweep.band);
            }
        } else {
            const int k = ry / sweep.band, off = ry % sweep.band, q = sweep.open(k, p);
            if (e.dir == 2 ? off < q : off >= sweep.band - q)
                copy(0, w);
        }
    }

    template <typename Copy> void growingBlindRow(int ry, Copy &copy) const
    {
        if (across(e.dir)) {
            for (int k = 0; k * band < w; ++k) {
                const int q = grown(k);
                if (e.dir == 0)
                    copy(k * band, k * band + q);
                else
                    copy(w - k * band - q, w - k * band);
            }
        } else {
            const int k = e.dir == 2 ? ry / band : (h - 1 - ry) / band;
            const int off = e.dir == 2 ? ry - k * band : (h - 1 - ry) - k * band;
            if (off < grown(k))
                copy(0, w);
        }
    }

    template <typename Copy> void checkerRow(int ry, Copy &copy) const
    {
        const int row = ry / cell, within = ry % cell;
        for (int col = 0; col * cell < w; ++col) {
            const int q = std::clamp(p - checkerStart(row, col, cell, e.dir == 1), 0, cell);
            if (e.dir == 0)
                copy(col * cell, col * cell + q);
            else if (within < q)
                copy(col * cell, col * cell + cell);
        }
    }

    const FxEffect &e;
    int w, h, E, p;
    BlindSweep sweep;
    int band = 1, lag = 1, cell = 1;
    double f = 0, cx = 0, cy = 0;
    int crossW = 0, crossH = 0, cornerW = 0, cornerH = 0, boxW = 0, boxH = 0;
};

} // namespace

namespace {
// The last buffers handed back, the latest first.
std::array<QImage, 3> &spareBuffers()
{
    static std::array<QImage, 3> spare;
    return spare;
}
} // namespace

namespace {
constexpr size_t kLargePage = size_t(2) << 20;

// The pixel memory of buffers nobody holds any more, kept for the next buffer that fits
// it: a picture drawn with its frame, a grab or a transition's frame of about the size of
// one dropped writes into pages already paid for, where new memory is paid for page by
// page at its first write (for a framed picture that cost more than drawing it). A lecture
// shows pictures of a few sizes, over and over. At most kKeptBytes are kept, the latest;
// small buffers are plain images (their pages cost little).
class PixelMemory {
public:
    // A buffer whose pages cost little: a plain image, never kept here.
    static bool isSmall(size_t bytes) { return bytes < kSmall; }

    static PixelMemory &instance()
    {
        static auto *memory = new PixelMemory; // outlives the images freed at exit
        return *memory;
    }

    // zeros (when asked) says whether the pixels are all zero already: memory of the system
    // that nobody has written since it was given.
    QImage image(QSize size, bool *zeros = nullptr)
    {
        const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
        if (zeros)
            *zeros = false;
        if (isSmall(bytes))
            return QImage(size, QImage::Format_ARGB32_Premultiplied);
        auto *block = new Block(take(bytes));
        if (zeros)
            *zeros = block->zeros;
        QImage img(static_cast<uchar *>(block->data), size.width(), size.height(), qsizetype(size.width()) * 4,
                   QImage::Format_ARGB32_Premultiplied, &PixelMemory::release, block);
        if (img.isNull())
            release(block);
        return img;
    }

    // Fills a new block of the bytes on a helper thread and keeps it. Nobody waits for it: on
    // a busy machine the helper may get no processor for a long while, and a buffer asked
    // for meanwhile is made by its asker (the fill is then given up if it has not begun).
    // Where the system pays for pages without writing them, the block is kept at once and
    // its pages paid for after, a piece at a time, so that an asker who comes meanwhile
    // takes it and pays only for the pages not yet paid for; else it is kept once written.
    void fillLater(size_t bytes)
    {
        Filling *filling = nullptr;
        {
            std::lock_guard lock(m_lock);
            filling = &m_filling.emplace_back(Filling{bytes});
        }
        std::thread([this, filling] {
            {
                std::lock_guard lock(m_lock);
                if (filling->givenUp) {
                    forget(filling);
                    return;
                }
                filling->begun = true;
            }
            // Small pages: a large page's first touch may wait for the system to gather
            // free memory, and holds the process's map meanwhile, so the program's thread
            // stalled on its own next mapping (3-6 ms a page seen).
            const Block block = fresh(filling->bytes, false);
            auto *bytes = static_cast<char *>(block.data);
            const size_t used = filling->bytes; // the pages beyond are never paid for ahead
            const size_t piece = std::min(used, kLargePage);
            const bool paysAhead = bytes && madvise(bytes, piece, MADV_POPULATE_WRITE) == 0;
            if (bytes && !paysAhead)
                std::memset(bytes, 0, used);
            // A block given up meanwhile (a window came over the stage) never joins the kept
            // ones: it would stand beside the window's memory.
            std::vector<Block> dropped;
            bool wanted = false;
            {
                std::lock_guard lock(m_lock);
                wanted = !filling->givenUp;
                if (wanted)
                    keepLocked(block, dropped);
                forget(filling);
            }
            if (!wanted)
                dropped.push_back(block);
            for (const Block &b : dropped)
                dispose(b);
            if (!wanted)
                return;
            // The asker may write in the block now: this only maps its pages, never writes
            // them, and stops where the block has gone back to the system.
            for (size_t at = piece; paysAhead && at < used; at += kLargePage)
                if (madvise(bytes + at, std::min(kLargePage, used - at), MADV_POPULATE_WRITE) != 0)
                    break;
        }).detach();
    }

    // Every kept block goes back to the system, and so does every block being filled, once
    // filled.
    void releaseKept()
    {
        std::vector<Block> dropped;
        {
            std::lock_guard lock(m_lock);
            dropped.swap(m_kept);
            m_keptBytes = 0;
            for (Filling &f : m_filling)
                f.givenUp = true;
        }
        for (const Block &b : dropped)
            dispose(b);
    }

    // Whether a block that fits the bytes is kept or being filled.
    bool holds(size_t bytes)
    {
        std::lock_guard lock(m_lock);
        return std::any_of(m_kept.begin(), m_kept.end(), [&](const Block &b) { return fits(b.bytes, bytes); })
               || std::any_of(m_filling.begin(), m_filling.end(),
                              [&](const Filling &f) { return !f.givenUp && fits(f.bytes, bytes); });
    }

private:
    struct Block {
        void *data = nullptr;
        size_t bytes = 0;
        bool zeros = false; // as the system gave it: its pages only paid for, never written
    };
    struct Filling {
        size_t bytes = 0;
        bool begun = false;   // the helper has the processor and makes the block
        bool givenUp = false; // the block was made by its asker meanwhile
    };
    static constexpr size_t kSmall = size_t(256) << 10;
    static constexpr size_t kKeptBytes = size_t(32) << 20;

    // A block serves a buffer it holds without wasting more than the buffer uses (but for
    // the rounding to large pages: one for two frames side by side serves one frame).
    static bool fits(size_t block, size_t bytes) { return block >= bytes && block <= 2 * bytes + kLargePage; }

    Block take(size_t bytes)
    {
        {
            // The smallest kept block that fits the buffer.
            std::lock_guard lock(m_lock);
            auto best = m_kept.end();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
                if (fits(it->bytes, bytes) && (best == m_kept.end() || it->bytes < best->bytes))
                    best = it;
            if (best != m_kept.end()) {
                const Block found = *best;
                m_kept.erase(best);
                m_keptBytes -= found.bytes;
                return found;
            }
            // The buffer is made here and now: a fill for it that has not begun would only
            // make a second one.
            for (Filling &f : m_filling)
                if (!f.begun && !f.givenUp && fits(f.bytes, bytes)) {
                    f.givenUp = true;
                    break;
                }
        }
        return fresh(bytes);
    }

    static Block fresh(size_t bytes, bool largePages = true)
    {
        return bytes >= 2 * kLargePage ? mapped(bytes, largePages) : Block{std::malloc(bytes), bytes, false};
    }

    // Some megabytes are a mapping of their own, on the system's large pages where it has
    // them (2 MiB: a new 11 MB frame then takes a few page faults instead of 2,700, and its
    // first writes cost a fraction of the time on the school machines). Unmapped when it is
    // dropped, its memory goes back to the system at once, where malloc, once a block of
    // this size has come and gone, keeps the next ones in its heap. The block reaches to the
    // next large page (so that it also serves a buffer a little larger), but only the large
    // pages the buffer fills are asked for as such: the rest of the last one costs a small
    // page at a time, and only where written (a 4.3 MB pane took 6 MiB).
    static Block mapped(size_t bytes, bool largePages)
    {
        const size_t whole = (bytes + kLargePage - 1) & ~(kLargePage - 1);
        void *area = mmap(nullptr, whole + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            return {};
        const auto start = reinterpret_cast<uintptr_t>(area);
        const uintptr_t aligned = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
        if (aligned > start)
            munmap(area, aligned - start);
        munmap(reinterpret_cast<void *>(aligned + whole), kLargePage - (aligned - start));
        auto *data = reinterpret_cast<void *>(aligned);
        if (largePages)
            madvise(data, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
        return {data, whole, true};
    }

    static void dispose(const Block &block)
    {
        if (block.bytes >= 2 * kLargePage)
            munmap(block.data, block.bytes);
        else
            std::free(block.data);
    }

    static void release(void *info)
    {
        auto *block = static_cast<Block *>(info);
        block->zeros = false; // its holder wrote in it
        instance().keep(*block);
        delete block;
    }

    void keep(Block block)
    {
        if (!block.data)
            return;
        std::vector<Block> dropped;
        {
            std::lock_guard lock(m_lock);
            keepLocked(block, dropped);
        }
        for (const Block &b : dropped)
            dispose(b);
    }

    // Under m_lock; the oldest blocks beyond kKeptBytes go into dropped.
    void keepLocked(Block block, std::vector<Block> &dropped)
    {
        m_kept.push_back(block);
        m_keptBytes += block.bytes;
        while (m_keptBytes > kKeptBytes) {
            dropped.push_back(m_kept.front());
            m_keptBytes -= m_kept.front().bytes;
            m_kept.erase(m_kept.begin());
        }
    }

    // Under m_lock.
    void forget(const Filling *filling)
    {
        m_filling.remove_if([filling](const Filling &f) { return &f == filling; });
    }

    std::mutex m_lock;
    std::vector<Block> m_kept; // the oldest first
    size_t m_keptBytes = 0;
    std::list<Filling> m_filling; // the blocks being filled (their places do not move)
};

QImage newBuffer(QSize size, bool *zeros = nullptr) { return PixelMemory::instance().image(size, zeros); }
} // namespace

void fxPrepareTransition(int effect, QSize size)
{
    const FxEffect e = fxEffect(effect);
    if (e.family == F::None || size.isEmpty())
        return;
    // A push over the whole image draws from its strip of the two images side by side
    // (whatever its direction); the others into a work frame.
    const QSize wanted = e.family == F::Push ? QSize(2 * size.width(), size.height()) : size;
    const size_t bytes = size_t(wanted.width()) * size_t(wanted.height()) * 4;
    const auto &kept = spareBuffers();
    if (PixelMemory::isSmall(bytes)
        || std::any_of(kept.begin(), kept.end(), [&](const QImage &img) { return img.size() == wanted; })
        || PixelMemory::instance().holds(bytes))
        return;
    // Filled in place: a transition that comes before the helper is done takes the block
    // from the store at once and pays only for the pages not yet paid for, where a buffer
    // the helper handed over whole only once written left it to make and pay for a second.
    PixelMemory::instance().fillLater(bytes);
}

void fxPrepareFrameMemory(QSize frame)
{
    if (!frame.isEmpty())
        PixelMemory::instance().fillLater(size_t(2 * frame.width()) * size_t(frame.height()) * 4);
}

namespace {
// A spare buffer of the size, taken from the spares; a null image when none is kept.
QImage takeSpare(QSize size)
{
    for (QImage &img : spareBuffers())
        if (img.size() == size)
            return std::exchange(img, QImage());
    return QImage();
}
} // namespace

QImage fxTakeBuffer(QSize size)
{
    QImage img = takeSpare(size);
    return img.isNull() ? newBuffer(size) : img;
}

QImage fxTakeClearBuffer(QSize size)
{
    bool zeros = false;
    QImage img = takeSpare(size);
    if (img.isNull())
        img = newBuffer(size, &zeros);
    if (!zeros)
        img.fill(0);
    return img;
}

void fxReleaseKeptBuffers()
{
    // The spare images go first: their memory returns to the store as they go.
    for (QImage &img : spareBuffers())
        img = QImage();
    PixelMemory::instance().releaseKept();
}

void fxGiveBackBuffer(QImage &img)
{
    QImage mine = std::exchange(img, QImage());
    if (mine.isNull() || !mine.isDetached() || mine.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    auto &spare = spareBuffers();
    std::move_backward(spare.begin(), spare.end() - 1, spare.end());
    spare[0] = std::move(mine);
}

FxEffect fxEffect(int id)
{
    static const Catalogue table;
    if (id < 0 || id > kFxLastEffect)
        return {};
    return table.e[static_cast<size_t>(id)];
}

int fxEffectExtent(const FxEffect &e, QSize s)
{
    const int w = std::max(1, s.width()), h = std::max(1, s.height());
    int extent = 1;
    switch (e.family) {
    case F::None:
        extent = 1;
        break;
    case F::Wipe:
        extent = e.dir < 2 ? w : e.dir < 4 ? h : w + h;
        break;
    case F::Split:
        extent = ceilDiv(across(e.dir) ? w : h, 2);
        break;
    case F::DoubleWipe:
    case F::Box:
        extent = ceilDiv(std::max(w, h), 2);
        break;
    case F::Iris:
        extent = static_cast<int>(std::ceil(std::hypot(w, h) / 2));
        break;
    case F::Blinds:
        extent = BlindSweep(e, {w, h}).dim;
        break;
    case F::GrowingBlind: {
        int band, lag;
        blindGeometry(e, {w, h}, band, lag);
        const int bands = ceilDiv(across(e.dir) ? w : h, band);
        extent = (bands - 1) * lag + band;
        break;
    }
    case F::Checker: {
        const int cell = std::max<int>(1, e.grain);
        extent = (ceilDiv(e.dir == 0 ? w : h, cell) + 1) * cell; // dir 0 across, 1 down
        break;
    }
    case F::Dissolve:
        extent = std::max(w, h);
        break;
    case F::Slide:
    case F::Push:
        extent = across(e.dir) ? w : h;
        break;
    }
    return std::max(1, extent);
}

int64_t FxTiming::durationMs() const
{
    if (instant())
        return 0;
    const int steps = ceilDiv(extent, step);
    return static_cast<int64_t>(std::ceil(steps * speedMs));
}

int FxTiming::progressAt(int64_t elapsedMs) const
{
    if (instant() || elapsedMs >= durationMs())
        return extent;
    if (elapsedMs <= 0)
        return 0;
    const double steps = std::floor(static_cast<double>(elapsedMs) / speedMs);
    return static_cast<int>(std::min<double>(extent, steps * step));
}

QImage fxTransparentImage(QSize size)
{
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (bytes < kLargePage) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        return img;
    }
    // New memory of the system reads as zeros, transparent black, and costs nothing until
    // it is written: the old image of a label that showed nothing (11 MB at scale 3) only
    // ever gets read.
    struct Mapping {
        void *data;
        size_t bytes;
    };
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return QImage();
    const auto unmap = [](void *info) {
        auto *m = static_cast<Mapping *>(info);
        munmap(m->data, m->bytes);
        delete m;
    };
    auto *mapping = new Mapping{data, bytes};
    QImage img(static_cast<uchar *>(data), w, h, qsizetype(w) * 4, QImage::Format_ARGB32_Premultiplied, unmap, mapping);
    if (img.isNull())
        unmap(mapping);
    return img;
}

namespace {
// The image as premultiplied ARGB, sharing the pixels where they are the same already: an
// opaque RGB32 picture's pixels (0xffRRGGBB) read the same in both formats, so a read-only
// view keeps the picture instead of a converted copy of it (a background at scale 3 is 11 MB).
QImage premultipliedPixels(const QImage &img)
{
    if (img.isNull() || img.format() != QImage::Format_RGB32)
        return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto *held = new QImage(img);
    return QImage(
        held->constBits(), held->width(), held->height(), held->bytesPerLine(), QImage::Format_ARGB32_Premultiplied,
        [](void *info) { delete static_cast<QImage *>(info); }, held);
}
} // namespace

struct FxTransitionFrames::DissolveOrder {
    uint32_t across = 0, down = 0;
    std::vector<uint32_t> cols; // row by row, each row's columns in the order they turn
};

FxTransitionFrames::FxTransitionFrames(const FxEffect &effect, const QImage &from, const QImage &to, const QRect &area)
    : m_effect(effect)
{
    m_to = premultipliedPixels(to);
    setFrom(from);
    m_area = area & m_to.rect();
    m_extent = fxEffectExtent(effect, m_area.size());
    if (effect.family == F::Dissolve) {
        const int block = std::max<int>(1, effect.grain);
        const uint32_t across = ceilDiv(std::max(1, m_area.width()), block);
        const uint32_t down = ceilDiv(std::max(1, m_area.height()), block);
        // A transition to a picture of the same size usually follows one: the last table
        // is kept (at 1920 x 1440 in single pixels it takes 10-50 ms to make).
        static std::shared_ptr<const DissolveOrder> last;
        if (!last || last->across != across || last->down != down)
            last = std::make_shared<const DissolveOrder>(DissolveOrder{across, down, dissolveRows(across, down)});
        m_dissolve = last;
    }
    startFromOld();
}

FxTransitionFrames::~FxTransitionFrames() { dropBuffers(); }

void FxTransitionFrames::dropBuffers()
{
    fxGiveBackBuffer(m_work);
    fxGiveBackBuffer(m_pushStrip);
    m_stripBits = nullptr;
    m_pushMade = 0;
}

void FxTransitionFrames::setFrom(const QImage &from)
{
    dropBuffers();
    // The old image is whatever was shown: another size (a resized label) or none at all
    // counts as transparent.
    m_fromNothing = from.isNull();
    if (from.size() == m_to.size()) {
        m_from = premultipliedPixels(from);
    } else {
        m_from = fxTransparentImage(m_to.size());
        if (!m_fromNothing)
            QPainter(&m_from).drawImage(0, 0, from);
    }
}

void FxTransitionFrames::setTo(const QImage &to)
{
    dropBuffers();
    if (to.size() == m_to.size()) {
        m_to = QImage(); // the old one goes before the new one comes
        m_to = premultipliedPixels(to);
    }
}

QImage FxTransitionFrames::finalImage() const
{
    QImage out = m_from.copy();
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(m_area.topLeft(), m_to, m_area);
    return out;
}

QImage FxTransitionFrames::frame(int progress, const FxWand &wand) const
{
    if (progress >= m_extent || m_effect.family == F::None) {
        // The last frame is drawn in the frame buffer where nothing else holds it, not in
        // a copy of the old image: the label hands it on as the image it shows.
        if (m_effect.family == F::None || m_effect.family == F::Push || m_work.isNull() || !m_work.isDetached())
            return finalImage();
        if (m_workProgress < m_extent) {
            QPainter p(&m_work);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(m_area.topLeft(), m_to, m_area);
            p.end();
            m_workProgress = m_extent;
        }
        return m_work;
    }
    if (m_effect.family != F::Push) {
        // The way only goes forward while a transition runs; a step back (a new old or new
        // image) starts again from the old image.
        if (m_work.isNull() || progress < m_workProgress)
            startFromOld();
        if (progress > m_workProgress) {
            // A slide moves the new image on: its part is drawn again, the old part stays.
            if (m_effect.family == F::Slide)
                paintSlide(m_work, progress);
            else
                paintChange(m_work, m_workProgress, progress);
            m_workProgress = progress;
        }
        if (!wand.on)
            return m_work;
        QImage out = m_work.copy(); // the wand moves on: it is never left in the kept frame
        paintWand(out, progress, wand);
        return out;
    }
    if (!wand.on && m_area == m_from.rect())
        return pushView(progress);
    // A push moves everything: inside the area every pixel is written anew.
    QImage out = m_area == m_from.rect() && progress > 0 ? QImage(m_from.size(), m_from.format()) : m_from.copy();
    if (progress > 0)
        paintSlide(out, progress);
    if (wand.on)
        paintWand(out, progress, wand);
    return out;
}

void FxTransitionFrames::startFromOld() const
{
    const qsizetype px = sizeof(QRgb);
    const int w = m_from.width(), h = m_from.height();
    if (m_effect.family == F::None)
        return;
    if (m_effect.family == F::Push) {
        // Only a push over the whole image looks into a strip; inside an area every frame
        // is drawn anew.
        if (m_area != m_from.rect())
            return;
        const bool sideways = across(m_effect.dir);
        const bool newFirst = m_effect.dir == 0 || m_effect.dir == 2;
        const qsizetype line = sideways ? 2 * px * w : px * w;
        if (m_pushStrip.isNull())
            m_pushStrip = fxTakeBuffer(QSize(2 * w, h));
        m_stripBits = m_pushStrip.bits(); // taken unshared: no copy
        m_pushMade = 0;
        uchar *old = m_stripBits + (newFirst ? (sideways ? px * w : line * h) : 0);
        for (int y = 0; y < h; ++y)
            copyOldRow(old + line * y, y);
        return;
    }
    // Into a kept buffer unless the caller still holds the last frame drawn in it. From
    // nothing, a buffer whose memory nobody wrote yet is transparent as it is: its pages are
    // then paid for by the frames (or a helper still filling it), not all at the start.
    bool cleared = false;
    if (m_work.isNull() || !m_work.isDetached()) {
        fxGiveBackBuffer(m_work);
        cleared = m_fromNothing;
        m_work = cleared ? fxTakeClearBuffer(m_from.size()) : fxTakeBuffer(m_from.size());
    }
    for (int y = 0; y < h && !cleared; ++y)
        copyOldRow(m_work.scanLine(y), y);
    m_workProgress = 0;
    if (m_dissolve) {
        // Nothing has turned yet: every row starts at its first block.
        m_rowCursor.assign(m_dissolve->down, 0);
        m_cursorRank = 0;
    }
}

void FxTransitionFrames::copyOldRow(uchar *to, int y) const
{
    const size_t bytes = sizeof(QRgb) * size_t(m_from.width());
    if (m_fromNothing)
        std::memset(to, 0, bytes); // its pages are never touched
    else
        std::memcpy(to, m_from.constScanLine(y), bytes);
}

QImage FxTransitionFrames::pushView(int p) const
{
    // Every row of a sideways push shows one stretch of the two images laid side by side,
    // the same stretch on every row (a push up or down: one stretch of rows of the two
    // images one above the other), so each frame is a view into a strip of the two. A
    // frame then copies nothing, where copying the old image a few pixels aside ran at
    // half the speed of an aligned copy. The view is read-only: a write copies it.
    const int w = m_from.width(), h = m_from.height();
    const bool sideways = across(m_effect.dir);
    const bool newFirst = m_effect.dir == 0 || m_effect.dir == 2; // enters at the left or top edge
    const int way = sideways ? w : h;
    const qsizetype px = sizeof(QRgb);
    // One buffer of 2w x h pixels serves every direction (a push up or down reads it as
    // w x 2h), so pushes of all four directions and the wipes keep reusing two buffers.
    const qsizetype line = sideways ? 2 * px * w : px * w;
    if (m_pushStrip.isNull())
        startFromOld();
    const int shift = std::clamp(p, 0, way);
    if (shift > m_pushMade) {
        // The new image's next pixels along the way, where no frame handed out looks: the
        // strip is shared with those frames and must not be copied.
        const int a = newFirst ? way - shift : m_pushMade, b = newFirst ? way - m_pushMade : shift;
        const int at = newFirst ? 0 : way; // where the new image starts in the strip
        if (sideways) {
            for (int y = 0; y < h; ++y)
                std::memcpy(m_stripBits + line * y + px * (at + a), m_to.constScanLine(y) + px * a, px * (b - a));
        } else {
            for (int y = a; y < b; ++y)
                std::memcpy(m_stripBits + line * (at + y), m_to.constScanLine(y), px * w);
        }
        m_pushMade = shift;
    }
    const int start = newFirst ? way - shift : shift;
    const uchar *bits = m_stripBits + (sideways ? px * start : line * start);
    return QImage(
        bits, w, h, line, QImage::Format_ARGB32_Premultiplied, [](void *strip) { delete static_cast<QImage *>(strip); },
        new QImage(m_pushStrip));
}

void FxTransitionFrames::paintSlide(QImage &out, int p) const
{
    const int x0 = m_area.left(), y0 = m_area.top(), w = m_area.width(), h = m_area.height();
    const FxEffect &e = m_effect;
    auto src = [&](const QImage &img, int y) { return reinterpret_cast<const QRgb *>(img.constScanLine(y)) + x0; };
    auto dst = [&](int y) { return reinterpret_cast<QRgb *>(out.scanLine(y)) + x0; };

    // The new image enters from the start edge by p pixels; a push moves the old one on.
    const bool push = e.family == F::Push;
    for (int ry = 0; ry < h; ++ry) {
        QRgb *d = dst(y0 + ry);
        if (across(e.dir)) {
            const QRgb *to = src(m_to, y0 + ry), *from = src(m_from, y0 + ry);
            if (e.dir == 0) {
                if (push)
                    std::memmove(d + p, from, sizeof(QRgb) * (w - p));
                std::memcpy(d, to + (w - p), sizeof(QRgb) * p);
            } else {
                if (push)
                    std::memmove(d, from + p, sizeof(QRgb) * (w - p));
                std::memcpy(d + (w - p), to, sizeof(QRgb) * p);
            }
        } else {
            // Row ry of the frame shows row (ry - shift) of one of the two images.
            const bool fromTop = e.dir == 2;
            const int newRows = p;
            const bool isNew = fromTop ? ry < newRows : ry >= h - newRows;
            if (isNew) {
                const int sy = fromTop ? h - newRows + ry : ry - (h - newRows);
                std::memcpy(d, src(m_to, y0 + sy), sizeof(QRgb) * w);
            } else if (push) {
                const int sy = fromTop ? ry - newRows : ry + newRows;
                std::memcpy(d, src(m_from, y0 + sy), sizeof(QRgb) * w);
            }
        }
    }
}

void FxTransitionFrames::paintChange(QImage &out, int a, int b) const
{
    if (m_effect.family == F::Dissolve)
        paintDissolve(out, a, b);
    else if (m_effect.family == F::Checker)
        paintChecker(out, a, b);
    else
        paintSpans(out, a, b);
}

namespace {
// The share of the way (0..65536) a dissolve has reached after p of extent pixels.
uint32_t dissolveThreshold(int p, int extent)
{
    return static_cast<uint32_t>((int64_t(p) * 65536 + extent - 1) / extent);
}
} // namespace

void FxTransitionFrames::placeRowCursors(uint32_t rank) const
{
    const DissolveOrder &order = *m_dissolve;
    m_rowCursor.resize(order.down);
    for (uint32_t r = 0; r < order.down; ++r) {
        const uint32_t *cols = order.cols.data() + size_t(r) * order.across;
        m_rowCursor[r] = static_cast<uint32_t>(
            std::partition_point(cols, cols + order.across,
                                 [&](uint32_t c) { return dissolveRank(r * order.across + c) < rank; })
            - cols);
    }
}

void FxTransitionFrames::paintDissolve(QImage &out, int a, int b) const
{
    // The blocks whose rank lies between the two thresholds turn now.
    const int x0 = m_area.left(), y0 = m_area.top(), w = m_area.width(), h = m_area.height();
    const int block = std::max<int>(1, m_effect.grain);
    const uint32_t lo = a > 0 ? dissolveThreshold(a, m_extent) : 0,
                   hi = std::min<uint32_t>(65536, dissolveThreshold(b, m_extent));
    const DissolveOrder &order = *m_dissolve;
    const uint32_t across = order.across;
    auto rankOf = [&](uint32_t row, uint32_t col) { return dissolveRank(row * across + col); };
    if (m_rowCursor.size() != order.down || m_cursorRank != lo)
        placeRowCursors(lo);
    // Row pointers from the bits once: scanLine() checks for sharing at every call.
    uchar *outBits = out.bits();
    const uchar *toBits = m_to.constBits();
    const qsizetype outLine = out.bytesPerLine(), toLine = m_to.bytesPerLine();
    auto outRow = [&](int y) { return reinterpret_cast<QRgb *>(outBits + (y0 + y) * outLine) + x0; };
    auto toRow = [&](int y) { return reinterpret_cast<const QRgb *>(toBits + (y0 + y) * toLine) + x0; };
    // The blocks of one row lie anywhere in it, in no order a processor guesses: the
    // pixels of the row a few ahead are asked for while this one is copied (as many
    // as this row turned), which halves the cost of a frame of single pixels. The look
    // ahead stays written out in the loop: made a step of its own (a lambda) it doubled
    // the cost of a frame again.
    constexpr uint32_t kAhead = 2;
    uint32_t lastCount = 0;
    for (uint32_t r = 0; r < order.down; ++r) {
        const uint32_t *cols = order.cols.data() + size_t(r) * across;
        const int by = static_cast<int>(r) * block, rows = std::min(block, h - by);
        if (r + kAhead < order.down) {
            const uint32_t *next = order.cols.data() + size_t(r + kAhead) * across;
            const uint32_t first = m_rowCursor[r + kAhead], last = std::min(across, first + lastCount);
            const int ny = by + int(kAhead) * block, nrows = std::min(block, h - ny);
            for (int y = 0; y < nrows; ++y) {
                const QRgb *t = toRow(ny + y), *d = outRow(ny + y);
                for (uint32_t j = first; j < last; ++j) {
                    __builtin_prefetch(t + next[j] * block, 0);
                    __builtin_prefetch(d + next[j] * block, 1);
                }
            }
        }
        uint32_t k = m_rowCursor[r];
        const uint32_t start = k;
        if (block == 1) {
            QRgb *d = outRow(by);
            const QRgb *t = toRow(by);
            for (; k < across && rankOf(r, cols[k]) < hi; ++k)
                d[cols[k]] = t[cols[k]];
        } else {
            for (; k < across && rankOf(r, cols[k]) < hi; ++k) {
                const int bx = static_cast<int>(cols[k]) * block, n = std::min(block, w - bx);
                for (int y = 0; y < rows; ++y)
                    std::memcpy(outRow(by + y) + bx, toRow(by + y) + bx, sizeof(QRgb) * n);
            }
        }
        lastCount = k - start;
        m_rowCursor[r] = k;
    }
    m_cursorRank = hi;
}

void FxTransitionFrames::paintChecker(QImage &out, int a, int b) const
{
    // Only the cells the front passed over since the last frame change.
    const int x0 = m_area.left(), y0 = m_area.top(), w = m_area.width(), h = m_area.height();
    const int cell = std::max<int>(1, m_effect.grain);
    const bool down = m_effect.dir == 1;
    for (int ry = 0; ry < h; ++ry) {
        const int row = ry / cell, within = ry % cell;
        if (down && (row * cell >= b || (row + 2) * cell <= a))
            continue; // the front is elsewhere
        const int first = down ? 0 : std::max(0, a / cell - 2), last = down ? ceilDiv(w, cell) : ceilDiv(b, cell) + 1;
        QRgb *d = reinterpret_cast<QRgb *>(out.scanLine(y0 + ry)) + x0;
        const QRgb *to = reinterpret_cast<const QRgb *>(m_to.constScanLine(y0 + ry)) + x0;
        for (int col = first; col < last && col * cell < w; ++col) {
            const int start = checkerStart(row, col, cell, down);
            const int qa = std::clamp(a - start, 0, cell), qb = std::clamp(b - start, 0, cell);
            if (qb <= qa)
                continue;
            int x = col * cell, y = x;
            if (down) {
                if (within < qa || within >= qb)
                    continue;
                y = x + cell;
            } else {
                y = x + qb;
                x += qa;
            }
            y = std::min(y, w);
            if (x < y)
                std::memcpy(d + x, to + x, sizeof(QRgb) * (y - x));
        }
    }
}

namespace {
using Runs = std::vector<std::pair<int, int>>;

// A copy(x, y) for RowSpans::row that keeps the runs, clipped to the width.
auto runsInto(Runs &runs, int width)
{
    return [&runs, width](int x, int y) {
        x = std::max(x, 0);
        y = std::min(y, width);
        if (x < y)
            runs.emplace_back(x, y);
    };
}

// Copies the runs of `news` (sorted) minus the runs of `olds` (sorted) from one row to another.
void copyNewRuns(QRgb *d, const QRgb *to, const Runs &news, const Runs &olds)
{
    auto copy = [&](int x, int y) {
        if (x < y)
            std::memcpy(d + x, to + x, sizeof(QRgb) * (y - x));
    };
    size_t j = 0;
    for (const auto &[x, y] : news) {
        while (j < olds.size() && olds[j].second <= x)
            ++j;
        int at = x;
        for (size_t k = j; k < olds.size() && olds[k].first < y && at < y; ++k) {
            copy(at, std::min(olds[k].first, y));
            at = std::max(at, olds[k].second);
        }
        copy(at, y);
    }
}
} // namespace

void FxTransitionFrames::paintSpans(QImage &out, int a, int b) const
{
    // Copy each row's new runs minus the runs that were already new.
    const int x0 = m_area.left(), y0 = m_area.top(), w = m_area.width(), h = m_area.height();
    const RowSpans before(m_effect, w, h, m_extent, a), after(m_effect, w, h, m_extent, b);
    Runs olds, news;
    for (int ry = 0; ry < h; ++ry) {
        news.clear();
        after.row(ry, runsInto(news, w));
        if (news.empty())
            continue;
        olds.clear();
        if (a > 0)
            before.row(ry, runsInto(olds, w));
        std::sort(news.begin(), news.end());
        std::sort(olds.begin(), olds.end());
        copyNewRuns(reinterpret_cast<QRgb *>(out.scanLine(y0 + ry)) + x0,
                    reinterpret_cast<const QRgb *>(m_to.constScanLine(y0 + ry)) + x0, news, olds);
    }
}

void FxTransitionFrames::paintWand(QImage &out, int p, const FxWand &wand) const
{
    // The moving edge of a straight wipe, split or blind.
    const int x0 = m_area.left(), y0 = m_area.top(), w = m_area.width(), h = m_area.height();
    const int ww = std::max(1, wand.width);
    QPainter painter(&out);
    painter.setClipRect(m_area);
    auto vline = [&](int x) { painter.fillRect(x0 + x - ww / 2, y0, ww, h, wand.color); };
    auto hline = [&](int y) { painter.fillRect(x0, y0 + y - ww / 2, w, ww, wand.color); };
    const FxEffect &e = m_effect;
    switch (e.family) {
    case F::Wipe:
        if (e.dir == 0)
            vline(p);
        else if (e.dir == 1)
            vline(w - p);
        else if (e.dir == 2)
            hline(p);
        else if (e.dir == 3)
            hline(h - p);
        break;
    case F::Split:
        if (e.dir == 0) {
            vline(w / 2 - p);
            vline(w / 2 + p);
        } else if (e.dir == 1) {
            vline(p);
            vline(w - p);
        } else if (e.dir == 2) {
            hline(h / 2 - p);
            hline(h / 2 + p);
        } else {
            hline(p);
            hline(h - p);
        }
        break;
    case F::Blinds: {
        const BlindSweep sweep(e, {w, h});
        for (int k = 0; k < sweep.bands; ++k) {
            const int q = sweep.open(k, p);
            if (q <= 0 || q >= sweep.band)
                continue; // only the slats that are turning have an edge
            const int at = (e.dir == 0 || e.dir == 2) ? k * sweep.band + q : k * sweep.band + sweep.band - q;
            across(e.dir) ? vline(at) : hline(at);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace plat
