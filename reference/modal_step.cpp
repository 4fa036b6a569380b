/*
 * Runs a nested wait that keeps events flowing until a window's exit label is tagged, and looks up
 * screen pictures in the larger-scale folder before the common one.
 */
#include "reference/modal_step.h"

#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/runtime/runtime.h"
#include "shell/folders.h"
#include "shell/state.h"

#include <QPointer>

void RunFormModal(plat::Form *form, plat::ControlBase *exitLabel)
{
    // Events handled in the loop may destroy the form, so the guarded pointer is tested before
    // each read of the label and before Unload.
    QPointer<plat::Form> alive(form);
    while (alive && exitLabel->Tag().isEmpty()) {
        plat::DoEvents();
        if (alive && exitLabel->Tag().isEmpty())
            plat::Sleep(10);
    }
    if (alive)
        plat::Form::Unload(alive.data());
}

QImage LoadScreenPicture(const QString &name)
{
    QString path;
    if (shell().ScaleFactor > 1)
        path = FindFile(QStringLiteral("\\zast\\x4\\") + name);
    if (path.isEmpty())
        path = FindFile(QStringLiteral("\\zast\\") + name);
    return path.isEmpty() ? QImage() : plat::loadPictureFile(path).image;
}
