#include "remover/fr_removerall.h"

#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/instance.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "remover/removal.h"
#include "shell/course.h"
#include "shell/layout.h"
#include "shell/settings.h"
#include "shell/state.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>

namespace {

template <class C>
C *control(FR_RemoverallForm *form, const char *name, const QString &caption, double left, double top, double width,
           double height)
{
    auto *c = new C(form);
    c->setName(QString::fromLatin1(name));
    c->setFontName(QStringLiteral("MS Sans Serif"));
    c->setFontSize(7.8);
    c->setFontBold(true);
    c->setCaption(caption);
    c->Move(left, top, width, height);
    return c;
}

QString quoted(const QString &text) { return u'"' + text + u'"'; }

} // namespace

FR_RemoverallForm::FR_RemoverallForm(const QString &commandLine)
    : plat::Form(plat::Form::Windowed), m_command(ParseRemoverCommandLine(commandLine))
{
    setName(QStringLiteral("FR_Removerall"));
    // No minimise and no maximise button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);
    Move(0, 0, 8064, 2376);
    ChProg = control<plat::CheckBox>(this, "ChProg", QString(), 372, 240, 7032, 192);
    ChVDIR = control<plat::CheckBox>(this, "ChVDIR", QString(), 372, 600, 7452, 255);
    ChJourn = control<plat::CheckBox>(this, "ChJourn", QStringLiteral("Удалить файл настроек "), 372, 960, 5895, 255);
    ChGroup = control<plat::CheckBox>(
        this, "ChGroup", QStringLiteral("Удалить группу программ ") + quoted(QStringLiteral("Кронавия")) + u'.', 372,
        1320, 4935, 255);
    ChProg->setValue(1);
    ChVDIR->setValue(1);
    ChJourn->setValue(1);
    ChGroup->setValue(0);
    // Between the boxes and the buttons: a hidden box alone would not say why.
    LabelKept = control<plat::Label>(this, "LabelKept", QString(), 372, 1590, 7452, 210);
    LabelKept->setFontBold(false);
    LabelKept->setVisible(false);
    Command1 = control<plat::CommandButton>(this, "Command1", QStringLiteral("Удалить"), 2460, 1812, 1335, 375);
    Command2 = control<plat::CommandButton>(this, "Command2", QStringLiteral("Отмена"), 4380, 1812, 1335, 375);
    Command1->onClick = [this] { Command1_Click(); };
    Command2->onClick = [this] { Command2_Click(); };
    onLoad = [this] { Form_Load(); };
}

void FR_RemoverallForm::Form_Load()
{
    shell::SetEdition(m_command.EditionNumber);
    const shell::ShellState &s = shell::state();
    m_startFolder = QDir::currentPath();
    shell::ReadIni(QStringLiteral("VDIR"), m_storedWorkFolder, QString());
    m_workFolder = ReadWorkFolder();
    if (m_workFolder.isEmpty()) {
        ChVDIR->setValue(0);
        ChVDIR->setVisible(false);
    }
    // No copy of itself into a temporary folder: Linux removes the folder of a running
    // program, and a copy in a shared temporary folder could be swapped by another user.

    setCaption(QStringLiteral("Удаление программы ") + quoted(s.CourseTitle));
    ChProg->setCaption(QStringLiteral("Удалить программу ") + quoted(s.CourseTitle) + u'.');
    ChJourn->setCaption(ChJourn->Caption() + QStringLiteral(" (") + quoted(shell::SettingsFilePath())
                        + QStringLiteral(")."));

    // The tree goes only when the folder is plainly the course's own (a network share is
    // another computer's folder).
    m_refusal = WorkFolderRefusal(m_storedWorkFolder, m_workFolder);
    if (!m_refusal.isEmpty()) {
        plat::trace(plat::TraceTopic::Platform, QStringLiteral("remover: work folder kept (") + m_refusal + u')');
        ChVDIR->setValue(0);
        ChVDIR->setVisible(false);
        if (!m_workFolder.isEmpty()) {
            LabelKept->setCaption(WorkFolderKeptText(m_refusal));
            LabelKept->setToolTip(LabelKept->Caption());
            LabelKept->setVisible(true);
        }
    }
    ChVDIR->setCaption(QStringLiteral("Удалить каталог ") + quoted(m_workFolder)
                       + QStringLiteral(" и все файлы, размещенные в нём."));
    // A long path does not fit the window: the whole caption shows on hovering.
    ChVDIR->setToolTip(ChVDIR->Caption());
    ChJourn->setToolTip(ChJourn->Caption());

    const bool courseRuns = plat::findWindow(plat::kFormWindowClass, s.CourseTitle);
    if (m_command.Mode == u"Exit") {
        if (courseRuns) {
            plat::DoEvents();
            plat::DoEvents();
        }
        RemovalLog ignored;
        RemoveSystemPrograms(ignored);
        RemoveSystemLibs(m_startFolder);
        End();
        return;
    }
    if (m_command.Mode.isEmpty() && courseRuns) {
        plat::MsgBox(QStringLiteral("Сначала надо программу закрыть, а потом - удалять!"), plat::vbCritical);
        End();
        return;
    }
    plat::Screen::setMousePointer(plat::vbDefault);
    shell::CenterForm(*this);
}

void FR_RemoverallForm::Command1_Click()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    RemovalLog log;
    // Whether the work folder goes is decided before anything is removed: what proves the
    // folder the course's own (where the file system keeps no birth times, the token in the
    // settings file) may go with the settings file below. Asked again at the click: the
    // folder may have changed while the window was open.
    const bool removeWork = ChVDIR->Value() == 1 && m_refusal.isEmpty() && !m_workFolder.isEmpty();
    const bool workProven = removeWork && WorkFolderRefusal(m_storedWorkFolder, m_workFolder).isEmpty();
    const bool prog = ChProg->Value() == 1;
    if (prog) {
        DeleteProgramItems(log);
        DeleteDesktopShortcut(log);
    }
    for (int i = 0; i < 10; ++i)
        plat::DoEvents();
    if (ChGroup->Value() == 1)
        DeleteProgramGroup(log);
    if (prog)
        RemoveSystemPrograms(log);
    if (ChJourn->Value() == 1)
        DeleteSettingsFile(log);
    if (workProven)
        RemoveWorkTree(m_workFolder, plat::windowsFolder(), log);
    else if (removeWork)
        log.failed(m_workFolder);
    plat::Screen::setMousePointer(plat::vbDefault);
    Hide();
    // The run says what stayed: a removal that failed is not reported as done.
    QString text = QStringLiteral("Процедура удаления завершена.");
    if (!log.FirstFailure.isEmpty())
        text += QStringLiteral("\r\nНе удалось удалить: ") + log.FirstFailure;
    plat::MsgBox(text, plat::vbOKOnly);
    End();
}

void FR_RemoverallForm::Command2_Click() { End(); }

void FR_RemoverallForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    End();
}

void FR_RemoverallForm::End()
{
    m_ended = true;
    Hide();
    QCoreApplication::exit(0);
}
