#pragma once
// Steps a test takes while a modal window waits: each runs once the top-level window of
// its name is shown, in order, from the virtual clock's event hook (pump()).
#include <QApplication>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <utility>

namespace testenv {

class ModalSteps {
public:
    void whenShown(const QString &name, std::function<void(QWidget *)> step)
    {
        m_steps.push_back({name, std::move(step)});
    }

    void pump()
    {
        if (m_running || m_steps.empty())
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != m_steps.front().first || !w->isVisible())
                continue;
            m_running = true;
            auto step = std::move(m_steps.front().second);
            m_steps.pop_front();
            step(w);
            m_running = false;
            return;
        }
    }

    bool empty() const { return m_steps.empty(); }
    void clear() { m_steps.clear(); }

private:
    std::deque<std::pair<QString, std::function<void(QWidget *)>>> m_steps;
    bool m_running = false;
};

} // namespace testenv
