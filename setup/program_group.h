#pragma once
// The course's program group and desktop shortcut as XDG desktop entries: the menu
// "Кронавия" (a .directory file and a merged .menu file), one .desktop file a program item
// and "<desktop>/<CourseTitle>.desktop" for the launcher, each naming its icon: the
// course's own ("\ini\Ico.Ico", put into the user's icon theme) or a document's. A rerun
// writes the same files again, so nothing is ever listed twice. Every failure is silent:
// the installation and the start-up go on.

#include <QString>
#include <QStringList>

namespace setup {

// Where the entries go: XDG_DATA_HOME, XDG_CONFIG_HOME (their defaults under the home
// folder) and the desktop folder (KRONAV_DESKTOP_DIR when set, else the user's desktop).
QString DataHome();
QString ConfigHome();
QString DesktopFolder();

// An Exec value running the program with the arguments, each quoted where the entry rules
// reserve a character, "%" doubled, then escaped as a string value. A program path with
// "%" is started through "env", so that GLib-based desktops find the program.
QString DesktopExec(const QStringList &programAndArguments);

// The group "Кронавия" (its directory entry and the menu that shows it).
void CreateCourseGroup();
// The group's two files: its directory entry and its menu.
QStringList CourseGroupFiles();
// The file of one item of the current edition's group ("course", "readme", "metod", "remover").
QString ProgramItemPath(const QString &id);
// The desktop shortcut of the current course: "<desktop>/<CourseTitle>.desktop".
QString DesktopShortcutPath();
// The course's icon in the user's icon theme:
// "<XDG_DATA_HOME>/icons/hicolor/48x48/apps/kronavia<nn>.png".
QString CourseIconPath();
// One item of the group: file "kronavia<nn>-<id>.desktop" in the applications folder, with
// that icon (the course's when empty).
void AddProgramItem(const QString &id, const QString &caption, const QStringList &command,
                    const QString &workingFolder = QString(), const QString &icon = QString());
// The shortcut on the desktop to the launcher in the folder.
void CreateDesktopShortcut(const QString &folder);
// The course's icon, the group, its four items (each from the work folder, else the
// program folder, else left out) and the desktop shortcut to the launcher. The main
// program's removal item carries " #<nn>"; the start program's runs the remover without
// arguments.
void CreateProgramShortcuts(bool removerWithEdition = true);

} // namespace setup
