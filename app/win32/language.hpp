#pragma once

#include <string>
#include <vector>

// The user's display languages, best first, as Windows names them ("de-DE", "zh-Hans-CN").
std::vector<std::string> UserLanguages();

// The program's texts in the first of them that has a catalogue, else English; once, at
// start, before any text is shown.
void UseUserLanguage();
