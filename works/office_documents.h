#pragma once
// The exported works as office documents, written by our own small OOXML writer (zip
// archives through libzip, no office program driven): a word-processing document (.docx)
// of pictures and text paragraphs, and a 4:3 presentation (.pptx) of one picture a slide,
// optionally with a linked video clip.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace works {

// One paragraph of the document: a picture (PNG bytes, its size in pixels for its
// proportions), after a blank when blankBefore is set, or a text (an LF in it breaks the
// line).
struct DocParagraph {
    QByteArray png;
    int width = 0;
    int height = 0;
    bool blankBefore = false;
    QString text;
};

// One slide: a picture (PNG bytes) filling the slide, and where a clip is linked its file
// and place in EMU (left, top, width, height).
struct SlideContent {
    QByteArray png;
    QString videoFile;
    int64_t videoLeft = 0;
    int64_t videoTop = 0;
    int64_t videoWidth = 0;
    int64_t videoHeight = 0;
};

// Page and picture sizes: A4 with 2.5 cm margins, pictures as wide as the text (16 cm).
constexpr int64_t kEmuPerCm = 360000;
constexpr int64_t kDocPictureWidth = 16 * kEmuPerCm;
// A 4:3 slide, 10 x 7.5 inches.
constexpr int64_t kSlideWidth = 9144000;
constexpr int64_t kSlideHeight = 6858000;
constexpr int64_t kEmuPerPoint = 12700;

// The files' bytes; empty when the archive could not be made.
QByteArray DocxBytes(const QList<DocParagraph> &paragraphs);
QByteArray PptxBytes(const QList<SlideContent> &slides);

} // namespace works
