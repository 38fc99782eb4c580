/*
 * Takes the language from the environment, sets it for the program's own texts, then loads Qt's
 * matching translations for its buttons and dialogs.
 */
#include "language.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <cstdlib>

#include "carpet/texts.hpp"

std::string_view ChooseEnvironmentLanguage() {
    const std::string_view language =
        carpet::texts::ChooseLanguage(carpet::texts::EnvironmentPreferences(
            [](const char* name) -> const char* { return std::getenv(name); }));
    carpet::texts::SetLanguage(language);
    return language;
}

QTranslator* UseEnvironmentLanguage(QCoreApplication* application) {
    const std::string_view language = ChooseEnvironmentLanguage();
    if (language == "en") {
        return nullptr;
    }
    // Qt's own buttons (Yes, No, OK, Cancel) and the file dialog, from Qt's translations.
    auto* qt = new QTranslator(application);
    // For "de" this gives qtbase_de; the length is passed because a string_view need not end in a
    // null.
    const QString name =
        QStringLiteral("qtbase_") +
        QString::fromLatin1(language.data(), static_cast<qsizetype>(language.size()));
    // A translator that fails to load or install is deleted here, or the application would keep it
    // until exit.
    if (!qt->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(qt)) {
        delete qt;
        return nullptr;
    }
    return qt;
}
