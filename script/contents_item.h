#pragma once
// What the caption of a contents item (a line of a Select list) stands for: a paragraph, a
// sub-paragraph, a final test, "Контроль" or "Выход". The caption alone decides it, so the
// lecture's choice and the stage's list read it the same way.

#include <QString>

namespace script {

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

} // namespace script
