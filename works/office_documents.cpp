/*
 * Builds Word and PowerPoint files in memory from XML strings and PNG bytes, which
 * setup::ZipArchiveBytes turns into the returned package. DocxBytes writes a list of paragraphs,
 * each text or a picture, into one document part. PptxBytes writes one slide part per slide, all
 * resting on a single blank layout, master and theme. Parts refer to each other by relationship
 * id, so an id used in a part's XML must stand in the .rels entry beside that part, with the right
 * target. The small builders return fragments and share nothing but the constants.
 */
#include "works/office_documents.h"

#include "setup/journal_zip.h"

#include <QUrl>

namespace works {

namespace {

// Text as XML character data: markup characters escaped, characters XML cannot hold left
// out.
QString xmlText(const QString &text)
{
    QString x;
    x.reserve(text.size());
    // Works on UTF-16 units: the two halves of a character above U+FFFF both reach the last branch
    // in order, so the character stays whole. Quotes are escaped too, which lets relsXml put the
    // result inside an attribute value. For example, a<b becomes a&lt;b, and U+0001 vanishes.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'&')
            x += QStringLiteral("&amp;");
        else if (u == u'<')
            x += QStringLiteral("&lt;");
        else if (u == u'>')
            x += QStringLiteral("&gt;");
        else if (u == u'"')
            x += QStringLiteral("&quot;");
        else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue; // no XML 1.0 character
        else
            x += c;
    }
    return x;
}

const QString kXmlHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QString kNsA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kNsR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kNsP = QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main");
// Ends with a slash because relsXml appends Rel::type directly: "image" gives the full name ending
// in relationships/image.
const QString kRelBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString kPackageRels = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// The builders fill their templates with one arg() call taking several strings, so numbers are
// turned into strings first.
QString num(int64_t v) { return QString::number(v); }

// One line of a .rels part. Ids count only within that part, so rId1 can mean the master in one
// and the layout in another.
struct Rel {
    QString id;
    QString type; // the last part of the relationship type's name
    // Relative to the folder of the part that owns the relationships, such as media/image1.png for
    // word/document.xml, or a full URL when external is set.
    QString target;
    bool external = false;
};

// An empty list still gives a well-formed part, which is what a document without pictures gets.
// Only the target is escaped, so ids and types must be plain names.
QByteArray relsXml(const QList<Rel> &rels)
{
    QString x = kXmlHead + QStringLiteral("<Relationships xmlns=\"") + kPackageRels + QStringLiteral("\">");
    for (const Rel &r : rels) {
        // All five values go in with a single arg() call. Chained calls would take a %20 inside an
        // encoded URL target for a placeholder and damage it.
        x += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2%3\" Target=\"%4\"%5/>")
                 .arg(r.id, kRelBase, r.type, xmlText(r.target),
                      r.external ? QStringLiteral(" TargetMode=\"External\"") : QString());
    }
    x += QStringLiteral("</Relationships>");
    return x.toUtf8();
}

// Takes finished Override elements and appends them unchanged. The png default covers the pictures
// and the rels default the relationship parts, so just the main XML parts need an override, since
// plain application/xml would not tell what they are.
QByteArray contentTypesXml(const QStringList &overrides)
{
    QString x =
        kXmlHead
        + QStringLiteral(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"png\" ContentType=\"image/png\"/>");
    for (const QString &o : overrides)
        x += o;
    x += QStringLiteral("</Types>");
    return x.toUtf8();
}

// Part names here begin with a slash, unlike the zip entry names of the same parts. The type is
// the middle piece of the content type: "theme" gives
// application/vnd.openxmlformats-officedocument.theme+xml.
QString override(const QString &part, const QString &type)
{
    return QStringLiteral(
               "<Override PartName=\"%1\" ContentType=\"application/vnd.openxmlformats-officedocument.%2+xml\"/>")
        .arg(part, type);
}

// A picture element's shape properties: a rectangle at (x, y) of size cx by cy.
QString pictureShape(const QString &ns, int64_t x, int64_t y, int64_t cx, int64_t cy)
{
    // ns is the prefix of the surrounding picture element, "pic" in the document and "p" on a
    // slide. The root element of the part must declare it along with a:.
    return QStringLiteral("<%1:spPr><a:xfrm><a:off x=\"%2\" y=\"%3\"/><a:ext cx=\"%4\" cy=\"%5\"/></a:xfrm>"
                          "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></%1:spPr>")
        .arg(ns, num(x), num(y), num(cx), num(cy));
}

// The empty fillRect stretches the picture over its whole shape, so the proportions on the page
// come from the caller's cx and cy, not from the PNG. rel must name an image relationship of the
// same part.
QString blipFill(const QString &ns, const QString &rel)
{
    return QStringLiteral("<%1:blipFill><a:blip r:embed=\"%2\"/><a:stretch><a:fillRect/></a:stretch></%1:blipFill>")
        .arg(ns, rel);
}

// ---- the document ----

QString textRuns(const QString &text)
{
    // WordprocessingML does not treat a newline inside w:t as a line break, so each one becomes a
    // w:br run within the same paragraph. "a\n\nb" gives a, two breaks, b; an empty text gives no
    // runs and leaves an empty paragraph.
    QString x;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            x += QStringLiteral("<w:r><w:br/></w:r>");
        // Without xml:space="preserve" leading and trailing blanks could be dropped, including the
        // lone blank DocxBytes puts before a picture.
        if (!lines[i].isEmpty())
            x += QStringLiteral("<w:r><w:t xml:space=\"preserve\">") + xmlText(lines[i])
                 + QStringLiteral("</w:t></w:r>");
    }
    return x;
}

// id has to differ between the pictures of one document; DocxBytes passes its running picture
// number. The prefixes w, wp, a, pic and r used here are declared on the root element that
// DocxBytes writes.
QString inlinePicture(int id, const QString &rel, int64_t cx, int64_t cy)
{
    const QString name = QStringLiteral("Рисунок %1").arg(id);
    // The size is given twice, in wp:extent for the room in the text line and in the shape
    // properties for the picture itself; both come from the same cx and cy.
    return QStringLiteral("<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                          "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:docPr id=\"%3\" name=\"%4\"/>"
                          "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
                          "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                          "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"%3\" name=\"%4\"/><pic:cNvPicPr/></pic:nvPicPr>")
               .arg(num(cx), num(cy), QString::number(id), name)
           + blipFill(QStringLiteral("pic"), rel) + pictureShape(QStringLiteral("pic"), 0, 0, cx, cy)
           + QStringLiteral("</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");
}

// ---- the presentation ----

const QString kGroupStart = QStringLiteral(
    "<p:cSld%1><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>");
// Closes what kGroupStart opens; shapes go in between. The group itself has id 1, which is why
// slideXml numbers its shapes from 2.
const QString kGroupEnd = QStringLiteral("</p:spTree></p:cSld>");

// Leaves the root element open, so the caller must append the matching end tag. Attributes follow
// the last quote directly and therefore need a leading blank, as in " type=\"blank\"".
QString pmlRoot(const QString &element, const QString &attributes = QString())
{
    return kXmlHead
           + QStringLiteral("<p:%1 xmlns:a=\"%2\" xmlns:r=\"%3\" xmlns:p=\"%4\"%5>")
                 .arg(element, kNsA, kNsR, kNsP, attributes);
}

// A minimal theme for the master. The schema fixes the order of the colours, so dk1 and lt1 are
// written ahead of the ten from the table, whose order must be kept as well.
QByteArray themeXml()
{
    QString colours;
    const char *const scheme[][2] = {{"dk2", "1F497D"},     {"lt2", "EEECE1"},     {"accent1", "4F81BD"},
                                     {"accent2", "C0504D"}, {"accent3", "9BBB59"}, {"accent4", "8064A2"},
                                     {"accent5", "4BACC6"}, {"accent6", "F79646"}, {"hlink", "0000FF"},
                                     {"folHlink", "800080"}};
    for (const auto &c : scheme)
        colours += QStringLiteral("<a:%1><a:srgbClr val=\"%2\"/></a:%1>").arg(QLatin1String(c[0]), QLatin1String(c[1]));
    // phClr stands for the colour of whatever shape uses the style, so one fill serves all the
    // style lists.
    const QString fill = QStringLiteral("<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>");
    const QString line = QStringLiteral("<a:ln w=\"9525\">") + fill + QStringLiteral("</a:ln>");
    const QString effect = QStringLiteral("<a:effectStyle><a:effectLst/></a:effectStyle>");
    const QString font = QStringLiteral("<a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>");
    // Each of the four style lists repeats its entry three times because the format demands at
    // least three.
    return (kXmlHead + QStringLiteral("<a:theme xmlns:a=\"") + kNsA
            + QStringLiteral("\" name=\"Kronavia\"><a:themeElements><a:clrScheme name=\"Kronavia\">"
                             "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>")
            + colours + QStringLiteral("</a:clrScheme><a:fontScheme name=\"Kronavia\"><a:majorFont>") + font
            + QStringLiteral("</a:majorFont><a:minorFont>") + font
            + QStringLiteral("</a:minorFont></a:fontScheme><a:fmtScheme name=\"Kronavia\"><a:fillStyleLst>") + fill
            + fill + fill + QStringLiteral("</a:fillStyleLst><a:lnStyleLst>") + line + line + line
            + QStringLiteral("</a:lnStyleLst><a:effectStyleLst>") + effect + effect + effect
            + QStringLiteral("</a:effectStyleLst><a:bgFillStyleLst>") + fill + fill + fill
            + QStringLiteral("</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>"))
        .toUtf8();
}

// The master has no shapes of its own. Its rId1 must be the layout in slideMaster1.xml.rels, as
// PptxBytes writes it, and the layout's id must differ from the master's 2147483648 in the
// presentation part.
QByteArray masterXml()
{
    return (pmlRoot(QStringLiteral("sldMaster")) + kGroupStart.arg(QString()) + kGroupEnd
            + QStringLiteral("<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                             "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                             "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
                             "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
                             "</p:sldMaster>"))
        .toUtf8();
}

// The layout is empty as well and takes its colours from the master. The slides point to it
// through rId1 of their own relationships.
QByteArray layoutXml()
{
    return (pmlRoot(QStringLiteral("sldLayout"), QStringLiteral(" type=\"blank\" preserve=\"1\""))
            + kGroupStart.arg(QStringLiteral(" name=\"Blank\"")) + kGroupEnd
            + QStringLiteral("<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>"))
        .toUtf8();
}

// Relies on the ids PptxBytes gives each slide: rId1 the layout, rId2 the picture, rId3 the clip.
QByteArray slideXml(const SlideContent &slide)
{
    // The picture is stretched over the full slide whatever its own proportions, so it should have
    // those of kSlideWidth to kSlideHeight.
    QString x = pmlRoot(QStringLiteral("sld")) + kGroupStart.arg(QString())
                + QStringLiteral("<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Рисунок 1\"/><p:cNvPicPr>"
                                 "<a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>")
                + blipFill(QStringLiteral("p"), QStringLiteral("rId2"))
                + pictureShape(QStringLiteral("p"), 0, 0, kSlideWidth, kSlideHeight) + QStringLiteral("</p:pic>");
    // Must test the same condition as PptxBytes does when it adds rId3, or the link would have no
    // relationship. The clip's shape comes after the picture in the tree and so lies on top of it.
    if (!slide.videoFile.isEmpty()) {
        // The clip stays where it is (linked, not embedded); the slide's picture is its
        // poster frame.
        x += QStringLiteral("<p:pic><p:nvPicPr><p:cNvPr id=\"3\" name=\"Видео 2\">"
                            "<a:hlinkClick r:id=\"\" action=\"ppaction://media\"/></p:cNvPr>"
                            "<p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr>"
                            "<p:nvPr><a:videoFile r:link=\"rId3\"/></p:nvPr></p:nvPicPr>")
             + blipFill(QStringLiteral("p"), QStringLiteral("rId2"))
             + pictureShape(QStringLiteral("p"), slide.videoLeft, slide.videoTop, slide.videoWidth, slide.videoHeight)
             + QStringLiteral("</p:pic>");
    }
    x += kGroupEnd + QStringLiteral("<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    return x.toUtf8();
}

} // namespace

// Goes through the paragraphs once, collecting the body XML, the picture relationships and the
// media entries side by side, then wraps the body and assembles the package.
QByteArray DocxBytes(const QList<DocParagraph> &paragraphs)
{
    setup::ZipEntries files;
    QList<Rel> rels;
    QString body;
    // Numbers the pictures from 1 and feeds the relationship id, the media file name and the
    // drawing id, which keeps the three in step. Text paragraphs do not advance it.
    int pictures = 0;
    for (const DocParagraph &p : paragraphs) {
        body += QStringLiteral("<w:p>");
        // The size check also guards the division below. A picture without a usable size falls to
        // the other branch and is written as its text.
        if (!p.png.isEmpty() && p.width > 0 && p.height > 0) {
            ++pictures;
            const QString rel = QStringLiteral("rId%1").arg(pictures);
            const QString media = QStringLiteral("media/image%1.png").arg(pictures);
            rels << Rel{rel, QStringLiteral("image"), media};
            files.emplace_back(QStringLiteral("word/") + media, p.png);
            // The width is fixed and the height follows the picture's proportions, rounded to
            // nearest by adding half the divisor. For 800 by 600 this is (kDocPictureWidth * 600 +
            // 400) / 800, three quarters of the width.
            const int64_t cy = (kDocPictureWidth * p.height + p.width / 2) / p.width;
            if (p.blankBefore)
                body += textRuns(QStringLiteral(" "));
            body += inlinePicture(pictures, rel, kDocPictureWidth, cy);
        } else {
            body += textRuns(p.text);
        }
        body += QStringLiteral("</w:p>");
    }
    // No paragraphs at all still gives a document with one empty paragraph to put the cursor in.
    if (paragraphs.isEmpty())
        body = QStringLiteral("<w:p/>");
    const QString document =
        kXmlHead
        + QStringLiteral("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                         "xmlns:r=\"%1\" xmlns:a=\"%2\" "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                         "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>")
              .arg(kNsR, kNsA)
        + body
        // A4 with margins of 2.5 cm (1417 twips) on every side.
        + QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" "
                         "w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                         "</w:sectPr></w:body></w:document>");
    // The package parts come first and the media after them. Entry names have no leading slash.
    setup::ZipEntries entries;
    entries.emplace_back(QStringLiteral("[Content_Types].xml"),
                         contentTypesXml({override(QStringLiteral("/word/document.xml"),
                                                   QStringLiteral("wordprocessingml.document.main"))}));
    // The package's own relationships name the main part; a reader starts here to find the
    // document.
    entries.emplace_back(
        QStringLiteral("_rels/.rels"),
        relsXml({Rel{QStringLiteral("rId1"), QStringLiteral("officeDocument"), QStringLiteral("word/document.xml")}}));
    entries.emplace_back(QStringLiteral("word/document.xml"), document.toUtf8());
    // Written even when there are no pictures. Its targets are relative to word/, matching the
    // media entries, which carry that prefix in their names.
    entries.emplace_back(QStringLiteral("word/_rels/document.xml.rels"), relsXml(rels));
    for (auto &f : files)
        entries.push_back(std::move(f));
    return setup::ZipArchiveBytes(entries);
}

// Builds the slide parts in one loop that also extends three lists kept in step with them: content
// types, presentation relationships and slide ids. The fixed parts are written afterwards.
QByteArray PptxBytes(const QList<SlideContent> &slides)
{
    QStringList overrides = {
        override(QStringLiteral("/ppt/presentation.xml"), QStringLiteral("presentationml.presentation.main")),
        override(QStringLiteral("/ppt/slideMasters/slideMaster1.xml"), QStringLiteral("presentationml.slideMaster")),
        override(QStringLiteral("/ppt/slideLayouts/slideLayout1.xml"), QStringLiteral("presentationml.slideLayout")),
        override(QStringLiteral("/ppt/theme/theme1.xml"), QStringLiteral("theme")),
    };
    // The ids of these two are fixed: the presentation part refers to rId1 as its master, and the
    // slides continue from rId3.
    QList<Rel> presentationRels = {
        Rel{QStringLiteral("rId1"), QStringLiteral("slideMaster"), QStringLiteral("slideMasters/slideMaster1.xml")},
        Rel{QStringLiteral("rId2"), QStringLiteral("theme"), QStringLiteral("theme/theme1.xml")},
    };
    QString slideIds;
    // Held back so that the slides land behind the fixed parts in the archive.
    setup::ZipEntries slideFiles;
    for (qsizetype i = 0; i < slides.size(); ++i) {
        const QString n = QString::number(i + 1);
        // The first slide has i = 0, so it is slide1.xml with relationship rId3 and slide id 256.
        const QString rel = QStringLiteral("rId%1").arg(i + 3);
        overrides << override(QStringLiteral("/ppt/slides/slide") + n + QStringLiteral(".xml"),
                              QStringLiteral("presentationml.slide"));
        presentationRels << Rel{rel, QStringLiteral("slide"),
                                QStringLiteral("slides/slide") + n + QStringLiteral(".xml")};
        // Slide ids start at 256, the lowest value the format allows. The order of these elements
        // is the order of the show.
        slideIds += QStringLiteral("<p:sldId id=\"%1\" r:id=\"%2\"/>").arg(QString::number(256 + i), rel);
        QList<Rel> rels = {
            Rel{QStringLiteral("rId1"), QStringLiteral("slideLayout"),
                QStringLiteral("../slideLayouts/slideLayout1.xml")},
            Rel{QStringLiteral("rId2"), QStringLiteral("image"),
                QStringLiteral("../media/image") + n + QStringLiteral(".png")},
        };
        // The file path becomes a percent-encoded file URL, so blanks and Cyrillic letters are
        // valid in the target. The final true marks it external, so the package holds a link and
        // no copy of the clip.
        if (!slides[i].videoFile.isEmpty())
            rels << Rel{QStringLiteral("rId3"), QStringLiteral("video"),
                        QUrl::fromLocalFile(slides[i].videoFile).toString(QUrl::FullyEncoded), true};
        slideFiles.emplace_back(QStringLiteral("ppt/slides/slide") + n + QStringLiteral(".xml"), slideXml(slides[i]));
        slideFiles.emplace_back(QStringLiteral("ppt/slides/_rels/slide") + n + QStringLiteral(".xml.rels"),
                                relsXml(rels));
        slideFiles.emplace_back(QStringLiteral("ppt/media/image") + n + QStringLiteral(".png"), slides[i].png);
    }
    // The slide list is left out altogether when there are no slides. The last arg() applies to
    // the size literal alone, and the notes page takes the slide's measures swapped, giving an
    // upright page.
    const QString presentation =
        pmlRoot(QStringLiteral("presentation"), QStringLiteral(" saveSubsetFonts=\"1\""))
        + QStringLiteral("<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>")
        + (slideIds.isEmpty() ? QString() : QStringLiteral("<p:sldIdLst>") + slideIds + QStringLiteral("</p:sldIdLst>"))
        + QStringLiteral(
              "<p:sldSz cx=\"%1\" cy=\"%2\" type=\"screen4x3\"/><p:notesSz cx=\"%2\" cy=\"%1\"/></p:presentation>")
              .arg(num(kSlideWidth), num(kSlideHeight));

    setup::ZipEntries entries;
    entries.emplace_back(QStringLiteral("[Content_Types].xml"), contentTypesXml(overrides));
    entries.emplace_back(QStringLiteral("_rels/.rels"),
                         relsXml({Rel{QStringLiteral("rId1"), QStringLiteral("officeDocument"),
                                      QStringLiteral("ppt/presentation.xml")}}));
    entries.emplace_back(QStringLiteral("ppt/presentation.xml"), presentation.toUtf8());
    entries.emplace_back(QStringLiteral("ppt/_rels/presentation.xml.rels"), relsXml(presentationRels));
    entries.emplace_back(QStringLiteral("ppt/slideMasters/slideMaster1.xml"), masterXml());
    // Ids as masterXml expects them: rId1 is the layout. The theme belongs to the master, and the
    // layout reaches it through its own link back to the master.
    entries.emplace_back(
        QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
        relsXml({Rel{QStringLiteral("rId1"), QStringLiteral("slideLayout"),
                     QStringLiteral("../slideLayouts/slideLayout1.xml")},
                 Rel{QStringLiteral("rId2"), QStringLiteral("theme"), QStringLiteral("../theme/theme1.xml")}}));
    entries.emplace_back(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), layoutXml());
    entries.emplace_back(QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
                         relsXml({Rel{QStringLiteral("rId1"), QStringLiteral("slideMaster"),
                                      QStringLiteral("../slideMasters/slideMaster1.xml")}}));
    entries.emplace_back(QStringLiteral("ppt/theme/theme1.xml"), themeXml());
    // The entries are moved to avoid copying the picture bytes; slideFiles is not used after this.
    for (auto &f : slideFiles)
        entries.push_back(std::move(f));
    return setup::ZipArchiveBytes(entries);
}

} // namespace works
