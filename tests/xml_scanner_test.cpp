/*
 * Feeds small XML texts to the scanner and compares what it reports, as one string of events or
 * one reason, with what each case expects. Scan joins a Recorder to a Scanner: the scanner calls
 * the Recorder for roots, start tags and end tags, and the Recorder asks the scanner back for
 * depth and namespace while each call runs. Tables of cases go through Scan, many of them in
 * several block sizes, because the result must not depend on where the input is cut. The last
 * tests call the value and name helpers directly, without a scanner.
 */
#include "carpet/xml_scanner.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using carpet::xml::Attribute;
using carpet::xml::Problem;
using carpet::xml::Scanner;
using carpet::xml::Start;

// Small enough for short literals to reach: 64 bytes for a tag, 4 open elements, 512 bytes for the
// names and namespaces kept for them.
constexpr carpet::xml::Limits kLimits{64, 4, 512};

// Writes down what the scanner hands out: "<name depth ns a=raw ...>", "<name/>" for an
// empty-element tag, "</name depth>", where ns is the namespace the name's prefix stands
// for ("-" for none); a problem is its number and detail.
class Recorder final : public carpet::xml::Handler {
  public:
    // Not owned. The scanner is built from the recorder, so this can only be set afterwards, and
    // it must be set before the first Feed, since the tag callbacks dereference it.
    const Scanner* scanner = nullptr;
    std::string events;
    std::string refused_root;  // a root the handler refuses

    // The event is written before the name is compared, so a refused root still shows in events.
    // The default empty refused_root matches no real name.
    bool Root(std::string_view name, std::string* err) override {
        events += "root " + std::string(name) + ";";
        if (name == refused_root) {
            *err = "not mine";
            return false;
        }
        return true;
    }

    // The scanner has already taken the tag in when this runs: a root reports depth 1, and a
    // prefix declared on the tag itself resolves, so <p:e xmlns:p='urn:p'/> shows urn:p.
    bool StartTag(std::string_view name, const std::vector<Attribute>& attributes, bool empty,
                  std::string*) override {
        const auto ns = scanner->NamespaceOf(carpet::xml::Prefix(name));
        events += '<';
        events += name;
        events += ' ';
        events += std::to_string(scanner->Depth());
        events += ' ';
        events += ns ? *ns : "-";
        for (const Attribute& a : attributes) {
            events += ' ';
            events += a.name;
            events += '=';
            events += a.raw;
        }
        events += empty ? "/>" : ">";
        return true;
    }

    // The closing element still counts as open here, so </a> of the root prints depth 1. An
    // empty-element tag brings no call of its own.
    bool EndTag(std::string_view name, std::string*) override {
        events += "</" + std::string(name) + " " + std::to_string(scanner->Depth()) + ">";
        return true;
    }

    // ProblemText must build the same string, down to the space that stays when detail is empty.
    std::string Reason(Problem problem, std::string_view detail) const override {
        return "problem " + std::to_string(static_cast<int>(problem)) + " " + std::string(detail);
    }
};

struct Scanned {
    bool ok;
    std::string events;
    std::string err;
};

// Scans bytes fed in blocks of block bytes (all at once for 0), to the end.
Scanned Scan(std::string_view bytes, std::size_t block, Start start = Start::kDocument,
             std::string refused_root = "") {
    Recorder recorder;
    recorder.refused_root = std::move(refused_root);
    Scanner scanner(recorder, kLimits, start);
    recorder.scanner = &scanner;
    Scanned scanned{true, "", ""};
    // For 0 the step goes past the end, so one Feed gets everything. Otherwise substr shortens the
    // last piece: 5 bytes in blocks of 2 go in as 2, 2 and 1.
    const std::size_t step = block == 0 ? bytes.size() + 1 : block;
    // Empty input never reaches Feed, so its refusal has to come from Finish.
    for (std::size_t at = 0; at < bytes.size() && scanned.ok; at += step) {
        scanned.ok = scanner.Feed(bytes.substr(at, step), &scanned.err);
    }
    // Finish is skipped after a failed Feed, which keeps the first reason in err.
    scanned.ok = scanned.ok && scanner.Finish(&scanned.err);
    scanned.events = recorder.events;
    return scanned;
}

std::string ProblemText(Problem problem, std::string_view detail = "") {
    return "problem " + std::to_string(static_cast<int>(problem)) + " " + std::string(detail);
}

// Tags, their depth, attributes as they stand and the namespaces in force, however the
// bytes are cut; what is not a tag is passed over.
TEST(XmlScanner, HandsOutTagsWithTheirNamespacesInAnyBlocks) {
    // A declaration holds for its element and what is inside: in DefaultAndPrefixed the inner e is
    // in urn:e, and the e after it is back in urn:d. A namespace is compared with its escapes
    // expanded, while the attribute is handed out raw.
    const struct {
        const char* name;
        std::string_view xml;
        std::string_view events;
    } cases[] = {
        {"Nested", "<a><b x='1' y=\"&amp;\"/></a>", "root a;<a 1 -><b 2 - x=1 y=&amp;/></a 1>"},
        {"DefaultAndPrefixed",
         "<r xmlns='urn:d' xmlns:p=\"urn:p\"><p:e/><e xmlns='urn:e'><p:e/></e><e/></r>",
         "root r;<r 1 urn:d xmlns=urn:d xmlns:p=urn:p><p:e 2 urn:p/><e 2 urn:e xmlns=urn:e>"
         "<p:e 3 urn:p/></e 2><e 2 urn:d/></r 1>"},
        {"OwnDeclarationOnAnEmptyTag", "<r><p:e xmlns:p='urn:p'/><p:e/></r>",
         "root r;<r 1 -><p:e 2 urn:p xmlns:p=urn:p/><p:e 2 -/></r 1>"},
        {"NamespaceWithEscapes", "<r xmlns:p='urn:&#x61;&lt;'><p:e/></r>",
         "root r;<r 1 - xmlns:p=urn:&#x61;&lt;><p:e 2 urn:a</></r 1>"},
        {"PassedOver",
         "\n<?xml version='1.0'?><!DOCTYPE r SYSTEM 'a>b'><!-- <x> -- > --><r>text &amp; "
         "<![CDATA[<y>]]]]><!-- --><?pi <z> ?></r>\n",
         "root r;<r 1 -></r 1>"},
        {"SpaceAroundTheParts", "<r\n a = 'x'\tb\n=\"y\" ></r >", "root r;<r 1 - a=x b=y></r 1>"},
    };
    for (const auto& c : cases) {
        // Blocks of 1 cut inside every name, quote and marker; 2 and 5 put the cuts elsewhere.
        for (const std::size_t block : {0, 1, 2, 5}) {
            const Scanned scanned = Scan(c.xml, block);
            EXPECT_TRUE(scanned.ok) << c.name << " in blocks of " << block << ": " << scanned.err;
            EXPECT_EQ(scanned.events, c.events) << c.name << " in blocks of " << block;
        }
    }
}

TEST(XmlScanner, RefusesWhatIsNotWellFormed) {
    // Input that ends early is kTruncated once a whole tag has been read, as in <r><e a='1, but
    // kNotXml before that, as in <r a='1'.
    const struct {
        std::string xml;
        std::string err;
    } cases[] = {
        {"", ProblemText(Problem::kNotXml)},
        {"text", ProblemText(Problem::kNotXml)},
        {"<!x>", ProblemText(Problem::kNotXml)},
        {"<=a>", ProblemText(Problem::kNotXml)},
        {"<!-- only a comment -->", ProblemText(Problem::kNotXml)},
        {"<r>", ProblemText(Problem::kTruncated)},
        {"<r></r><!-- ", ProblemText(Problem::kTruncated)},
        {"<r><e a='1", ProblemText(Problem::kTruncated)},
        {"<r a='1'", ProblemText(Problem::kNotXml)},
        {"<r/>x", ProblemText(Problem::kTextOutsideRoot)},
        {"<r><!x></r>", ProblemText(Problem::kMarkupNotXml)},
        {"<![CDATA[x]]><r/>", ProblemText(Problem::kCDataOutsideRoot)},
        {"<r><!DOCTYPE r></r>", ProblemText(Problem::kDoctypeInsideRoot)},
        {"<!DOCTYPE r [<!ENTITY e 'x'>]><r/>", ProblemText(Problem::kDoctypeDeclarations)},
        {"<r><=a/></r>", ProblemText(Problem::kTagWithoutName)},
        {"<r/><r/>", ProblemText(Problem::kSecondRoot)},
        {"<r></s>", ProblemText(Problem::kUnmatchedEndTag)},
        {"</r>", ProblemText(Problem::kUnmatchedEndTag)},
        {"<r a='" + std::string(kLimits.tag_bytes, 'x') + "'/>", ProblemText(Problem::kTagTooLong)},
        {"<a><b><c><d><e>", ProblemText(Problem::kNestedTooDeeply)},
        {"<r a/>", ProblemText(Problem::kAttributeWithoutValue)},
        {"<r a=1/>", ProblemText(Problem::kAttributeWithoutQuotes)},
        {"<r><e a='1\"/></r>", ProblemText(Problem::kTruncated)},
        {"<r a='1'b='2'/>", ProblemText(Problem::kAttributesWithoutSpace)},
        {"<r b='1' a='2' b='3'/>", ProblemText(Problem::kAttributeTwice, "b")},
        {"<r xmlns:p='1' xmlns:p='1'/>", ProblemText(Problem::kAttributeTwice, "xmlns:p")},
        {"<svg/>", "not mine"},
    };
    for (const auto& c : cases) {
        for (const std::size_t block : {0, 1}) {
            // Only the last case has the root svg; the others must avoid that name to reach the
            // problem they are about.
            const Scanned scanned = Scan(c.xml, block, Start::kDocument, "svg");
            EXPECT_FALSE(scanned.ok) << c.xml << " in blocks of " << block;
            EXPECT_EQ(scanned.err, c.err) << c.xml << " in blocks of " << block;
        }
    }
}

// Four elements may be open, and an empty-element tag beyond them opens none; the names
// and namespaces kept for them are bounded too (each element or declaration costs 64
// bytes besides its text).
TEST(XmlScanner, KeepsWithinItsLimits) {
    EXPECT_TRUE(Scan("<a><b><c><d><e/></d></c></b></a>", 0).ok);
    // The namespace's 44 bytes and the two charges of 64 make 172 before the names are added. Two
    // such tags stay under 512, but three come to at least 516.
    const std::string declaring = "<a xmlns:p='" + std::string(44, 'n') + "'>";
    EXPECT_TRUE(Scan(declaring + declaring + "</a></a>", 0).ok);
    EXPECT_TRUE(Scan("<a>" + declaring + declaring + "<a/>" + "</a></a></a>", 1).ok);
    // Only three elements are open, one fewer than allowed, so it is the 512 bytes that refuse
    // this, under the same problem as depth.
    EXPECT_EQ(Scan(declaring + declaring + declaring + "</a></a></a>", 1).err,
              ProblemText(Problem::kNestedTooDeeply));
}

// From inside a document: end tags may close what began before, but what opens within
// must close, and text outside its own elements is only white space.
TEST(XmlScanner, ReadsAFragmentOfADocument) {
    const Scanned tail =
        Scan("<m><p:e xmlns:p='urn:p'/>text</m>\n</g><!-- c --> </svg>\n", 3, Start::kFragment);
    EXPECT_TRUE(tail.ok) << tail.err;
    // A fragment reports no root, and depth counts only what opened inside it, so end tags for
    // earlier elements come at 0.
    EXPECT_EQ(tail.events, "<m 1 -><p:e 2 urn:p xmlns:p=urn:p/></m 1></g 0></svg 0>");
    // An end tag may close something earlier only when nothing from the fragment is open, so </e>
    // inside <m> is unmatched. A stray --> or ]]> counts as text.
    const struct {
        const char* xml;
        Problem problem;
    } refused[] = {
        {"<m><e/>", Problem::kTruncated},
        {"<m></e>", Problem::kUnmatchedEndTag},
        {"<m/><!DOCTYPE r>", Problem::kDoctypeInsideRoot},
        {"<m/> --></svg>", Problem::kTextOutsideRoot},
        {"<m/>]]></svg>", Problem::kTextOutsideRoot},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Scan(c.xml, 0, Start::kFragment).err, ProblemText(c.problem)) << c.xml;
    }
}

TEST(XmlScanner, AttributeValuesExpandOnlyXmlsOwnEscapes) {
    // One bad reference voids the whole value: an unknown name, a missing semicolon, zero, a
    // surrogate such as D800, or 110000, one past the last code point. Tab, line feed and carriage
    // return each become a space, and code points come out as UTF-8, so &#xe9; gives C3 A9.
    const struct {
        std::string_view raw;
        std::optional<std::string> value;
    } cases[] = {
        {"a&amp;b&lt;&gt;&quot;&apos;", "a&b<>\"'"},
        {"&#65;&#x42;&#x10FFFF;", "AB\xF4\x8F\xBF\xBF"},
        {"&#xe9;&#x20AC;", "\xC3\xA9\xE2\x82\xAC"},
        {"a\tb\nc\rd", "a b c d"},
        {"&e;", std::nullopt},
        {"&amp", std::nullopt},
        {"&#0;", std::nullopt},
        {"&#xD800;", std::nullopt},
        {"&#x110000;", std::nullopt},
        {"&#123456789;", std::nullopt},
        {"&#x;", std::nullopt},
        {"&#1a;", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(carpet::xml::AttributeValue(c.raw), c.value) << c.raw;
    }
}

// A name without a colon has an empty prefix, which is what Recorder looks up to find the default
// namespace.
TEST(XmlScanner, NamesSplitIntoPrefixAndLocalName) {
    EXPECT_EQ(carpet::xml::Prefix("svg:metadata"), "svg");
    EXPECT_EQ(carpet::xml::LocalName("svg:metadata"), "metadata");
    EXPECT_EQ(carpet::xml::Prefix("metadata"), "");
    EXPECT_EQ(carpet::xml::LocalName("metadata"), "metadata");
}

}  // namespace
