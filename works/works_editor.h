#pragma once
// The works subsystem as the engine sees it (services/works_services.h): the viewer, the
// editor and their frame, joined here above all three.

#include "services/works_services.h"

namespace works {

class WorksEditor : public WorksServices {
public:
    void ShowScript() override;
    void SetViewerContent(const QString &caption, ViewerContent content, const QString &text) override;
    void ShowViewer() override;
    void BringViewerToFront() override;
    void OpenWork(const QString &path) override;
    void MaximizeEditor() override;
    void UnloadEditor(int16_t &cancel) override;
    void SetFrameVisible(bool visible) override;
    void ShowTraining() override;
    bool TrainingVisible() override;
    void UnloadTraining() override;
    void RunEditor(const QString &file, const QString &position) override;
};

// Installs the editor behind works::services().
void InstallWorks();

} // namespace works
