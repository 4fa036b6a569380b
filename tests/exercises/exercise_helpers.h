#pragma once
// A journal double of the exercise tests: the protocol lines in order, and the end of a
// pupil's session on standard error (death tests read it there).

#include "services/journal_services.h"
#include "tests/tools/stand_ins.h"

#include <QStringList>
#include <cstdio>

class RecordingJournal : public PlaceholderJournal {
public:
    QStringList protocol;
    void WriteProtocol(const QString &text) override { protocol << text; }
    void EndUserSession() override { std::fprintf(stderr, "EndUserSession\n"); }
};
