#pragma once
// The start-up globals that every part of the program reads. The start-up sets them
// (command line, settings, screen, common file); other code reads them through shell().

#include <QString>
#include <cstdint>

struct ShellState {
    int16_t EditionNumber = 20;
    QString CourseTitle;
    QString ProgramFolder;    // no trailing separator
    bool CurrentFolderMode = false;
    QString WorkFolder;       // no trailing separator; everything written goes below it
    QString ExtraFolders;     // list of folders, each ended by ";"
    QString TempFolder;       // with a trailing separator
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
};

// The one instance, for the whole session.
ShellState &shell();
// Back to the values above (tests).
void resetShellState();
