#pragma once
// The texts of the journal's tips: which discs hold a section, and a cell's tip (the
// section's title, its paragraphs and, on a course of several discs, its discs).

#include <QString>

namespace journal {

// "Диск <k>" or "Диски <k> и <k + 1>" for section n (1..9) of the current edition.
QString SectionDiscText(int section);
// The tip of a section's cell, lines joined by CR; sets CurrentSection (the title is
// read through it).
QString SectionCellTip(int section);

} // namespace journal
