// Every link of the demo course, read from its files by the link reader of the window that
// shows it, leads where it says: its pictures, scripts, documents, terms, persons and years
// are in the course, a reference command with a target also opens its window (or the
// window that shows the link goes there itself), and its commands run without a "not
// found" message or a disc prompt. The viewer's "Прослушать лекцию" finds the script of
// every numbered entry, and the background of pictures shown outside a lecture is there.

#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"

#include "platform/forms/picture.h"
#include "platform/text/text.h"
#include "script/command_line.h"
#include "script/dispatcher.h"
#include "script/replay.h"
#include "shell/folders.h"
#include "shell/link_markup.h"
#include "shell/state.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

using namespace script;

namespace {

using scripttest::calls;

const QString kDemo = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");

QStringList demoLines(const QString &contentPath)
{
    const QString path = shell::FindFile(contentPath);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return plat::fromCp1251(f.readAll()).split(QStringLiteral("\r\n"));
}

// A file of the demo that holds links, the reader of the window that shows it, and the
// command word that window follows itself (the glossary goes to a term of its own, the
// persons window to a person).
struct Source {
    const char *file;
    shell::links::LinkReaderRules rules;
    const char *ownWord;
};

const Source kSources[] = {
    {"\\ini\\p1.TXT", shell::links::kLinkedTextReader, ""},         // the album in the viewer
    {"\\ini\\R1.TXT", shell::links::kLinkedTextReader, ""},         // the lecture texts in the viewer
    {"\\ini\\dop1.txt", shell::links::kLinkedTextReader, ""},       // additional texts
    {"\\ini\\therm.ini", shell::links::kLinkedTextReader, "Therm"}, // the glossary
    {"\\ini\\person.TXT", shell::links::kLinkedTextReader, "Pers"}, // persons
    {"\\ini\\hronolog.txt", shell::links::kChronologyReader, ""},   // chronology
    {"\\P1\\Doc.txt", shell::links::kDocumentReader, ""},           // documents
    {"\\ini\\check1.ini", shell::links::kQuestionReader, ""},       // test hints
    {"\\ini\\check100.ini", shell::links::kQuestionReader, ""},
    {"\\P1\\P1.SCR", shell::links::kCaptionReader, ""}, // picture captions
};

struct Link {
    QString where; // file and line, for the failure message
    QString command;
    QString ownWord;
};

QList<Link> demoLinks()
{
    QList<Link> out;
    for (const Source &s : kSources) {
        const QStringList lines = demoLines(QString::fromUtf8(s.file));
        EXPECT_FALSE(lines.isEmpty()) << s.file;
        for (qsizetype n = 0; n < lines.size(); ++n)
            for (qsizetype a = lines[n].indexOf(QLatin1String("<a")); a >= 0;
                 a = lines[n].indexOf(QLatin1String("<a"), a + 2)) {
                const shell::links::Markup m = shell::links::readMarkup(lines[n], a, s.rules);
                if (m.kind == shell::links::Markup::Link)
                    out << Link{QStringLiteral("%1:%2").arg(QString::fromUtf8(s.file)).arg(n + 1), m.command.trimmed(),
                                QString::fromUtf8(s.ownWord)};
            }
    }
    return out;
}

// The first field of every line of a file that begins with `pattern`'s capture.
QStringList names(const QString &file, const QString &pattern)
{
    QStringList out;
    const QRegularExpression re(pattern);
    for (const QString &line : demoLines(file))
        if (const auto m = re.match(line); m.hasMatch())
            out << m.captured(1);
    return out;
}

// What a piece names that the course must hold; "" when it holds it.
QString missingTarget(const QString &piece)
{
    const QString word = ScriptLineWord(piece);
    const QString rest = piece.mid(word.size()).trimmed();
    const QString first = rest.section(u',', 0, 0).trimmed();
    if (rest.isEmpty())
        return QString();
    if (QRegularExpression(QStringLiteral("^Pic[0-9]?$|^Phon$|^Wav$|^Video$")).match(word).hasMatch())
        return shell::FindFile(first).isEmpty() ? first : QString();
    if (word == QLatin1String("Call"))
        return shell::FindFile(first + QStringLiteral(".SCR")).isEmpty() ? first : QString();
    if (word == QLatin1String("Therm")) {
        const QStringList terms = names(QStringLiteral("\\ini\\therm.ini"), QStringLiteral("^[0-9]+,[^,]*,([^,]+),"));
        for (const QString &t : rest.split(u'+'))
            if (!terms.contains(t.trimmed()))
                return t;
        return QString();
    }
    if (word == QLatin1String("Pers"))
        return names(QStringLiteral("\\ini\\person.TXT"), QStringLiteral("^([^'(][^(]*?) \\(")).contains(rest)
                   ? QString()
                   : rest;
    if (word == QLatin1String("Hron"))
        return names(QStringLiteral("\\ini\\hronolog.txt"), QStringLiteral("^([0-9]+)")).contains(first) ? QString()
                                                                                                         : first;
    if (word == QLatin1String("Doc") || word == QLatin1String("Dop")) {
        if (shell::FindFile(first).isEmpty())
            return first;
        const QStringList documents = names(first, QStringLiteral("^ДОКУМЕНТ ([0-9]+)"));
        for (const QString &n : rest.section(u',', 1).split(u';', Qt::SkipEmptyParts))
            if (!documents.contains(n.trimmed()))
                return QStringLiteral("ДОКУМЕНТ ") + n.trimmed();
    }
    return QString();
}

class DemoLinks : public scripttest::ScriptTest {
protected:
    DemoLinks()
    {
        shell::writableState().ProgramFolder = kDemo;
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        shell::writableState().FullInstall = 1; // the course lies on the disk: a missing script asks for no disc
    }
};

TEST_F(DemoLinks, EveryLinkOfTheDemoLeadsWhereItSays)
{
    const QList<Link> all = demoLinks();
    ASSERT_GE(all.size(), 40);
    const QStringList openers = {"Therm", "Pers", "Dop", "Doc", "Hron"};
    for (const Link &link : all) {
        if (link.command.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
            continue; // a web address: the document window hands it to the desktop
        const QStringList pieces = SplitCommandList(link.command);
        ASSERT_FALSE(pieces.isEmpty()) << link.where.toStdString();
        const QString lastWord = ScriptLineWord(pieces.last());
        // A reference command with a target only aims its panel button: the link must open
        // the window as well, unless the window showing it goes there itself.
        if (openers.contains(lastWord) && pieces.last() != lastWord && lastWord != link.ownWord)
            ADD_FAILURE() << link.where.toStdString() << ": " << link.command.toStdString() << " opens nothing";
        for (const QString &piece : pieces) {
            EXPECT_FALSE(IsUnknownCommand(piece)) << link.where.toStdString() << ": " << piece.toStdString();
            const QString missing = missingTarget(piece);
            EXPECT_TRUE(missing.isEmpty()) << link.where.toStdString() << ": " << piece.toStdString() << " names "
                                           << missing.toStdString() << ", which the course lacks";
        }
        // Run as the engine runs it; a choice item would wait for the pupil's click.
        calls().clear();
        env.answers.clear();
        for (const QString &piece : pieces)
            if (ScriptLineWord(piece) != QLatin1String("Select"))
                ExecCommand(piece);
        EXPECT_TRUE(env.answers.texts().isEmpty())
            << link.where.toStdString() << ": " << env.answers.texts().join(u'|').toStdString();
        EXPECT_TRUE(calls().filter(QStringLiteral("not opened")).isEmpty()) << link.where.toStdString();
        if (openers.contains(lastWord) && lastWord != link.ownWord) {
            EXPECT_TRUE(calls().contains(QStringLiteral("Show%1()").arg(lastWord)))
                << link.where.toStdString() << ": " << calls().join(u'|').toStdString();
        }
    }
}

TEST_F(DemoLinks, EveryFileOfTheDemoThatHoldsLinksIsWalked)
{
    QStringList walked;
    for (const Source &s : kSources)
        walked << QString::fromUtf8(s.file).toLower();
    QDirIterator it(kDemo, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QRegularExpression(QStringLiteral("\\.(pic|wav|avi|bmp|png|pcx|ico|rtf|hsp|rft)$"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(path)
                .hasMatch())
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = plat::fromCp1251(f.readAll());
        if (!QRegularExpression(QStringLiteral("<a[^>]+>[^<]*</a>")).match(text).hasMatch())
            continue;
        const QString content = path.mid(kDemo.size()).replace(u'/', u'\\').toLower();
        EXPECT_TRUE(walked.contains(content)) << content.toStdString() << " holds links that no row walks";
    }
}

// "Прослушать лекцию" on an entry "#1.2" of the album or the lecture text calls \P1\P1_2.
TEST_F(DemoLinks, TheViewersListenItemFindsTheScriptOfEveryNumberedEntry)
{
    int entries = 0;
    for (const char *file : {"\\ini\\p1.TXT", "\\ini\\R1.TXT"})
        for (const QString &line : demoLines(QString::fromUtf8(file))) {
            const auto m = QRegularExpression(QStringLiteral("^#([0-9]+)\\.([0-9]+)")).match(line);
            if (!m.hasMatch())
                continue;
            ++entries;
            const QString script = QStringLiteral("\\P%1\\P%1_%2").arg(m.captured(1), m.captured(2));
            // A missing script would ask for the course's disc again and again.
            ASSERT_FALSE(shell::FindFile(script + QStringLiteral(".SCR")).isEmpty())
                << script.toStdString() << " is missing";
            calls().clear();
            env.answers.clear();
            ExecCommand(QStringLiteral("Call ") + script);
            EXPECT_EQ(calls()
                          .filter(QRegularExpression(QStringLiteral("^level [0-9]+ opened ")
                                                     + QRegularExpression::escape(script) + u'$'))
                          .size(),
                      1)
                << calls().join(u'|').toStdString();
            EXPECT_TRUE(env.answers.texts().isEmpty())
                << script.toStdString() << ": " << env.answers.texts().join(u'|').toStdString();
        }
    EXPECT_GE(entries, 7);
}

TEST_F(DemoLinks, TheBackgroundOfPicturesOutsideALectureIsABlack640x480Picture)
{
    const QString path = shell::FindFile(QStringLiteral("\\Black.pcx"));
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const plat::PictureFile picture = plat::decodePicture(f.readAll());
    ASSERT_EQ(picture.error, 0) << picture.errorText.toStdString();
    EXPECT_EQ(picture.image.size(), QSize(640, 480));
    for (const QPoint p : {QPoint(0, 0), QPoint(320, 240), QPoint(639, 479)})
        EXPECT_EQ(picture.image.pixel(p), qRgb(0, 0, 0));
}

} // namespace
