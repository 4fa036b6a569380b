/*
 * Gives each test of the fixture a course folder with three pictures, a work folder and an empty
 * work in the script editor. SetUp fills the shared shell state first and then installs the works,
 * opens the stage and takes the editor from FR_Script; TearDown unloads the editor and takes the
 * hooks back out. Tests then drive the editor through row() and menu(), and read the outcome from
 * the recorded messages and from the paths the opener collected. The free functions look inside
 * what was exported: two run the unzip program, and one judges a picture by sampling its pixels.
 */
#include "tests/works/illustrated_helpers.h"

#include "shell/writable_state.h"
#include "works/works_editor.h"

#include "platform/forms/form.h"
#include "platform/print/printer.h"
#include "platform/runtime/shellopen.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace works;

namespace worktest {

void IllustratedWork::SetUp()
{
    shell::ShellState &s = shell::writableState();
    s.ProgramFolder = env.folder(QStringLiteral("course"));
    s.WorkFolder = env.folder(QStringLiteral("work"));
    s.ScrambledFiles = false;
    s.ScaleFactor = 1;
    // Both sizes are the 640 x 480 of picture() times 15, so 9600 by 7200; the picture slots below
    // are laid out with the same values.
    s.BasePicWidth = 640 * 15;
    s.BasePicHeight = 480 * 15;
    s.FontCourier = QStringLiteral("Liberation Mono");
    s.FontTimes = QStringLiteral("Liberation Serif");
    s.FontArial = QStringLiteral("Liberation Sans");
    script::ResetPlayerDefaults();
    picture(QStringLiteral("Black.pcx"), Qt::black);
    picture(QStringLiteral("red.bmp"), QColor(220, 30, 30));
    picture(QStringLiteral("blue.bmp"), QColor(30, 30, 220));
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    for (plat::FxLabel *slot : photo.PictureSlots())
        slot->Move(0, 0, s.BasePicWidth, s.BasePicHeight);
    photo.Show();
    env.answers.clear(); // the course has no mark icons: their messages are not what is tested
    plat::setPrintFolder(env.folder(QStringLiteral("print")));
    plat::setPrintToPdfOnly(true);
    // The opener reads openerWorks at the moment of the call, so a test can make a later opening
    // fail by setting it to false.
    plat::setWrittenFileOpener([this](const QString &path) {
        opened << path;
        return openerWorks;
    });
    InstallWorks();
    works::services().ShowScript();
    ed = &FR_Script();
    ed->StartEmptyWork();
    QApplication::processEvents();
}

void IllustratedWork::TearDown()
{
    QDir::setCurrent(QDir::tempPath()); // the walk left the course folder current; it goes now
    UnloadScriptEditor();
    // The opener holds a pointer to this fixture, so it has to be taken out before the fixture is
    // destroyed.
    plat::setWrittenFileOpener(nullptr);
    plat::setPrintFolder(QString());
    plat::destroyHost();
}

void IllustratedWork::picture(const QString &name, QColor colour)
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(colour);
    // The format is given explicitly, so the bytes are PNG whatever the name ends in, as with
    // Black.pcx.
    ASSERT_TRUE(img.save(env.folder(QStringLiteral("course")) + QLatin1Char('/') + name, "PNG"));
}

void IllustratedWork::row(int r, const QString &link, const QString &text)
{
    ed->grid().setLink(r, link);
    ed->grid().setCell(r, 1, text);
}

void IllustratedWork::menu(const char *name, int index)
{
    // Items that share an object name are told apart by their Index property. An action without
    // that property reads as index 0.
    for (QAction *a : ed->findChildren<QAction *>())
        if (a->objectName() == QLatin1String(name) && a->property("Index").toInt() == index) {
            // Triggering a disabled action does nothing, so without this check a test would go on
            // as if the command had run.
            ASSERT_TRUE(a->isEnabled()) << name << index;
            a->trigger();
            return;
        }
    FAIL() << "no menu item " << name << index;
}

QStringList IllustratedWork::messages() const { return env.answers.texts(); }

void IllustratedWork::expectRestored() const
{
    // These are EXPECT checks, so one run reports each piece of state that was left changed.
    EXPECT_FALSE(stage::illustrationMode());
    EXPECT_FALSE(stage::launchedFromWindow());
    EXPECT_EQ(script::engine().LinkPlaybackSave, 0);
    EXPECT_EQ(script::playerStyle().TextFontBold, 0);
    EXPECT_FALSE(lecture::FR_Photo().isEnabled());
    EXPECT_EQ(QDir::currentPath(), QDir(shell::state().ProgramFolder).absolutePath());
}

QByteArray unzipEntry(const QString &archive, const QString &entry)
{
    QProcess p;
    QString pattern = entry; // unzip reads names as patterns: "[Content_Types]" is a bracket set
    pattern.replace(QLatin1Char('['), QStringLiteral("\\[")).replace(QLatin1Char(']'), QStringLiteral("\\]"));
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, pattern});
    p.waitForFinished(30000);
    // An entry that is present but has no bytes gives the same empty result as one that was not
    // found.
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

QStringList zipEntries(const QString &archive)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool mostly(const QImage &image, QColor colour)
{
    if (image.isNull())
        return false;
    // Looks at one pixel in 64: a 640 x 480 picture gives 80 x 60 = 4800 samples, and more than
    // 3840 of them must match. A channel matches when it differs by at most 39.
    int hits = 0, all = 0;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8, ++all) {
            const QColor c = image.pixelColor(x, y);
            hits += std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                    && std::abs(c.blue() - colour.blue()) < 40;
        }
    return hits * 10 > all * 8;
}

} // namespace worktest
