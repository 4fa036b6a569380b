#pragma once
// The teacher panel FR_Prof, opened from the class journal's teacher row: the registered
// pupils (UserList, their ids at the same places in the hidden UL) and those working now
// (LogList), each entry's ItemData the index of its pupil in UL; the grade sheet viewed or
// printed, a pupil's protocol and its statistics, the deletion of pupils and the full
// installation. It is not modal: OpenTeacherPanel shows it and waits while it is open,
// and the journal waits on TeacherPanelOpen.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QStringList>

namespace journal {

class FR_ProfForm : public plat::Form {
public:
    FR_ProfForm();

    plat::Frame *LogFrame = nullptr;
    plat::ListBox *LogList = nullptr; // the pupils working now
    plat::Frame *UserFrame = nullptr;
    plat::ListBox *UserList = nullptr; // every pupil's display text
    plat::ListBox *UL = nullptr;       // the pupils' ids, never visible
    plat::CommandButton *LView = nullptr;
    plat::CommandButton *LPrint = nullptr;
    plat::CommandButton *CLog = nullptr; // designed as "СLog" (a Cyrillic С)
    plat::CommandButton *AnLOg = nullptr;
    plat::CommandButton *LDelete = nullptr;
    plat::CommandButton *FullInstall = nullptr;
    plat::CommandButton *LExit = nullptr;

    void FillUserLists();
    // The protocol of the pupil of the list's current entry in FR_Log (modal).
    void ShowUserLog(plat::ListBox &list);
    // The statistics of a pupil's protocol in FR_Log (modal).
    void AnalyzeLog(const QString &id);
    // The ids of UserList's selected entries, in the list's order.
    QStringList SelectedIds() const;

    void LView_Click();
    void LPrint_Click();
    void CLog_Click();
    void AnLOg_Click();
    void LDelete_Click();
    void FullInstall_Click();
    void LExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    QString idOf(const plat::ListBox &list) const;
};

// The panel while it is open, else nullptr.
FR_ProfForm *FR_ProfIfOpen();

// Opens the panel over the journal and returns when it is closed (Выход, Esc or its
// close box): then the panel is unloaded and TeacherPanelOpen is 0.
void OpenTeacherPanel();

} // namespace journal
