#pragma once

#include <QString>
#include <string>

#include "carpet/texts.hpp"

// A text of the table in the language shown, as Qt takes it.
inline QString Tr(carpet::texts::Text text) {
    const std::string_view utf8 = carpet::texts::Get(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QString Tr(carpet::texts::Text text, carpet::texts::Values values) {
    return QString::fromStdString(carpet::texts::Format(text, values));
}
