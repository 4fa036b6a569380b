#pragma once
// The order of sorted lists: what a sorted list or combo box keeps, and every list that
// must keep the same order (the person index).

#include <QString>

namespace plat {

// Russian collation without regard to case, so "Ёлкин" stands among the "Е" names, not
// after "Я". Negative, 0 or positive like QString::compare.
int compareListText(const QString &a, const QString &b);

} // namespace plat
