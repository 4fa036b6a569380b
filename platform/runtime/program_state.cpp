/*
 * Numbers the slots of the process-wide state object, resets the parts it holds and reports
 * missing services. One ProgramState, built on first use, serves every call of program();
 * resetProgramState resets its parts before it drops the kept settings files.
 */
#include "platform/runtime/program_state.h"

#include "platform/files/profile.h"
#include "platform/runtime/trace.h"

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
    for (const std::unique_ptr<PartBase> &p : m_parts)
        if (p)
            p->reset();
}

ProgramState &program()
{
    static ProgramState state;
    return state;
}

void resetProgramState()
{
    program().reset();
    // Settings files kept from before belong to the program that ran before.
    forgetProfileFiles();
}

void traceStandIn(const char *subsystem)
{
    if (traceOn(TraceTopic::StandIns))
        trace(TraceTopic::StandIns, QString::fromLatin1(subsystem));
}

void noServiceFor(const std::type_info &interface)
{
    int status = 0;
    char *readable = abi::__cxa_demangle(interface.name(), nullptr, nullptr, &status);
    // The demangler gives null on failure, and the raw type name is then printed.
    qFatal("No implementation of %s is installed and none is registered", readable ? readable : interface.name());
}

} // namespace plat
