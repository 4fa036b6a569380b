/*
 * Sorts by looping over bounds instead of recursing: a pass either finishes a short part by
 * insertion and pops the next pair of bounds, or splits the part around a pivot, pushes the longer
 * side and goes on with the other. The loop ends when a short part is done and the stack is empty.
 */
#include "shell/sortrecords.h"

#include "platform/text/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {

namespace {
bool greater(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) > 0; }
bool less(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; }
} // namespace

void SortRecords(int16_t count, std::vector<QString> &records, int *deepestStack)
{
    auto &a = records;
    // An empty vector gives -1 here; with fewer than two records the first pass moves nothing and
    // ends the loop.
    int n = std::min<int>(count, static_cast<int>(a.size()) - 1);
    // Entries 1..100. The shorter part is always sorted first and the longer one waits,
    // so the stack holds at most 2 * log2(n) entries: 30 for 32767 records.
    std::array<int, 101> stack{};
    int top = 0;
    int deepest = 0;
    int l = 1;
    int r = n;
    for (;;) {
        if (r - l < 7) {
            for (int j = l + 1; j <= r; ++j) {
                QString v = std::move(a[j]);
                int i = j - 1;
                while (i >= l && greater(a[i], v)) {
                    a[i + 1] = std::move(a[i]);
                    --i;
                }
                a[i + 1] = std::move(v);
            }
            if (top == 0)
                break;
            r = stack[top];
            l = stack[top - 1];
            top -= 2;
            continue;
        }
        // Bounds 1 and 8 give 4.5, which rounds to the even 4.
        const int k = static_cast<int>(plat::roundHalfEven((l + r) / 2.0));
        std::swap(a[k], a[l + 1]);
        // These three exchanges leave a[l] <= a[l + 1] <= a[r], so the scans below stop at the
        // ends without testing bounds.
        if (greater(a[l], a[r]))
            std::swap(a[l], a[r]);
        if (greater(a[l + 1], a[r]))
            std::swap(a[l + 1], a[r]);
        if (greater(a[l], a[l + 1]))
            std::swap(a[l], a[l + 1]);
        int i = l + 1;
        int j = r;
        const QString v = a[l + 1];
        for (;;) {
            do
                ++i;
            while (less(a[i], v));
            do
                --j;
            while (greater(a[j], v));
            if (j < i)
                break;
            std::swap(a[i], a[j]);
        }
        // The pivot lands in its final place j, which leaves l..j-1 and i..r to sort.
        a[l + 1] = std::move(a[j]);
        a[j] = v;
        top += 2;
        deepest = std::max(deepest, top);
        if (r - i + 1 >= j - l) {
            stack[top] = r;
            stack[top - 1] = i;
            r = j - 1;
        } else {
            stack[top] = j - 1;
            stack[top - 1] = l;
            l = i;
        }
    }
    if (deepestStack)
        *deepestStack = deepest;
}

} // namespace shell
