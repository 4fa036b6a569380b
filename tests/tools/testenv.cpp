#include "tests/tools/testenv.h"

#include "platform/files/paths.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/program_state.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace testenv {

Environment::Environment()
{
    qputenv("KRONAV_WINDOWS_DIR", folder(QStringLiteral("windows")).toUtf8());
    qputenv("KRONAV_SYSTEM_DIR", folder(QStringLiteral("system")).toUtf8());
    qputenv("KRONAV_TEMP_DIR", folder(QStringLiteral("temp")).toUtf8());
    // Program groups and desktop shortcuts go into the test's tree, never the user's menus.
    qputenv("XDG_DATA_HOME", folder(QStringLiteral("xdg/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", folder(QStringLiteral("xdg/config")).toUtf8());
    qputenv("KRONAV_DESKTOP_DIR", folder(QStringLiteral("xdg/desktop")).toUtf8());
    plat::clearPathCache();
    plat::resetProgramState();
    plat::setRuntime(&clock);
    plat::setMessageSink(&answers);
}

Environment::~Environment()
{
    plat::setMessageSink(nullptr);
    plat::setRuntime(nullptr);
    plat::clearClosingSteps();
    plat::clearPathCache();
    plat::resetProgramState();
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
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    return writeFile(relative, plat::toCp1251(crlf));
}

QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace testenv
