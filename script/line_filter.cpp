/*
 * Hands out a file's lines one at a time, keeping back those that the current conditions rule out.
 * ReadFilteredLine gives each raw line to ApplyConditionLine, which either updates the shared
 * LineFilterState and consumes the line or declines it; a declined line is then tested by
 * LineIsSkipped. P lines get their decision from ChooseAlternation, which remembers it by offset.
 * Since the state is shared, a reader with P blocks of its own has to bracket its work with
 * LeaveAlternationBlock and ResumeAlternationBlock.
 */
#include "script/line_filter.h"

#include "script/engine_state.h"
#include "script/fatal.h"
#include "script/line_source.h"
#include "script/writable_state.h"

#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "shell/state.h"

#include <limits>

namespace script {

namespace {

// Z, V and X numbers: the leading number of the trimmed text, rounded; none gives 0.
int16_t lenientNumber(const QString &text) { return plat::textToInt(text.trimmed()); }

// V and X: a text that does not begin with "0" and still reads as 0 is no number: -1.
int16_t conditionNumber(const QString &text)
{
    const QString t = text.trimmed();
    const int16_t n = lenientNumber(t);
    // "V 0" gives 0, a real condition, while "V abc" and "V " give -1, which the skip test takes
    // as no condition.
    if (n == 0 && !t.startsWith(QLatin1Char('0')))
        return -1;
    return n;
}

// The number of a P line, read as one decimal number; text that is no number counts as 0.
float percentOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? static_cast<float>(v) : 0.0f;
}

bool isLetterLine(const QString &line, QChar letter) { return line.size() == 1 && line.at(0) == letter; }

// "P " with a trailing blank counts here and not in isLetterLine: it opens a block with
// probability 0, whereas a bare "P" ends one.
bool beginsWithLetter(const QString &line, QChar letter)
{
    return line.size() >= 2 && line.at(0) == letter && line.at(1) == QLatin1Char(' ');
}

} // namespace

void LineFilterState::reset()
{
    // The default value would seed a new generator, so the old one is put back; otherwise a seed
    // set by SeedAlternation would be lost.
    const std::mt19937 keep = random;
    *this = LineFilterState();
    random = keep;
}

LineFilterState &writableLineFilter() { return plat::program().part<LineFilterState>(); }

const LineFilterState &lineFilter() { return writableLineFilter(); }

void SeedAlternation(uint32_t seed) { writableLineFilter().random.seed(seed); }

bool ApplyConditionLine(const QString &line, int32_t offsetAfter, int16_t &lastSkip)
{
    LineFilterState &s = writableLineFilter();
    if (isLetterLine(line, QLatin1Char('P'))) {
        s.PBlockSkip = 0;
    } else if (beginsWithLetter(line, QLatin1Char('P'))) {
        // "P *" lines continue a chain. After "P 30", "P *50", "P *", read for the first time,
        // exactly one block is kept: a kept block leaves lastSkip at 0, which skips the rest, and
        // a skipped one leaves -1, which allows the next draw. The shares are 30, 35 (half of the
        // remaining 70) and 35 per cent. The branches that do not draw must leave lastSkip alone.
        if (line.size() >= 3 && line.at(2) == QLatin1Char('*')) {
            if (line.size() == 3)
                s.PBlockSkip = static_cast<int16_t>(~lastSkip);
            else if (lastSkip == 0)
                s.PBlockSkip = -1;
            else
                ChooseAlternation(percentOf(line.mid(3)) / 100.0f, offsetAfter, lastSkip);
        } else {
            ChooseAlternation(percentOf(line.mid(2)) / 100.0f, offsetAfter, lastSkip);
        }
    } else if (beginsWithLetter(line, QLatin1Char('Z'))) {
        if (line.size() >= 3 && line.at(2) == QLatin1Char('#'))
            s.ContentVariant = lenientNumber(line.mid(3));
        else
            s.ZBlockVariant = lenientNumber(line.mid(2));
    } else if (isLetterLine(line, QLatin1Char('Z'))) {
        s.ZBlockVariant = -1;
    } else if (beginsWithLetter(line, QLatin1Char('V'))) {
        if (line.size() >= 3 && line.at(2) == QLatin1Char('#'))
            s.VValue = lenientNumber(line.mid(3));
        else
            s.VBlockValue = conditionNumber(line.mid(2));
    } else if (isLetterLine(line, QLatin1Char('V'))) {
        s.VBlockValue = -1;
    } else if (beginsWithLetter(line, QLatin1Char('X'))) {
        s.XBlockScale = conditionNumber(line.mid(2));
    } else if (isLetterLine(line, QLatin1Char('X'))) {
        s.XBlockScale = -1;
    } else if (isLetterLine(line, QLatin1Char('U')) || beginsWithLetter(line, QLatin1Char('U'))) {
        // For a bare "U" mid(2) is empty, which lifts the level condition.
        s.ULevels = line.mid(2).trimmed();
    } else {
        return false;
    }
    return true;
}

bool LineIsSkippedBesidesAlternation()
{
    const LineFilterState &s = lineFilter();
    const shell::ShellState &sh = shell::state();
    if (!s.ULevels.isEmpty() && !s.ULevels.contains(sh.CurrentLevel))
        return true;
    if (s.ZBlockVariant >= 0 && s.ContentVariant != s.ZBlockVariant)
        return true;
    // "X 2" needs a scale of 2 or more, "X 1" a scale of at most 1; 0 and negative values restrict
    // nothing.
    if (s.XBlockScale > 1 && sh.ScaleFactor < s.XBlockScale)
        return true;
    if (s.XBlockScale == 1 && sh.ScaleFactor > 1)
        return true;
    return s.VBlockValue >= 0 && s.VValue != s.VBlockValue;
}

bool LineIsSkipped() { return LineIsSkippedBesidesAlternation() || lineFilter().PBlockSkip != 0; }

int16_t LeaveAlternationBlock()
{
    const int16_t skip = lineFilter().PBlockSkip;
    writableLineFilter().PBlockSkip = 0;
    return skip;
}

void ResumeAlternationBlock(int16_t savedSkip) { writableLineFilter().PBlockSkip = savedSkip; }

void EndFileConditions()
{
    // Only V and X end here; an open Z, U or P block goes on into the next file read.
    writableLineFilter().VBlockValue = -1;
    writableLineFilter().XBlockScale = -1;
}

void ForgetAlternations() { writableLineFilter().AlternationMemory = {}; }

void ReadFilteredLine(int16_t handle, QString &line)
{
    LineSource &source = lineSource();
    for (;;) {
        int32_t offset = ReaderOffset(handle);
        if (handle < 0 || !source.ReadTextLine(handle, offset, line)) {
            line.clear();
            SetReaderOffset(handle, 0);
            SetReaderAtEnd(handle, true);
            EndFileConditions();
            return;
        }
        SetReaderOffset(handle, offset);
        // Condition lines are applied even inside a skipped block, since otherwise nothing could
        // end it.
        if (ApplyScriptConditionLine(line, offset))
            continue;
        if (!LineIsSkipped())
            return;
    }
}

bool ApplyScriptConditionLine(const QString &line, int32_t offsetAfter)
{
    return ApplyConditionLine(line, offsetAfter, writableLineFilter().PLastSkip);
}

void ChooseAlternation(float probability, int32_t position, int16_t &lastSkip)
{
    LineFilterState &s = writableLineFilter();
    for (AlternationSlot &slot : s.AlternationMemory) {
        if (slot.position != 0 && slot.position == position) {
            // ~ turns 0 into -1 and -1 into 0. The slot is then freed, so a third reading draws
            // afresh.
            s.PBlockSkip = static_cast<int16_t>(~slot.decision);
            lastSkip = s.PBlockSkip;
            slot.position = 0;
            return;
        }
    }
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    const double x = draw(s.random);
    // The draw lies below 1, so 100 per cent or more always keeps the block and a negative number
    // always skips it.
    s.PBlockSkip = x <= probability ? 0 : -1;
    lastSkip = s.PBlockSkip;
    for (AlternationSlot &slot : s.AlternationMemory) {
        if (slot.position == 0) {
            slot.position = position;
            slot.decision = s.PBlockSkip;
            return;
        }
    }
    EndWithMessage(QStringLiteral("Слишком много тестов с чередованием!"), plat::vbCritical);
}

void ReadScriptLine(QString &line)
{
    CallLevelEntry &level = writableEngine().level();
    ReadFilteredLine(level.ScriptHandle, line);
    // Counts calls, not file lines: skipped and condition lines add nothing, the call that meets
    // the end adds one, and the count stops at its maximum instead of overflowing.
    if (level.LinesRead < std::numeric_limits<int32_t>::max())
        ++level.LinesRead;
}

} // namespace script
