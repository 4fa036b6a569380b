/*
 * Keeps a control's saved settings as an ordered list of key and value pairs and turns stored
 * values back into the types the control uses. Reading, setting and writing go through indexOf,
 * which keeps each key to one entry. Writing first asks equalsDefault whether the value need be
 * kept at all, so a reader must pass the same default to get an omitted value back. The free
 * functions below accept real typed values as well as text.
 */
#include "controls/tovrelbutton/propertybag.h"

#include "platform/text/text.h"

namespace tovrel {

qsizetype PropertyBag::indexOf(const QString &key) const
{
    // A plain scan, which also keeps the storing order that keys() returns.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PropertyBag::read(const QString &key, const QVariant &def) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? def : m_items[i].second;
}

void PropertyBag::set(const QString &key, const QVariant &value)
{
    const qsizetype i = indexOf(key);
    // An existing key keeps its place in the list and its first spelling in lower case; only the
    // value changes.
    if (i < 0)
        m_items.append({key.toLower(), value});
    else
        m_items[i].second = value;
}

void PropertyBag::write(const QString &key, const QVariant &value, const QVariant &def)
{
    if (equalsDefault(value, def)) {
        // Skipping the write is not enough: an entry left from an earlier write would be read back
        // in place of the default.
        const qsizetype i = indexOf(key);
        if (i >= 0)
            m_items.removeAt(i);
        return;
    }
    set(key, value);
}

bool PropertyBag::contains(const QString &key) const { return indexOf(key) >= 0; }

QStringList PropertyBag::keys() const
{
    QStringList out;
    for (const auto &item : m_items)
        out << item.first;
    return out;
}

static bool isEmptyValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return !v.toBool();
    case QMetaType::QString:
        return v.toString().isEmpty();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble() == 0;
    default:
        return false;
    }
}

bool PropertyBag::equalsDefault(const QVariant &value, const QVariant &def)
{
    if (!def.isValid())
        return isEmptyValue(value);
    // Pictures are compared by content after conversion, so a value of another type can still
    // match a Picture default.
    if (value.typeId() == qMetaTypeId<Picture>() || def.typeId() == qMetaTypeId<Picture>())
        return toPicture(value) == toPicture(def);
    return value == def;
}

bool toBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Other text counts by its leading number, so "-1" is true and "0" is false.
        return plat::leadingNumber(t) != 0;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.isValid() && value.toLongLong() != 0;
}

int32_t toLong(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        QString t = value.toString().trimmed();
        // "&H8000000F&" loses its prefix and closing "&", parses as 8000000F, and the cast keeps
        // those bits as -2147483633. Text that is not valid hexadecimal gives 0.
        if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
            t = t.mid(2);
            if (t.endsWith(u'&'))
                t.chop(1);
            return static_cast<int32_t>(t.toUInt(nullptr, 16));
        }
        return plat::textToLong(t);
    }
    // Colours arrive as unsigned values with the top bit set; keep the bits.
    return static_cast<int32_t>(static_cast<uint32_t>(value.toLongLong()));
}

QFont toFont(const QVariant &value, const QFont &fallback)
{
    if (value.typeId() == QMetaType::QFont)
        return value.value<QFont>();
    return fallback;
}

Picture toPicture(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<Picture>())
        return value.value<Picture>();
    if (value.typeId() == QMetaType::QImage)
        return Picture::bitmap(value.value<QImage>());
    // Text is taken as a file name, so converting a value may read from disk.
    if (value.typeId() == QMetaType::QString)
        return Picture::load(value.toString());
    return Picture();
}

} // namespace tovrel
