#pragma once
// The removal program's command line: an optional mode word, then "#" and the edition.
// The program-group item passes "#<nn>", the start program's item nothing, and "Exit"
// asks for the silent removal of the system-folder copies. A trailing "." (which a copy
// restarted from the temporary folder once carried) is accepted and dropped.

#include <QString>
#include <cstdint>

struct RemoverCommandLine {
    // The whole number after the first "#" (its leading digits); 20 without "#".
    int16_t EditionNumber = 20;
    // The text before the first "#" (or the whole line), blanks and a trailing "." dropped:
    // "" interactive and refused while the course runs, "Exit" silent, any other word
    // interactive without that test.
    QString Mode;
};

RemoverCommandLine ParseRemoverCommandLine(const QString &line);
