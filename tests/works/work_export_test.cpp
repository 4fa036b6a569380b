// The exports of works through the editor's menu "&Работа": the .docx and .pptx files
// unzipped and their XML read back, the pictures decoded, the files' names and places,
// and the stage's state afterwards. LibreOffice and python-docx check the files further
// where they are installed.

#include "script/writable_state.h"
#include "tests/works/illustrated_helpers.h"

#include "tests/tools/as_owner.h"
#include "tests/tools/file_trees.h"

#include "platform/forms/screen.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "works/link_walk.h"
#include "works/office_documents.h"
#include "works/work_export.h"
#include "works/work_grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace works;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using worktest::IllustratedWork;
using worktest::mostly;
using worktest::unzipEntry;
using worktest::zipEntries;

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

bool wellFormed(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

// The document's paragraphs in order: "[pic]" for a picture, the text of its runs
// otherwise (a line break as "\n").
QStringList docParagraphs(const QByteArray &xml)
{
    QStringList paragraphs;
    QXmlStreamReader r(xml);
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("p"))
            current.clear();
        else if (r.isStartElement() && r.name() == QLatin1String("t"))
            current += r.readElementText();
        else if (r.isStartElement() && r.name() == QLatin1String("br"))
            current += u'\n';
        else if (r.isStartElement() && r.name() == QLatin1String("drawing"))
            current += QStringLiteral("[pic]");
        else if (r.isEndElement() && r.name() == QLatin1String("p"))
            paragraphs << current;
    }
    return paragraphs;
}

// The picture of a slide (its image relationship's target, decoded).
QImage slidePicture(const QString &pptx, int n)
{
    const QByteArray rels = unzipEntry(pptx, QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(n));
    static const QRegularExpression image(QStringLiteral("Target=\"\\.\\./(media/[^\"]+\\.png)\""));
    const auto m = image.match(QString::fromUtf8(rels));
    if (!m.hasMatch())
        return QImage();
    return QImage::fromData(unzipEntry(pptx, QStringLiteral("ppt/") + m.captured(1)), "PNG");
}

int slideCount(const QString &pptx)
{
    int n = 0;
    for (const QString &e : zipEntries(pptx))
        n += QRegularExpression(QStringLiteral("^ppt/slides/slide[0-9]+\\.xml$")).match(e).hasMatch();
    return n;
}

class WorkExport : public IllustratedWork {
protected:
    void SetUp() override
    {
        IllustratedWork::SetUp();
        ed->setCaption(env.folder(QStringLiteral("works")) + QStringLiteral("/Моя работа.rft"));
        script::writablePlayerStyle().TextFontBold = 0;
    }
    QString only() const { return opened.size() == 1 ? opened.front() : QString(); }
};

TEST_F(WorkExport, ALinksPiecesSplitOutsideALinksOpeningTag)
{
    EXPECT_EQ(LinkPieces(QStringLiteral("  Pic1 a.pcx : Select  ")), (QStringList{"Pic1 a.pcx", "Select"}));
    EXPECT_EQ(LinkPieces(QStringLiteral("Text <aL Pic1 b : Pic2 c>x</a> : Select")),
              (QStringList{"Text <aL Pic1 b : Pic2 c>x</a>", "Select"}));
    EXPECT_EQ(LinkPieces(QStringLiteral("Select")), QStringList{"Select"});
}

TEST_F(WorkExport, WordGetsEachRowsPicturesThenItsText)
{
    row(0, QString(), u("Только текст"));
    row(2, QStringLiteral("Pic1 \\red.bmp : Select"), u("Красная\r\nвторая строка"));
    row(3, QStringLiteral("Pic1 \\blue.bmp : Select : Pic1 \\red.bmp"), QString());
    row(5, QStringLiteral("Nonsense : Select"), u("Без картинки"));
    row(6, QStringLiteral("Quit"), u("Запрещённая команда")); // refused: the row ends, nothing quits
    menu("file1", 5);

    const QString docx = only();
    ASSERT_FALSE(docx.isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(docx, env.folder(QStringLiteral("works")) + u("/Моя работа.docx"));
    const QByteArray xml = unzipEntry(docx, QStringLiteral("word/document.xml"));
    ASSERT_TRUE(wellFormed(xml));
    EXPECT_EQ(docParagraphs(xml), (QStringList{u("Только текст"), u(" [pic]"), u("Красная\nвторая строка"), u("[pic]"),
                                               u("Без картинки"), u("Запрещённая команда")}));
    // 16 cm wide at the picture's own proportions (4:3).
    EXPECT_TRUE(xml.contains("<wp:extent cx=\"5760000\" cy=\"4320000\"/>")) << xml.left(2000).toStdString();
    const QByteArray rels = unzipEntry(docx, QStringLiteral("word/_rels/document.xml.rels"));
    EXPECT_TRUE(
        mostly(QImage::fromData(unzipEntry(docx, QStringLiteral("word/media/image1.png"))), QColor(220, 30, 30)));
    EXPECT_TRUE(
        mostly(QImage::fromData(unzipEntry(docx, QStringLiteral("word/media/image2.png"))), QColor(30, 30, 220)));
    for (const QString &e : zipEntries(docx)) {
        if (e.endsWith(QLatin1String(".xml")) || e.endsWith(QLatin1String(".rels"))) {
            EXPECT_TRUE(wellFormed(unzipEntry(docx, e))) << e.toStdString();
        }
    }
    EXPECT_EQ(zipEntries(docx).value(0), QStringLiteral("[Content_Types].xml"));
    expectRestored();
}

const char *const kNothingForPowerPoint = "В работе нет иллюстраций для передачи в PowerPoint: ни одна её ссылка не "
                                          "показывает рисунок, который можно передать (точку показа, например Select).";

// A presentation without a slide is not written and reported as written: the pupil is
// told that the work has no pictures to pass.
TEST_F(WorkExport, WithoutCapturePointsWordHasTextsOnlyAndPowerPointSaysItHasNothing)
{
    row(1, QStringLiteral("Pic1 \\red.bmp"), u("Текст"));
    menu("file1", 5);
    menu("file1", 6);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(docParagraphs(unzipEntry(opened[0], QStringLiteral("word/document.xml"))), QStringList{u("Текст")});
    EXPECT_EQ(messages(), QStringList{u(kNothingForPowerPoint)});
    EXPECT_EQ(QDir(env.folder(QStringLiteral("works"))).entryList({QStringLiteral("*.pptx")}, QDir::Files),
              QStringList());

    // An empty work gives no empty document either.
    ed->grid().clear();
    menu("file1", 5);
    EXPECT_EQ(messages().last(), u("В работе нет ни текста, ни иллюстраций для передачи в документ."));
    EXPECT_EQ(opened.size(), 1);
    expectRestored();
}

// The engine's pacing commands that the course's links hold show their pictures; a command
// a pupil's work may not run leaves its row without one, and the closing message says so.
TEST_F(WorkExport, WaitClickAndStopPassTheirPicturesAndARefusedRowIsNamed)
{
    row(0, QStringLiteral("Pic1 \\red.bmp : Wait 0 : Click False : Select"), QString());
    row(1, QStringLiteral("Pic1 \\blue.bmp : Select : Stop"), QString());
    row(3, QStringLiteral("Goto Start : Pic1 \\red.bmp : Select"), QString());
    row(4, QStringLiteral("Pic1 \\blue.bmp : Jorn : Select"), QString());
    const int16_t level = script::engine().CallLevel;
    menu("file1", 6);
    const QString pptx = only();
    ASSERT_EQ(slideCount(pptx), 2) << messages().join(u'|').toStdString();
    EXPECT_TRUE(mostly(slidePicture(pptx, 1), QColor(220, 30, 30)));
    EXPECT_TRUE(mostly(slidePicture(pptx, 2), QColor(30, 30, 220)));
    EXPECT_EQ(messages(), QStringList{u("Иллюстрации не показаны (команды в работе ученика не выполняются): строка 4 — "
                                        "«Goto»; строка 5 — «Jorn».")});
    EXPECT_EQ(script::engine().CallLevel, level) << "Stop ended the row, not a level or the program";
    expectRestored();
}

// 205 rows with a picture each: the presentation holds the first 200 in row order (red and
// blue by turns; the five black rows at the end are left out), and the pupil is told.
TEST_F(WorkExport, APresentationKeepsTheFirst200PicturesInRowOrderAndCountsTheRest)
{
    for (int r = 0; r < 205; ++r)
        row(r,
            QStringLiteral("Pic1 \\%1 : Select")
                .arg(r >= 200 ? "Black.pcx"
                     : r % 2  ? "blue.bmp"
                              : "red.bmp"),
            QString());
    menu("file1", 6);
    const QString pptx = only();
    ASSERT_EQ(slideCount(pptx), kMaxSlides);
    for (const int n : {1, 2, 3, 199, 200})
        EXPECT_TRUE(mostly(slidePicture(pptx, n), n % 2 ? QColor(220, 30, 30) : QColor(30, 30, 220))) << n;
    EXPECT_EQ(messages(), QStringList{u("В презентацию вошли первые 200 иллюстраций работы; не вошли ещё 5.")});
    expectRestored();
}

TEST_F(WorkExport, SlidesComeInRowOrder)
{
    row(3, QStringLiteral("Pic1 \\red.bmp : Select"), QString());
    row(7, QStringLiteral("Pic1 \\blue.bmp : Select"), QString());
    menu("file1", 6);
    const QString pptx = only();
    ASSERT_EQ(slideCount(pptx), 2);
    EXPECT_TRUE(mostly(slidePicture(pptx, 1), QColor(220, 30, 30)));
    EXPECT_TRUE(mostly(slidePicture(pptx, 2), QColor(30, 30, 220)));
    const QByteArray presentation = unzipEntry(pptx, QStringLiteral("ppt/presentation.xml"));
    EXPECT_TRUE(presentation.contains("<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/>"));
    const QByteArray slide = unzipEntry(pptx, QStringLiteral("ppt/slides/slide1.xml"));
    EXPECT_TRUE(slide.contains("<a:off x=\"0\" y=\"0\"/><a:ext cx=\"9144000\" cy=\"6858000\"/>"))
        << "the picture fills the slide";
    for (const QString &e : zipEntries(pptx)) {
        if (e.endsWith(QLatin1String(".xml")) || e.endsWith(QLatin1String(".rels"))) {
            EXPECT_TRUE(wellFormed(unzipEntry(pptx, e))) << e.toStdString();
        }
    }
    expectRestored();
}

TEST_F(WorkExport, AVideoAsLastPieceIsLinkedOnItsSlideOnlyWithVideo)
{
    ASSERT_EQ(plat::Screen::TwipsPerPixelX(), 15);
    env.writeFile(QStringLiteral("course/my clip.avi"), "clip");
    row(0, QStringLiteral("Pic1 \\red.bmp : Video \\my clip.avi,100,50"), QString());
    menu("file1", 7);
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(slideCount(opened[0]), 1);
    const QByteArray slide = unzipEntry(opened[0], QStringLiteral("ppt/slides/slide1.xml"));
    EXPECT_TRUE(slide.contains("<a:off x=\"1143000\" y=\"571500\"/><a:ext cx=\"3657600\" cy=\"2743200\"/>"))
        << slide.toStdString();
    EXPECT_TRUE(slide.contains("<a:videoFile r:link=\"rId3\"/>"));
    const QString rels = QString::fromUtf8(unzipEntry(opened[0], QStringLiteral("ppt/slides/_rels/slide1.xml.rels")));
    EXPECT_TRUE(rels.contains(QStringLiteral("TargetMode=\"External\""))) << rels.toStdString();
    EXPECT_TRUE(rels.contains(QStringLiteral("/my%20clip.avi\""))) << rels.toStdString();

    menu("file1", 6); // without video the last "Video" piece is skipped: no capture, no slide
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(messages(), QStringList{u(kNothingForPowerPoint)});
    expectRestored();
}

TEST_F(WorkExport, AClipThatIsNotFoundLinksNothing)
{
    row(0, QStringLiteral("Pic1 \\red.bmp : Video nowhere.avi,100,50"), QString());
    menu("file1", 7);
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(slideCount(opened[0]), 1);
    EXPECT_FALSE(unzipEntry(opened[0], QStringLiteral("ppt/slides/slide1.xml")).contains("videoFile"));
}

TEST_F(WorkExport, APresentationHoldsAtMost200Slides)
{
    QStringList pieces = {QStringLiteral("Pic1 \\red.bmp")};
    for (int i = 0; i < 201; ++i)
        pieces << QStringLiteral("Select");
    row(0, pieces.join(QStringLiteral(" : ")), QString());
    menu("file1", 6);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(slideCount(opened[0]), kMaxSlides);
    EXPECT_EQ(messages(), QStringList{u("В презентацию вошли первые 200 иллюстраций работы; не вошли ещё 1.")});
    expectRestored();
}

TEST_F(WorkExport, TheFileGoesBesideTheWorkOrIntoTheWorkFolderAndIsNeverReplaced)
{
    // A new work goes into the work folder as "Новая работа".
    ed->StartEmptyWork();
    row(0, QString(), u("Текст"));
    menu("file1", 5);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], env.folder(QStringLiteral("work")) + u("/Новая работа.docx"));

    // A work whose folder takes no file (a path under a file) goes there too.
    env.writeFile(QStringLiteral("blocker"), "x");
    ed->setCaption(env.root() + QStringLiteral("/blocker/sub/Чужая.rft"));
    menu("file1", 5);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], env.folder(QStringLiteral("work")) + u("/Чужая.docx"));

    // Taken names are skipped, the files there keep their bytes.
    ed->setCaption(env.folder(QStringLiteral("works")) + QStringLiteral("/w.rft"));
    env.writeFile(QStringLiteral("works/w.docx"), "mine");
    env.writeFile(QStringLiteral("works/w (2).docx"), "mine too");
    openerWorks = false; // nothing opens it: the user learns where it is
    menu("file1", 5);
    const QString third = env.folder(QStringLiteral("works")) + QStringLiteral("/w (3).docx");
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], third);
    EXPECT_EQ(messages().join(u'|'), u("Документ записан в файл ") + third);
    QFile mine(env.folder(QStringLiteral("works")) + QStringLiteral("/w.docx"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
    EXPECT_EQ(QDir(env.folder(QStringLiteral("works"))).entryList(QDir::Hidden | QDir::Files).size(), 3)
        << "no temporary file is left";
}

// A teacher's account opens the pupils' works on a shared folder: it reads their Word and
// PowerPoint documents as it reads the works beside them.
TEST_F(WorkExport, TheTeachersAccountReadsTheDocumentsAsItReadsTheWork)
{
    const mode_t oldMask = ::umask(022);
    testenv::openTreeToEveryAccount(env.root());
    const QString work = env.folder(QStringLiteral("works")) + u("/Моя работа.rft");
    row(0, QStringLiteral("Pic1 \\red.bmp : Select"), u("Текст"));
    ASSERT_TRUE(WriteWorkFile(work, ed->grid()));
    menu("file1", 5);
    menu("file1", 6);
    ::umask(oldMask);
    ASSERT_EQ(opened.size(), 2) << messages().join(u'|').toStdString();
    struct stat workStat {};
    ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &workStat), 0);
    for (const QString &document : opened) {
        struct stat documentStat {};
        ASSERT_EQ(::stat(QFile::encodeName(document).constData(), &documentStat), 0);
        EXPECT_EQ(documentStat.st_mode & 07777, workStat.st_mode & 07777) << document.toStdString();
        EXPECT_TRUE(testenv::asAnotherAccount([&] {
            QFile f(document);
            return f.open(QIODevice::ReadOnly) && f.readAll().size() == QFileInfo(document).size();
        })) << document.toStdString();
    }
}

TEST_F(WorkExport, TheClipsPlaceFollowsTheScreensTwips)
{
    const ClipPlace at15 = ClipPlaceFor(QStringLiteral("100"), QStringLiteral("50"), 15);
    EXPECT_EQ((std::array<int64_t, 4>{at15.left, at15.top, at15.width, at15.height}),
              (std::array<int64_t, 4>{1143000, 571500, 3657600, 2743200}));
    const ClipPlace at12 = ClipPlaceFor(QString(), QStringLiteral("10abc"), 12);
    EXPECT_EQ(at12.left, 0);
    EXPECT_EQ(at12.top, 142875); // 10 x 1.125 points
    EXPECT_EQ(at12.width, 4572000);
}

// The programs a teacher opens the documents with read what we wrote: python-docx reads
// the paragraphs, LibreOffice turns both documents into PDF, where the work's Cyrillic
// texts stand as text and each picture as an image (the presentation holds pictures only). install-deps.sh installs
// them; a machine without them fails here with what to install, never skips.
TEST_F(WorkExport, LibreOfficeAndPythonDocxReadTheFiles)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Debian's own python3, the one python3-docx is installed for (another python3 may
    // come first on the PATH).
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(office.isEmpty())
        << "LibreOffice is missing: apt-get install libreoffice-writer-nogui libreoffice-impress-nogui";
    ASSERT_FALSE(python.isEmpty()) << "python3 is missing";
    ASSERT_EQ(QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import docx")}), 0)
        << "python-docx is missing: apt-get install python3-docx";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        << "pdfimages is missing: apt-get install poppler-utils";
    row(0, QStringLiteral("Pic1 \\red.bmp : Select"), u("Первая"));
    row(1, QStringLiteral("Pic1 \\blue.bmp : Select"), u("Вторая"));
    menu("file1", 5);
    menu("file1", 6);
    ASSERT_EQ(opened.size(), 2);

    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import docx,sys\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.text)"),
                     opened[0]});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList read = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(read, (QStringList{u(" "), u("Первая"), u(" "), u("Вторая")})) << p.readAllStandardError().toStdString();

    // A profile of its own under the test's folder: no user's settings, no lock on a
    // profile another LibreOffice holds. Each document into a folder of its own, as both
    // are named after the work.
    const QString profile = QUrl::fromLocalFile(env.folder(QStringLiteral("lo-profile"))).toString();
    const auto toPdf = [&](const QString &file, const QString &folder) {
        const QString out = env.folder(folder);
        QProcess lo;
        lo.start(office,
                 {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out, file});
        lo.waitForFinished(180000);
        return out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
    };
    // pdfimages -list: two heading lines, then one line an image.
    const auto imagesIn = [](const QString &pdf) {
        QProcess list;
        list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        list.waitForFinished(20000);
        return std::max<qsizetype>(
            0, QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size() - 2);
    };
    const QString docPdf = toPdf(opened[0], QStringLiteral("docpdf"));
    const QString docText = testenv::pdfPages(docPdf).join(u'\n');
    EXPECT_TRUE(docText.contains(u("Первая")) && docText.contains(u("Вторая"))) << docText.toStdString();
    EXPECT_EQ(imagesIn(docPdf), 2);

    // A presentation of pictures: a page a slide, a picture on each.
    const QString slidesPdf = toPdf(opened[1], QStringLiteral("pptpdf"));
    EXPECT_EQ(testenv::pdfPages(slidesPdf).size(), 2);
    EXPECT_EQ(imagesIn(slidesPdf), 2);
}

} // namespace
