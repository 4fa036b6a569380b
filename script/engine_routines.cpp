#include "script/engine_routines.h"

#include <QApplication>

namespace {
PlaceholderRoutines g_placeholder;
EngineRoutines *g_installed = nullptr;
} // namespace

EngineRoutines &routines() { return g_installed ? *g_installed : g_placeholder; }

void setEngineRoutines(EngineRoutines *r) { g_installed = r; }

void PlaceholderRoutines::Beep()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}
