/*
 * Gives a test its own folders, clock and message answers, plus helpers that write input files and
 * read PDF text. While an Environment exists, environment variables point below its folder and the
 * platform uses its clock and answers; its destructor takes all this back.
 */
#include "tests/tools/testenv.h"

#include "platform/state/program_state.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace testenv {

Environment::Environment()
{
    const auto point = [this](const char *name, const QString &relative) {
        // Whether the variable was set is kept beside its value, since an unset variable and an
        // empty one read the same but must be restored differently.
        m_previous.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, folder(relative).toUtf8());
    };
    point("KRONAV_WINDOWS_DIR", QStringLiteral("windows"));
    point("KRONAV_SYSTEM_DIR", QStringLiteral("system"));
    point("KRONAV_TEMP_DIR", QStringLiteral("temp"));
    // Program groups and desktop shortcuts go into the test's tree, never the user's menus.
    point("XDG_DATA_HOME", QStringLiteral("xdg/data"));
    point("XDG_CONFIG_HOME", QStringLiteral("xdg/config"));
    point("KRONAV_DESKTOP_DIR", QStringLiteral("xdg/desktop"));
    plat::resetProgramState();
    plat::setRuntime(&clock);
    plat::setMessageSink(&answers);
}

Environment::~Environment()
{
    // The platform holds plain pointers to this object's clock and answers, so they are withdrawn
    // before those are destroyed.
    plat::setMessageSink(nullptr);
    plat::setRuntime(nullptr);
    plat::resetProgramState();
    // The folders go with the test: what runs after it (Qt writing its own settings at exit)
    // must not make them again.
    for (const Previous &p : m_previous) {
        if (p.set)
            qputenv(p.name, p.value);
        else
            qunsetenv(p.name);
    }
}

QString Environment::folder(const QString &relative) const
{
    const QString path = m_dir.path() + u'/' + relative;
    QDir().mkpath(path);
    return path;
}

QString Environment::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString path = m_dir.path() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

QString Environment::writeText(const QString &relative, const QString &text) const
{
    QString crlf = text;
    // Folding to "\n" first keeps an existing "\r\n" from becoming "\r\r\n"; "a\r\nb\nc" ends up
    // with "\r\n" in both places.
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    return writeFile(relative, plat::toCp1251(crlf));
}

QByteArray savedAsUnicode(const QString &text, bool littleEndian, bool marked)
{
    QByteArray out;
    if (marked)
        out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        // U+0416 splits into low 16 and high 04, stored as 16 04 in little-endian order and 04 16
        // otherwise.
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // An empty list comes back both when pdftotext cannot be started and when it takes over 20
    // seconds.
    if (!p.waitForFinished(20000))
        return {};
    // pdftotext ends each page with a form feed, so two pages split into three parts and the blank
    // last one is dropped.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace testenv
