// The values make-site fills the page's templates with: the manifest's texts are JSON
// strings, whatever characters the program's name and description hold.
#include "site_values.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ManifestTemplate() {
    // CARPET_WEB_SOURCE must be a string literal, as it is joined to the file name at compile
    // time. A file that does not open gives an empty text, so the failure shows in the test that
    // uses it.
    std::ifstream in(CARPET_WEB_SOURCE "/manifest.webmanifest.in", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// JSON requires escapes for the quote, the backslash and characters below 0x20; UTF-8 beyond ASCII
// passes unchanged, U+2028 included.
TEST(JsonTextTest, EscapesWhatAJsonStringCannotHoldAndKeepsTheRest) {
    const struct {
        // A std::string with a given length, as a plain literal would end at the NUL.
        std::string text;
        std::string json;
    } cases[] = {
        {"Carpet", "Carpet"},
        {"Tom & Jerry <3>", "Tom & Jerry <3>"},  // nothing of XML's
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\carpet", "C:\\\\carpet"},
        {"two\nlines\tand a tab", "two\\nlines\\tand a tab"},
        {std::string("\x01\x1f", 2), "\\u0001\\u001f"},
        {std::string("nul\0", 4), "nul\\u0000"},
        {"Teppich \xc3\xa4 \xe2\x80\xa8", "Teppich \xc3\xa4 \xe2\x80\xa8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web_site::JsonText(c.text), c.json) << c.text;
    }
}

TEST(ManifestValuesTest, TheManifestHoldsTheTextsAsJsonStrings) {
    std::string manifest, err;
    ASSERT_TRUE(web_site::Fill(ManifestTemplate(),
                               web_site::ManifestValues("Tom & \"Jerry\"", "<a> \\ b", "#6d6d6d"),
                               &manifest, &err))
        << err;
    // The search takes in the key and the closing quote, so a value cut short or escaped twice is
    // not found.
    EXPECT_NE(manifest.find("\"name\": \"Tom & \\\"Jerry\\\"\","), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\"short_name\": \"Tom & \\\"Jerry\\\"\","), std::string::npos);
    EXPECT_NE(manifest.find("\"description\": \"<a> \\\\ b\","), std::string::npos);
    EXPECT_NE(manifest.find("\"theme_color\": \"#6d6d6d\""), std::string::npos);
    EXPECT_EQ(manifest.find("&amp;"), std::string::npos);
}

TEST(FillTest, EachNameItsValueAndAnUnknownOneAnError) {
    std::string out, err;
    // The error names the placeholder that has no value.
    EXPECT_FALSE(web_site::Fill("a @MISSPELT@ name", {{"NAME", "x"}}, &out, &err));
    EXPECT_EQ(err, "no value for @MISSPELT@");
    // An @ that is never closed is refused too.
    EXPECT_FALSE(web_site::Fill("an @open", {}, &out, &err));
    ASSERT_TRUE(web_site::Fill("@NAME@ and @NAME@", {{"NAME", "x"}}, &out, &err));
    EXPECT_EQ(out, "x and x");
    // @@ stands for one @, which a stylesheet's own at-rules need.
    ASSERT_TRUE(web_site::Fill("@@media (x) { @NAME@ }", {{"NAME", "y"}}, &out, &err));
    EXPECT_EQ(out, "@media (x) { y }");
}

}  // namespace
