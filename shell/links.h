#pragma once
// Reaching outside the program: opening a web or mail link with the desktop, and looking
// a word up in the outside dictionary program.

#include <QString>

namespace shell {

// Opens a web (http, https) or mail (mailto) address with the desktop's handler, showing
// the hourglass meanwhile. When the desktop cannot open it: "Ошибка при открытии ссылки
// <target>" with an error code, titled "frmAbout::ExecuteLink". Other targets (files,
// other schemes) are never opened and pass without a message.
void ExecuteLink(const QString &target);

// The settings key of the outside dictionary program: a program with optional fixed
// arguments ("goldendict", "/opt/dict/bin/dict --popup"), started with "--" and the word
// as its last arguments. Empty or missing: no dictionary.
extern const QString kDictionaryKey; // "DICTIONARY"
// Error code shown when the desktop has no handler for an address.
constexpr int kNoAssociationError = 1155;

// Puts the word on the clipboard and starts the configured dictionary program with it.
// Without a dictionary program, or when it cannot be started, tells the user to start one
// first. The current folder is the same afterwards.
void LookUpInDictionary(const QString &word);

} // namespace shell
