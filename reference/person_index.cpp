#include "reference/person_index.h"

#include <array>

namespace {

// The year forms, tried in this order when no worded form opens the bracket.
constexpr std::array<const char16_t *, 10> kYearForms = {
    u" (1", u" (9", u" (8", u" (7", u" (6", u" (5", u" (4", u" (3", u" (2", u" (?"};

}  // namespace

int16_t FindLifeDates(const QString &text) {
    // Only the first bracket of a line can hold a person's life dates: names carry none.
    const qsizetype s = text.indexOf(QStringLiteral(" ("));
    if (s < 0 || s >= INT16_MAX) return 0;
    const qsizetype close = text.indexOf(QStringLiteral("). "), s);
    if (close < 0) return 0;
    const QStringView at = QStringView(text).mid(s);
    for (const char *worded : {"р.", "годы жизни не известны)", "ум."}) {
        if (at.mid(2).startsWith(QString::fromUtf8(worded))) return int16_t(s + 1);
    }
    bool yearForm = false;
    for (const char16_t *form : kYearForms) {
        if (at.startsWith(QStringView(form))) {
            yearForm = true;
            break;
        }
    }
    if (!yearForm) return 0;
    const qsizetype dash = text.indexOf(u'-', s);
    if (dash < 0 || dash > close || dash - s > 12 || close - dash > 12) return 0;
    return int16_t(s + 1);
}

bool PersonNameLess(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}
