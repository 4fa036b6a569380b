#pragma once
// A per-test environment: a fresh program state, temporary Windows, system and temp
// folders (through the environment variables the platform layer reads), a virtual clock
// and a scripted message sink, all installed for the test's lifetime.

#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>
#include <gtest/gtest.h>

namespace testenv {

class Environment {
public:
    Environment();
    ~Environment();
    QString root() const { return m_dir.path(); }
    // A folder under the temporary root, created.
    QString folder(const QString &relative) const;
    // Writes a file under the root (relative path with "/"), creating folders.
    QString writeFile(const QString &relative, const QByteArray &content) const;
    // Writes Windows-1251 text with CR LF line ends.
    QString writeText(const QString &relative, const QString &text) const;

    plat::VirtualRuntime clock;
    plat::ScriptedAnswers answers;

private:
    struct Previous {
        const char *name;
        bool set;
        QByteArray value;
    };
    QTemporaryDir m_dir;
    std::vector<Previous> m_previous; // the variables pointed into the tree, as they were
};

// The bytes Notepad saves when it turns a file into "Unicode": UTF-16, little-endian unless
// asked otherwise, behind its byte-order mark unless `marked` is false.
QByteArray savedAsUnicode(const QString &text, bool littleEndian = true, bool marked = true);

// The text of a PDF as pdftotext lays it out, one entry per page (empty when it cannot
// be read).
QStringList pdfPages(const QString &file);

// GoogleTest fixture holding an Environment.
class Test : public ::testing::Test {
protected:
    Environment env;
};

} // namespace testenv
