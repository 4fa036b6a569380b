#pragma once
// What the script engine asks of the works editor: the lecture and album viewer FR_View
// with the editor FR_Script below it, the frame MDIFrm, the creative tasks window, the
// outside lecture editor, and the editor's clean-up when the program quits. The
// subsystem installs its implementation with works::setServices(); until then its own
// serves (registered as the library loads; test programs register stand-ins instead).

#include <QString>
#include <cstdint>

namespace works {

// What the lecture and album viewer shows: its view item "Текст лекции" or "Альбом" is
// checked (in FR_View's menu and in FR_Script's).
enum class ViewerContent { LectureText, Album };

// True while the viewer is open for Album and ViewPar: the lecture and the lecture-text
// loader set it and wait until the viewer, closing, clears it.
bool viewerOpen();
void setViewerOpen(bool open);

class WorksServices {
public:
    virtual ~WorksServices() = default;
    // Viewer in the upper half, editor below it, shown and focused.
    virtual void ShowScript() = 0;
    // A loader hands the viewer FR_View what it loaded: the caption, the view item to check,
    // and the text (lines each after a CR, a final CR, links in their markup), which the
    // viewer keeps and lays out itself whenever it is shown.
    virtual void SetViewerContent(const QString &caption, ViewerContent content, const QString &text) = 0;
    // The viewer at the top of its text, visible and in front.
    virtual void ShowViewer() = 0;
    virtual void BringViewerToFront() = 0;
    // Makes the work file at path the editor's work, its caption the path: a changed work
    // is offered for saving first (Cancel keeps it); a file that exists is read ("Ошибка при
    // открытии файла " + path for one that cannot be, the editor keeping its work); a
    // missing one starts an empty work that Save writes there.
    virtual void OpenWork(const QString &path) = 0;
    virtual void MaximizeEditor() = 0;
    // The editor's unload handler: offers a changed work for saving; Cancel sets cancel.
    virtual void UnloadEditor(int16_t &cancel) = 0;
    virtual void SetFrameVisible(bool visible) = 0;
    // The creative tasks window FR_Prakt.
    virtual void ShowTraining() = 0;
    virtual bool TrainingVisible() = 0;
    virtual void UnloadTraining() = 0;
    // Starts the outside lecture editor and waits until it has finished.
    virtual void RunEditor(const QString &scriptFile, const QString &argument) = 0;
};

WorksServices &services();
// Installs an implementation (not owned); nullptr restores the subsystem's own.
void setServices(WorksServices *implementation);

} // namespace works
