#pragma once
// The transition effects of the effect label: the catalogue of effect numbers 0..113 as
// one table of families, the timing of a transition and the drawing of one frame. Pure
// image work (QtGui), no widgets, so the bench and the tests drive it directly.
//
// Timing: a transition advances `step` pixels every `speed` milliseconds across the
// effect's extent (the width for a left-to-right wipe, half the width for a split, the
// whole width or height for blinds and checkers, which open band by band, cell by cell).
// Frames are a function of the elapsed time alone; speed 0, step 0, effect 0 and numbers
// outside the catalogue are instant.

#include <QImage>
#include <QRect>
#include <QColor>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

enum class FxFamily : uint8_t {
    None,
    Wipe,         // dir 0 left to right, 1 right to left, 2 top down, 3 bottom up, 4..7 diagonals
    Split,        // dir 0 across outwards, 1 across inwards, 2 down outwards, 3 down inwards
    DoubleWipe,   // dir 0 in (four corners to the middle), 1 out (a cross from the middle)
    Blinds,       // dir as Wipe 0..3; grain = number of bands, opening in a wave across the area
    GrowingBlind, // dir as Wipe 0..3; bands open one after the other from the start edge
    Box,          // dir 0 implode (edges to the middle), 1 explode (middle to the edges)
    Iris,         // dir 0 in, 1 out
    Checker,      // dir 0 across, 1 down; grain = cell size in pixels; cells open column by column
    Dissolve,     // grain = block size in pixels; a fixed seed, so a frame is repeatable
    Slide,        // dir as Wipe 0..3: the new image slides in over the old one
    Push,         // dir as Wipe 0..3: the new image pushes the old one out
};

struct FxEffect {
    FxFamily family = FxFamily::None;
    uint8_t dir = 0;
    uint8_t grain = 0;
};

constexpr int kFxLastEffect = 113;

// The effect of a number; FxFamily::None for 0 and for numbers outside 0..113.
FxEffect fxEffect(int id);

// A fully transparent ARGB32 premultiplied image of at least one pixel.
QImage fxTransparentImage(QSize size);

// Large image buffers handed from one use to the next (a transition's frames, a label's
// grab of the screen). The first write to a new buffer of some megabytes pays for its
// pages (on some school machines 50 us for each 4 KiB: a quarter of a second for 22 MB),
// a reused one only for the pixels written. The last three handed back are kept; the
// memory of a large one whose last copy goes (a slot's old picture drawn in its frame)
// serves the next buffer that fits it.
// An ARGB32 premultiplied image of the size, its pixels undefined: a kept one where one fits.
QImage fxTakeBuffer(QSize size);
// The same, all transparent: memory nobody wrote since the system gave it is taken as it is
// (its pages are paid for where they are first written), any other is cleared.
QImage fxTakeClearBuffer(QSize size);
// Keeps img (and nulls it) for a later fxTakeBuffer, unless something else still shares it.
void fxGiveBackBuffer(QImage &img);
// Gives the memory of every kept buffer back to the system (a buffer still held stays):
// for when a window comes over the stage and its own pictures and grabs will need it, the
// stage's next transition being no longer near.
void fxReleaseKeptBuffers();
// Makes the memory of the buffer a transition of the effect over a whole image of the size
// takes (its work frame; a push its strip of the two images side by side), unless it is
// kept or coming already, and pays for its pages on a helper thread, so that a transition
// coming soon finds it paid for. No one waits for it: a transition that comes first takes
// the block as it is (or makes its own when the helper has not begun) and pays only for
// the pages not yet paid for. Small buffers are left to their asker.
void fxPrepareTransition(int effect, QSize size);
// Fills, on a helper thread, the memory of the buffers a transition over the whole frame of
// the size takes (a push's strip of two frames, which also holds any other's work frame) and
// keeps it for them: started when the frame size is known at start-up, so that the first
// transition of the process finds its pages paid for long before it comes. One that comes
// before the helper had the processor makes its own, never waits.
void fxPrepareFrameMemory(QSize frame);

// Pixels the effect travels across an area of the given size (at least 1).
int fxEffectExtent(const FxEffect &effect, QSize area);

// The clock of one transition.
struct FxTiming {
    double speedMs = 0; // milliseconds per step
    int step = 0;       // pixels per step
    int extent = 0;     // pixels to travel
    bool instant() const { return speedMs <= 0 || step <= 0 || extent <= 0; }
    int64_t durationMs() const;
    // Pixels travelled after elapsedMs (0..extent).
    int progressAt(int64_t elapsedMs) const;
};

// The "wand": a line drawn along the moving edge of a wipe, split or blind.
struct FxWand {
    bool on = false;
    int width = 1;
    QColor color;
};

// Draws the frames of one transition from `from` to `to` (both the label's size,
// premultiplied ARGB) inside `area`; outside it the frame keeps `from`.
class FxTransitionFrames {
public:
    FxTransitionFrames(const FxEffect &effect, const QImage &from, const QImage &to, const QRect &area);
    // Hands its frame buffers on to the next transition.
    ~FxTransitionFrames();
    FxTransitionFrames(const FxTransitionFrames &) = delete;
    FxTransitionFrames &operator=(const FxTransitionFrames &) = delete;
    int extent() const { return m_extent; }
    const QRect &area() const { return m_area; }
    void setFrom(const QImage &from);
    void setTo(const QImage &to);
    const QImage &from() const { return m_from; }
    // The frame after `progress` pixels; at the extent it is the final image.
    QImage frame(int progress, const FxWand &wand = {}) const;
    // The image the transition ends on: `to` inside the area, `from` outside it.
    QImage finalImage() const;

private:
    void paintSlide(QImage &out, int progress) const;
    // A push across the whole image: the frame as a view into the two images laid side by
    // side (one above the other for a push up or down).
    QImage pushView(int progress) const;
    // Copies the old image into the buffer the frames are drawn in or looked at through
    // (a push's strip, the others' work frame). The constructor does it, before the
    // transition's clock starts, so that the first frame costs what the later ones do.
    void startFromOld() const;
    // Copies row y of the old image to `to` (transparent where there was none).
    void copyOldRow(uchar *to, int y) const;
    // Gives the frame buffers back for the next transition to reuse.
    void dropBuffers();
    // Turns the pixels that become new between two points of the way (from < to).
    void paintChange(QImage &out, int from, int to) const;
    // paintChange of each kind of family: a dissolve's blocks, a checker's cells, the
    // others' runs of each row.
    void paintDissolve(QImage &out, int from, int to) const;
    void paintChecker(QImage &out, int from, int to) const;
    void paintSpans(QImage &out, int from, int to) const;
    // Sets each dissolve row's cursor on its first block whose rank is not below `rank`.
    void placeRowCursors(uint32_t rank) const;
    void paintWand(QImage &out, int progress, const FxWand &wand) const;
    FxEffect m_effect;
    QImage m_from, m_to;
    // No old image was given: m_from is transparent and never read where that can be
    // avoided, so its pages are never paid for.
    bool m_fromNothing = false;
    QRect m_area;
    int m_extent = 1;
    // Dissolve: each block row's columns in the order they turn (by rank, the share of
    // the way at which a block turns, 0..65535). One table serves every dissolve of the
    // same block grid. The cursors say where each row stands after the frame last drawn
    // (the first block whose rank is not below m_cursorRank), so a frame walks the rows
    // top to bottom once and visits only the blocks that turn in it.
    struct DissolveOrder;
    std::shared_ptr<const DissolveOrder> m_dissolve;
    mutable std::vector<uint32_t> m_rowCursor;
    mutable uint32_t m_cursorRank = 0;
    // The frame last drawn: every family but pushes only ever adds new pixels (a slide
    // redraws just its new part), so the next frame turns just those instead of copying
    // the whole old image again.
    mutable QImage m_work;
    mutable int m_workProgress = -1;
    // A push across the whole image: the two images side by side (one above the other), in
    // the order the push shows them. The old one is copied in when the transition is made,
    // the new one only as far as the push has brought it in (m_pushMade pixels from the edge
    // where the two meet); the rest of a reused strip holds an earlier transition's pixels,
    // which no frame shows. Frames handed out are views into the strip: it is written
    // through m_stripBits, only where no frame handed out looks.
    mutable QImage m_pushStrip;
    mutable uchar *m_stripBits = nullptr;
    mutable int m_pushMade = 0;
};

} // namespace plat
