#include "works/run_editor.h"

#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "reference/chronology.h"
#include "reference/term_index.h"
#include "reference/fr_pers.h"
#include "services/reference_services.h"
#include "script/call_levels.h"
#include "script/engine_state.h"
#include "shell/delay.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "services/stage_services.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace works {

const QString kEditorKey = QStringLiteral("OPUS");
const QString kEditorSiteKey = QStringLiteral("OPUSSITE");
const QString kEditingKey = QStringLiteral("Editing");

namespace {

// The editor's program and fixed arguments; an empty program when none is installed.
QStringList editorCommand()
{
    QString command;
    shell::ReadIni(kEditorKey, command, QString());
    QStringList words = QProcess::splitCommand(command.trimmed());
    if (words.isEmpty()) {
        const QString program = shell::LocalPath(shell::state().WorkFolder + QStringLiteral("\\Opus"));
        return {QFileInfo(program).isFile() ? program : QString()};
    }
    QString &program = words.first();
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\')))
        program = QFileInfo(shell::LocalPath(program)).isFile() ? shell::LocalPath(program) : QString();
    else
        program = QStandardPaths::findExecutable(program);
    return words;
}

bool editingGoesOn()
{
    QString value;
    shell::ReadIni(kEditingKey, value, QStringLiteral("0"));
    return value == QLatin1String("1");
}

// What the editor may have changed: the script it rewrote, the glossary, and the indexes
// it deleted because their sources changed.
void restoreAfterEditing()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    script::ReopenLevelScript();
    reference::ForgetGlossary();
    const QString ini = shell::state().WorkFolder + QStringLiteral("\\ini\\");
    plat::clearPathCache();
    if (!plat::pathExists(shell::LocalPath(ini + QStringLiteral("hronolog.ndx"))))
        reference::LoadChronologyIndex();
    if (!plat::pathExists(shell::LocalPath(ini + QStringLiteral("person.ndx")))) {
        // The list and the index file are what a person window would rebuild on loading;
        // loading one here would only draw its pictures for nobody.
        shell::FR_R1().ListPers()->Clear();
        reference::FillPersonList();
    }
    reference::setAppMinimized(false);
    plat::Screen::setMousePointer(plat::vbDefault);
}

} // namespace

void RunEditor(const QString &file, const QString &position)
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();
    QStringList command = editorCommand();
    if (command.first().isEmpty()) {
        QString site;
        shell::ReadIni(kEditorSiteKey, site, QStringLiteral("сайта разработчика"));
        plat::MsgBox(QStringLiteral("Редактор не установлен. Необходимо загрузить с ") + site
                         + QStringLiteral(" и установить обновление к учебнику."),
                     plat::vbOKOnly);
        plat::Screen::setMousePointer(plat::vbDefault);
        return;
    }
    reference::setAppMinimized(true);
    // The work folder stays where it is even when it is the program folder: moving it for
    // good would lose every pupil's files.
    script::CloseLevelScript();
    stage::services().SetLabelsRunState(true);

    const QString program = command.takeFirst();
    command << QStringLiteral("#") + QString::number(shell::state().EditionNumber)
            << QStringLiteral("*") + shell::state().ProgramFolder << shell::LocalPath(file);
    if (const QString at = position.trimmed(); !at.isEmpty())
        command << at;
    // Written before the start: an editor that ends at once writes its end after ours.
    // Unwritten, the wait below may end at once and the course go on beside the editor,
    // which loses nothing of the work being edited.
    (void)shell::WriteIni(kEditingKey, QStringLiteral("1"));
    // Owned by nobody once the wait is over: an editor that said it has finished may still
    // be running, and deleting its process object would kill it.
    auto *editor = new QProcess;
    QObject::connect(editor, &QProcess::finished, editor, &QObject::deleteLater);
    editor->setWorkingDirectory(shell::LocalPath(shell::state().WorkFolder));
    editor->start(program, command);
    if (!editor->waitForStarted()) {
        editor->deleteLater();
        (void)shell::WriteIni(kEditingKey, QStringLiteral("0")); // the next start writes it anew
        plat::Screen::setMousePointer(plat::vbDefault);
        plat::MsgBox(QStringLiteral("Не удалось запустить редактор: ") + program, plat::vbCritical);
        restoreAfterEditing();
        return;
    }
    const QPointer<QProcess> watched(editor);
    shell::Delay(1);
    plat::Screen::setMousePointer(plat::vbDefault);
    while (editingGoesOn()) {
        if (!watched || watched->state() == QProcess::NotRunning) {
            // It ended without saying so (a crash, or an editor that never writes the key).
            (void)shell::WriteIni(kEditingKey, QStringLiteral("0")); // the next start writes it anew
            break;
        }
        shell::Delay(0.5f);
        plat::DoEvents();
        plat::Sleep(20);
    }
    restoreAfterEditing();
}

} // namespace works
