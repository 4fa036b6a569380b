#pragma once
// The works editor FR_Script, a child window of the frame MDIFrm (works/works_frame.h),
// which shows twenty rows of the WorkGrid (works/work_grid.h) as a row number and three
// multi-line boxes: link caption (blue, underlined), text, tasks and comments (red). Rows
// are selected by their numbers and copied, cut, pasted, deleted and inserted through a
// row clipboard; the viewer's link labels are dropped onto the boxes; a double-click shows
// a row's link on the lecture stage. The form is works/fr_script.cpp; its "&Работа",
// "П&ечать", "П&оиск" and "&Выход" (open, save, print, find, close) are
// works/script_commands.cpp.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "works/work_grid.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <array>

namespace works {

class FR_ScriptForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 20;
    static constexpr int kClipRows = 21;

    explicit FR_ScriptForm(QWidget *parent = nullptr);

    // The work in memory.
    WorkGrid &grid() { return m_grid; }
    QString caption() const { return windowTitle(); }
    void setCaption(const QString &caption);
    int TopRow() const { return m_topRow; }
    int SelStart() const { return m_selStart; }
    int SelEnd() const { return m_selEnd; }

    // Controls by the names the window's handlers use.
    std::array<plat::Label *, 24> Border{};
    std::array<plat::TextBox *, 60> T{};
    plat::ScrollBar *VScroll1 = nullptr;
    QSplitter *Splitter = nullptr; // its two handles are Splitter1 and Splitter2
    QMenuBar *Menu = nullptr;

    // "&Работа" item 0..9.
    void File1_Click(int index);
    // "П&ечать" item 0..3: the work's text, the work with illustrations, -, the lecture text.
    void Prnt_Click(int index);
    void Cop_Click();
    void Cut_Click();
    void DelLin_Click();
    void InsLine_Click();
    void Inser_Click();
    void Find_Click();
    void Exit_Click();
    // "&Крупнее" (true) and "&Мельче" (false).
    void ChangeFontSize(bool bigger);
    // Loads a work ("Ошибка при открытии файла " when it cannot: false, the grid as it
    // was), the view from row 0.
    bool ImpRef(const QString &path);
    // Makes the work at `path` the editor's: asks about a changed work first (Cancel, or a
    // save that did not happen, keeps it: false); reads the file when it exists (one that
    // is no work is refused, false), else starts an empty work; the caption names the path,
    // where Save writes. A copy kept at an earlier end of the program is offered.
    bool OpenWork(const QString &path);
    // Closes the work: asks about a changed one; false when the user kept it (Cancel, or a
    // save after Yes that did not happen). `quitting`: the program ends whatever happens,
    // so a work kept goes to its recovery file.
    bool CloseWork(bool quitting);
    // Stores a row the viewer hands over (its transfer of all links).
    void TransferRow(int row, const QString &link, const QString &text0, const QString &text1);
    // A drop of a viewer label onto box i; false for a source without Tag or Caption.
    bool DropOnBox(int box, const QString &tag, const QString &caption);
    void DoubleClickBox(int box);
    // Label k pressed (shift: the run time's shift state).
    void SelectLabel(int k, int shift);
    // The scroll bar's Change: the twenty rows from the bar's value.
    void Refill();
    // The splitter positions in per cent (Splitter1 of the whole width, Splitter2 of what
    // lies right of Splitter1).
    int Splitter1() const { return m_split1; }
    int Splitter2() const { return m_split2; }

    // Starts an empty work: caption "Новая работа", nothing selected, empty clipboard.
    void StartEmptyWork();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's steps.
    void makeMenu();
    void makeGrid();
    // The frame and the editor in front again (after the stage covered them), the editor
    // the active window with the keyboard back in its box.
    void bringToFront();
    // The box the pupil typed in last takes the keyboard back, if it still can; else false.
    bool giveKeyboardToTypedIn();
    void layOut();
    void layOutRows();
    void boxChanged(int box);
    void fitRowHeight(int v);
    int headerHeight() const; // pixels
    [[nodiscard]] bool saveWork();
    [[nodiscard]] bool saveWorkAs();
    // `givenUp` (when given) says whether the pupil answered No, giving the changes up.
    bool askSaveChanges(bool *givenUp = nullptr);
    void keyDown(int &keyCode);
    void applyFont();
    void paintSelection();
    bool nothingSelected();
    void storeBoxText(int box, const QString &text);
    void splitterMoved(int index);

    WorkGrid m_grid;
    QPointer<QWidget> m_typedIn; // the text box that last had the keyboard
    int m_topRow = 0;
    int m_selStart = -1;
    int m_selEnd = -1;
    int m_clipCount = -1;
    std::array<std::array<QString, 3>, kClipRows> m_clipCells{};
    std::array<QString, kClipRows> m_clipLinks{};
    std::array<int, kVisibleRows> m_rowHeight{}; // pixels
    bool m_refilling = false;
    int m_split1 = 23;
    int m_split2 = 75;
    double m_fontSize = 8.25;
};

// The editor in its window in the frame, made (with the frame) on first use.
FR_ScriptForm &FR_Script();
// The editor when it is loaded, else nullptr.
FR_ScriptForm *ScriptEditorIfLoaded();
// The editor's window inside the frame while the editor is loaded, else nullptr.
QMdiSubWindow *ScriptEditorWindow();
// Unloads the editor window and its frame (the work is dropped unasked).
void UnloadScriptEditor();

} // namespace works
