/*
 * Shows a long protocol through a fixed window of lines, keeping only line offsets and the
 * window's text in memory. Loading walks the file once, counting the lines and noting where each
 * block of 1024 begins. After that a move of the scroll bar makes VScroll1_Change call ReadLines,
 * which opens the file again, starts at the nearest noted offset and decodes just the lines
 * wanted. ReadLines returns nothing until Form_Load has run, and the count and offsets describe
 * the file as it stood then. ProtocolLines applies the same line rules to bytes already in memory.
 */
#include "journal/fr_log.h"

#include "platform/forms/vb.h"
#include "platform/text/text.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "shell/form_scaling.h"

#include "platform/files/regular_files.h"

#include <cstring>
#include <limits>
#include <unistd.h>

namespace journal {

namespace {

// Walks a protocol's lines from a byte offset, a block at a time (the file may be huge,
// or one long run of CRs).
class LineWalker {
public:
    LineWalker(int fd, qint64 offset) : m_fd(fd), m_offset(offset) {}
    // The next line (at most `keep` bytes of it); false at the end of the file.
    bool next(QByteArray *line, qsizetype keep)
    {
        if (line)
            line->clear();
        // Nothing left to read means no line, so a file that ends with a line end gives no extra
        // empty line.
        if (!fill())
            return false;
        // Each turn takes the block's bytes up to a CR, so a line crossing a block boundary is
        // gathered over several turns. Bytes beyond `keep` are dropped but still passed over,
        // which leaves the walker at the start of the next line.
        for (;;) {
            const char *begin = m_block.constData() + m_pos;
            const qsizetype avail = m_block.size() - m_pos;
            const char *cr = static_cast<const char *>(std::memchr(begin, '\r', avail));
            const qsizetype take = cr ? cr - begin : avail;
            if (line && line->size() < keep)
                line->append(begin, std::min(take, keep - line->size()));
            m_pos += take;
            if (cr) {
                ++m_pos; // the CR; an LF right after it belongs to the line end
                // The CR may be the last byte of its block and the LF the first of the next, so
                // the next block is loaded before looking. At the end of the file fill() fails and
                // the line still counts.
                if (fill() && m_block[m_pos] == '\n')
                    ++m_pos;
                return true;
            }
            if (!fill())
                return true; // the last line has no line end
        }
    }
    qint64 offset() const { return m_offset + m_pos; }

private:
    // Makes sure an unread byte stands at m_pos, reading up to 1 MiB more when the block is used
    // up. m_offset is the file position of the block's first byte, so it must advance by the old
    // block's size before the read replaces the block.
    bool fill()
    {
        if (m_pos < m_block.size())
            return true;
        m_offset += m_block.size();
        m_pos = 0;
        return plat::readAt(m_fd, m_offset, 1 << 20, m_block) && !m_block.isEmpty();
    }
    int m_fd;
    qint64 m_offset;
    QByteArray m_block;
    qsizetype m_pos = 0;
};

} // namespace

// Numbers lines as LineWalker does: "a", CR LF, CR LF, "b" gives "a", an empty line and "b".
QStringList ProtocolLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype begin = 0;
    const qsizetype size = bytes.size();
    while (begin < size) {
        qsizetype cr = bytes.indexOf('\r', begin);
        if (cr < 0) {
            lines << plat::fromCp1251(bytes.constData() + begin, size - begin);
            break;
        }
        lines << plat::fromCp1251(bytes.constData() + begin, cr - begin);
        begin = cr + 1;
        if (begin < size && bytes[begin] == '\n')
            ++begin;
    }
    return lines;
}

FR_LogForm::FR_LogForm(const QString &logName) : plat::Form(plat::Form::Windowed), m_logName(logName)
{
    setName(QStringLiteral("FR_Log"));
    // No minimise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setBackColor(static_cast<int32_t>(0x8000000F));
    Move(0, 0, 7896, 5352);

    Log = new plat::TextBox(this, true);
    Log->setName(QStringLiteral("Log"));
    Log->setFontName(QStringLiteral("Arial"));
    Log->setFontSize(8.4);
    Log->setFontBold(true);
    VScroll1 = new plat::ScrollBar(Qt::Vertical, this);
    VScroll1->setName(QStringLiteral("VScroll1"));
    // The bar covers the last 255 units of the text box (7521 to 7776); hidden in report mode, it
    // leaves the text the full width.
    VScroll1->Move(7896 - 255 - 120, 0, 255, 5352 - 405);
    Log->Move(0, 0, 7896 - 120, 5352 - 405);
    VScroll1->onChange = [this] { VScroll1_Change(); };

    // Esc closes the viewer, also where no window manager draws its close box.
    setKeyPreview(true);
    onKeyDown = [this](int &keyCode, int) {
        if (keyCode == plat::vbKeyEscape) {
            keyCode = 0;
            Hide();
        }
    };
    onLoad = [this] { Form_Load(); };
    onResize = [this] { Form_Resize(); };
}

void FR_LogForm::Form_Load()
{
    setIcon(shell::FR_R1().Icon());
    shell::ScaleFormToScreen(*this);
    // The bar keeps its design width.
    const int factor = std::max<int>(1, shell::state().ScaleFactor);
    VScroll1->setWidth(VScroll1->Width() / factor);
    shell::CenterForm(*this);
    if (m_logName.isEmpty()) {
        VScroll1->setVisible(false);
        return;
    }
    // One pass counts the lines and remembers where every kIndexStep-th begins.
    LineCount = 0;
    m_lineOffsets.clear();
    const int fd = plat::openRegularFile(m_logName);
    if (fd >= 0) {
        LineWalker walker(fd, 0);
        for (qint64 at = 0;; at = walker.offset()) {
            // Noted before next() tells whether a line follows, so an empty file still gets offset
            // 0, and one of exactly 1024 lines gets a second entry at its end. ReadLines checks
            // LineCount before using either.
            if (LineCount % kIndexStep == 0)
                m_lineOffsets.push_back(at);
            if (!walker.next(nullptr, 0))
                break;
            ++LineCount;
        }
        ::close(fd);
    }
    const int n = static_cast<int>(std::min<qint64>(LineCount, std::numeric_limits<int>::max()));
    // Detached while the range is set, so that the intermediate values do not each read the file;
    // the window is then filled once by the call below.
    VScroll1->onChange = nullptr;
    VScroll1->setMin(1);
    VScroll1->setMax(n > 12 ? n - 10 : n);
    VScroll1->setSmallChange(1);
    VScroll1->setLargeChange(std::max(1, n / 10));
    VScroll1->setValue(1);
    VScroll1->onChange = [this] { VScroll1_Change(); };
    VScroll1_Change();
}

QStringList FR_LogForm::ReadLines(qint64 first, int count) const
{
    QStringList lines;
    if (first < 1 || first > LineCount || m_lineOffsets.empty())
        return lines;
    const int fd = plat::openRegularFile(m_logName);
    if (fd < 0)
        return lines;
    const size_t checkpoint = std::min<size_t>((first - 1) / kIndexStep, m_lineOffsets.size() - 1);
    LineWalker walker(fd, m_lineOffsets[checkpoint]);
    QByteArray line;
    // The walk also stops at the end of the file, so fewer than `count` lines may come back.
    // Cutting at a byte count splits no character, as CP1251 uses one byte for each.
    for (qint64 n = qint64(checkpoint) * kIndexStep + 1; n < first + count && walker.next(&line, kShownLineBytes); ++n)
        if (n >= first)
            lines << plat::fromCp1251(line.constData(), line.size());
    ::close(fd);
    return lines;
}

void FR_LogForm::VScroll1_Change()
{
    const qint64 v = VScroll1->Value();
    const QStringList shown = ReadLines(std::max<qint64>(v, 1), kWindowLines);
    QString text;
    for (qint64 line = v; line < v + kWindowLines; ++line) {
        if (line >= 1 && line - std::max<qint64>(v, 1) < shown.size())
            text += shown[line - std::max<qint64>(v, 1)];
        text += QLatin1String("\r\n");
    }
    Log->setText(text);
}

void FR_LogForm::Form_Resize()
{
    const double width = Width(), height = Height();
    // The bar goes first because the text box takes its height; the clamps keep a very small
    // window from giving negative sizes.
    VScroll1->Move(width - VScroll1->Width() - 120, 0, VScroll1->Width(), std::max(0.0, height - 405));
    Log->Move(0, 0, std::max(0.0, width - 120), VScroll1->Height());
}

} // namespace journal
