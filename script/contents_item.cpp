/*
 * Classifies a contents caption by its beginning or its full text, and builds from it the heading
 * searched for in the lecture text. ContentsItemHeading relies on ReadContentsItem for the kind,
 * so both agree on what a caption is. No state is kept between calls.
 */
#include "script/contents_item.h"

#include "platform/text/text.h"
#include "script/progress_digits.h"

namespace script {

namespace {

const QString kParagraphPrefix = QStringLiteral("§ ");
const QString kSectionTest = QStringLiteral("Итоговый контроль по разделу");
const QString kCourseTest = QStringLiteral("Итоговый контроль по курсу");

int firstDigit(const QString &caption)
{
    return caption.isEmpty() ? 0 : static_cast<int>(plat::leadingNumber(caption.left(1)));
}

} // namespace

ContentsItem ReadContentsItem(const QString &caption)
{
    if (caption.startsWith(kParagraphPrefix))
        return {ContentsItemKind::Paragraph, ParagraphKey(static_cast<int>(plat::leadingNumber(caption.mid(2, 2))))};
    // Only the first character counts, so "12. Title" is numbered too, while a caption beginning
    // with "0" falls through to the tests below.
    if (firstDigit(caption) > 0)
        return {ContentsItemKind::Numbered, QString()};
    // The two characters after the text are the blank and one digit: "... разделу 3" reads " 3",
    // and 60 + 3 gives key "63", apart from the course test's 60.
    if (caption.startsWith(kSectionTest))
        return {ContentsItemKind::SectionTest,
                ParagraphKey(60 + static_cast<int>(plat::leadingNumber(caption.mid(kSectionTest.size(), 2))))};
    if (caption.startsWith(kCourseTest))
        return {ContentsItemKind::CourseTest, ParagraphKey(60)};
    if (caption == u"Контроль")
        return {ContentsItemKind::Control, QString()};
    if (caption == u"Выход")
        return {ContentsItemKind::Exit, QString()};
    return {};
}

// The paragraph goes through a number to lose its leading zero: "05" and "2. Title" give "#5." +
// "2.".
QString ContentsItemHeading(const QString &caption, const QString &currentParagraph)
{
    const ContentsItemKind kind = ReadContentsItem(caption).kind;
    const qsizetype dot = caption.indexOf(u'.');
    if (dot < 0 || (kind != ContentsItemKind::Paragraph && kind != ContentsItemKind::Numbered))
        return QString();
    if (kind == ContentsItemKind::Paragraph)
        return caption.left(dot + 1);
    // A sub-paragraph heading of the lecture text: "#<paragraph>.<item>."
    return QStringLiteral("#%1.").arg(plat::leadingNumber(currentParagraph)) + caption.left(dot + 1);
}

} // namespace script
