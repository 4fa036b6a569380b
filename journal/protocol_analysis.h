#pragma once
// The statistics of a pupil's work protocol (USERS\<id>.log): days and sessions of work,
// their durations, sessions left without their closing record and the counts of the
// phrases other parts of the program write (lectures heard, wrong answers, views). A pure
// function of the file's bytes, walked once; nothing is written.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

namespace journal {

// The phrases counted, in the report's order (Windows-1251 text is searched as bytes).
constexpr int kProtocolPhrases = 9;

struct ProtocolAnalysis {
    int Days = 0;
    int Sessions = 0;
    int Interrupted = 0; // sessions followed by another entry without their end
    double TotalSeconds = 0;
    double LongestSession = 0; // seconds
    double LongestDay = 0;     // seconds
    std::array<int, kProtocolPhrases> Phrases{};
    QString Report; // 17 lines joined by CR LF, no final line end
};

// Which walk the analysis takes: the widest instructions the processor has, or those every
// processor of the family has (the two give the same figures; tests compare them).
enum class ProtocolWalk { Widest, Baseline };

// Analyses a protocol's bytes (records "h:mm:ss text" CR CR LF in Windows-1251).
ProtocolAnalysis AnalyzeProtocol(QByteArrayView bytes, ProtocolWalk how = ProtocolWalk::Widest);

// Hours of a number of seconds as "###0.##": no grouping, at most two decimals, the
// default locale's decimal separator and no separator without decimals.
QString FormatHours(double seconds);

} // namespace journal
