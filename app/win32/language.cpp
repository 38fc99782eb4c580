/*
 * Asks Windows for the user's display languages and passes them, best first, to the text table's
 * chooser. The modifier names are set after the language, because Tr reads them from the table in
 * the language then shown.
 */
#include "language.hpp"

#include <windows.h>

#include "carpet/texts.hpp"
#include "forms/menus.hpp"
#include "forms/text.hpp"
#include "shown_text.hpp"

std::vector<std::string> UserLanguages() {
    std::vector<std::string> languages;
    // The list the user ordered in the settings, "de-DE\0en-US\0\0".
    ULONG count = 0;
    // Given no buffer, the first call only reports the length needed, terminators included; the
    // second fills it.
    ULONG length = 0;
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) && length > 0) {
        std::wstring names(length, L'\0');
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &length)) {
            // For the list above the names start at 0 and 6, and the empty one at 12 ends the
            // loop.
            for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
                const std::size_t end = names.find(L'\0', at);
                languages.push_back(forms::Narrow(names.substr(at, end - at)));
                at = end + 1;
            }
        }
    }
    if (languages.empty()) {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                             LOCALE_NAME_MAX_LENGTH, 0) > 0) {
            languages.push_back(forms::Narrow(name));
        }
    }
    return languages;
}

void UseUserLanguage() {
    carpet::texts::SetLanguage(carpet::texts::ChooseLanguage(UserLanguages()));
    using carpet::texts::Text;
    forms::SetModifierNames(Tr(Text::kKeyCtrl), Tr(Text::kKeyShift), Tr(Text::kKeyAlt));
}
