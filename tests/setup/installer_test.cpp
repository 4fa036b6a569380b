// The installer form driven by real clicks on temporary course, work and XDG folders, and
// the program group and desktop shortcut it writes.
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/print/printer.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "setup/copying.h"
#include "setup/inst.h"
#include "setup/installer.h"
#include "setup/program_group.h"
#include "shell/course.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/as_owner.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

using namespace setup;

namespace {

// The press and release go to the middle of the widget through Qt's own event handling, so the
// form's click handler has run by the time this returns and the caller can check the result on its
// next line.
void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

// Gives a test a loaded course state for edition 20, a "disc" folder as the course, and XDG,
// desktop and runtime folders below the test's own root, so that no entry or copy lands in the
// real home folder. The shell state and the installer form are shared by the whole process, so
// SetUp sets the state anew and TearDown takes the forms away.
class Installing : public testenv::Test {
protected:
    void SetUp() override
    {
        // These variables have to be set before the code under test asks for its folders; data()
        // and the shortcut paths in the tests repeat the same names.
        qputenv("XDG_DATA_HOME", env.folder("xdg/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", env.folder("xdg/config").toUtf8());
        qputenv("KRONAV_DESKTOP_DIR", env.folder("xdg/desktop").toUtf8());
        qputenv("KRONAV_RUNTIME_FILES_DIR", env.folder("bin").toUtf8());
        // A runtime file here is a small text holding its own name, enough for the copying to be
        // seen without the built programs.
        for (const QString &name : RuntimeFileList())
            env.writeFile(QStringLiteral("bin/") + name, name.toUtf8());
        course = env.folder("disc");
        // Only a path at this point: the folder is not made here, so a test that finds it
        // afterwards knows the installation made it.
        work = env.root() + "/home/KRONAV20";
        shell::ShellState &s = shell::writableState();
        s.EditionNumber = 20;
        // The title and the tables are worked out from EditionNumber, so both calls come after it
        // is set; a test that changes the edition calls the one it needs again.
        shell::SetCourseTitle();
        shell::SetCourseTables();
        s.ProgramFolder = course;
        // With the work folder equal to the course folder the form offers a folder in the home
        // folder instead, as on a first run. Tests that want another one set WORKDIR themselves.
        s.WorkFolder = course;
        InstallSetup();
    }
    void TearDown() override
    {
        // The installer goes first and quietly, so a test that stopped half way at an ASSERT still
        // leaves no form behind for the next one.
        unloadQuietly();
        UnloadFR_Wait();
    }
    // Unloading a first-run Inst ends the program; a test takes the form away without that.
    static void unloadQuietly()
    {
        // "-1" is the tag a finished installation leaves and "0" the one a fresh form has. Setting
        // it by hand makes the unloading look like the end of a completed installation.
        if (InstForm *inst = InstIfLoaded())
            inst->setTag("-1");
        UnloadInst();
    }

    // Reads one key of the edition 20 settings file. The default "<missing>" tells a key that was
    // not written from one written with an empty value.
    QString setting(const char *key) const
    {
        return plat::readProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", key, "<missing>");
    }
    QString data(const QString &relative) const { return env.root() + "/xdg/data/" + relative; }

    QString course, work;
};

// Loads the form anew for three states and reads what it offers, without showing it.
TEST_F(Installing, TheOfferedWorkFolderIsTheOneInUseUnlessItIsTheCourseFolder)
{
    struct Case {
        const char *name;
        int edition;
        bool ownWorkFolder;
        // The last case has a work folder apart from the course and gets it back unchanged. The
        // others get the home folder plus "KRONAV" and the edition, so 19 gives "KRONAV19".
        QString expected;
    };
    const Case cases[] = {
        {"same folders", 20, false, QDir::homePath() + "/KRONAV20"},
        {"same folders, edition 19", 19, false, QDir::homePath() + "/KRONAV19"},
        {"own work folder", 20, true, env.root() + "/elsewhere"},
    };
    for (const Case &c : cases) {
        shell::writableState().EditionNumber = c.edition;
        shell::SetCourseTables();
        // The state has to be complete before Inst() below, because the form takes its texts from
        // it while loading.
        shell::writableState().WorkFolder = c.ownWorkFolder ? env.root() + "/elsewhere" : course;
        InstForm &inst = Inst();
        EXPECT_EQ(inst.WORKDIR->Text(), c.expected) << c.name;
        EXPECT_EQ(inst.CDDIR->Text(), course) << c.name;
        EXPECT_TRUE(inst.Option1->Value()) << c.name;
        // The form is not shown here, so isVisible() would be false for whatever it holds.
        // isVisibleTo() asks whether the field would show if the form did.
        EXPECT_FALSE(inst.TCurdir->isVisibleTo(&inst)) << c.name;
        EXPECT_EQ(inst.Tag(), "0") << c.name;
        // Without this the next turn's Inst() would return the form already loaded, with the texts
        // of the previous case.
        unloadQuietly();
    }
    shell::writableState().EditionNumber = 20;
    shell::SetCourseTables();
    // The caption quotes the size from the edition's tables, so the tables are set again before
    // this new form is loaded.
    EXPECT_EQ(Inst().Option1->Caption(),
              QStringLiteral("Минимальная установка (занимает %1 Мб)").arg(shell::state().MinInstallMB));
}

// Chooses the full installation and gives the course folder itself as the target: the form must
// answer with one critical box and stay open.
TEST_F(Installing, AFullInstallationIntoTheDiscFolderIsRefused)
{
    InstForm &inst = Inst();
    inst.Show();
    // The work folder is typed before the click on Option2, since that click fills the program
    // folder from it.
    inst.WORKDIR->setText(work);
    click(inst.Option2);
    ASSERT_TRUE(inst.Option2->Value());
    EXPECT_TRUE(inst.TCurdir->isVisible());
    EXPECT_EQ(inst.TCurdir->Text(), work) << "filled from the work folder";
    inst.TCurdir->setText(course);
    click(inst.OK);
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, QStringLiteral("Каталоги совпадают!"));
    EXPECT_EQ(env.answers.records()[0].request.style, plat::vbCritical);
    EXPECT_TRUE(inst.isVisible());
    // The refusal comes after the work folder has been stored but before the program folder is: a
    // refused attempt leaves VDIR in the settings and no Currdir.
    EXPECT_EQ(setting("VDIR"), work);
    EXPECT_EQ(setting("Currdir"), "<missing>");
}

// A course whose folder is "ini" in lower case gets no empty "INI" beside it.
TEST_F(Installing, TheCoursesOwnIniFolderIsUsedWhateverItsCase)
{
    env.writeFile("disc/ini/Ico.Ico", "x");
    env.writeFile("disc/Kronav20", "launcher");
    InstForm &inst = Inst();
    inst.Show();
    inst.WORKDIR->setText(work);
    click(inst.OK);
    EXPECT_EQ(inst.Tag(), "-1");
    // Name filters of QDir ignore case unless told otherwise, so "ini" finds "INI" too and the
    // list gives the spelling on the disc. A second folder beside the first would make the list
    // two names long.
    EXPECT_EQ(QDir(course).entryList({"ini"}, QDir::Dirs), QStringList{"ini"});
    // The same filter on the work folder, where the installation makes a folder of its own and
    // spells it "INI".
    EXPECT_EQ(QDir(work).entryList({"ini"}, QDir::Dirs), QStringList{"INI"});
}

// Runs a minimal installation over a disc with section folders and with names that only resemble
// them, then checks the copies, the settings and the menu entries.
TEST_F(Installing, AMinimalInstallationCopiesTheSectionFoldersAndMakesTheGroup)
{
    // "R1" and "r2" are section folders, in either case and with their subfolders. "R1.2" and
    // "Rab" are folders whose names do not fit, "RX" is a plain file, and "main.scr" lies in the
    // root; these must stay behind.
    for (const char *file : {"disc/R1/P1.scr", "disc/R1/sub/pic.bmp", "disc/r2/P2.scr", "disc/R1.2/old.scr",
                             "disc/Rab/x.scr", "disc/INI/Ico.Ico", "disc/main.scr", "disc/RX"})
        env.writeFile(file, "x");
    env.writeFile("disc/Kronav20", "launcher");
    InstForm &inst = Inst();
    inst.Show();
    inst.WORKDIR->setText(work);
    click(inst.OK);
    EXPECT_FALSE(inst.isVisible());
    EXPECT_EQ(inst.Tag(), "-1");
    // A minimal installation that succeeds shows no message box, not even one to say it is done.
    EXPECT_TRUE(env.answers.records().empty());
    // ".kronavia-work" is not on the disc: the installation itself writes it into the work folder.
    for (const char *file : {"R1/P1.scr", "R1/sub/pic.bmp", "r2/P2.scr", ".kronavia-work"})
        EXPECT_TRUE(QFileInfo(work + "/" + file).isFile()) << file;
    // "lib" is absent because this disc has no remover; a minimal installation that brings a
    // remover over makes that folder for its libraries.
    for (const char *gone : {"R1.2", "Rab", "INI/Ico.Ico", "main.scr", "RX", "lib"})
        EXPECT_FALSE(QFileInfo::exists(work + "/" + gone)) << gone;
    EXPECT_TRUE(QFileInfo(work + "/USERS").isDir());
    // The course's own "INI" is used, and no second one is made beside a lower-case "ini".
    EXPECT_EQ(QDir(course).entryList({"ini"}, QDir::Dirs), QStringList{"INI"});
    EXPECT_EQ(setting("VDIR"), work);
    // After a minimal installation the programs are still run from the course folder, so Currdir
    // names the disc and not the work folder.
    EXPECT_EQ(setting("Currdir"), course);
    // Without a printer a printout of this first run is a PDF in the work folder chosen,
    // not in the course's folder (a disc, as often as not).
    EXPECT_EQ(plat::printFolder().toStdString(), work.toStdString());
    EXPECT_TRUE(QFile::exists(data("desktop-directories/kronavia.directory")));
    EXPECT_TRUE(QFile::exists(data("applications/kronavia20-course.desktop")));
    EXPECT_EQ(FR_WaitIfLoaded(), nullptr);
}

// A work folder this account cannot make: "Начать установку" says why and the form stays
// for another folder; nothing is written, copied or made, so the course never starts with
// no work folder. The closed folder of another account is looked at as "nobody".
TEST_F(Installing, AWorkFolderThatCannotBeMadeIsSaidAndTheFormStaysOpen)
{
    env.writeFile("disc/R1/P1.scr", "x");
    env.writeFile("disc/Kronav20", "launcher");
    env.writeFile("plain.txt", "a file");
    // An installation that goes on into the copy ends the program when nothing is copied:
    // that ends this test as failed, not as passed.
    plat::addClosingStep([] {
        std::fprintf(stderr, "the installation went on and ended the program\n");
        std::_Exit(1);
    });
    const QString teacher = env.folder("teacher");
    // The letter takes two bytes in UTF-8, and the count makes the whole path 199 characters long.
    // With a root of 20 characters the name has 178 letters, which is 356 bytes and over the limit
    // of 255.
    const QString longName = env.root() + "/" + QString(199 - env.root().size() - 1, QChar(0x44F));
    // 128 letters are the fewest that pass 255 bytes, which needs a root of at most 70 characters.
    // With a longer root the case would test an ordinary name, so the test stops here.
    ASSERT_GT(longName.size() - env.root().size() - 1, 127) << "the test's folder leaves too few letters";
    struct Case {
        const char *name;
        QString folder;
        QString why;
        bool asAnotherAccount;
    };
    const Case cases[] = {
        {"below a plain file", env.root() + "/plain.txt/KRONAV20",
         "на пути к нему находится файл " + env.root() + "/plain.txt, а не каталог", false},
        {"a name longer than a file system takes", longName, "имя каталога в пути длиннее 255 байт", false},
        {"in another account's closed folder", teacher + "/KRONAV20", "нет доступа к каталогу " + teacher, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only root can take on another account, so this case is left out with a printed note and
        // the others still run.
        if (c.asAnotherAccount && geteuid() != 0) {
            std::printf("[ SKIPPED  ] %s: needs root to look as a second account\n", c.name);
            continue;
        }
        // The records last across the turns, and the check below wants exactly one box from this
        // case.
        env.answers.clear();
        InstForm &inst = Inst();
        inst.Show();
        inst.WORKDIR->setText(c.folder);
        // The box names the folder, the reason found for it and what to do next, so the expected
        // text is put together from the same three parts.
        QString expected = QStringLiteral("Рабочий каталог ") + c.folder + QStringLiteral(" нельзя использовать: ")
                           + c.why + QStringLiteral(". Задайте другой рабочий каталог.");
        // For the long name the text has 16 + 199 + 22 + 36 + 33 = 306 characters; 299 of them
        // stay and the ellipsis makes 300.
        if (expected.size() > 300) // a box cuts a longer line: the long name's advice is cut off
            expected = expected.left(299) + QChar(0x2026);
        // The click and its checks are one function with one result, so the closed folder case can
        // hand the whole of it to asOwnerWith while the other cases call it directly.
        const auto refused = [&] {
            click(inst.OK);
            const auto &boxes = env.answers.records();
            return boxes.size() == 1 && boxes[0].request.text == expected && boxes[0].request.style == plat::vbCritical
                   && inst.isVisible() && inst.Tag() == "0";
        };
        // The folder is closed to other accounts only now, by mode 0700, and the click is then
        // made as an account that does not own it.
        if (c.asAnotherAccount) {
            ::chmod(QFile::encodeName(teacher).constData(), 0700);
            EXPECT_TRUE(testenv::asOwnerWith(env.root(), env.folder("nobodys"), 0700,
                                             env.writeFile("nobodys/file", "x"), 0600, refused));
        } else {
            EXPECT_TRUE(refused()) << (env.answers.records().empty()
                                           ? std::string("no message")
                                           : env.answers.records()[0].request.text.toStdString());
        }
        unloadQuietly();
    }
    // Unlike the refusal of equal folders, this one comes before the work folder is stored, so
    // VDIR is missing as well.
    EXPECT_EQ(setting("VDIR"), "<missing>");
    EXPECT_EQ(setting("Currdir"), "<missing>");
    // Hidden names are listed too, since the marker the installation puts into a work folder
    // begins with a dot.
    EXPECT_EQ(QDir(teacher).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFileInfo::exists(longName));
    EXPECT_FALSE(QFile::exists(data("applications/kronavia20-course.desktop")));
}

// A full installation whose only answer is Cancel: what the first disc held stays copied, but the
// course is not marked as fully installed.
TEST_F(Installing, CancelAtTheFirstDiscPromptKeepsOneDisc)
{
    // The disc mixes files to copy with ones to leave: the installer's own "setup.exe" and
    // "AUTORUN.INF", a folder with a dot in its name, and "deep", a fourth folder level below
    // VIDEO/a/b, one more than the copying goes down.
    for (const char *file : {"disc/Kronav20", "disc/setup.exe", "disc/AUTORUN.INF", "disc/D1.SCR", "disc/R1/P1.scr",
                             "disc/VIDEO/a/b/c.avi", "disc/VIDEO/a/b/deep/d.avi", "disc/old.v2/x"})
        env.writeFile(file, "x");
    const QString program = env.root() + "/home/program";
    // The answer is queued before the click on OK, because the prompt comes up and is answered
    // inside that click.
    env.answers.answer(plat::vbCancel);
    InstForm &inst = Inst();
    inst.Show();
    inst.WORKDIR->setText(work);
    click(inst.Option2);
    inst.TCurdir->setText(program);
    click(inst.OK);
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, QStringLiteral("Установите следующий диск и выберите \"ОК\""));
    EXPECT_EQ(env.answers.records()[0].request.style, plat::vbOKCancel);
    for (const char *file : {"Kronav20", "D1.SCR", "R1/P1.scr", "VIDEO/a/b/c.avi"})
        EXPECT_TRUE(QFileInfo(program + "/" + file).isFile()) << file;
    for (const char *gone : {"setup.exe", "AUTORUN.INF", "VIDEO/a/b/deep", "old.v2"})
        EXPECT_FALSE(QFileInfo::exists(program + "/" + gone)) << gone;
    // The section folders were taken from the program folder before the disc was copied,
    // when it held none.
    EXPECT_FALSE(QFileInfo::exists(work + "/R1"));
    // A full installation puts the runtime files into "lib" of the work folder, not into the
    // program folder.
    for (const QString &name : RuntimeFileList())
        EXPECT_TRUE(QFileInfo(work + "/lib/" + name).isFile()) << name.toStdString();
    // Cancel leaves the mark unset in both places, the settings file and the running state.
    EXPECT_EQ(setting("Full"), "<missing>");
    EXPECT_EQ(shell::state().FullInstall, 0);
    EXPECT_EQ(setting("Currdir"), program);
    // The group and the shortcut name the launcher in the program folder.
    QFile shortcut(env.root() + "/xdg/desktop/" + shell::state().CourseTitle + ".desktop");
    ASSERT_TRUE(shortcut.open(QIODevice::ReadOnly));
    // The line break at the end is part of the check: it shows that no argument follows the
    // launcher's path.
    EXPECT_TRUE(QString::fromUtf8(shortcut.readAll()).contains("Exec=" + program + "/Kronav20\n"));
}

// Whatever is copied, the progress window says so in its headline while it shows.
TEST_F(Installing, EveryCopyWindowOfAnInstallationHasItsHeadline)
{
    env.writeFile("disc/R1/P1.scr", "x");
    // With a remover on the disc the minimal run copies it and its libraries as well, so those
    // copies are watched too.
    env.writeFile("disc/Lib/remover", "remover");
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "minimal");
        // The folders of the previous turn are removed and the program folder is set back to the
        // disc, so both turns start alike.
        QDir(env.root() + "/home").removeRecursively();
        shell::writableState().ProgramFolder = course;
        QSet<QString> headlines;
        // The hook runs whenever the code under test lets events through, which is how the test
        // sees the progress window in the middle of a copy. A caption counts only while the window
        // shows.
        env.clock.onDoEvents = [&] {
            if (FR_WaitForm *wait = FR_WaitIfLoaded(); wait && wait->isVisible())
                headlines << wait->Label1->Caption();
        };
        InstForm &inst = Inst();
        inst.Show();
        inst.WORKDIR->setText(work);
        if (full) {
            env.answers.answer(plat::vbCancel); // the next disc's prompt
            click(inst.Option2);
            inst.TCurdir->setText(env.root() + "/home/program");
        }
        click(inst.OK);
        // The hook holds a reference to this turn's set, so it must be gone before the set is.
        env.clock.onDoEvents = nullptr;
        // The set keeps different captions once, so the joined text equals the sentence only if
        // the window was seen and had no other headline, not even an empty one for a moment.
        EXPECT_EQ(QStringList(headlines.values()).join(u'|').toStdString(), "Ждите. Идет копирование файлов...");
        unloadQuietly();
    }
}

// With the one-disc layout there is no prompt for a next disc, so the single box is the completion
// message, and the "Full" setting stays unwritten.
TEST_F(Installing, ACourseOnOneDiscEndsWithTheCompletionMessage)
{
    env.writeFile("disc/D3.SCR", "x");
    shell::writableState().OneDiscLayout = true;
    InstForm &inst = Inst();
    inst.Show();
    inst.WORKDIR->setText(work);
    click(inst.Option2);
    inst.TCurdir->setText(env.root() + "/home/program");
    click(inst.OK);
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, QStringLiteral("Полная установка завершена."));
    EXPECT_TRUE(QFileInfo(env.root() + "/home/program/D3.SCR").isFile());
    EXPECT_EQ(setting("Full"), "<missing>");
}

// Nobody cancels here, so the installation goes through its further discs, and only then is the
// full mark written.
TEST_F(Installing, FurtherDiscsAreCopiedAfterTheirPromptAndMarkTheInstallationFull)
{
    env.writeFile("disc/D1.SCR", "x");
    int prompts = 0;
    env.answers.onMessage = [&](const plat::MessageRequest &) {
        // The next disc goes into the drive while the prompt is up.
        ++prompts;
        // The first prompt raises the counter to 1 and writes "D2.SCR", the second writes
        // "D3.SCR", and so on. Files that arrive this late can reach the program folder only by a
        // copy made after the prompt.
        env.writeFile(QStringLiteral("disc/D%1.SCR").arg(prompts + 1), "x");
    };
    InstForm &inst = Inst();
    inst.Show();
    inst.WORKDIR->setText(work);
    click(inst.Option2);
    inst.TCurdir->setText(env.root() + "/home/program");
    click(inst.OK);
    // One prompt for a further disc and no box besides: a message at the end would raise the
    // counter too.
    EXPECT_EQ(prompts, shell::state().ExtraDiscCount);
    for (int d = 1; d <= 4; ++d)
        EXPECT_TRUE(QFileInfo(env.root() + QStringLiteral("/home/program/D%1.SCR").arg(d)).isFile()) << d;
    // "-1" is the true value in the settings file, and the running state gets the same, so the
    // course knows of it without a restart.
    EXPECT_EQ(setting("Full"), "-1");
    EXPECT_EQ(shell::state().FullInstall, -1);
}

// Opened from the running course, the form offers the full installation only, and leaving it must
// not end the program as it does on a first run.
TEST_F(Installing, FromTheTeacherPanelExitOnlyClosesTheForm)
{
    setup::services().ShowFullInstallation();
    InstForm *inst = InstIfLoaded();
    ASSERT_NE(inst, nullptr);
    EXPECT_TRUE(inst->isVisible()) << "shown without modality: the call has returned";
    EXPECT_FALSE(inst->Option1->isEnabled());
    EXPECT_TRUE(inst->Option2->Value());
    EXPECT_TRUE(inst->TCurdir->isVisible());
    click(inst->Command1);
    EXPECT_FALSE(inst->isVisible());
    // The plain unloading is used on purpose, without the tag that unloadQuietly() sets: if this
    // form ended the program, the test would end here.
    UnloadInst(); // the program goes on
    EXPECT_EQ(InstIfLoaded(), nullptr);
}

// The first run's installer as the start-up reaches it: the form is seen with its choices,
// and an installation returns to the start-up with the form gone.
TEST_F(Installing, TheFirstRunInstallsThroughTheShownForm)
{
    env.writeFile("disc/R1/P1.scr", "x");
    QImage shot;
    // RunInstaller() does not return until the form is done with, so the user's part is played
    // from inside its event loop by this hook.
    env.clock.onDoEvents = [&] {
        InstForm *inst = InstIfLoaded();
        // The picture doubles as the mark that the hook has done its work. It is taken before the
        // click, so events let through during the copy find it set and do not click OK a second
        // time.
        if (!inst || !inst->isVisible() || !shot.isNull())
            return;
        shot = inst->grab().toImage();
        inst->WORKDIR->setText(work);
        click(inst->OK);
    };
    setup::services().RunInstaller();
    env.clock.onDoEvents = nullptr;
    EXPECT_EQ(InstIfLoaded(), nullptr);
    EXPECT_TRUE(QFileInfo(work + "/R1/P1.scr").isFile());
    // An empty picture would mean the hook did not see the form, and the pixel counts below would
    // say nothing.
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/inst.png"));
    // Text where the options, the explanation and the buttons are; none where the hidden
    // program folder would be.
    auto dark = [&](double left, double top, double width, double height) {
        // Counts dark pixels in a rectangle given in twips, 15 to a pixel. Option1 at 120, 1440
        // with size 6200 by 300 covers columns 8 to 420 and rows 96 to 115. The picture's own size
        // limits both loops.
        int n = 0;
        for (int y = int(top / 15); y < int((top + height) / 15) && y < shot.height(); ++y)
            for (int x = int(left / 15); x < int((left + width) / 15) && x < shot.width(); ++x)
                n += QColor(shot.pixel(x, y)).lightness() < 90 ? 1 : 0;
        return n;
    };
    // The limits are far below what real text gives, so another font does not upset them, yet a
    // blank area fails.
    EXPECT_GT(dark(120, 1440, 6200, 300), 40) << "Option1";
    EXPECT_GT(dark(120, 1800, 6200, 300), 40) << "Option2";
    EXPECT_GT(dark(120, 2220, 6200, 1380), 200) << "Label1";
    EXPECT_GT(dark(600, 3720, 2400, 420), 30) << "OK";
    EXPECT_EQ(dark(120, 540, 6300, 330), 0) << "the program folder shows only for a full installation";
}

// Clicks the exit button on the first run's form. The program must end with code 0 and not return
// to the start-up.
TEST_F(Installing, LeavingTheFirstRunInstallerEndsTheProgram)
{
    // The block runs in a child process, so its exit does not take the test program along. Should
    // RunInstaller() return, the block ends without an exit and the test fails.
    EXPECT_EXIT(
        {
            env.clock.onDoEvents = [] {
                if (InstForm *inst = InstIfLoaded(); inst && inst->isVisible())
                    click(inst->Command1);
            };
            setup::services().RunInstaller();
            std::fprintf(stderr, "went on\n");
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- program group

// An Exec value read back by the desktop entry rules: string escapes, then arguments
// split at blanks outside quotes, backslash escapes inside quotes, "%%" as "%".
QStringList parseExec(const QString &value)
{
    // First pass, the string escapes. A folder "$HOME" in quotes is written with two backslashes
    // before the dollar sign; this pass leaves one, and the second pass takes that one away.
    QString s;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            // An escaped character other than n, t, r or s stands for itself, which covers the
            // doubled backslash.
            s += n == u'n'   ? QChar(u'\n')
                 : n == u't' ? QChar(u'\t')
                 : n == u'r' ? QChar(u'\r')
                 : n == u's' ? QChar(u' ')
                             : n;
        } else {
            s += value[i];
        }
    }
    QStringList args;
    QString cur;
    // "any" says that an argument has begun, apart from whether it has text: an empty pair of
    // quotes gives an empty argument, while several blanks in a row give none.
    bool inQuotes = false, any = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A backslash is an escape only between quotes; outside them it is kept as an ordinary
        // character.
        if (inQuotes) {
            if (c == u'\\' && i + 1 < s.size())
                cur += s[++i];
            else if (c == u'"')
                inQuotes = false;
            else
                cur += c;
        } else if (c == u'"') {
            inQuotes = any = true;
        } else if (c == u' ') {
            if (any)
                args << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // The last argument has no blank after it to close it.
    if (any)
        args << cur;
    // Percent signs come last, on the finished arguments, so they have no part in the splitting.
    for (QString &a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

// Gives the value of the first line that begins with the name and "=", whatever group it is in.
// The "=" keeps "Name" from matching "Name[ru]". A file that cannot be opened and a key that is
// absent give different texts, so a failed comparison shows which it was.
QString key(const QString &file, const QString &name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "<no file>";
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (line.startsWith(name + u'='))
            return line.mid(name.size() + 1);
    return "<missing>";
}

// Puts the same four files into both the course and the work folder; the entries must name the
// ones in the work folder.
TEST_F(Installing, ItemsComeFromTheWorkFolderFirst)
{
    const QString own = env.folder("work");
    shell::writableState().WorkFolder = own;
    for (const char *name : {"Kronav20", "Readme.rtf", "Metod.rtf", "remover"}) {
        env.writeFile(QStringLiteral("disc/") + name, "x");
        env.writeFile(QStringLiteral("work/") + name, "x");
    }
    setup::services().CreateProgramShortcuts();
    setup::services().CreateProgramShortcuts(); // a rerun writes the same files
    const QString apps = data("applications/");
    // Four entries after two runs: the second run replaced files and added none.
    EXPECT_EQ(QDir(apps).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(parseExec(key(apps + "kronavia20-course.desktop", "Exec")), QStringList{own + "/Kronav20"});
    EXPECT_EQ(key(apps + "kronavia20-course.desktop", "Name"), shell::state().CourseTitle);
    // Documents are started through "xdg-open" with the file as its argument, while the launcher
    // is started directly.
    EXPECT_EQ(parseExec(key(apps + "kronavia20-readme.desktop", "Exec")),
              (QStringList{"xdg-open", own + "/Readme.rtf"}));
    EXPECT_EQ(key(apps + "kronavia20-readme.desktop", "Name"), QStringLiteral("Прочти Меня"));
    EXPECT_EQ(key(apps + "kronavia20-metod.desktop", "Name"), QStringLiteral("Методические рекомендации для учителей"));
    EXPECT_EQ(key(apps + "kronavia20-remover.desktop", "Name"),
              QStringLiteral("Удаление программы ''") + shell::state().CourseTitle + "''");
    EXPECT_EQ(key(data("desktop-directories/kronavia.directory"), "Name"), QStringLiteral("Кронавия"));
    const QString shortcut = env.root() + "/xdg/desktop/" + shell::state().CourseTitle + ".desktop";
    EXPECT_EQ(parseExec(key(shortcut, "Exec")), QStringList{own + "/Kronav20"});
    // "Path" is the folder the program is started in, so the launcher runs from the work folder.
    EXPECT_EQ(key(shortcut, "Path"), own);
    EXPECT_TRUE(QFileInfo(shortcut).isExecutable());
    // Only the launcher gets a shortcut on the desktop; the documents and the remover stay in the
    // menu.
    EXPECT_EQ(QDir(env.root() + "/xdg/desktop").entryList(QDir::Files).size(), 1);
}

// An item is made only for a file that exists. With just the Readme on the disc there is one entry
// and an empty desktop folder, and the menu itself is still written.
TEST_F(Installing, WithoutALauncherThereIsNoCourseItemAndNoShortcut)
{
    env.writeFile("disc/Readme.rtf", "x");
    setup::services().CreateProgramShortcuts();
    EXPECT_EQ(QDir(data("applications")).entryList(QDir::Files), QStringList{"kronavia20-readme.desktop"});
    EXPECT_TRUE(QDir(env.root() + "/xdg/desktop").isEmpty());
    EXPECT_TRUE(QFile::exists(env.root() + "/xdg/config/menus/applications-merged/kronavia.menu"));
}

// The edition reaches the remover as the argument "#18" and the entry as part of its file name, so
// two editions can have their entries side by side.
TEST_F(Installing, TheRemoverItemNamesItsEdition)
{
    shell::writableState().EditionNumber = 18;
    shell::SetCourseTitle();
    env.writeFile("disc/remover", "x");
    setup::services().CreateProgramShortcuts();
    const QString exec = key(data("applications/kronavia18-remover.desktop"), "Exec");
    // "#" is a reserved character in an Exec line and has to stand in quotes. This looks at the
    // raw value, since parseExec() takes the quotes away.
    EXPECT_TRUE(exec.endsWith("\"#18\"")) << exec.toStdString();
    EXPECT_EQ(parseExec(exec), (QStringList{course + "/remover", "#18"}));
}

// A disc that keeps its programs in "Lib" (scripts/run-disc.sh lays it out so), or a
// program started without the disc's remover: the installation leaves the remover in the
// work folder with the libraries it runs on, and the group's item starts it there with the
// edition. One in the root of the course folder stays the one the item starts.
TEST_F(Installing, TheRemoverItemStartsTheRemoverTheInstallationLeft)
{
    struct Case {
        const char *name;
        bool full;
        const char *removerAt; // under the root
        // The folder the item must start the remover from: the work folder if the installation
        // brought it there, or the disc if it was in its root.
        const char *itemFolder;
    };
    const Case cases[] = {
        {"minimal, the disc's Lib", false, "disc/Lib/remover", "home/KRONAV20"},
        {"full, the disc's Lib", true, "disc/Lib/remover", "home/KRONAV20"},
        {"minimal, beside the program", false, "bin/remover", "home/KRONAV20"},
        {"minimal, the disc's root", false, "disc/remover", "disc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The copies and entries of the previous case go first, or a remover left in the work
        // folder could pass for this case's.
        QDir(env.root() + "/home").removeRecursively();
        QDir(env.root() + "/xdg").removeRecursively();
        shell::writableState().ProgramFolder = course;
        // The content names the case, so the comparison below shows which remover was copied and
        // not just that one is there.
        const QString remover = env.writeFile(c.removerAt, QByteArray("remover of ") + c.name);
        InstForm &inst = Inst();
        inst.Show();
        inst.WORKDIR->setText(work);
        if (c.full) {
            env.answers.answer(plat::vbCancel); // the next disc's prompt
            click(inst.Option2);
            inst.TCurdir->setText(env.root() + "/home/program");
        }
        click(inst.OK);
        const QString item = data("applications/kronavia20-remover.desktop");
        const QString started = env.root() + '/' + c.itemFolder + "/remover";
        EXPECT_EQ(parseExec(key(item, "Exec")).join(u' ').toStdString(), (started + " #20").toStdString());
        EXPECT_EQ(key(item, "Path").toStdString(), (env.root() + '/' + c.itemFolder).toStdString());
        QFile file(started);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == QByteArray("remover of ") + c.name);
        // The remover in the work folder finds its libraries in the work folder's "lib",
        // on a computer that has them nowhere else.
        if (QString(c.itemFolder) == "home/KRONAV20") {
            // The size is checked as well as the presence: QFileInfo gives 0 for a missing file
            // and for an empty one.
            for (const QString &library : RemoverLibraryList())
                EXPECT_TRUE(QFileInfo(work + "/lib/" + library).size() > 0) << library.toStdString();
        }
        // The cases keep the remover in different places, and one left behind could be found
        // before the next case's own.
        QFile::remove(remover);
        unloadQuietly();
    }
}

// A course folder with blanks, quotes, "%" and shell characters: every entry passes the
// validator, each Exec parsed by the entry rules gives the program and its arguments
// exactly, and GLib (the desktops built on it) loads every application entry with that
// command line.
TEST_F(Installing, FolderNamesCannotChangeTheCommandsAndEveryEntryIsValid)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        << "desktop-file-validate is missing: apt-get install desktop-file-utils";
    const QString folder = env.folder(QStringLiteral("Курс 20, \"нов\" $HOME %x )] `a` 'b'"));
    // The work folder takes the difficult name while the disc stays empty, so the entries can only
    // point into it.
    shell::writableState().WorkFolder = folder;
    for (const char *name : {"Kronav20", "Readme.rtf", "Metod.rtf", "remover"}) {
        const QString path = env.writeFile(QStringLiteral("%1/%2").arg(QFileInfo(folder).fileName(), name), "x");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    setup::services().CreateProgramShortcuts();
    const QString apps = data("applications/");
    // With such a folder name the command begins with "env" and the program's path becomes its
    // argument, unlike the plain folders above, where the path itself comes first.
    const QStringList course{"env", folder + "/Kronav20"}, remover{"env", folder + "/remover", "#20"};
    EXPECT_EQ(parseExec(key(apps + "kronavia20-course.desktop", "Exec")), course);
    EXPECT_EQ(parseExec(key(apps + "kronavia20-metod.desktop", "Exec")),
              (QStringList{"xdg-open", folder + "/Metod.rtf"}));
    EXPECT_EQ(parseExec(key(apps + "kronavia20-remover.desktop", "Exec")), remover);
    const QString shortcut = env.root() + "/xdg/desktop/" + shell::state().CourseTitle + ".desktop";
    EXPECT_EQ(parseExec(key(shortcut, "Exec")), course);
    EXPECT_EQ(key(shortcut, "Path"), folder);
    QStringList files = {shortcut, data("desktop-directories/kronavia.directory")};
    for (const QString &f : QDir(apps).entryList(QDir::Files))
        files << apps + f;
    for (const QString &file : files) {
        QProcess p;
        p.start("desktop-file-validate", {file});
        ASSERT_TRUE(p.waitForFinished(30000));
        // Both outputs are joined because the validator can print a warning and still exit with 0;
        // the text is searched for that below.
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << file.toStdString() << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains("error")) << out.toStdString();
        EXPECT_FALSE(out.contains("warning")) << out.toStdString();
    }
    // GLib's own reader: Debian's python3 with its GObject bindings, each argument on a line.
    const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    for (const QString &file : {shortcut, apps + "kronavia20-course.desktop", apps + "kronavia20-remover.desktop"}) {
        QProcess p;
        // The script loads the entry with GLib, turns "%%" into "%" as a desktop does when
        // starting it, splits the command by GLib's shell rules and prints the arguments. An entry
        // GLib refuses makes the script fail, which the exit code shows.
        p.start(python, {"-c",
                         "import sys, gi\ngi.require_version('Gio', '2.0')\nfrom gi.repository import Gio, GLib\n"
                         "a = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
                         "print('\\n'.join(GLib.shell_parse_argv(a.get_commandline().replace('%%', '%'))[1]))",
                         file});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        ASSERT_EQ(p.exitCode(), 0) << "GLib refused " << file.toStdString() << "\n"
                                   << err.toStdString() << "(needs python3-gi and gir1.2-glib-2.0)";
        // The print ends with a line break, which would otherwise add an empty last argument.
        const QStringList argv = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(argv, file.contains("remover") ? remover : course) << file.toStdString();
    }
}

// Every application entry names an icon the desktop can show: the course's own icon, put
// into the user's icon theme as a 48 x 48 picture, for the course, its shortcut and its
// remover; the document icon for the two documents; the generic application icon where the
// course has no icon. The entries stay valid, and the remover takes the icon away.
TEST_F(Installing, EveryEntryNamesAnIconThatIsInstalled)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        << "desktop-file-validate is missing: apt-get install desktop-file-utils";
    const QString apps = data("applications/");
    const QString themed = data("icons/hicolor/48x48/apps/kronavia20.png");
    // The turn with the icon comes first, so the second one also shows that nothing of it is
    // carried over once the folders are cleared.
    for (const bool ownIcon : {true, false}) {
        SCOPED_TRACE(ownIcon ? "a course with its icon" : "a course without one");
        QDir(env.root() + "/xdg").removeRecursively();
        QFile::remove(course + "/ini/Ico.Ico");
        QDir().mkpath(course + "/ini");
        if (ownIcon) {
            ASSERT_TRUE(QFile::copy(KRONAV_SOURCE_DIR "/demo/course/ini/Ico.Ico", course + "/ini/Ico.Ico"));
        }
        for (const char *name : {"Kronav20", "Readme.rtf", "Metod.rtf", "remover"})
            env.writeFile(QStringLiteral("disc/") + name, "x");
        setup::services().CreateProgramShortcuts();
        // Without a course icon the entries fall back to a general name from the icon theme, so
        // they still name something a desktop can draw.
        const QString courseIcon = ownIcon ? "kronavia20" : "applications-other";
        const QString shortcut = env.root() + "/xdg/desktop/" + shell::state().CourseTitle + ".desktop";
        const QMap<QString, QString> expected = {{apps + "kronavia20-course.desktop", courseIcon},
                                                 {apps + "kronavia20-remover.desktop", courseIcon},
                                                 {shortcut, courseIcon},
                                                 {apps + "kronavia20-readme.desktop", "x-office-document"},
                                                 {apps + "kronavia20-metod.desktop", "x-office-document"}};
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            EXPECT_EQ(key(it.key(), "Icon"), it.value()) << it.key().toStdString();
            QProcess p;
            p.start("desktop-file-validate", {it.key()});
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_EQ(p.exitCode(), 0) << it.key().toStdString() << "\n"
                                       << (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
        }
        // The themed picture exists exactly when the course has an icon; the fallback writes none.
        EXPECT_EQ(QFileInfo::exists(themed), ownIcon);
        if (!ownIcon)
            continue;
        // The picture is the course's: the same colours as Ico.Ico scaled to the theme's size.
        const QImage icon(themed, "PNG");
        // The loops below read 48 by 48 pixels, so another size has to stop the test here.
        ASSERT_EQ(icon.size(), QSize(48, 48));
        QImage source(course + "/ini/Ico.Ico");
        ASSERT_FALSE(source.isNull());
        source =
            source.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
        // A pixel differs if its red, green and blue are off by more than 24 in sum, which leaves
        // room for another way of scaling. Of the 2304 pixels more than 576 must be opaque and
        // fewer than 115 may differ.
        int opaque = 0, differing = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const QRgb a = icon.pixel(x, y), b = source.pixel(x, y);
                opaque += qAlpha(a) == 255;
                differing +=
                    std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
            }
        EXPECT_GT(opaque, 48 * 48 / 4) << "the installed icon is empty";
        EXPECT_LT(differing, 48 * 48 / 20) << "the installed icon is not the course's";
        icon.scaled(192, 192).save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/course_icon.png"));
    }
}

// The full installation's copy of the programs stands alone: the files it copies, laid
// out in a folder of their own, load our libraries from there and nothing from the build.
TEST(InstalledCopy, LoadsOurLibrariesFromItsOwnFolder)
{
    // A plain TEST without the fixture: it takes the real built programs, not the small text files
    // that SetUp writes.
    const QString build = QStringLiteral(KRONAV_BINARY_DIR);
    const QMap<QString, QString> built = {{"kronav32", build + "/bin/kronav32"},
                                          {"Kronavru", build + "/bin/Kronavru"},
                                          {"libkronavia.so", build + "/lib/libkronavia.so"},
                                          {"libblkcode32.so", build + "/blkcode/libblkcode32.so"},
                                          {"libkronavia_media.so", build + "/lib/libkronavia_media.so"},
                                          {"libkronavia_net.so", build + "/lib/libkronavia_net.so"},
                                          {"libkronavia_print.so", build + "/lib/libkronavia_print.so"},
                                          {"libkronavia_zip.so", build + "/lib/libkronavia_zip.so"}};
    const QStringList copied = RuntimeFileList();
    // Compared as sets, in both directions: a file added to RuntimeFileList() without a place in
    // this map fails here, and so does one taken from the list but left in the map.
    EXPECT_EQ(QSet<QString>(copied.begin(), copied.end()), QSet<QString>(built.keyBegin(), built.keyEnd()));
    QTemporaryDir lib;
    for (auto it = built.begin(); it != built.end(); ++it)
        ASSERT_TRUE(QFile::copy(it.value(), lib.filePath(it.key()))) << it.value().toStdString();
    for (const char *program : {"kronav32", "Kronavru", "libkronavia.so", "libkronavia_media.so", "libkronavia_net.so",
                                "libkronavia_print.so", "libkronavia_zip.so"}) {
        // ldd shows where the loader would find the libraries of the copied file, without a course
        // being started.
        QProcess ldd;
        ldd.start("ldd", {lib.filePath(program)});
        ASSERT_TRUE(ldd.waitForFinished(30000));
        const QString out = QString::fromUtf8(ldd.readAllStandardOutput());
        for (const QString &ours : {QStringLiteral("libkronavia.so"), QStringLiteral("libblkcode32.so")}) {
            // A library is not looked for in its own output, nor in that of a file that does not
            // use it. The blank after the name matches how ldd ends a name.
            if (ours == program || !out.contains(ours + " "))
                continue;
            EXPECT_TRUE(out.contains(ours + " => " + lib.filePath(ours))) << program << "\n" << out.toStdString();
        }
        // A path into the build tree would mean the copy works only on the computer it was built
        // on.
        EXPECT_FALSE(out.contains(build + "/")) << program << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains("not found")) << program << "\n" << out.toStdString();
    }
}

} // namespace
