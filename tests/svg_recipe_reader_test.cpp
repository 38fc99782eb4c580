#include "carpet/svg_recipe_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carpet/svg_picture.hpp"
#include "recipe_files.hpp"

namespace {

using carpet::Pattern;
using namespace recipe_files;

const carpet::recipe::Entries kWritten =
    carpet::recipe::Describe(*Pattern::FromBits("010111010"), 7, "carpet-render 1.0.0");

std::string Nested(std::size_t depth) {
    std::string svg = "<svg>";
    for (std::size_t i = 0; i < depth; ++i) {
        svg += "<g>";
    }
    return svg;
}

std::vector<GoodFile> SvgGoodFiles() {
    return {
        {"SvgAsTheRendererWritesIt",
         carpet::svg::Picture(*Pattern::FromBits("010111010"), kWritten), Named("010111010", 7)},
        {"SvgWithEscapesAndReferences",
         Svg(Metadata(Entry("Carpet&#32;Pattern", "&#x31;01&#48;1110&#x31;") +
                      Entry("Carpet Pattern", "10101&#x31;101"))),
         Named("101011101")},
        {"SvgEntryInTheDefaultNamespace",
         "\xEF\xBB\xBF<!-- made by hand --><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
         "\"x.dtd\"><svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:metadata><rdf "
         "a='>'><entry xmlns='urn:carpet:recipe' key='Carpet Pattern'\nvalue = '001001001'/>"
         "</rdf></svg:metadata></svg:svg>",
         Named("001001001")},
        {"SvgPrefixDeclaredOnTheRoot",
         "<svg xmlns:c=\"urn:carpet:recipe\"><g><metadata><c:entry key=\"Carpet Pattern\" "
         "value=\"010010010\"/></metadata></g></svg>",
         Named("010010010")},
        {"SvgEntryAmongCommentsAndCData",
         Svg("<!-- " + Entry("Carpet Pattern", "111111111") + " --><![CDATA[" +
             Entry("Carpet Pattern", "111111111") + "]]>" +
             Metadata(Entry("Carpet Pattern", "000000001"))),
         Named("000000001")},
    };
}

class SvgGoodFile : public testing::TestWithParam<GoodFile> {};

TEST_P(SvgGoodFile, IsReadInAnyBlocks) {
    ExpectRead(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, SvgGoodFile, testing::ValuesIn(SvgGoodFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

std::vector<BadFile> SvgBadFiles() {
    return {
        {"SvgRecipeInAComment", Svg("<!-- " + Entry("Carpet Pattern", "101101101") + " -->"),
         "holds no carpet recipe"},
        {"SvgRecipeInCData",
         Svg(Metadata("<![CDATA[" + Entry("Carpet Pattern", "101101101") + "]]>")),
         "holds no carpet recipe"},
        {"SvgRecipeInText", Svg(Metadata("key=\"Carpet Pattern\" value=\"101101101\"")),
         "holds no carpet recipe"},
        {"SvgRecipeOutsideMetadata", Svg(Entry("Carpet Pattern", "101101101")),
         "holds no carpet recipe"},
        {"SvgRecipeInAnotherNamespace",
         Svg(Metadata(
             "<x:entry xmlns:x=\"urn:other\" key=\"Carpet Pattern\" value=\"101101101\"/>")),
         "holds no carpet recipe"},
        {"SvgPrefixRebound",
         "<svg xmlns:c=\"urn:carpet:recipe\"><metadata><g xmlns:c=\"urn:other\"><c:entry "
         "key=\"Carpet Pattern\" value=\"101101101\"/></g></metadata></svg>",
         "holds no carpet recipe"},
        {"SvgPrefixOutOfScope",
         "<svg><g xmlns:c=\"urn:carpet:recipe\"></g><metadata><c:entry key=\"Carpet Pattern\" "
         "value=\"101101101\"/></metadata></svg>",
         "holds no carpet recipe"},
        {"SvgTruncated",
         [] {
             const std::string svg = Svg(Metadata(Entry("Carpet Pattern", "101101101")));
             return svg.substr(0, svg.size() - 3);
         }(),
         "the SVG picture is truncated"},
        {"SvgTruncatedInATag", "<svg><metadata><carpet:entry key=\"Carpet Pattern\" value=\"1",
         "the SVG picture is truncated"},
        {"SvgEntity", Svg(Metadata(Entry("Carpet Pattern", "&one;01101101"))),
         "an entity it does not expand"},
        {"SvgCharacterReferenceOutOfRange", Svg(Metadata(Entry("Carpet Pattern", "&#x110000;"))),
         "an entity it does not expand"},
        {"SvgDeclaredEntities",
         "<!DOCTYPE svg [<!ENTITY a \"101101101\">]><svg>" +
             Metadata(Entry("Carpet Pattern", "&a;")) + "</svg>",
         "declarations of its own"},
        {"SvgMismatchedEndTag", "<svg><metadata></g></svg>", "closes no open element"},
        {"SvgTextAfterTheRoot", Svg(Metadata(Entry("Carpet Pattern", "101101101"))) + "x",
         "text after the svg element"},
        {"SvgSecondRoot", Svg("") + "<svg></svg>", "a second root element"},
        {"SvgAttributeWithoutQuotes", "<svg><metadata><carpet:entry key=Carpet/></metadata></svg>",
         "without quotes"},
        {"SvgEntryWithoutValue",
         Svg(Metadata("<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Carpet Pattern\"/>")),
         "without its key or value"},
        // Not well-formed, whichever tag it is in, and whichever of the two would be read.
        {"SvgValueTwice",
         Svg(Metadata("<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Carpet Pattern\" "
                      "value=\"101010101\" value=\"111111111\"/>")),
         "damaged SVG picture: the attribute \"value\" given twice in one tag"},
        {"SvgKeyTwice",
         Svg(Metadata("<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Software\" "
                      "value=\"101010101\" key = 'Carpet Pattern'/>")),
         "the attribute \"key\" given twice"},
        {"SvgPrefixDeclaredTwice",
         "<svg xmlns:c=\"urn:other\" xmlns:c=\"urn:carpet:recipe\">" +
             Metadata("<c:entry key=\"Carpet Pattern\" value=\"101101101\"/>") + "</svg>",
         "the attribute \"xmlns:c\" given twice"},
        {"SvgAttributeTwiceOnAnotherElement",
         Svg("<rect x=\"1\" y=\"2\" x=\"3\"/>" + Metadata(Entry("Carpet Pattern", "101101101"))),
         "the attribute \"x\" given twice"},
        {"SvgLongAttributeNameTwice",
         Svg("<g " + std::string(5000, 'n') + "='' " + std::string(5000, 'n') + "=''/>" +
             Metadata(Entry("Carpet Pattern", "101101101"))),
         "the attribute \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\" given twice"},
        {"SvgTagTooLong", "<svg a=\"" + std::string(carpet::recipe::kMaxSvgTagBytes, 'a') + "\"/>",
         "a tag longer than"},
        {"SvgNestedTooDeeply", Nested(carpet::recipe::kMaxSvgDepth), "nested too deeply"},
        {"PlainTextWithTheMarker", "notes: " + Metadata(Entry("Carpet Pattern", "101101101")),
         "neither a PNG nor an SVG"},
        {"HtmlWithTheMarker", "<html>" + Metadata(Entry("Carpet Pattern", "101101101")) + "</html>",
         "neither a PNG nor an SVG"},
    };
}

class SvgBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(SvgBadFile, IsRefusedWithAOneLineReason) {
    ExpectRefused(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, SvgBadFile, testing::ValuesIn(SvgBadFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
