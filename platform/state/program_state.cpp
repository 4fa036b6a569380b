/*
 * Holds the one state object, numbers the slots that part() takes once per type, and resets the
 * parts in place.
 */
#include "platform/state/program_state.h"

#include <QtGlobal>
#include <cxxabi.h>

namespace plat {

std::size_t ProgramState::newSlot()
{
    static std::size_t next = 0;
    return next++;
}

void ProgramState::reset()
{
    // A slot is null when part() grew the vector for a higher number first.
    for (const std::unique_ptr<PartBase> &p : m_parts)
        if (p)
            p->reset();
}

ProgramState &program()
{
    static ProgramState state;
    return state;
}

void resetProgramState() { program().reset(); }

void noServiceFor(const std::type_info &interface)
{
    int status = 0;
    char *readable = abi::__cxa_demangle(interface.name(), nullptr, nullptr, &status);
    qFatal("No implementation of %s is installed and none is registered", readable ? readable : interface.name());
}

} // namespace plat
