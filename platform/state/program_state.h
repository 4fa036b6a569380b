#pragma once
// The running program's state in one object. Each subsystem keeps its globals in a plain
// struct (ShellState, EngineState, StageState, ...) that is a part of this object and is
// reached through the subsystem's own accessor (shell::state(), engine(), stageState(), ...).
// resetProgramState() gives every part its first value at once, so a test starts from a
// fresh program in one line and no part can be forgotten.
//
// A part is made on first use, value-initialised, and keeps its address for the whole
// run: a reset assigns a fresh value in place, so references taken earlier stay valid.

#include <cstddef>
#include <memory>
#include <typeinfo>
#include <vector>

namespace plat {

class ProgramState {
public:
    template <class T> T &part()
    {
        static const std::size_t slot = newSlot();
        if (slot >= m_parts.size())
            m_parts.resize(slot + 1);
        std::unique_ptr<PartBase> &p = m_parts[slot];
        if (!p)
            p = std::make_unique<Part<T>>();
        return static_cast<Part<T> *>(p.get())->value;
    }

    // Every part made so far back to its first value.
    void reset();

private:
    struct PartBase {
        virtual ~PartBase() = default;
        virtual void reset() = 0;
    };
    template <class T> struct Part : PartBase {
        T value{};
        void reset() override { value = T{}; }
    };
    static std::size_t newSlot();

    std::vector<std::unique_ptr<PartBase>> m_parts;
};

// The program's one state.
ProgramState &program();

// Back to a freshly started program: every subsystem's globals, and no implementation
// installed behind any subsystem interface.
void resetProgramState();

// A subsystem interface's implementation, installed by the start-up (or a test's double).
// The installed pointer is a part of the program state, so a reset takes every installed
// double away.
template <class Interface> struct InstalledService {
    Interface *implementation = nullptr;
};

template <class Interface> void installService(Interface *implementation)
{
    program().part<InstalledService<Interface>>().implementation = implementation;
}

template <class Interface> bool serviceIsStandIn()
{
    return program().part<InstalledService<Interface>>().implementation == nullptr;
}

// What serves while nothing is installed: the subsystem's own implementation, which the
// subsystem registers as the library loads (a static initializer in its folder; every
// subsystem is in libkronavia.so, so one is always registered) and which is made on first
// use. Test programs register their stand-ins over it. Not part of the program state: a
// reset keeps it.
template <class Interface> struct DefaultService {
    static inline Interface &(*make)() = nullptr;
};

template <class Interface> void registerDefaultService(Interface &(*make)()) { DefaultService<Interface>::make = make; }

// Ends the program with a message naming the interface (its C++ type name): a program
// asked for a service that nobody installed or registered (a test program that did not
// link the subsystem's stand-ins, code that runs before its subsystem is linked in).
[[noreturn]] void noServiceFor(const std::type_info &interface);

// The installed implementation, else the registered default.
template <class Interface> Interface &service()
{
    if (Interface *p = program().part<InstalledService<Interface>>().implementation)
        return *p;
    if (!DefaultService<Interface>::make) [[unlikely]]
        noServiceFor(typeid(Interface));
    return DefaultService<Interface>::make();
}

} // namespace plat
