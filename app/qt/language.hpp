#pragma once

class QCoreApplication;
class QTranslator;

// The language the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), for the
// program's texts and for Qt's own in its dialogs and --help, where Qt has them. Returns
// the translator it installed for Qt's texts, owned by the application; none for English.
QTranslator* UseEnvironmentLanguage(QCoreApplication* application);
