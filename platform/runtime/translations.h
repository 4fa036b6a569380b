#pragma once
// Qt's own texts in the program's language: the file dialogs, the standard buttons and the
// context menus of text boxes that Qt draws itself speak Russian, as every text of ours does.

class QFileDialog;

namespace plat {

// Installs Qt's Russian translations ("qtbase_ru" from Qt's translations folder) into the
// running application, with the few texts of the file dialogs that file lacks (a folder's
// type). Every program calls it once at start, after making its application object. False
// (and Qt's English texts stay) where the translations are not installed.
bool loadQtTranslations();

// A file dialog of Qt's own (not the desktop's native one, which speaks the desktop's
// language) shows its files' dates as Russian dates, whatever the system's locale (which
// Qt's file list follows) says.
void showRussianDates(QFileDialog &dialog);

} // namespace plat
