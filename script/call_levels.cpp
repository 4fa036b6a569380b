#include "script/call_levels.h"

void CallScript(const QString &) {}
