#include "language.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "carpet/texts.hpp"

namespace {

// Qt's own translations, but for the modifier keys: a menu words its items' shortcuts as
// Qt's catalogue does ("Control+C" in Spanish), where every face shows the program's
// ("Ctrl+C"). The actions keep their key sequences, so the keys and what screen readers
// are told stay Qt's.
class QtTranslations final : public QTranslator {
  public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        using carpet::texts::Text;
        if (context != nullptr && source != nullptr && std::strcmp(context, "QShortcut") == 0) {
            for (const auto& [name, text] :
                 {std::pair{"Ctrl", Text::kKeyCtrl}, std::pair{"Shift", Text::kKeyShift},
                  std::pair{"Alt", Text::kKeyAlt}}) {
                if (std::strcmp(source, name) == 0) {
                    const std::string_view shown = carpet::texts::Get(text);
                    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
                }
            }
        }
        return QTranslator::translate(context, source, disambiguation, n);
    }
    // Holds the modifiers' names even where Qt has no translation of its own.
    bool isEmpty() const override { return false; }
};

}  // namespace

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
    // Qt's own buttons (Yes, No, OK, Cancel) and the file dialog, from Qt's translations
    // where it has them.
    auto* qt = new QtTranslations(application);
    const QString name =
        QStringLiteral("qtbase_") +
        QString::fromLatin1(language.data(), static_cast<qsizetype>(language.size()));
    static_cast<void>(qt->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    if (!QCoreApplication::installTranslator(qt)) {
        delete qt;
        return nullptr;
    }
    return qt;
}
