#include "setup/program_group.h"

#include "platform/files/paths.h"
#include "platform/forms/picture.h"
#include "shell/folders.h"
#include "shell/state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QBuffer>
#include <QStandardPaths>

namespace setup {

namespace {
QString DesktopString(const QString &value);

QString environmentFolder(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    // The base directory rules: a relative path is invalid and ignored.
    return value.startsWith(u'/') ? value : fallback;
}

// Menu items of every edition share this category, so the one group shows them all.
const char *const kCategories = "Education;X-Kronavia;";

QString entryPrefix() { return QStringLiteral("kronavia") + QString::number(shell::state().EditionNumber); }

// An entry that already says the same is left as it is: desktops watching the folders
// reread every file written, and a rerun (a start after a move) changes only what moved.
bool writeEntry(const QString &path, const QString &text, bool executable = false)
{
    const QByteArray content = text.toUtf8();
    QByteArray onDisk;
    const QFileDevice::Permissions launcher = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Only a plain file of the same size is read: anything else is replaced unread.
    const QFileInfo existing(path);
    if (existing.isFile() && existing.size() == content.size() && plat::readWholeFile(path, onDisk) && onDisk == content
        && (!executable || (existing.permissions() & launcher) == launcher))
        return true;
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    if (!plat::writeWholeFile(path, content))
        return false;
    if (executable) // desktops start only launchers marked as programs
        QFile::setPermissions(path, QFile::permissions(path) | launcher);
    return true;
}

// Documents show the desktop's own document icon, as their file type does elsewhere.
const char *const kDocumentIcon = "x-office-document";
// Where the course brings no icon of its own: the generic one the icon naming rules give.
const char *const kGenericIcon = "applications-other";
constexpr int kIconSide = 48; // a size every icon theme has a folder for
// The text of the themed picture that holds the hash of the course icon it was made from.
const char *const kIconSourceKey = "Kronavia-Source";

QString applicationEntry(const QString &name, const QStringList &command, const QString &workingFolder,
                         const QString &comment, const QString &icon)
{
    QString text =
        QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=") + DesktopString(name) + u'\n';
    if (!comment.isEmpty())
        text += QStringLiteral("Comment=") + DesktopString(comment) + u'\n';
    text += QStringLiteral("Exec=") + DesktopExec(command) + u'\n';
    if (!workingFolder.isEmpty())
        text += QStringLiteral("Path=") + DesktopString(workingFolder) + u'\n';
    text += QStringLiteral("Icon=") + DesktopString(icon) + u'\n';
    text += QStringLiteral("Terminal=false\nCategories=") + QString::fromLatin1(kCategories) + u'\n';
    return text;
}

// The file as it is named on disk in the first of the folders that holds it.
QString findIn(const QStringList &folders, const QString &name)
{
    for (const QString &folder : folders)
        if (shell::FileExists(folder + u'/' + name))
            return shell::LocalPath(folder + u'/' + name);
    return QString();
}

QString folderOf(const QString &path) { return path.left(path.lastIndexOf(u'/')); }

} // namespace

QString DataHome() { return environmentFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")); }

QString ConfigHome() { return environmentFolder("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")); }

QString DesktopFolder()
{
    const QString own = qEnvironmentVariable("KRONAV_DESKTOP_DIR");
    if (!own.isEmpty())
        return own;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

namespace {
// Text for a string value of a desktop entry (Name, Path...): "\" doubled, line breaks as
// "\n", "\r", "\t".
QString DesktopString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

QString DesktopExec(const QStringList &programAndArguments)
{
    // Characters the entry rules reserve: an argument holding one is quoted, and inside
    // the quotes '"', '`', '$' and '\' take a backslash. Field codes start with '%'.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // GLib looks for the program under its name as written, before "%%" becomes "%", so a
    // program in a folder with "%" is never found and the whole entry is refused: "env"
    // starts it instead (unless the path holds "=", which env would take for a variable).
    QStringList words = programAndArguments;
    if (!words.isEmpty() && words.first().contains(u'%') && !words.first().contains(u'='))
        words.prepend(QStringLiteral("env"));
    QStringList quoted;
    for (QString arg : words) {
        arg.replace(u'%', QStringLiteral("%%"));
        bool needsQuotes = arg.isEmpty();
        for (const QChar c : arg)
            if (reserved.contains(c))
                needsQuotes = true;
        if (needsQuotes) {
            QString q = QStringLiteral("\"");
            for (const QChar c : arg) {
                if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                    q += u'\\';
                q += c;
            }
            arg = q + u'"';
        }
        quoted << arg;
    }
    return DesktopString(quoted.join(u' '));
}

QStringList CourseGroupFiles()
{
    return {DataHome() + QStringLiteral("/desktop-directories/kronavia.directory"),
            ConfigHome() + QStringLiteral("/menus/applications-merged/kronavia.menu")};
}

QString ProgramItemPath(const QString &id)
{
    return DataHome() + QStringLiteral("/applications/") + entryPrefix() + u'-' + id + QStringLiteral(".desktop");
}

QString DesktopShortcutPath()
{
    // A title with "/" would name a file in another folder.
    QString fileName = shell::state().CourseTitle;
    fileName.replace(u'/', u'_');
    return DesktopFolder() + u'/' + fileName + QStringLiteral(".desktop");
}

void CreateCourseGroup()
{
    const QStringList files = CourseGroupFiles();
    writeEntry(files[0], QStringLiteral("[Desktop Entry]\nType=Directory\nVersion=1.0\nName=Кронавия\n"));
    // The desktops read a merged menu with plain, non-validating XML readers: the menu
    // alone, without a document type line.
    writeEntry(files[1], QStringLiteral("<Menu>\n"
                                        "  <Name>Applications</Name>\n"
                                        "  <Menu>\n"
                                        "    <Name>Кронавия</Name>\n"
                                        "    <Directory>kronavia.directory</Directory>\n"
                                        "    <Include><Category>X-Kronavia</Category></Include>\n"
                                        "  </Menu>\n"
                                        "</Menu>\n"));
}

QString CourseIconPath()
{
    return DataHome() + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(kIconSide) + entryPrefix()
           + QStringLiteral(".png");
}

namespace {

// The Icon value of the course's entries: "kronavia<nn>" once its icon is installed, else
// the generic application icon of the icon naming rules.
QString CourseIconName()
{
    return QFileInfo::exists(CourseIconPath()) ? entryPrefix() : QString::fromLatin1(kGenericIcon);
}

// Writes the course's "\ini\Ico.Ico" (found along the course's folders) there as PNG,
// fitted into 48 x 48; false (nothing written) when the course has no readable icon.
bool InstallCourseIcon()
{
    const QString source = shell::FindFile(QStringLiteral("\\ini\\Ico.Ico"));
    QByteArray sourceBytes;
    if (source.isEmpty() || !plat::readWholeFile(source, sourceBytes))
        return false;
    // The themed picture names the bytes it was made from: made from the same ones, it is
    // not decoded, scaled and encoded again.
    const QString made = QString::fromLatin1(QCryptographicHash::hash(sourceBytes, QCryptographicHash::Sha256).toHex());
    const QString target = CourseIconPath();
    if (QFileInfo(target).isFile() && QImageReader(target, "PNG").text(QLatin1String(kIconSourceKey)) == made)
        return true;
    const QImage picture = plat::loadPictureFile(source).image;
    if (picture.isNull())
        return false;
    // The theme's folder says the size: the picture is fitted into it, centred on clear
    // ground, so a smaller or oblong icon keeps its proportions.
    QImage icon(kIconSide, kIconSide, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        const QImage fitted = picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter p(&icon);
        p.drawImage((kIconSide - fitted.width()) / 2, (kIconSide - fitted.height()) / 2, fitted);
    }
    icon.setText(QLatin1String(kIconSourceKey), made);
    QDir().mkpath(folderOf(target));
    QByteArray png;
    QBuffer out(&png);
    return out.open(QIODevice::WriteOnly) && icon.save(&out, "PNG") && plat::writeWholeFile(target, png);
}

} // namespace

void AddProgramItem(const QString &id, const QString &caption, const QStringList &command, const QString &workingFolder,
                    const QString &icon)
{
    writeEntry(ProgramItemPath(id),
               applicationEntry(caption, command, workingFolder, QString(), icon.isEmpty() ? CourseIconName() : icon));
}

void CreateDesktopShortcut(const QString &folder)
{
    const shell::ShellState &s = shell::state();
    const QString launcher = folder + QStringLiteral("/Kronav") + QString::number(s.EditionNumber);
    writeEntry(DesktopShortcutPath(),
               // The tooltip says what the course is: a Comment equal to the Name is a
               // redundant one that desktop-file-validate warns about.
               applicationEntry(s.CourseTitle, {launcher}, folder,
                                QStringLiteral("Мультимедийный учебник для школьных уроков"), CourseIconName()),
               true);
}

void CreateProgramShortcuts(bool removerWithEdition)
{
    const shell::ShellState &s = shell::state();
    const QString nn = QString::number(s.EditionNumber);
    const QStringList folders = {s.WorkFolder, s.ProgramFolder};
    CreateCourseGroup();
    InstallCourseIcon();

    const QString launcher = findIn(folders, QStringLiteral("Kronav") + nn);
    if (!launcher.isEmpty()) {
        AddProgramItem(QStringLiteral("course"), s.CourseTitle, {launcher}, folderOf(launcher));
        CreateDesktopShortcut(folderOf(launcher));
    }
    const QString readme = findIn(folders, QStringLiteral("Readme.rtf"));
    if (!readme.isEmpty())
        AddProgramItem(QStringLiteral("readme"), QStringLiteral("Прочти Меня"), {QStringLiteral("xdg-open"), readme},
                       QString(), QString::fromLatin1(kDocumentIcon));
    const QString metod = findIn(folders, QStringLiteral("Metod.rtf"));
    if (!metod.isEmpty())
        AddProgramItem(QStringLiteral("metod"), QStringLiteral("Методические рекомендации для учителей"),
                       {QStringLiteral("xdg-open"), metod}, QString(), QString::fromLatin1(kDocumentIcon));
    const QString remover = findIn(folders, QStringLiteral("remover"));
    if (!remover.isEmpty())
        AddProgramItem(QStringLiteral("remover"),
                       QStringLiteral("Удаление программы ''") + s.CourseTitle + QStringLiteral("''"),
                       removerWithEdition ? QStringList{remover, QStringLiteral("#") + nn} : QStringList{remover},
                       folderOf(remover));
}

} // namespace setup
