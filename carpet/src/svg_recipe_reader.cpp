/*
 * Finds the recipe kept in an SVG picture by streaming its bytes through an XML scanner, with no
 * tree built. SvgRecipe is the scanner's handler: it tracks whether a metadata element is open and
 * hands the carpet entries inside one to AddEntry, along with the caller's Found. ReadSvgRecipe
 * feeds the picture block by block up to a size limit; a picture that goes past it with no
 * finished recipe is read again from its last bytes by ReadTailRecipe, with a fresh handler and
 * scanner. A failure returns false with the message in err.
 */
#include "carpet/svg_recipe_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "carpet/texts.hpp"
#include "carpet/xml_scanner.hpp"

namespace carpet::recipe {

namespace {

// Has to match the namespace that the SVG writer declares on its entries; the prefix itself is
// free.
constexpr std::string_view kCarpetNamespace = "urn:carpet:recipe";
constexpr xml::Limits kLimits{kMaxSvgTagBytes, kMaxSvgDepth, kMaxSvgOpenBytes};

// Returns false so that a caller can report and fail in one statement.
bool Damaged(std::string_view why, std::string* err) {
    *err = texts::Format(texts::Text::kReaderDamagedSvg, {{"why", why}});
    return false;
}

// An attribute's name for a message: printable, and cut where it is long.
std::string NameToShow(std::string_view name) {
    constexpr std::size_t kShown = 32;
    std::string shown(name.substr(0, kShown));
    if (name.size() > kShown) {
        // Not in the middle of a UTF-8 sequence.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) {
            shown.pop_back();
        }
        shown += "...";
    }
    // Bytes from 0x80 up are left alone, so UTF-8 letters survive while control characters cannot
    // upset a message line.
    std::replace_if(
        shown.begin(), shown.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return shown;
}

// What is wrong with an SVG's XML, in words.
std::string DamageOf(xml::Problem problem, std::string_view detail) {
    using xml::Problem;
    switch (problem) {
        case Problem::kNotXml:
            return std::string(texts::Get(texts::Text::kReaderNotAPicture));
        case Problem::kTruncated:
            return std::string(texts::Get(texts::Text::kReaderTruncatedSvg));
        case Problem::kTextOutsideRoot:
            return std::string(texts::Get(texts::Text::kSvgTextAfterRoot));
        case Problem::kMarkupNotXml:
            return std::string(texts::Get(texts::Text::kSvgMarkupNotXml));
        case Problem::kCDataOutsideRoot:
            return std::string(texts::Get(texts::Text::kSvgCDataOutsideRoot));
        case Problem::kDoctypeInsideRoot:
            return std::string(texts::Get(texts::Text::kSvgDoctypeInsideRoot));
        case Problem::kDoctypeDeclarations:
            return std::string(texts::Get(texts::Text::kSvgDoctypeDeclarations));
        case Problem::kTagWithoutName:
            return std::string(texts::Get(texts::Text::kSvgTagWithoutName));
        case Problem::kSecondRoot:
            return std::string(texts::Get(texts::Text::kSvgSecondRoot));
        case Problem::kUnmatchedEndTag:
            return std::string(texts::Get(texts::Text::kSvgUnmatchedEndTag));
        case Problem::kTagTooLong:
            // The shift turns bytes into whole MiB.
            return texts::Format(texts::Text::kSvgTagTooLong,
                                 {{"size", std::to_string(kMaxSvgTagBytes >> 20)}});
        case Problem::kNestedTooDeeply:
            return std::string(texts::Get(texts::Text::kSvgNestedTooDeeply));
        case Problem::kAttributeWithoutValue:
            return std::string(texts::Get(texts::Text::kSvgAttributeWithoutValue));
        case Problem::kAttributeWithoutQuotes:
            return std::string(texts::Get(texts::Text::kSvgAttributeWithoutQuotes));
        case Problem::kAttributeUnclosed:
            return std::string(texts::Get(texts::Text::kSvgAttributeUnclosed));
        case Problem::kAttributesWithoutSpace:
            return std::string(texts::Get(texts::Text::kSvgAttributesWithoutSpace));
        case Problem::kAttributeTwice:
            return texts::Format(texts::Text::kSvgAttributeTwice, {{"name", NameToShow(detail)}});
    }
    return {};
}

// Reads the entries of an SVG's <metadata> as the scanner hands out its tags: the carpet
// namespace's <entry> elements inside a <metadata> element, and nothing else.
class SvgRecipe final : public xml::Handler {
  public:
    explicit SvgRecipe(Found* found) : found_(found) {}

    // The scanner is built with its handler, so the handler learns of the scanner in this second
    // step. It has to come before the first Feed, as StartTag and EndTag follow scanner_
    // unchecked.
    void Watch(const xml::Scanner* scanner) { scanner_ = scanner; }

    // Whether a <metadata> with entries has closed.
    bool RecipeRead() const { return recipe_closed_; }

    bool Root(std::string_view name, std::string* err) override {
        // The prefix is ignored, so "svg:svg" is as good a root as "svg".
        if (xml::LocalName(name) != "svg") {
            *err = texts::Get(texts::Text::kReaderNotAPicture);
            return false;
        }
        return true;
    }

    bool StartTag(std::string_view name, const std::vector<xml::Attribute>& attributes, bool empty,
                  std::string* err) override {
        const bool is_metadata = xml::LocalName(name) == "metadata";
        const bool in_metadata = is_metadata || metadata_depth_ != 0;
        // ReadEntry runs last, once the name, the place and the namespace fit; a foreign entry
        // element is passed over.
        if (in_metadata && xml::LocalName(name) == "entry" &&
            scanner_->NamespaceOf(xml::Prefix(name)) == kCarpetNamespace &&
            !ReadEntry(attributes, err)) {
            return false;
        }
        // A metadata element nested in another leaves the outer one's depth in place, and an empty
        // one opens nothing that EndTag would have to close.
        if (is_metadata && metadata_depth_ == 0 && !empty) {
            metadata_depth_ = scanner_->Depth();
        }
        return true;
    }

    bool EndTag(std::string_view name, std::string*) override {
        // Once set this stays set; a metadata element that closes before an entry was found does
        // not count.
        recipe_closed_ |= xml::LocalName(name) == "metadata" && !found_->entries.empty();
        if (scanner_->Depth() == metadata_depth_) {
            metadata_depth_ = 0;
        }
        return true;
    }

    std::string Reason(xml::Problem problem, std::string_view detail) const override {
        std::string why = DamageOf(problem, detail);
        // These two texts are whole messages already; the others are put after "damaged SVG
        // picture".
        if (problem == xml::Problem::kNotXml || problem == xml::Problem::kTruncated) {
            return why;
        }
        std::string err;
        Damaged(why, &err);
        return err;
    }

  private:
    // Key and value may come in either order, and other attributes are skipped. A key that is not
    // a recipe's is no error, but an entry that lacks its key or value is, whatever the key.
    bool ReadEntry(const std::vector<xml::Attribute>& attributes, std::string* err) {
        std::optional<std::string_view> raw_key;
        std::optional<std::string_view> raw_value;
        for (const xml::Attribute& attribute : attributes) {
            if (attribute.name == "key") {
                raw_key = attribute.raw;
            } else if (attribute.name == "value") {
                raw_value = attribute.raw;
            }
        }
        if (!raw_key || !raw_value) {
            return Damaged(texts::Get(texts::Text::kSvgEntryWithoutKey), err);
        }
        const auto key = xml::AttributeValue(*raw_key);
        if (!key) {
            return Damaged(texts::Get(texts::Text::kSvgEntryEntity), err);
        }
        if (!IsRecipeKey(*key)) {
            return true;
        }
        // Checked on the raw text, before it is expanded. The factor leaves room for escapes: a
        // quotation mark written as an entity takes six bytes for one.
        if (raw_value->size() > kMaxValueBytes * 8) {
            *err = texts::Get(texts::Text::kReaderEntryTooLong);
            return false;
        }
        auto value = xml::AttributeValue(*raw_value);
        if (!value) {
            return Damaged(texts::Get(texts::Text::kSvgEntryEntity), err);
        }
        return AddEntry(*key, std::move(*value), found_, err);
    }

    Found* found_;
    const xml::Scanner* scanner_ = nullptr;
    // The depth of the outermost open <metadata>; 0 outside one.
    std::size_t metadata_depth_ = 0;
    bool recipe_closed_ = false;
};

std::string TooLarge() {
    return texts::Format(texts::Text::kReaderSvgTooLarge,
                         {{"size", std::to_string(kMaxWholeBytes >> 20)}});
}

// Where the last <metadata> start tag in bytes begins.
std::optional<std::size_t> LastMetadata(std::string_view bytes) {
    static constexpr std::string_view kStart = "<metadata";
    // Stops at 0, since at - 1 would wrap round and start the search from the end again. The
    // character after the name has to end it, so "metadataset" is no match.
    for (std::size_t at = bytes.rfind(kStart); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : bytes.rfind(kStart, at - 1)) {
        const std::size_t after = at + kStart.size();
        if (after < bytes.size() &&
            std::string_view(" \t\r\n/>").find(bytes[after]) != std::string_view::npos) {
            return at;
        }
    }
    return std::nullopt;
}

// A large SVG's recipe from its last bytes, as a writer that kept the recipe for the end
// left it: the last <metadata> element, read as a fragment up to the end of the file
// with only markup and white space after it.
bool ReadTailRecipe(const TailSource& tail, Found* found, std::string* err) {
    std::string bytes;
    if (!tail(kMaxTailBytes, &bytes, err)) {
        return false;
    }
    // The source may hand over more than was asked; the recipe is at the end, so the front goes.
    if (bytes.size() > kMaxTailBytes) {
        bytes.erase(0, bytes.size() - kMaxTailBytes);
    }
    const auto metadata = LastMetadata(bytes);
    if (!metadata) {
        *err = TooLarge();
        return false;
    }
    // Entries from the picture's start may belong to an unfinished recipe and must not mix with
    // the tail's.
    found->entries.clear();
    SvgRecipe recipe(found);
    xml::Scanner scanner(recipe, kLimits, xml::Start::kFragment);
    recipe.Watch(&scanner);
    // Bytes that do not end the file as a writer's recipe does are no recipe found.
    std::string unread;
    if (!scanner.Feed(std::string_view(bytes).substr(*metadata), &unread) ||
        !scanner.Finish(&unread) || !recipe.RecipeRead()) {
        found->entries.clear();
        *err = TooLarge();
        return false;
    }
    return true;
}

}  // namespace

// start is scanned ahead of what in yields. It must not be longer than kMaxWholeBytes, as room
// below is an unsigned difference.
bool ReadSvgRecipe(std::string_view start, BytePuller& in, const TailSource& tail, Found* found,
                   std::string* err) {
    SvgRecipe recipe(found);
    xml::Scanner scanner(recipe, kLimits);
    recipe.Watch(&scanner);
    std::uint64_t pulled = start.size();
    // A UTF-8 byte order mark may come first.
    if (start.starts_with("\xEF\xBB\xBF")) {
        start.remove_prefix(3);
    }
    if (!scanner.Feed(start, err)) {
        return false;
    }
    while (true) {
        std::string_view block;
        if (!in.Next(&block, err)) {
            return false;
        }
        // An empty block is the end of the input.
        if (block.empty()) {
            return scanner.Finish(err);
        }
        const std::uint64_t room = kMaxWholeBytes - pulled;
        // A picture of exactly kMaxWholeBytes still fits and is read whole.
        if (block.size() > room) {
            // A large picture: its recipe within the first bytes, else within the last.
            found->read_in_part = true;
            if (!scanner.Feed(block.substr(0, static_cast<std::size_t>(room)), err)) {
                return false;
            }
            // A recipe complete within the first bytes is enough; the bytes after the limit are
            // not scanned.
            if (recipe.RecipeRead()) {
                return true;
            }
            // Without a tail source the end cannot be reached.
            if (!tail) {
                *err = TooLarge();
                return false;
            }
            return ReadTailRecipe(tail, found, err);
        }
        pulled += block.size();
        if (!scanner.Feed(block, err)) {
            return false;
        }
    }
}

}  // namespace carpet::recipe
