#pragma once
// Message boxes and file dialogs go through one sink: real dialogs in the product, a
// scripted answerer in tests that records every box (text, buttons, icon, title).

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

// Button sets, icons and default buttons, combined by adding, as the run time has them.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// Results.
enum MsgResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The title a box shows when the caller gives none.
extern const QString kDefaultMessageTitle; // "Кронавия"

struct MessageRequest {
    QString text;
    int style = 0;
    QString title;
    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
    int defaultButton() const { return (style >> 8) & 3; } // 0, 1 or 2
};

// The results a style's buttons give, in order; the default answer is the default button's.
std::vector<int> resultsOf(int style);
int defaultResultOf(int style);

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString folder;
    QString filter; // "Текст (*.txt)|*.txt|..." as the run time writes it
    QString fileName;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual int message(const MessageRequest &request) = 0;
    // The chosen file, or empty for Cancel.
    virtual QString fileDialog(const FileDialogRequest &request) = 0;
    // The text typed, or a null string for Cancel.
    virtual QString inputBox(const QString &prompt, const QString &title, const QString &initial) = 0;
};

// Shows a box through the sink in force (a line of the text longer than 300 characters cut
// with "…"); an empty title gives the default title.
int MsgBox(const QString &text, int style = vbOKOnly, const QString &title = QString());
QString FileDialog(const FileDialogRequest &request);
QString InputBox(const QString &prompt, const QString &title = QString(), const QString &initial = QString());

MessageSink &messageSink();
// Installs a sink (not owned); nullptr restores the real dialogs.
void setMessageSink(MessageSink *sink);

// The sink of tests: answers from a queue (the default button when the queue is empty)
// and records every box.
class ScriptedAnswers : public MessageSink {
public:
    struct Record {
        MessageRequest request;
        int answer;
        QString line() const; // "title|style|text|answer", one line for logs
    };
    void answer(int result) { m_answers.push_back(result); }
    void answerFile(const QString &path) { m_files.push_back(path); }
    void answerInput(const QString &text) { m_inputs.push_back(text); }
    int message(const MessageRequest &request) override;
    QString fileDialog(const FileDialogRequest &request) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &initial) override;
    const std::vector<Record> &records() const { return m_records; }
    QStringList texts() const;
    void clear() { m_records.clear(); }
    // Called with each box as it is shown (tests may act while a box is "open").
    std::function<void(const MessageRequest &)> onMessage;

private:
    std::deque<int> m_answers;
    std::deque<QString> m_files;
    std::deque<QString> m_inputs;
    std::vector<Record> m_records;
};

// For tests of whole programs run as child processes: when the environment variable
// KRONAV_TEST_MESSAGES names a file, boxes are not shown but appended to that file, one
// line each (Record::line()), and answered from KRONAV_TEST_ANSWERS (results separated by
// commas); once those are used up, Cancel answers where the box has it, else the default
// button, so an unattended run never waits. Does nothing without the variable.
void installMessageSinkFromEnvironment();

} // namespace plat
