#pragma once
// The protocol viewer FR_Log: a pupil's work protocol paged 101 lines at a time by its
// scroll bar (a protocol may reach 500000 bytes; the text box never holds all of it), or,
// opened without a file, the window the caller puts the statistics report into.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QByteArray>
#include <QStringList>

// The lines of a protocol: a line ends at CR or at CR LF (each record is followed by an
// empty line), in the protocol's code page.
QStringList ProtocolLines(const QByteArray &bytes);

class FR_LogForm : public plat::Form {
public:
    static constexpr int kWindowLines = 101;

    // logName: the protocol to show; empty = report mode (the scroll bar hidden).
    explicit FR_LogForm(const QString &logName = QString());

    plat::TextBox *Log = nullptr;
    plat::ScrollBar *VScroll1 = nullptr;
    QStringList Lines; // the protocol's lines; line n is Lines[n - 1]

    void VScroll1_Change();

private:
    void Form_Load();
    void Form_Resize();
    QString m_logName;
};
