#pragma once

#include <string>

#include "carpet/texts.hpp"
#include "forms/text.hpp"

// A text of the table in the language shown, as the system's wide-character calls take it.
inline std::wstring Tr(carpet::texts::Text text) {
    return forms::Widen(carpet::texts::Get(text));
}

inline std::wstring Tr(carpet::texts::Text text, carpet::texts::Values values) {
    return forms::Widen(carpet::texts::Format(text, values));
}
