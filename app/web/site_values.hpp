#pragma once

#include <map>
#include <string>
#include <string_view>

// The values that make-site puts into the page's templates, each escaped for the language
// of the file it goes into.
namespace web_site {

using Values = std::map<std::string, std::string>;

// Every @NAME@ of the template replaced by its value; an unknown name is an error, so a
// misspelt one cannot reach the page. @@ is one @.
bool Fill(std::string_view text, const Values& values, std::string* out, std::string* err);

// A text as the contents of a JSON string: quotes, backslashes and control characters
// escaped, everything else as it is (UTF-8 included).
std::string JsonText(std::string_view text);

// What the web app manifest's template takes: the program's name and description as JSON
// strings, and the page's colour.
Values ManifestValues(std::string_view name, std::string_view description,
                      std::string_view background);

}  // namespace web_site
