#pragma once

// The language of the texts for a test's scope.
#include <gtest/gtest.h>

#include <string_view>

#include "carpet/texts.hpp"

namespace language_set {

// The language of the texts for as long as it lives; English after.
class LanguageSet {
  public:
    explicit LanguageSet(std::string_view language) {
        EXPECT_TRUE(carpet::texts::SetLanguage(language)) << language;
    }
    ~LanguageSet() { carpet::texts::SetLanguage("en"); }
    LanguageSet(const LanguageSet&) = delete;
    LanguageSet& operator=(const LanguageSet&) = delete;
};

}  // namespace language_set
