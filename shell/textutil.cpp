/*
 * Converts names, commands and colours between the forms used by scripts, files and controls. The
 * functions work independently and hold no changing state; SetButtonColours alone reads the shell
 * state, for the edition number. SpacesToDots, UnderscoresToSpaces and TitleToFileName edit the
 * caller's string and also return it, so a caller that needs the original must copy it first.
 */
#include "shell/textutil.h"

#include "shell/link_markup.h"

#include "platform/text/text.h"
#include "shell/state.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <cmath>

namespace shell {

QString StripLinks(QString text) { return links::stripMarkup(std::move(text)); }

QString SpacesToDots(QString &text)
{
    text.replace(QLatin1Char(' '), QLatin1Char('.'));
    return text;
}

QString UnderscoresToSpaces(QString &text)
{
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return text;
}

QString TitleToFileName(QString &text)
{
    // Without a dot the text comes back unchanged, however long it is. "Show.intro_part_number_7"
    // has 24 characters and becomes "Show_intropart_number_7".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text;
    text[dot] = QLatin1Char('_');
    if (text.size() >= 22) {
        const qsizetype first = text.indexOf(QLatin1Char('_'));
        const qsizetype second = text.indexOf(QLatin1Char('_'), first + 1);
        if (second >= 0)
            text.remove(second, 1);
    }
    return text;
}

QString TransliterateName(const QString &name)
{
    // Built once, on the first call. The two arrays are paired by index, so a letter added to one
    // needs its partner at the same place in the other and a new loop bound.
    static const QHash<QChar, QString> table = [] {
        const char16_t *cyr = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
        const char *lat[] = {"a", "b", "v", "g", "d", "e",  "e",  "zh", "z",  "i",    "j", "k", "l", "m", "n", "o", "p",
                             "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "u", "ia"};
        QHash<QChar, QString> t;
        for (int i = 0; i < 33; ++i)
            t.insert(QChar(cyr[i]), QString::fromLatin1(lat[i]));
        return t;
    }();
    QString out;
    // The table holds small letters, so the name is lowered first. "Яна, 5-й" gives "iana__5-j";
    // hard and soft signs map to nothing and vanish.
    for (const QChar c : plat::lowerCase(name)) {
        if (const auto it = table.constFind(c); it != table.constEnd())
            out += *it;
        else if (c == u'.' || c == u' ' || c == u',')
            out += QLatin1Char('_');
        else
            out += c;
    }
    return out;
}

bool IsIllustratedCommand(const QString &line, int16_t includeVideo)
{
    if (line == QLatin1String("Select"))
        return true;
    // The 15 characters are exactly the length of the quoted prefix, so text may follow it and
    // case does not matter, while "Select" must be the whole line in that case.
    if (plat::lowerCase(line.left(15)) == QStringLiteral("legenda \"выход\""))
        return true;
    return includeVideo != 0 && plat::lowerCase(line.left(6)) == QLatin1String("video ");
}

void SplitRGB(int32_t colour, int16_t &red, int16_t &green, int16_t &blue)
{
    // Floor division, so negative values (system colours) split the same way.
    const int64_t c = colour;
    // For -1 this gives blue -1, green 255 and red 255: flooring keeps red and green within 0 to
    // 255 and leaves the sign in blue.
    const int64_t b = static_cast<int64_t>(std::floor(c / 65536.0));
    const int64_t g = static_cast<int64_t>(std::floor((c - b * 65536) / 256.0));
    blue = static_cast<int16_t>(b);
    green = static_cast<int16_t>(g);
    red = static_cast<int16_t>(c - b * 65536 - g * 256);
}

namespace {
int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
} // namespace

void SetButtonColours(QObject *button)
{
    const int edition = shell::state().EditionNumber;
    if (!button || (edition != 19 && edition != 20))
        return;
    const bool e19 = edition == 19;
    // The order of the calls below matters: BackColorDown, ForeColorOver and ForeColorDown read
    // back a property set just before them.
    auto set = [button](const char *name, const QVariant &value) { button->setProperty(name, value); };
    set("BackColor", e19 ? rgb(246, 158, 12) : rgb(173, 0, 0));
    set("BackColorOver", e19 ? rgb(234, 150, 9) : rgb(153, 0, 0));
    set("BackColorDown", button->property("BackColorOver"));
    set("ForeColor", e19 ? rgb(0, 0, 0) : rgb(255, 255, 255));
    set("ForeColorOver", button->property("ForeColor"));
    set("ForeColorDown", button->property("ForeColorOver"));
    set("ColorLineDownRightOne", e19 ? rgb(176, 119, 0) : rgb(113, 0, 0));
    set("ColorLineDownRightTwo", e19 ? rgb(139, 94, 0) : rgb(93, 0, 0));
    set("ColorLineUpLeftOne", e19 ? rgb(249, 168, 0) : rgb(203, 0, 0));
    set("ColorLineUpLeftTwo", e19 ? rgb(255, 177, 17) : rgb(223, 0, 0));
}

QString BareFileName(const QString &value)
{
    // The colon keeps out a drive prefix such as "C:x". A single dot passes, so "12.txt" is
    // returned, while "a..b" gives an empty string, the same result as an empty value.
    if (value.contains(u'\\') || value.contains(u'/') || value.contains(QLatin1String("..")) || value.contains(u':'))
        return {};
    return value;
}

} // namespace shell
