#include "works/fr_script.h"
#include "works/writable_state.h"

// The editor's file commands: "&Работа" (new, open, save, save as, the exports, the
// album's links into the work), "П&ечать", "П&оиск" and "&Выход", with the question about a
// changed work that opening and closing ask.

#include "lecture/fr_photo.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "services/reference_services.h"
#include "services/works_services.h"
#include "shell/folders.h"
#include "works/work_export.h"
#include "works/work_files.h"
#include "works/work_print.h"
#include "works/works_frame.h"
#include "works/works_state.h"

#include <QFile>
#include <QFileInfo>

namespace works {

bool FR_ScriptForm::ImpRef(const QString &path)
{
    if (!ReadWorkFile(path, m_grid))
        return false;
    m_refilling = true;
    VScroll1->setMaximum(ScrollMaximumFor(m_grid));
    VScroll1->setValue(0);
    m_refilling = false;
    Refill();
    worksState().WorkChanged = false;
    return true;
}

bool FR_ScriptForm::OpenWork(const QString &path)
{
    if (askSaveChanges())
        return false;
    if (path.isEmpty() || QFileInfo::exists(shell::LocalPath(path))) {
        if (!ImpRef(path))
            return false; // no work: the editor keeps its own, and no save can overwrite the file
    } else {
        StartEmptyWork(); // a new work that its first Save writes there
    }
    setCaption(path.isEmpty() ? path : shell::LocalPath(path)); // the platform's form of the path
    const QString kept = KeptCopyOf(path);
    if (kept.isEmpty())
        return true;
    // Offered once: taken in, the copy lives on in the editor (and in the question at the end).
    if (plat::MsgBox(QStringLiteral("Найдена несохранённая версия работы ") + shell::LocalPath(path)
                         + QStringLiteral(". Открыть её?"),
                     plat::vbYesNo + plat::vbQuestion)
        == plat::vbYes) {
        if (!ImpRef(kept))
            return true;
        worksState().WorkChanged = true;
    }
    QFile::remove(kept);
    return true;
}

bool FR_ScriptForm::saveWorkAs()
{
    plat::FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Запись работы");
    request.folder = WorksFolder();
    request.filter = QStringLiteral("Работы (*.rft)|*.rft");
    request.fileName = QStringLiteral("*.rft");
    const QString name = plat::FileDialog(request);
    if (name.isEmpty() || plat::upperCase(name) == QStringLiteral("*.RFT"))
        return false;
    QString file = name;
    // "&Открыть" lists "*.rft" only: a name typed without it would never be offered again.
    if (QFileInfo(file).suffix().isEmpty()) {
        file += QStringLiteral(".rft");
        // The dialog asked about the name typed, not about this one.
        if (QFileInfo::exists(file)
            && plat::MsgBox(QStringLiteral("Файл ") + file + QStringLiteral(" уже существует. Заменить его?"),
                            plat::vbYesNo + plat::vbExclamation)
                   != plat::vbYes)
            return false;
    }
    if (!WriteWorkFile(file, m_grid))
        return false;
    setCaption(file);
    worksState().WorkChanged = false;
    return true;
}

bool FR_ScriptForm::saveWork()
{
    if (caption() == kNewWork)
        return saveWorkAs();
    if (!WriteWorkFile(caption(), m_grid))
        return false;
    worksState().WorkChanged = false;
    return true;
}

bool FR_ScriptForm::askSaveChanges(bool *givenUp)
{
    if (givenUp)
        *givenUp = false;
    if (!worksState().WorkChanged)
        return false;
    const int answer =
        plat::MsgBox(QStringLiteral("Работа изменена, сохранить её?"), plat::vbYesNoCancel + plat::vbExclamation);
    if (answer == plat::vbYes)
        return !saveWork(); // a save that did not happen keeps the work, as Cancel
    if (answer == plat::vbNo) {
        worksState().WorkChanged = false;
        if (givenUp)
            *givenUp = true;
        return false;
    }
    return true;
}

bool FR_ScriptForm::CloseWork(bool quitting)
{
    if (askSaveChanges()) {
        if (quitting)
            KeepInRecoveryFile(caption(), m_grid);
        return false;
    }
    m_grid.clear();
    m_typedIn = nullptr;
    worksState().WorkChanged = false;
    worksState().EditorOpen = false;
    return true;
}

void FR_ScriptForm::File1_Click(int index)
{
    switch (index) {
    case 0:
        if (askSaveChanges())
            return;
        StartEmptyWork();
        works::services().ShowScript();
        return;
    case 1: {
        bool givenUp = false;
        if (askSaveChanges(&givenUp))
            return;
        plat::FileDialogRequest request;
        request.title = QStringLiteral("Открытие работы");
        request.folder = WorksFolder();
        request.filter = QStringLiteral("Работы (*.rft)|*.rft");
        request.fileName = QStringLiteral("*.rft");
        const QString name = plat::FileDialog(request);
        if (name.isEmpty() || plat::upperCase(name) == QStringLiteral("*.RFT")) {
            // No other work chosen: the open one stays as it was, its changes given up for
            // another work marked again (a close asks about them).
            if (givenUp)
                worksState().WorkChanged = true;
            return;
        }
        works::services().ShowScript();
        OpenWork(name); // a work that cannot be read leaves the open one in the editor
        return;
    }
    // Each says a failed write itself (the work stays changed and in the editor).
    case 2:
        (void)saveWork();
        return;
    case 3:
        (void)saveWorkAs();
        return;
    case 5:
        ExportToWord(m_grid, caption());
        break;
    case 6:
    case 7:
        PPTRef(m_grid, caption(), index == 7 ? -1 : 0);
        break;
    case 9:
        if (ViewerPane *viewer = LoadedViewerPane())
            viewer->Ill2Doc();
        return;
    default:
        return;
    }
    bringToFront();
}

void FR_ScriptForm::Prnt_Click(int index)
{
    switch (index) {
    case 0:
        PrintWorkText(m_grid);
        return;
    case 1:
        PrintWorkWithPictures(m_grid);
        bringToFront();
        return;
    case 3: {
        // The lecture text is printed even while the viewer shows the album: the view goes
        // to the text for the print and back (not when it could not leave the album).
        ViewerPane *viewer = LoadedViewerPane();
        const bool album = viewer && !viewer->lectureTextShown();
        if (album)
            viewer->LKonsp_Click();
        const bool switched = album && viewer->lectureTextShown();
        PrintViewerText();
        if (switched)
            viewer->LKonsp_Click();
        return;
    }
    default:
        return;
    }
}

void FR_ScriptForm::Find_Click()
{
    CloseViewer();
    reference::services().ShowFind();
    setViewerOpen(true);
    lecture::FR_Photo().setEnabled(false);
    ShowWorksFrame();
    reference::services().LoadAlbum(QString());
    works::services().BringViewerToFront();
}

void FR_ScriptForm::Exit_Click()
{
    if (!CloseWork(false))
        return;
    if (QMdiSubWindow *window = ScriptEditorWindow())
        window->hide();
    CloseViewer();
    setViewerOpen(false); // the Album command's wait ends and enables the stage
    MDIFrm().Hide();
}

} // namespace works
