#pragma once
// The person file "\ini\person.TXT": which lines open an entry (FindLifeDates) and the one
// order of the person names, shared by the hidden person list and every person window's
// name combo so that a position in one is the same position in the other.

#include <QString>
#include <cstdint>

// The 1-based position of the blank that opens the life dates of a name line, 0 when the
// line opens no entry. The life dates count only where they open the line's first bracket
// and are closed by "). " on the same line, so a biography sentence that mentions
// " (р." or " (ум." after another bracket, or without the closing "). ", stays text.
int16_t FindLifeDates(const QString &text);

// The order of person names: case-insensitive, as the sorted list box orders; equal names
// keep the order they were added in (callers sort stably).
bool PersonNameLess(const QString &a, const QString &b);
