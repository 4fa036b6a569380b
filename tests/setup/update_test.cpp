// The update check against a loopback server: the scrambled information file, the offer,
// and that only an update whose signature verifies against UpdateKey is ever started.

#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/trace.h"
#include "script/line_filter.h"
#include "script/writable_state.h"
#include "setup/fr_waitftp.h"
#include "setup/http.h"
#include "setup/update.h"
#include "setup/writable_state.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "platform/text/text.h"
#include "shell/writable_state.h"
#include "tests/setup/net_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <sodium.h>

using namespace setup;

using nettest::NetTest;
using nettest::Route;

namespace {

const QString kOffer = QStringLiteral("На сайте техподдержки появилось обновление к учебнику (версия от 02.03.2020). "
                                      "Размер обновления - 3 Мб. ");

QString withLineEnds(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

QByteArray scrambled(const QString &text)
{
    QByteArray bytes = plat::toCp1251(text);
    shell::ScrambleBuffer(bytes, int32_t(bytes.size()));
    return bytes;
}

QByteArray scrambled(const QStringList &lines) { return scrambled(withLineEnds(lines)); }

class UpdateTest : public NetTest {
protected:
    UpdateTest()
    {
        shell::ShellState &s = shell::writableState();
        s.ProgramFolder = env.folder(QStringLiteral("course"));
        s.WorkFolder = env.folder(QStringLiteral("work"));
        s.ScrambledFiles = true;
        const QString person = env.writeText(QStringLiteral("course/ini/Person.txt"), QStringLiteral("persons"));
        QFile f(person);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime(QDate(2020, 3, 1), QTime(23, 30)), QFileDevice::FileModificationTime);
        crypto_sign_keypair(publicKey, secretKey);
        // The marker the update writes; the same path in a death test's child.
        marker = qEnvironmentVariable("KRONAV_TEST_UPDATE_MARKER");
        if (marker.isEmpty()) {
            marker = env.root() + QStringLiteral("/update-ran");
            qputenv("KRONAV_TEST_UPDATE_MARKER", marker.toUtf8());
        }
        // Arguments, the folder's mode, and whether it is the work folder.
        program = "#!/bin/sh\nprintf '%s %s %s\\n' \"$#\" \"$(stat -c %a .)\" \"$(pwd)\" > '" + marker.toUtf8() + "'\n";
        server.route(QStringLiteral("/upd/setup.bin"), Route{200, program});
    }
    ~UpdateTest() override { qunsetenv("KRONAV_TEST_UPDATE_MARKER"); }

    // The information file's lines up to the banner count.
    QStringList infoLines(const QString &date, const QString &url = {}, const QString &size = QStringLiteral("3 Мб"),
                          int count = 0) const
    {
        return {QStringLiteral("Обновления"),
                QStringLiteral("2"),
                QStringLiteral("3"),
                QStringLiteral("4"),
                date,
                url.isNull() ? QStringLiteral("http://") + server.host() + QStringLiteral("/upd/setup.bin") : url,
                size,
                QString::number(count)};
    }
    void offer(const QString &date, const QStringList &weights = {})
    {
        server.route(QStringLiteral("/20.txt"),
                     Route{200, scrambled(infoLines(date, {}, QStringLiteral("3 Мб"), int(weights.size())) + weights)});
    }
    void sign(const QByteArray &content)
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(content.constData()),
                             static_cast<unsigned long long>(content.size()), secretKey);
        server.route(QStringLiteral("/upd/setup.bin.sig"), Route{200, sig});
    }
    void setKey()
    {
        setSetting(QStringLiteral("UpdateKey"),
                   QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(publicKey), 32).toHex()));
    }
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &r : env.answers.records())
            out << r.line();
        return out;
    }
    bool updateRan() const { return QFile::exists(marker); }
    QStringList leftInTemp() const
    {
        return QDir(plat::tempFolder()).entryList({QStringLiteral("kronav-update-*")}, QDir::Dirs);
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    QString marker;
    QByteArray program;
};

QString yesNo(const QString &tail) { return QStringLiteral("Кронавия|68|") + kOffer + tail; }

} // namespace

TEST_F(UpdateTest, OnlyAStrictlyLaterDateIsOffered)
{
    const struct {
        const char *date;
        bool offered;
    } cases[] = {{"01.03.2020", false}, {"29.02.2020", false}, {"02.03.2020", true},
                 {"2020-03-02", true},  {"32.03.2020", false}, {"<html>404</html>", false}};
    setKey();
    QStringList seen;
    for (const auto &c : cases) {
        env.answers.clear();
        offer(QString::fromUtf8(c.date));
        env.answers.answer(plat::vbNo);
        CheckForUpdate();
        EXPECT_EQ(env.answers.records().size(), c.offered ? 1u : 0u) << c.date;
        EXPECT_TRUE(QFile::exists(shell::state().WorkFolder + QStringLiteral("/20.ini"))) << c.date;
        seen << boxes();
    }
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], yesNo(QStringLiteral("Желаете загрузить и установить?|7")));
    EXPECT_FALSE(server.paths().contains(QStringLiteral("/upd/setup.bin")));
}

TEST_F(UpdateTest, AnUpdateThatFailsItsCheckIsDeletedAndNeverRuns)
{
    const struct {
        const char *what;
        bool key;
        bool signature;
        bool tampered;
    } cases[] = {{"no signature", true, false, false}, {"signature of other bytes", true, true, true}};
    for (const auto &c : cases) {
        env.answers.clear();
        offer(QStringLiteral("02.03.2020"));
        setSetting(QStringLiteral("UpdateKey"), QString());
        if (c.key)
            setKey();
        server.route(QStringLiteral("/upd/setup.bin.sig"), Route{404, "no"});
        if (c.signature)
            sign(c.tampered ? program + "rm -rf ~\n" : program);
        env.answers.answer(plat::vbYes);
        CheckForUpdate();
        EXPECT_EQ(boxes(),
                  (QStringList{yesNo(QStringLiteral("Желаете загрузить и установить?|6")),
                               QStringLiteral("Кронавия|16|") + kUpdateNotVerifiedMessage + QStringLiteral("|1")}))
            << c.what;
        EXPECT_EQ(leftInTemp(), QStringList{}) << c.what;
        EXPECT_FALSE(QFile::exists(shell::state().WorkFolder + QStringLiteral("/LastUpdate.exe"))) << c.what;
    }
    QThread::msleep(300);
    EXPECT_FALSE(updateRan());
    EXPECT_EQ(FR_WaitFTPIfLoaded(), nullptr);
}

TEST_F(UpdateTest, UnderVariantFourTheUpdateIsAnnouncedAndCannotBeCancelled)
{
    offer(QStringLiteral("02.03.2020"));
    script::writableLineFilter().ContentVariant = 4;
    bool cancelShown = true;
    bool windowSeen = false;
    env.clock.onDoEvents = [&] {
        if (FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded(); wait && wait->isVisible()) {
            windowSeen = true;
            cancelShown = cancelShown && wait->Cancel->isVisible();
        }
    };
    setKey();
    CheckForUpdate(); // no signature: it downloads, fails the check and goes on
    ASSERT_GE(env.answers.records().size(), 1u);
    EXPECT_EQ(boxes().first(), QStringLiteral("Кронавия|64|") + kOffer
                                   + QStringLiteral("Сейчас будет произведена его загрузка и установка.|1"));
    EXPECT_TRUE(windowSeen);
    EXPECT_FALSE(cancelShown);
    EXPECT_TRUE(server.paths().contains(QStringLiteral("/upd/setup.bin")));
}

TEST_F(UpdateTest, AVerifiedUpdateStartsFromAPrivateFolderWithoutArgumentsAndTheProgramEnds)
{
    offer(QStringLiteral("02.03.2020"));
    setKey();
    sign(program);
    env.answers.answer(plat::vbYes);
    EXPECT_EXIT(CheckForUpdate(), ::testing::ExitedWithCode(0), "");
    QElapsedTimer waited;
    waited.start();
    while (!updateRan() && waited.elapsed() < 5000)
        QThread::msleep(20);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList ran = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(ran.size(), 3);
    EXPECT_EQ(ran[0], QStringLiteral("0"));   // no arguments
    EXPECT_EQ(ran[1], QStringLiteral("700")); // only the user may enter
    EXPECT_TRUE(ran[2].contains(QStringLiteral("kronav-update-"))) << ran[2].toStdString();
}

TEST_F(UpdateTest, TheInformationFileGivesTheBannerWeights)
{
    QStringList weights;
    for (int i = 1; i <= 12; ++i)
        weights << QString::number(i * 5);
    weights[2] = QStringLiteral("много"); // no number: the weight keeps its value
    const QString path =
        env.writeFile(QStringLiteral("work/20.ini"),
                      scrambled(QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                            QStringLiteral("4"), QStringLiteral("02.03.2020"),
                                            QStringLiteral("http://x/u"), QStringLiteral("3 Мб"), QStringLiteral("12")}
                                + weights));
    BannerWeights().Weight[3] = 33;
    QString date, url, size;
    ReadUpdateInfo(path, date, url, size);
    EXPECT_EQ(date, QStringLiteral("02.03.2020"));
    EXPECT_EQ(url, QStringLiteral("http://x/u"));
    EXPECT_EQ(size, QStringLiteral("3 Мб"));
    EXPECT_EQ(BannerWeights().Count, 12);
    const std::array<int16_t, 11> expected{0, 5, 10, 33, 20, 25, 30, 35, 40, 45, 50};
    EXPECT_EQ(BannerWeights().Weight, expected);

    date = QStringLiteral("kept");
    ReadUpdateInfo(env.root() + QStringLiteral("/work/none.ini"), date, url, size);
    EXPECT_EQ(date, QStringLiteral("kept"));
}

// Without a key no update could pass its check: none is offered, nothing is downloaded.
TEST_F(UpdateTest, WithoutAKeyNoUpdateIsOffered)
{
    offer(QStringLiteral("02.03.2020"));
    sign(program);
    for (const QString &key : {QString(), QStringLiteral("12ab")}) {
        setSetting(QStringLiteral("UpdateKey"), key);
        CheckForUpdate();
        EXPECT_EQ(boxes(), QStringList{}) << key.toStdString();
    }
    EXPECT_FALSE(server.paths().contains(QStringLiteral("/upd/setup.bin")));
    EXPECT_FALSE(updateRan());
}

// The information file as a dropped connection leaves it, cut at every line end and inside
// lines, with and without a declared length: only a whole file offers the update, with a
// date, a size and an address on the exchange server. Anything else is passed over without
// a word to the user, and the net trace says why.
TEST_F(UpdateTest, OnlyAWholeInformationFileWithAnAddressOnTheServerIsOffered)
{
    setKey();
    const QString date = QStringLiteral("02.03.2020");
    const QStringList lines = infoLines(date);
    const QString whole = withLineEnds(lines);
    const auto upTo = [&](int n) { return n == 0 ? QString() : withLineEnds(lines.mid(0, n)); };
    const auto at = [&](const QString &scheme, const QString &host) {
        return withLineEnds(infoLines(date, scheme + QStringLiteral("://") + host + QStringLiteral("/upd/setup.bin")));
    };
    nettest::LoopbackServer other;
    struct Case {
        std::string what;
        QString text;
        bool noLength;
        bool offered;
    };
    QList<Case> cases{{"whole", whole, false, true},
                      {"whole without a length", whole, true, true},
                      {"whole but its last line end", whole.chopped(2), false, true},
                      {"https on the same server", at(QStringLiteral("https"), server.host()), false, true},
                      {"inside the date", upTo(4) + QStringLiteral("02.03.20"), false, false},
                      {"inside the address", upTo(5) + lines[5].chopped(4), false, false},
                      {"inside the size", upTo(6) + QStringLiteral("3 М"), false, false},
                      {"inside the size, no length", upTo(6) + QStringLiteral("3 М"), true, false},
                      {"the size without its line end", upTo(6) + lines[6], false, false},
                      {"no size", withLineEnds(infoLines(date, {}, {})), false, false},
                      {"an ftp address", at(QStringLiteral("ftp"), server.host()), false, false},
                      {"another server's address", at(QStringLiteral("http"), other.host()), false, false}};
    for (int n = 0; n < int(lines.size()); ++n)
        cases << Case{"after line " + std::to_string(n), upTo(n), false, false};
    QStringList traced;
    plat::setTraceObserver([&](plat::TraceTopic topic, const QString &text) {
        if (topic == plat::TraceTopic::Net && text.contains(QStringLiteral("not offered")))
            traced << text;
    });
    for (const Case &c : cases) {
        env.answers.clear();
        traced.clear();
        Route route{200, scrambled(c.text)};
        route.noLength = c.noLength;
        server.route(QStringLiteral("/20.txt"), route);
        env.answers.answer(plat::vbNo);
        CheckForUpdate();
        EXPECT_EQ(boxes(),
                  c.offered ? QStringList{yesNo(QStringLiteral("Желаете загрузить и установить?|7"))} : QStringList{})
            << c.what;
        EXPECT_EQ(traced.size(), c.offered ? 0 : 1) << c.what << " " << traced.join(QLatin1Char('|')).toStdString();
    }
    plat::setTraceObserver(nullptr);
    EXPECT_FALSE(server.paths().contains(QStringLiteral("/upd/setup.bin")));
    EXPECT_EQ(other.paths(), QStringList{});
}

// Whatever the server does with the information file, the start-up goes on within
// seconds: a file trickling a byte a second, and one of 3 GiB.
TEST_F(UpdateTest, ATricklingOrHugeInformationFileHoldsTheStartUpOnlySeconds)
{
    setKey();
    Route trickle{200, QByteArray(200, 'x')};
    trickle.pieceBytes = 1;
    trickle.pieceGapMs = 1000;
    Route huge;
    huge.streamBytes = qint64(3) << 30;
    for (const Route &r : {trickle, huge}) {
        server.route(QStringLiteral("/20.txt"), r);
        QElapsedTimer clock;
        clock.start();
        CheckForUpdate();
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_EQ(boxes(), QStringList{});
        EXPECT_FALSE(QFile::exists(shell::state().WorkFolder + QStringLiteral("/20.ini")));
    }
}

// "Прервать" while the server sends the update a byte a second: the download ends at once,
// whatever part of a block has come, nothing is checked or started, nothing is said, and
// the start-up goes on. Until then the list shows what the download is waiting for.
TEST_F(UpdateTest, CancelDuringASlowUpdateDownloadEndsItAtOnceAndNothingStarts)
{
    offer(QStringLiteral("02.03.2020"));
    setKey();                     // no signature: a download that went on to its end would be refused, and said
    httpLimits().stallMs = 60000; // the trickle is no stall: only the click may end it
    const int gapMs = 1000;
    Route trickle{200, program};
    trickle.pieceBytes = 1;
    trickle.pieceGapMs = gapMs; // the whole program would take minutes
    server.route(QStringLiteral("/upd/setup.bin"), trickle);
    QStringList lines;
    QElapsedTimer sinceClick;
    env.clock.onDoEvents = [&] {
        FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded();
        if (!wait || !wait->isVisible() || wait->List1->ListCount() != 1)
            return;
        const QString line = wait->List1->List(0);
        if (lines.isEmpty() || lines.last() != line)
            lines << line;
        // Two bytes in: far from a whole block.
        if (line == QStringLiteral("Загружено 2 байта") && !sinceClick.isValid()) {
            QTest::mouseClick(wait->Cancel, Qt::LeftButton);
            EXPECT_EQ(wait->Cancel->Caption(), QStringLiteral("Ждите..."));
            sinceClick.start();
        }
    };
    env.answers.answer(plat::vbYes);
    CheckForUpdate();
    ASSERT_TRUE(sinceClick.isValid()) << lines.join(QLatin1Char('|')).toStdString();
    // Ended before the server's next byte but one: promptly, measured by its own pace.
    EXPECT_LT(sinceClick.elapsed(), 2 * gapMs);
    EXPECT_TRUE(lines.contains(QStringLiteral("Загружено 1 байт"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes(), QStringList{yesNo(QStringLiteral("Желаете загрузить и установить?|6"))});
    EXPECT_FALSE(server.paths().contains(QStringLiteral("/upd/setup.bin.sig")));
    EXPECT_EQ(leftInTemp(), QStringList{});
    EXPECT_EQ(FR_WaitFTPIfLoaded(), nullptr);
    QThread::msleep(300);
    EXPECT_FALSE(updateRan());
}

// An update that passes its check but is no program the system can start (a signed zip)
// is said to be so after "Да", is not left behind, and the start-up goes on without it.
TEST_F(UpdateTest, AVerifiedUpdateThatCannotBeStartedIsSaidAndTheStartUpGoesOn)
{
    const QByteArray zip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'); // an empty zip archive
    server.route(QStringLiteral("/upd/setup.bin"), Route{200, zip});
    offer(QStringLiteral("02.03.2020"));
    setKey();
    sign(zip);
    env.answers.answer(plat::vbYes);
    CheckForUpdate();
    EXPECT_EQ(boxes(), (QStringList{yesNo(QStringLiteral("Желаете загрузить и установить?|6")),
                                    QStringLiteral("Кронавия|16|") + kUpdateNotStartedMessage + QStringLiteral("|1")}));
    EXPECT_TRUE(server.paths().contains(QStringLiteral("/upd/setup.bin.sig")));
    EXPECT_EQ(leftInTemp(), QStringList{});
    EXPECT_EQ(FR_WaitFTPIfLoaded(), nullptr);
}

// After "Да" an update that cannot be loaded is said to be so, however the download failed.
TEST_F(UpdateTest, AFailedUpdateDownloadIsSaid)
{
    setKey();
    httpLimits().stallMs = 300;
    nettest::LoopbackServer other;
    other.route(QStringLiteral("/setup.bin"), Route{200, "#!/bin/sh\n"});
    Route broken{200, QByteArray(20000, 'x')};
    broken.stallAfterHeaders = true;
    Route toFile{302, "moved"};
    toFile.headers = "Location: file:///bin/sh\r\n";
    Route elsewhere{302, "moved"};
    elsewhere.headers = "Location: http://" + other.host().toUtf8() + "/setup.bin\r\n";
    const struct {
        const char *what;
        Route route;
    } cases[] = {{"404", Route{404, "<html>404</html>"}},
                 {"stalled mid-reply", broken},
                 {"redirect to a file", toFile},
                 {"redirect to another server", elsewhere}};
    for (const auto &c : cases) {
        env.answers.clear();
        offer(QStringLiteral("02.03.2020"));
        server.route(QStringLiteral("/upd/setup.bin"), c.route);
        env.answers.answer(plat::vbYes);
        CheckForUpdate();
        EXPECT_EQ(boxes(),
                  (QStringList{yesNo(QStringLiteral("Желаете загрузить и установить?|6")),
                               QStringLiteral("Кронавия|16|") + kUpdateNotLoadedMessage + QStringLiteral("|1")}))
            << c.what;
        EXPECT_EQ(leftInTemp(), QStringList{}) << c.what;
    }
    EXPECT_EQ(other.paths(), QStringList{});
    EXPECT_FALSE(updateRan());
}
