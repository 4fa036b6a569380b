#pragma once
// The protocol viewer FR_Log: a pupil's work protocol paged 101 lines at a time by its
// scroll bar (a protocol may reach 500000 bytes, or far more; neither the text box nor
// memory ever holds all of it: the window's lines are read from the file), or, opened
// without a file, the window the caller puts the statistics report into.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace journal {

// The lines of a protocol: a line ends at CR or at CR LF (each record is followed by an
// empty line), in the protocol's code page.
QStringList ProtocolLines(const QByteArray &bytes);

class FR_LogForm : public plat::Form {
public:
    static constexpr int kWindowLines = 101;

    // logName: the protocol to show; empty = report mode (the scroll bar hidden).
    explicit FR_LogForm(const QString &logName = QString());

    static constexpr int kIndexStep = 1024;            // lines between two remembered offsets
    static constexpr qsizetype kShownLineBytes = 4096; // a longer line is shown cut

    plat::TextBox *Log = nullptr;
    plat::ScrollBar *VScroll1 = nullptr;
    qint64 LineCount = 0;

    void VScroll1_Change();
    // Lines first .. first + count - 1 (1-based) of the protocol; past its end none.
    QStringList ReadLines(qint64 first, int count) const;

private:
    void Form_Load();
    void Form_Resize();
    QString m_logName;
    std::vector<qint64> m_lineOffsets; // where line 1 + k * kIndexStep begins
};

} // namespace journal
