#pragma once
// The start-up globals that every part of the program reads. The start-up sets them
// (command line, settings, screen, common file); other code reads them through shell::state(),
// which is const, and changes them only through the shell's named functions. The one writable
// accessor is in shell/writable_state.h, which compiles in shell/ only.

#include <QString>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>

namespace shell {

// The scrambling key of pupil, common and scrambled content files when the settings file
// names none (key XORKEY of the settings file, see ReadScrambleKey). Under it no two key
// names the program stores in a pupil or common file are one stored key: the armour fills
// a key name up with plain blanks, so a key XOR blank should be no character of a key name
// (16 would make "U1" and "U10" one entry, had the stored names not kept them apart), and
// below 32 no letter or digit armours into a leading "[" or a value into quotes.
constexpr uint8_t kDefaultScrambleKey = 5;
// The key of earlier versions: a work folder whose common file was written with it keeps
// being read and written with it (TellUsersScrambleKey), and so are its works.
constexpr uint8_t kLegacyScrambleKey = 16;
// Handles of the line reader run from 0 to this bound - 1.
constexpr int kLineReaderHandles = 32768;

// One zero entry per line reader handle, its memory taken at the first use: a run uses a
// few handles, and making and clearing the whole table cost the start-up 160 KiB of new
// pages before its first frame. Only the pages of the entries used are ever touched.
template <class T> class HandleTable {
    static_assert(std::is_trivial_v<T>);

public:
    T &operator[](std::size_t handle)
    {
        if (!m_entries) {
            // Zeroed by the system page by page as they are first touched.
            m_entries.reset(static_cast<T *>(std::calloc(kLineReaderHandles, sizeof(T))));
            if (!m_entries)
                throw std::bad_alloc();
        }
        return m_entries[handle];
    }
    // An entry never written reads 0 without taking the table's memory.
    T operator[](std::size_t handle) const { return m_entries ? m_entries[handle] : T{}; }

private:
    struct Free {
        void operator()(T *p) const { std::free(p); }
    };
    std::unique_ptr<T[], Free> m_entries;
};

struct ShellState {
    int16_t EditionNumber = 20;
    QString CourseTitle;
    QString ProgramFolder; // no trailing separator
    bool CurrentFolderMode = false;
    QString WorkFolder;   // no trailing separator; everything written goes below it
    QString ExtraFolders; // list of folders, each ended by ";"
    QString TempFolder;   // with a trailing separator
    bool OneDiscLayout = false;
    int16_t ScaleFactor = 1;
    float BasePicWidth = 9600;  // twips
    float BasePicHeight = 7200; // twips
    double StartupSeconds = 0;

    QString LineEndCR = QStringLiteral("\r");
    QString LineEndLF = QStringLiteral("\n");
    QString LineEndCRLF = QStringLiteral("\r\n");
    QString CurrentLevel = QStringLiteral("3");

    QString FontArial = QStringLiteral("Arial Cyr");
    QString FontSansSerif = QStringLiteral("MS Sans Serif");
    QString FontCourier = QStringLiteral("Courier New Cyr");
    QString FontTimes = QStringLiteral("Times New Roman Cyr");

    int16_t SkipQuestions = 0;
    int16_t HumorOff = 0;
    int16_t NoAnimation = 1;
    int16_t DoubleVideo = 0;
    int16_t FullInstall = 0;
    int16_t IdleMinutes = 10;
    int16_t ExternSetting = 0;
    int16_t MouseOnly = 0;
    int16_t ExchangeMode = 2;
    float BannerFromHour = 0;
    float BannerToHour = 24;
    int16_t LaunchCount = 0;
    int16_t SoundVolume = 100;
    int32_t SavedSoundVolume = 0;
    bool ScrambledFiles = false;
    uint8_t ScrambleKey = kDefaultScrambleKey;      // the one-byte XOR key of content files
    uint8_t UsersScrambleKey = kDefaultScrambleKey; // that of the work folder's USERS files

    // The edition's course tables (SetCourseTables); all 0 for an unknown edition.
    std::array<int16_t, 10> SectionStart{};      // first paragraph of sections 1..10
    std::array<int16_t, 9> SectionCount{};       // read by a section's final test
    std::array<int16_t, 3> DiscFirstParagraph{}; // first paragraph of discs 2, 3, 4
    int16_t ExtraDiscCount = 0;
    int16_t MinInstallMB = 0;
    int16_t FullInstallMB = 0;

    int16_t CurrentSection = 0; // the section chosen in the journal; SectionTitle reads it
    int16_t PresentDisc = 0;    // the course disc last found in the drive; 0 = not known

    // Set by the script engine: when the idle demonstration runs, marks it interrupted
    // and returns true (a disc prompt is then not shown). Unset: no demonstration.
    std::function<bool()> InterruptIdleDemo;

    // Per-handle read state of the line reader's callers: the offset to pass to the next
    // ReadTextLine of a handle, and whether a reader of that handle met the end.
    HandleTable<int32_t> LineReaderOffsets;
    HandleTable<bool> LineReaderAtEnd;
};

// The shell's part of the program state (platform/state/program_state.h), to read.
const ShellState &state();

// The volume, in percent, the course's sound plays at.
void SetSoundVolume(int16_t percent);
// The sound player's volume before the course changed it, given back when the course ends.
void RememberPlayerVolume(int32_t volume);
// How long the start took, in seconds; a start longer than 2 seconds, or one across
// midnight, counts 2 (the pictures' waits allow for it).
void SetStartupSeconds(double seconds);
// Back to the values above (tests).
void resetShellState();

} // namespace shell
