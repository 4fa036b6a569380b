#pragma once
// The pupil's progress digits: the characters of a paragraph record (character 1 the
// paragraph's mark, character i + 1 contents item i) and the section marks under key "R".
// A stored digit is the plain value (1 heard to the end, 2 to 5 a test mark) plus the
// pupil's mark offset; "0" is "not done" whatever the offset. Every writer and reader of
// these digits goes through this file, so the rule lives in one place:
//   paragraph offset = (MarkShift + paragraph number) mod 4
//   section offset   = MarkShift mod 4
// (mod taken as the non-negative remainder).

#include <QChar>
#include <QString>
#include <cstdint>

namespace script {

// Length of a paragraph record and its default (nothing done).
constexpr int kParagraphRecordLength = 36;
QString EmptyParagraphRecord();
// Default of the section marks under key "R".
inline QString DefaultSectionMarks() { return QStringLiteral("00000000000"); }

// The offsets of a pupil whose birth month (MarkShift) is given: the journal reads the
// marks of every row with that row's own value.
int16_t ParagraphMarkOffset(int markShift, int paragraph);
int16_t SectionMarkOffset(int markShift);
// The same for the pupil now working (markShift()).
int16_t ParagraphMarkOffset(int paragraph);
int16_t SectionMarkOffset();

// Plain value 0..5 of a paragraph record digit; 0 for "0", for a missing character and
// for a digit that does not decode to 1..5.
int DecodeProgress(QChar digit, int paragraph);
QChar EncodeProgress(int value, int paragraph);
QChar EncodeSectionMark(int value);

// The key of a paragraph record: the number with at least two digits ("05", "12").
QString ParagraphKey(int paragraph);

// The current pupil's values. Without a pupil nothing is stored and a read gives the
// default: a guest's progress is not kept. A write that fails is told to the user
// (JournalWritten) and leaves the pupil's file as it was.
QString ReadPupilValue(const QString &key, const QString &defaultValue);
void WritePupilValue(const QString &key, const QString &value);

} // namespace script
