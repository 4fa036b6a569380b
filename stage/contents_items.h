#pragma once
// Contents items: the lines of a Select list on the lecture screen (T(1..48)), each with
// the command of its choice in its Tag. The caption says what an item is; a click on one
// ends the list's wait: it records which paragraph or final test the pupil enters, writes
// the protocol, hides the list and runs the item's command. A right click on a paragraph
// or numbered item only offers to print that part of the lecture text.

#include <QString>

namespace plat {
class FxLabel;
}

enum class ContentsItemKind {
    Other,       // any other caption
    Paragraph,   // "§ 5. Title"
    Numbered,    // "2. Title": a sub-paragraph
    SectionTest, // "Итоговый контроль по разделу 3"
    CourseTest,  // "Итоговый контроль по курсу"
    Control,     // "Контроль"
    Exit,        // "Выход"
};

struct ContentsItem {
    ContentsItemKind kind = ContentsItemKind::Other;
    QString key; // the pupil's record the item enters ("05", "63", "60"); "" for the others
};

// What a caption stands for (exact, case-sensitive comparisons).
ContentsItem ReadContentsItem(const QString &caption);

// The heading of the lecture text a paragraph or numbered item prints: "§ 5." (the caption
// up to its first "."), "#5.2." for item "2. ..." of paragraph "05"; "" for other items
// and for a caption without ".".
QString ContentsItemHeading(const QString &caption, const QString &currentParagraph);

// A mouse press on text line T(index) (button 1 left, 2 right; shift 1 = Shift): Shift
// looks the caption up in the dictionary; a line without a command goes to the lecture as
// a click (unless the list was opened from a window); otherwise the item is taken, except
// that a right click on a paragraph or numbered item asks about printing and changes
// nothing else.
void T_MouseDown(int index, int button, int shift);

// A text line leaves the panel: no command, hidden, no link look, text offset or mark
// picture.
void ResetTextLine(plat::FxLabel &line);
