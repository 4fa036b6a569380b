// Every program of the system, run as a user types it with "--help" or "-h": its usage on
// standard output and the end with 0, with no display to open and nothing made in the
// home, the XDG folders, the temporary folder or the current folder.
#include "tests/tools/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace {

struct Program {
    const char *name;
    QStringList forms; // command-line forms its usage must name
};

// A program's usage may name another program's commands: Kronav20 must introduce itself by its own
// name but show a Kronavru command line.
const Program kPrograms[] = {
    {"kronav32", {"kronav32 '*КАТАЛОГ#20'", "kronav32 W#20", "--help, -h"}},
    {"Kronavru", {"Kronavru '*КАТАЛОГ#20'", "Kronavru W#20", "Kronavru UW#20", "Kronavru U#20", "--help, -h"}},
    {"Kronav20", {"Kronavru '*<свой каталог>/#20'", "--help, -h"}},
    {"remover", {"remover #20", "remover Exit#20", "--help, -h"}},
    {"kronrun", {"kronrun --content <folder>", "--help, -h"}},
};

// Everything in the folders (they were made empty).
QStringList madeIn(const QString &root, const QStringList &folders)
{
    QStringList made;
    for (const QString &folder : folders) {
        // Hidden and system entries count too, so a dot file or a broken link left behind is
        // found, at whatever depth.
        QDirIterator it(root + u'/' + folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            made << it.next();
    }
    return made;
}

TEST(Usage, EveryProgramAnswersHelpOnStandardOutputWithoutADisplayOrAFolderMade)
{
    // These are the places a program might write to; each is handed to it below through the
    // environment or as its current folder.
    const QStringList own = {"home", "config", "data", "cache", "state", "runtime", "tmp", "cwd"};
    for (const Program &program : kPrograms)
        for (const char *ask : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(program.name) + " " + ask);
            // A new environment for each run, so that whatever one run leaves behind is not blamed
            // on the next.
            testenv::Environment env;
            for (const QString &folder : own)
                env.folder(folder);
            // Qt warns on standard error when the runtime folder is open to others, and the test
            // expects standard error to stay empty.
            QFile::setPermissions(env.root() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            // The names are copied into a list first, so removing entries inside the loop is
            // harmless. Dropping the QT_ variables matters as well: a platform such as offscreen
            // inherited from the test run would hide a program's need for a display.
            for (const QString &key : e.keys())
                if (key.startsWith("KRONAV_") || key.startsWith("XDG_") || key.startsWith("QT_"))
                    e.remove(key);
            for (const char *key : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
                e.remove(key);
            // Set only after the clean-up above, which would otherwise remove the XDG_ entries
            // again.
            e.insert("HOME", env.root() + "/home");
            e.insert("XDG_CONFIG_HOME", env.root() + "/config");
            e.insert("XDG_DATA_HOME", env.root() + "/data");
            e.insert("XDG_CACHE_HOME", env.root() + "/cache");
            e.insert("XDG_STATE_HOME", env.root() + "/state");
            e.insert("XDG_RUNTIME_DIR", env.root() + "/runtime");
            e.insert("TMPDIR", env.root() + "/tmp");
            QProcess p;
            p.setProcessEnvironment(e);
            p.setWorkingDirectory(env.root() + "/cwd");
            p.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/") + program.name, {ask});
            // A failure here leaves the whole test, so the programs after a hanging one are not
            // tried; QProcess kills the child when it is destroyed.
            ASSERT_TRUE(p.waitForFinished(60000)) << "still running";
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QString err = QString::fromUtf8(p.readAllStandardError());
            // The exit code means something only after a normal exit, so a crash is ruled out
            // first.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
            // Either language is accepted for the opening word, but the program's own name must
            // follow it.
            EXPECT_TRUE(out.startsWith(QStringLiteral("Использование: ") + program.name)
                        || out.startsWith(QStringLiteral("usage: ") + program.name))
                << out.toStdString();
            for (const QString &form : program.forms)
                EXPECT_TRUE(out.contains(form)) << "no " << form.toStdString() << " in\n" << out.toStdString();
            EXPECT_EQ(err, QString());
            // Comparing the joined paths instead of a count makes a failure list what was made.
            EXPECT_EQ(madeIn(env.root(), own).join(u'\n').toStdString(), "");
        }
}

} // namespace
