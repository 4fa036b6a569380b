#pragma once
// What differs between the course editions in the program rather than in the content:
// the course title, the section titles and the tables of sections and discs.

#include <QString>
#include <cstdint>

namespace shell {

// CourseTitle := "Кронавия. " and the edition's name (nothing more for an unknown edition).
void SetCourseTitle();
// The course is this edition: EditionNumber, and CourseTitle with it.
void SetEdition(int16_t edition);
// Fills the course tables for editions 18, 19 and 20; any other edition changes nothing.
void SetCourseTables();
// The title of section CurrentSection of the edition into `title`; a section the edition
// lacks (or an unknown edition) leaves `title` unchanged.
void SectionTitle(QString &title);
// The title of section `section` (1..9) of the course's edition; empty where it has none.
QString SectionTitleOf(int section);
// The section and the difficulty level the pupil chose in the journal.
void ChooseSection(int16_t section);
void ChooseLevel(const QString &level);
// The disc (1..ExtraDiscCount + 1) that holds a paragraph; 1 with OneDiscLayout.
int16_t DiscOfParagraph(int16_t paragraph);
// The section (1..9) that holds a paragraph, 0 beyond the last section.
int16_t PartOfParagraph(int16_t paragraph);

} // namespace shell
