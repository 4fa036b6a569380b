#pragma once
// The store a container keeps a control's description in: keys with values, compared
// without regard to letter case. A form fills one when it places a control and hands it
// to the control's readProperties; writeProperties fills one when the form saves (or
// copies) the control. A value equal to its default is never written.

#include "controls/tovrelbutton/picture.h"

#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace tovrel {

class PropertyBag {
public:
    // The value under key, or def when the key is absent.
    QVariant read(const QString &key, const QVariant &def = {}) const;
    // Stores value under key, or leaves the key out when the value equals def.
    void write(const QString &key, const QVariant &value, const QVariant &def = {});
    // Stores a value unconditionally (a form filling the bag from its description).
    void set(const QString &key, const QVariant &value);
    bool contains(const QString &key) const;
    // Keys in lower case, in the order they were first stored.
    QStringList keys() const;
    bool isEmpty() const { return m_items.isEmpty(); }

    // The store's rule for "equal to the default": an invalid (empty) default equals
    // False, 0 and "" as well as another empty value.
    static bool equalsDefault(const QVariant &value, const QVariant &def);

private:
    qsizetype indexOf(const QString &key) const;
    QList<QPair<QString, QVariant>> m_items;
};

// Stored values as the control reads them. Text from a form description is accepted
// too: "True"/"False"/"-1"/"0" for flags, decimal or "&H...&" for numbers and colours,
// a file name for a picture.
bool toBool(const QVariant &value);
int32_t toLong(const QVariant &value);
QFont toFont(const QVariant &value, const QFont &fallback);
Picture toPicture(const QVariant &value);

} // namespace tovrel
