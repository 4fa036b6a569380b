#pragma once
// In-place sort of fixed-length text records (the glossary's index records).

#include <QString>
#include <cstdint>
#include <vector>

namespace shell {

// Sorts records[1] .. records[count] ascending by UTF-16 code units (no case folding, no
// locale); records[0] and anything behind count stay untouched. A count beyond the array
// is cut to its last element. Quicksort with a median-of-three pivot, straight insertion
// for parts of up to seven records, and a stack of at most 50 pairs of bounds.
// deepestStack (when given) receives the largest number of stack entries in use.
void SortRecords(int16_t count, std::vector<QString> &records, int *deepestStack = nullptr);

} // namespace shell
