/*
 * Drives ExecuteLink and LookUpInDictionary from outside and checks what they leave behind: calls
 * to the URL opener, recorded messages, the clipboard, the current folder and the cursor. A fake
 * opener set by the link test takes the place of the desktop, so no browser starts. The dictionary
 * tests write the program's command into the settings first and then look a word up. A small shell
 * script plays the dictionary and reports its arguments through a file.
 */
#include "platform/runtime/shellopen.h"
#include "shell/links.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "tests/tools/testenv.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QThread>

using namespace shell;

namespace {

class Links : public testenv::Test {
protected:
    void SetUp() override { folderBefore = QDir::currentPath(); }
    void TearDown() override
    {
        // The opener set by a test captures that test's locals by reference, so it must be gone
        // before the next test runs.
        plat::setUrlOpener(nullptr);
        QDir::setCurrent(folderBefore);
    }
    void setDictionary(const QString &command) { ASSERT_TRUE(WriteIni(kDictionaryKey, command)); }
    QString folderBefore;
};

TEST_F(Links, ExecuteLinkOpensOnlyWebAndMailAddresses)
{
    const struct {
        QString target;
        bool desktopOpens;
        bool handedOver;
        // In the last three rows desktopOpens has no effect: the opener is not called for them,
        // and the user sees no message either.
        QString message; // empty: none
    } cases[] = {
        {QStringLiteral("https://example.org/kronavia"), true, true, {}},
        {QStringLiteral("mailto:teacher@example.org"), true, true, {}},
        {QStringLiteral("http://example.org/page"), false, true,
         QStringLiteral("frmAbout::ExecuteLink|0|Ошибка при открытии ссылки http://example.org/page\r\n\r\n1155|1")},
        {QStringLiteral("C:\\Course\\doc\\ukaz.doc"), true, false, {}},
        {QStringLiteral("file:///bin/sh"), true, false, {}},
        {QStringLiteral("\\ini\\run.exe"), true, false, {}},
    };
    for (const auto &c : cases) {
        QStringList opened;
        plat::setUrlOpener([&](const QString &url) {
            opened << url;
            // Checked inside the callback because the hourglass is up during the call; after
            // ExecuteLink returns the cursor must be back to none.
            EXPECT_NE(QGuiApplication::overrideCursor(), nullptr); // the hourglass is up
            return c.desktopOpens;
        });
        env.answers.clear();
        ExecuteLink(c.target);
        EXPECT_EQ(opened.size(), c.handedOver ? 1 : 0) << c.target.toStdString();
        ASSERT_EQ(env.answers.records().size(), c.message.isEmpty() ? 0u : 1u) << c.target.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(env.answers.records()[0].line(), c.message);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(Links, WithoutADictionaryProgramTheUserIsToldToStartOne)
{
    const QString elsewhere = env.folder(QStringLiteral("elsewhere"));
    QDir::setCurrent(elsewhere);
    // The empty command writes no setting, so it has to come first: the second pass leaves its
    // path in the settings.
    for (const QString &command : {QString(), QStringLiteral("/no/such/dictionary --popup")}) {
        if (!command.isEmpty())
            setDictionary(command);
        env.answers.clear();
        LookUpInDictionary(QStringLiteral("опричнина"));
        ASSERT_EQ(env.answers.records().size(), 1u);
        EXPECT_EQ(env.answers.records()[0].line(),
                  QStringLiteral("Кронавия|16|Сначала надо запустить программу Lingvo 7.0 (www.lingvo.ru)|1"));
        // The word reaches the clipboard even when no program could be started.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("опричнина"));
        EXPECT_EQ(QDir(QDir::currentPath()), QDir(elsewhere));
    }
}

TEST_F(Links, TheDictionaryProgramGetsTheWordAsOneArgumentWithoutAShell)
{
    // A stand-in dictionary that writes its arguments, one a line, beside itself.
    const QString dir = env.folder(QStringLiteral("my dict"));
    // The script writes args.tmp and then renames it, so once args.txt exists its content is
    // complete.
    const QString script = env.writeFile(QStringLiteral("my dict/dict.sh"),
                                         "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                                         "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // The folder name has a blank, hence the quotes around the path in the setting.
    setDictionary(QStringLiteral("\"") + script + QStringLiteral("\" --popup"));
    QDir::setCurrent(env.folder(QStringLiteral("elsewhere")));

    // A word that begins like an option stays the word.
    const QString word = QStringLiteral("--help Ёж; touch pwned $(id)");
    LookUpInDictionary(word);
    EXPECT_TRUE(env.answers.records().empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), word);
    EXPECT_EQ(QDir(QDir::currentPath()), QDir(env.folder(QStringLiteral("elsewhere"))));

    QFile out(dir + QStringLiteral("/args.txt"));
    QElapsedTimer waited;
    waited.start();
    // The lookup may return before the script has finished, so the file is polled for up to ten
    // seconds.
    while (!out.exists() && waited.elapsed() < 10000)
        QThread::msleep(10);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The "--" before the word ends the options, so a word starting with "--help" arrives as plain
    // text.
    EXPECT_EQ(QString::fromUtf8(out.readAll()), QStringLiteral("--popup\n--\n") + word + QStringLiteral("\n"));
    // Had a shell read the word, its "touch pwned" would have left this file in the current
    // folder.
    EXPECT_FALSE(QFile::exists(env.folder(QStringLiteral("elsewhere")) + QStringLiteral("/pwned")));
}

} // namespace
