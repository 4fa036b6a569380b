#pragma once
// The installers of five fonts and three video and sound codecs that the course disc
// carries: offered on "Да" when the computer lacks what they install, each at most once a
// run of the start program.

#include <QString>
#include <QStringList>

namespace startprog {

class FR_StartForm;

struct InstallerOffer {
    QString installer;    // below the program folder
    QString face;         // a font offer: the family that must be there
    QStringList decoders; // a codec offer: GStreamer element factories, any one will do
    QString question;
};
// The eight offers in the order they are made (slots 0 to 7).
const QList<InstallerOffer> &InstallerOffers();

// True when the font database, with the families the platform stands in for design names,
// has exactly this family (letter case counts).
bool FontPresent(const QString &face);
// True when the media back end has this decoder (a GStreamer element factory). False when
// GStreamer cannot be loaded.
bool DecoderPresent(const QString &factory);

// Makes the offers not yet answered whose installer is on the disc and whose font or codec
// is missing. True when the user accepted one: its installer was started and the start form
// is usable again (the next "Да" goes on with the next offer); false when all were passed.
bool MakeInstallerOffers(FR_StartForm &start);

} // namespace startprog
