#pragma once

class QCoreApplication;
class QTranslator;

#include <string_view>

// The language the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), made the
// language of the program's texts; it needs no application, so --help can answer in it.
std::string_view ChooseEnvironmentLanguage();

// The language the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), for the
// program's texts and for Qt's own in its dialogs and --help, where Qt has them, but
// the modifier keys a menu names beside its items, which are the program's. Returns
// the translator it installed for Qt's texts, owned by the application; none for English.
QTranslator* UseEnvironmentLanguage(QCoreApplication* application);
