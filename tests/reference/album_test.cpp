// The album reader: the entry list, the preamble, the chosen entry with the next heading,
// AlbumEntryOffset, the viewer's caption and the protocol.
#include "reference/writable_state.h"
#include "services/journal_services.h"
#include "reference/album.h"
#include "tests/reference/reference_helpers.h"
#include "tests/reference/viewer_log.h"
#include "tests/tools/stand_ins.h"
#include "reference/reference_state.h"

using namespace reference;

namespace {

// Keeps the protocol lines in the order written, so a test can compare both their text and their
// number.
struct ProtocolLog : PlaceholderJournal {
    QStringList lines;
    void WriteProtocol(const QString &text) override { lines << text; }
};

const QString kHeading1 = QStringLiteral("#Крепость <a3Pic \\P1\\1.pic>рисунок</a>");
const QString kHeading2 = QStringLiteral("#Ярмарка <a3Pic \\P1\\2.pic>рисунок</a>");

class Album : public reftest::ReferenceTest {
protected:
    // The base class goes first because the album file is written through its environment. The two
    // logs then take the place of the viewer and the journal, so what LoadAlbum sends them can be
    // read back.
    void SetUp() override
    {
        ReferenceTest::SetUp();
        works::setServices(&viewer);
        journal::setServices(&protocol);
        // Line lengths without trailing blanks: 19, 38, 15, 37, 14, 5, 12.
        env.writeText(QStringLiteral("course/ini/p1.TXT"),
                      QStringList{QStringLiteral("§Альбом города  "), QStringLiteral("Вступление альбома."), kHeading1,
                                  QStringLiteral("Текст крепости.   "), kHeading2, QStringLiteral("Текст ярмарки."),
                                  QStringLiteral("#Мост"), QStringLiteral("Текст моста."),
                                  QStringLiteral("§ Второе название")}
                              .join(u'\n')
                          + u'\n');
    }
    void TearDown() override
    {
        // The services are unhooked while the fixture still exists, since both logs are its
        // members and die with it.
        works::setServices(nullptr);
        journal::setServices(nullptr);
        ReferenceTest::TearDown();
    }
    reftest::ViewerLog viewer;
    ProtocolLog protocol;
};

TEST_F(Album, ListsTheEntriesAndShowsThePreambleAndTheChosenEntry)
{
    // The list comes from the headings: the title of each, without its link, behind a § and a line
    // break.
    const QString list = QStringLiteral("\r§Крепость\r§Ярмарка\r§Мост");
    const QString preamble = QStringLiteral("\rВступление альбома.");
    struct Case {
        int16_t entry;
        QString text;
        int32_t offset;
    };
    // The offset adds up the lines before the chosen heading, each as its length without trailing
    // blanks plus 2 for the line end; title lines starting with § don't count. Entry 1 has only
    // the preamble before it: 19 + 2 = 21. Entry 2 adds 38 + 2 and 15 + 2, giving 78. Entry 3 adds
    // 37 + 2 and 14 + 2, giving 133.
    const Case cases[] = {
        {0, list + preamble + u'\r' + kHeading1 + u'\r', 0},
        {1, list + preamble + u'\r' + kHeading1 + QStringLiteral("\rТекст крепости.\r") + kHeading2 + u'\r', 21},
        {2, list + preamble + u'\r' + kHeading2 + QStringLiteral("\rТекст ярмарки.\r#Мост\r"), 78},
        // The last entry: the empty line the end of the file gives closes the text.
        {3, list + preamble + QStringLiteral("\r#Мост\rТекст моста.\r\r"), 133},
        // Past the last entry: every line counts, and 2 for the end.
        {4, list + preamble + u'\r', 156},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        setAlbumEntry(c.entry);
        // Both logs keep growing across loads, so they are emptied for each entry.
        viewer.calls.clear();
        protocol.lines.clear();
        // The name differs in case from the file on disk, p1.TXT, and uses backslashes; the file
        // must be found all the same.
        LoadAlbum(QStringLiteral("\\ini\\P1.txt"));
        EXPECT_EQ(viewer.text, c.text);
        EXPECT_EQ(referenceState().AlbumEntryOffset, c.offset);
        EXPECT_EQ(viewer.calls, QStringList{QStringLiteral("album §Второе название (альбом)")})
            << "the later title line gives the caption";
        // Each title line writes its own protocol line, with the blanks at its end and after the §
        // removed.
        EXPECT_EQ(protocol.lines, (QStringList{QStringLiteral("Просмотр альбома §Альбом города"),
                                               QStringLiteral("Просмотр альбома §Второе название")}));
    }
    // The name is remembered as the caller spelt it, not as the disk has it.
    EXPECT_EQ(lastAlbumFile(), QStringLiteral("\\ini\\P1.txt"));
}

TEST_F(Album, AnEmptyNameReadsTheLastAlbumAgainAndAMissingOneShowsNothing)
{
    setAlbumEntry(2);
    LoadAlbum(QStringLiteral("\\ini\\p1.TXT"));
    const QString first = viewer.text;
    // The chosen entry stays set between loads, so the empty name shows entry 2 of the same album
    // again.
    LoadAlbum(QString());
    EXPECT_EQ(viewer.text, first);

    viewer.calls.clear();
    protocol.lines.clear();
    // A missing file still brings up the viewer, with an empty caption and a lone line break, but
    // writes no protocol and shows no message box.
    LoadAlbum(QStringLiteral("\\ini\\p9.TXT"));
    EXPECT_EQ(viewer.text, QStringLiteral("\r"));
    EXPECT_EQ(referenceState().AlbumEntryOffset, 78) << "kept from the last album read";
    EXPECT_EQ(viewer.calls, QStringList{QStringLiteral("album ")});
    EXPECT_TRUE(protocol.lines.isEmpty());
    EXPECT_TRUE(env.answers.texts().isEmpty());
}

TEST_F(Album, AnEntryTitleEndsBeforeTheBlankInFrontOfItsLinks)
{
    // The title runs from after the # to one character before the first <, whatever that character
    // is. So one of the two blanks in the last row survives, and the x of the third row is lost.
    // With nothing between # and <, the title is empty.
    const std::pair<const char *, const char *> cases[] = {
        {"#Крепость <a3Pic x>р</a>", "Крепость"},
        {"#Без ссылок на рисунки", "Без ссылок на рисунки"},
        {"#x<a3Pic x>р</a>", ""},
        {"#<a3Pic x>р</a>", ""},
        {"#", ""},
        {"#Двойной  <a", "Двойной "},
    };
    for (const auto &[heading, title] : cases)
        EXPECT_EQ(AlbumEntryTitle(QString::fromUtf8(heading)), QString::fromUtf8(title)) << heading;
}

} // namespace
