#pragma once
// Condition lines: the P, Z, V, X and U lines of scripts and course texts that decide
// which of the following lines are read at all. One state object serves every reader of
// the program (scripts, course texts, exercise definitions) and carries over from file to
// file; it also holds the memory of alternation decisions, keyed by the byte offset
// after the P line alone.

#include <QString>
#include <array>
#include <cstdint>
#include <random>

namespace script {

struct AlternationSlot {
    int32_t position = 0; // offset right after the P line; 0 = free slot
    int16_t decision = 0; // skip decision taken there (-1 = block skipped)
};

struct LineFilterState {
    int16_t ContentVariant = 0; // the variant Z blocks are compared with
    int16_t ZBlockVariant = -1; // variant of the current Z block, -1 = none
    int16_t VValue = 0;         // the value V blocks are compared with
    int16_t VBlockValue = -1;   // value of the current V block, -1 = none
    int16_t XBlockScale = -1;   // scale condition of the current X block, -1 = none
    QString ULevels;            // level characters of the current U block, "" = all
    int16_t PBlockSkip = 0;     // -1 while the current alternation block is skipped
    int16_t PLastSkip = 0;      // last random decision of the script reader

    static constexpr int kAlternationSlots = 250;
    std::array<AlternationSlot, kAlternationSlots> AlternationMemory{};

    // The run's random generator: uniform draws from 0 to 1.
    std::mt19937 random{std::random_device{}()};

    // Start values of every field and an empty memory (start-up).
    void reset();
};

const LineFilterState &lineFilter();

// Seeds the generator of the alternations (start-up seeds it from the clock; tests fix it).
void SeedAlternation(uint32_t seed);

// Reads the next line of the file that passes every condition, consuming the condition
// lines. At the end of the file: an empty line, the handle's offset 0 and end flag -1, and
// the V and X conditions end. The handle's offset is the shell's LineReaderOffsets entry.
void ReadFilteredLine(int16_t handle, QString &line);

// Applies a condition line (true) or leaves any other line alone (false). offsetAfter is
// the read offset right after the line; lastSkip the caller's own last alternation
// decision (the script reader passes PLastSkip, the exercise definition reader its own).
bool ApplyConditionLine(const QString &line, int32_t offsetAfter, int16_t &lastSkip);
// The same with the script reader's own last decision (PLastSkip), for a reader of script
// lines outside the script (the full-text search).
bool ApplyScriptConditionLine(const QString &line, int32_t offsetAfter);

// True when the current conditions skip an ordinary line.
bool LineIsSkipped();
// The same without the alternation block: the level, scale, variant and value conditions.
bool LineIsSkippedBesidesAlternation();

// Out of the current alternation block: its skip decision is given back, so that a reader
// with P blocks of its own (the exercise definitions) can resume it afterwards.
int16_t LeaveAlternationBlock();
void ResumeAlternationBlock(int16_t savedSkip);
// The V and X conditions end with the file they stand in.
void EndFileConditions();
// The alternation decisions of earlier readings are forgotten (a new start).
void ForgetAlternations();

// Decides an alternation block taken with the given probability (0 to 1) at the line
// whose following offset is position: a second reading of the same line gives the
// opposite decision. Sets PBlockSkip and lastSkip. Ends the program when the memory is
// full.
void ChooseAlternation(float probability, int32_t position, int16_t &lastSkip);

// Reads the next line of the current level's script through the condition lines and
// counts it in LinesRead. At the end of the file: an empty line and the end flag set.
void ReadScriptLine(QString &line);

} // namespace script
