#pragma once
// Qt's own texts in the program's language: the file dialogs, the standard buttons and the
// context menus of text boxes that Qt draws itself speak Russian, as every text of ours does.

namespace plat {

// Installs Qt's Russian translations ("qtbase_ru" from Qt's translations folder) into the
// running application; every program calls it once at start, after making its application
// object. False (and Qt's English texts stay) where the translations are not installed.
bool loadQtTranslations();

} // namespace plat
