#pragma once
// A work replayed on the real lecture stage: course pictures (black, red, blue) in a laid
// out picture frame, the editor with a work, printouts to PDF and exports whose opening is
// recorded instead of handed to the desktop.

#include "tests/tools/testenv.h"
#include "works/fr_script.h"

#include <QColor>
#include <QImage>
#include <QStringList>

namespace worktest {

class IllustratedWork : public testenv::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 640 x 480 picture of one colour in the course folder.
    void picture(const QString &name, QColor colour);
    // Fills row r of the editor's work.
    void row(int r, const QString &link, const QString &text);
    // Triggers an item of the editor's menu by its name and index, as a click does.
    void menu(const char *name, int index);
    // The texts of the message boxes shown so far.
    QStringList messages() const;

    // The stage, flags and folder as an export or printout must leave them.
    void expectRestored() const;

    works::FR_ScriptForm *ed = nullptr;
    QStringList opened; // files handed to the desktop
    bool openerWorks = true;
};

// One entry of a zip archive (unzip -p); empty when it is not there.
QByteArray unzipEntry(const QString &archive, const QString &entry);
// The entry names of a zip archive in their order (unzip -Z1).
QStringList zipEntries(const QString &archive);
// True when a picture's pixels are, on the whole, of this colour.
bool mostly(const QImage &image, QColor colour);

} // namespace worktest
