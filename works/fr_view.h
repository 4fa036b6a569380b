#pragma once
// The lecture and album viewer FR_View: a child window of the works frame MDIFrm, above
// the editor FR_Script when both show. It shows the text its loader handed it laid out by
// works/view_layout.h in its text label FXText, with labels FXPod(0..80) over the links,
// headings and search hits in view. A click on a link shows it on the lecture stage, a
// heading goes to its album entry, and a label with a Tag dragged more than 80 twips
// carries its Caption and Tag onto the editor's boxes (the forms layer's drag). Its menus
// hand the work, edit and print items to the editor; "&Вид" plays the lecture item,
// switches between lecture text and album, and changes the type size.

#include "platform/forms/controls.h"
#include "platform/fx/fxlabel.h"
#include "works/view_layout.h"
#include "works/works_frame.h"

#include <QMenuBar>
#include <QWidget>
#include <array>

class QAction;

namespace works {

class FR_ViewForm : public QWidget, public ViewerPane {
    Q_OBJECT
public:
    explicit FR_ViewForm(QWidget *parent = nullptr);

    QString caption() const { return windowTitle(); }
    void setCaption(const QString &caption);

    QMenuBar *Menu = nullptr;
    QWidget *Client = nullptr; // the form's area below its menu bar
    plat::FxLabel *FXText = nullptr;
    std::array<plat::FxLabel *, kViewLabels> FXPod{};
    plat::ScrollBar *VScroll1 = nullptr;

    // The form's Load: font from the screen's width, size, place beside a loaded editor.
    void Load();
    // Loaded and not unloaded since (UnloadViewer keeps the window made, hidden).
    bool Loaded = false;
    bool loaded() const override { return Loaded; }
    // Lays the text out anew and shows it (the form's Resize when visible).
    void Form_Resize();
    void RenderText(bool transfer);
    void PlaceLabels();
    void ShowLabels(bool show);
    void FillVisibleText();
    void SyncFontSize();
    int32_t FirstPP() const { return works::FirstPP(m_layout.Anchors); }
    // Every link of the text into the work, after its last used row.
    void Ill2Doc() override;
    void Lett_Click(int index) override;
    void LKonsp_Click() override;
    void ListenLecture();
    void GoToEntry(int32_t entry);
    void FontBigger();
    void FontSmaller();
    void Label_Click(int i);
    // Esc, F3, F4; code 0 when taken.
    void KeyDown(int &keyCode);
    // The next layout starts at the first line.
    void ScrollToTop();
    // The view items' check marks, from what the loaders last showed.
    void UpdateViewChecks();

    const ViewLayout &layout() const { return m_layout; }
    int layoutCount() const { return m_layoutCount; }
    double formFontSize() const { return m_formFontSize; }
    bool lectureTextShown() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's steps: the menu bar's menus, then the client area.
    void addWorkMenu();
    void addEditAndViewMenus();
    void addPrintMenu();
    void makeClient();
    void layOutClient();
    QFont formFont() const;
    void changeFont(bool bigger);
    void runEditorOnText();
    void labelMouseDown(int i, double x, double y);
    void labelMouseMove(int i, double x, double y);

    ViewLayout m_layout;
    int m_layoutCount = 0;
    double m_formFontSize = 8.25;
    int m_dragIndex = -1;
    double m_dragStartX = 0, m_dragStartY = 0;
    std::array<QAction *, 6> m_lett{};
};

// The viewer, loaded (made, put into the frame and its Load run) on first use.
FR_ViewForm &FR_View();
// The viewer while it is loaded, else nullptr.
FR_ViewForm *FR_ViewIfLoaded();
// The viewer's Unload: hides it and the frame, gives the lecture screen back, shows the
// search window again when it is open, and ends the wait of Album and ViewPar.
void UnloadViewer();

} // namespace works
