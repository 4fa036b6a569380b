#include "tests/tools/runner/actions.h"

#include "tests/tools/runner/recorders.h"

#include "platform/forms/control.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <map>

namespace runner {

namespace {

ActionContext g_context;

struct Scheduled {
    QString word;
    QString rest;
};

std::multimap<qint64, Scheduled> &scheduled()
{
    static std::multimap<qint64, Scheduled> s;
    return s;
}

QHash<QString, ActionHandler> &table();

QString runAction(const QString &word, const QString &rest)
{
    const auto it = table().constFind(word);
    if (it == table().constEnd())
        return QStringLiteral("unknown action: ") + word;
    return it.value()(rest);
}

// "Form", "Form.Control", "Form.Control(3)": the widget, or nullptr.
QWidget *findControl(const QString &path)
{
    static const QRegularExpression re(QStringLiteral("^([^.()]+)(?:\\.([^.()]+)(?:\\((\\d+)\\))?)?$"));
    const QRegularExpressionMatch m = re.match(path.trimmed());
    if (!m.hasMatch())
        return nullptr;
    QWidget *form = nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == m.captured(1) && (!form || w->isVisible()))
            form = w;
    }
    if (!form || m.captured(2).isEmpty())
        return form;
    const QString name = m.captured(2);
    const int index = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
    int position = 0;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (w->objectName() != name)
            continue;
        // Elements of a control array carry their Index; other widgets count in order.
        int own = position++;
        if (const auto *c = dynamic_cast<plat::ControlBase *>(w))
            own = c->Index() >= 0 ? c->Index() : own;
        else if (w->property("Index").isValid())
            own = w->property("Index").toInt();
        if (index < 0 || own == index)
            return w;
    }
    return nullptr;
}

// The Qt key that gives a run-time key code.
int qtKeyFor(int code)
{
    static const QHash<int, int> keys = [] {
        QHash<int, int> k;
        std::vector<int> candidates = {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Return,
                                       Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Pause, Qt::Key_Home,
                                       Qt::Key_End, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right,
                                       Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Shift,
                                       Qt::Key_Control, Qt::Key_Alt};
        for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f)
            candidates.push_back(f);
        for (int c = 0x20; c <= 0x5a; ++c)
            candidates.push_back(c);
        for (int q : candidates) {
            const int vb = plat::vbKeyCode(q);
            if (vb > 0 && !k.contains(vb))
                k.insert(vb, q);
        }
        return k;
    }();
    return keys.value(code, 0);
}

int answerCode(const QString &text)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("ok"), plat::vbOK},       {QStringLiteral("cancel"), plat::vbCancel},
        {QStringLiteral("abort"), plat::vbAbort}, {QStringLiteral("retry"), plat::vbRetry},
        {QStringLiteral("ignore"), plat::vbIgnore}, {QStringLiteral("yes"), plat::vbYes},
        {QStringLiteral("no"), plat::vbNo}};
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        return n >= 1 && n <= 7 ? n : 0;
    return names.value(text.trimmed().toLower(), 0);
}

QHash<QString, ActionHandler> builtins()
{
    QHash<QString, ActionHandler> t;
    t.insert(QStringLiteral("answer"), [](const QString &rest) {
        const int code = answerCode(rest);
        if (code == 0)
            return QStringLiteral("bad answer: ") + rest;
        g_context.answers->answer(code);
        return QString();
    });
    t.insert(QStringLiteral("file"), [](const QString &rest) {
        g_context.answers->answerFile(rest);
        return QString();
    });
    t.insert(QStringLiteral("input"), [](const QString &rest) {
        g_context.answers->answerInput(rest);
        return QString();
    });
    t.insert(QStringLiteral("click"), [](const QString &rest) {
        QWidget *w = findControl(rest);
        if (!w)
            return QStringLiteral("no control ") + rest;
        emitLine(QStringLiteral("action click ") + rest.trimmed());
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        return QString();
    });
    t.insert(QStringLiteral("key"), [](const QString &rest) {
        const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int code = parts.value(0).toInt(&ok);
        const int key = ok ? qtKeyFor(code) : 0;
        if (key == 0)
            return QStringLiteral("bad key: ") + rest;
        QWidget *target = parts.size() > 1 ? findControl(parts.at(1)) : QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        if (!target)
            return QStringLiteral("no target for key ") + rest;
        emitLine(QStringLiteral("action key ") + rest.trimmed());
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        return QString();
    });
    t.insert(QStringLiteral("advance"), [](const QString &rest) {
        bool ok = false;
        const qint64 ms = rest.trimmed().toLongLong(&ok);
        if (!ok || ms < 0)
            return QStringLiteral("bad time: ") + rest;
        g_context.clock->advance(ms);
        return QString();
    });
    t.insert(QStringLiteral("print"), [](const QString &rest) {
        emitLine(QStringLiteral("print ") + rest);
        return QString();
    });
    return t;
}

QHash<QString, ActionHandler> &table()
{
    static QHash<QString, ActionHandler> t = builtins();
    return t;
}

} // namespace

void registerAction(const QString &word, ActionHandler handler) { table().insert(word, std::move(handler)); }

void setActionContext(const ActionContext &context) { g_context = context; }

QString addActionLine(const QString &raw)
{
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return QString();
    QString word = line.section(QLatin1Char(' '), 0, 0);
    QString rest = line.section(QLatin1Char(' '), 1);
    if (word == QLatin1String("at")) {
        bool ok = false;
        const qint64 at = rest.section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
        const QString action = rest.section(QLatin1Char(' '), 1);
        if (!ok || action.isEmpty())
            return QStringLiteral("bad line: ") + line;
        const QString w = action.section(QLatin1Char(' '), 0, 0);
        if (!table().contains(w))
            return QStringLiteral("unknown action: ") + w;
        scheduled().insert({at, {w, action.section(QLatin1Char(' '), 1)}});
        return QString();
    }
    return runAction(word, rest);
}

void runDueActions(qint64 nowMs)
{
    // Taken off the list before it runs: an action may pump events (and so come back here).
    while (!scheduled().empty() && scheduled().begin()->first <= nowMs) {
        const Scheduled s = scheduled().begin()->second;
        scheduled().erase(scheduled().begin());
        const QString error = runAction(s.word, s.rest);
        if (!error.isEmpty())
            emitLine(QStringLiteral("action-error ") + error);
    }
}

} // namespace runner
