#pragma once
// Drives a reference window while its opener waits: the queued steps run one at a time, at
// the event pumps of the wait, once the window is open and its exit label shows (it waits
// for the user then). A step clicks or presses keys like a user.

#include "tests/tools/testenv.h"

#include <deque>
#include <functional>

namespace reftest {

template <class F> class WindowSteps {
public:
    std::deque<std::function<void(F &)>> steps;

    // `open` gives the window while its opener runs it, else nullptr.
    void install(testenv::Environment &env, F *(*open)())
    {
        env.clock.onDoEvents = [this, open] {
            F *f = open();
            if (!f || !f->LExit->Visible() || m_running || steps.empty())
                return;
            m_running = true;
            auto step = steps.front();
            steps.pop_front();
            step(*f);
            m_running = false;
        };
    }
    void push(std::function<void(F &)> step) { steps.push_back(std::move(step)); }

private:
    bool m_running = false;
};

} // namespace reftest
