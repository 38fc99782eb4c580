/*
 * Pulls recipe entries out of an SVG that arrives in blocks, without building a tree.
 * ReadSvgRecipe feeds the blocks to a state machine whose state, partial tag, open quote and run
 * count carry over from block to block, so a tag or comment may be split anywhere. A finished tag
 * is checked and its attributes are split; then it opens an element, closes one or hands an entry
 * to AddEntry. Open elements and their namespace declarations are kept in step, pushed and popped
 * together. The first failure leaves its message in err and ends the reading.
 */
#include "carpet/svg_recipe_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "carpet/recipe_reader.hpp"
#include "carpet/texts.hpp"

namespace carpet::recipe {

namespace {

// Compared byte for byte after unescaping; svg::Metadata writes the same URN on its entries.
constexpr std::string_view kCarpetNamespace = "urn:carpet:recipe";

// XML's four white space characters and no others; isspace would also take a form feed and depend
// on the locale.
bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What follows the first colon, or the whole name without one: "carpet:entry" gives "entry".
std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Empty for a name without a colon. ReadAttributes records a plain xmlns under the empty prefix
// too, so unprefixed names find the default namespace.
std::string_view Prefix(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// Encodes a code point in one to four bytes, the high bits in the first and six more in each later
// one: 0xE9 gives C3 A9, 0x20AC gives E2 82 AC. The range is not checked here; AttributeValue
// refuses surrogates and values past 0x10FFFF before calling.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// An attribute's value with XML's five escapes and character references replaced and
// its white space normalised; nullopt for any other entity, which is never expanded.
std::optional<std::string> AttributeValue(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '&') {
            // Only white space that stands in the text itself becomes a space; a reference such as
            // &#10; is decoded below and keeps its character, as XML has it.
            out += IsXmlSpace(c) ? ' ' : c;
            continue;
        }
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        // The loop's own ++i then steps past the ';'.
        i = end;
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        const auto* named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                         [name](const auto& n) { return n.first == name; });
        if (named != std::end(kNamed)) {
            out += named->second;
            continue;
        }
        // An empty name, a lone "#" and any entity that a document type might define end here.
        if (name.size() < 2 || name[0] != '#') {
            return std::nullopt;
        }
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        // Eight digits are the most that cannot overflow 32 bits in base 16 (0xFFFFFFFF); in base
        // 10 they stay below 100000000. Leading zeros count towards the eight.
        if (digits.empty() || digits.size() > 8) {
            return std::nullopt;
        }
        std::uint32_t code = 0;
        for (const char d : digits) {
            std::uint32_t digit = 0;
            if (d >= '0' && d <= '9') {
                digit = static_cast<std::uint32_t>(d - '0');
            } else if (hex && d >= 'a' && d <= 'f') {
                digit = static_cast<std::uint32_t>(d - 'a' + 10);
            } else if (hex && d >= 'A' && d <= 'F') {
                digit = static_cast<std::uint32_t>(d - 'A' + 10);
            } else {
                return std::nullopt;
            }
            code = code * (hex ? 16 : 10) + digit;
        }
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return std::nullopt;
        }
        AppendUtf8(out, code);
    }
    return out;
}

// A start tag's attributes that the reader looks at: namespace declarations, and an
// entry's key and value, raw as they stand between the quotes.
struct Binding {
    // Empty for the default namespace.
    std::string prefix;
    // Whether the declared name is kCarpetNamespace; nothing else about it is needed later.
    bool carpet;
};
struct Attributes {
    std::vector<Binding> bindings;
    // Views into the tag's text, so they last only as long as it does. Optional, so that an absent
    // attribute differs from an empty one.
    std::optional<std::string_view> key;
    std::optional<std::string_view> value;
};

// Returns false so that a failing check can set the message and leave in one statement.
bool Damaged(std::string_view why, std::string* err) {
    *err = texts::Format(texts::Text::kReaderDamagedSvg, {{"why", why}});
    return false;
}

void SkipSpace(std::string_view tag, std::size_t* i) {
    while (*i < tag.size() && IsXmlSpace(tag[*i])) {
        ++*i;
    }
}

// One attribute from tag[*i]: its name, '=', a quoted value.
bool NextAttribute(std::string_view tag, std::size_t* at, std::string_view* name,
                   std::string_view* raw, std::string* err) {
    std::size_t& i = *at;
    const std::size_t name_from = i;
    while (i < tag.size() && tag[i] != '=' && !IsXmlSpace(tag[i])) {
        ++i;
    }
    *name = tag.substr(name_from, i - name_from);
    SkipSpace(tag, &i);
    // The end is tested before tag[i] is read, as SkipSpace may have run up to it.
    if (name->empty() || i == tag.size() || tag[i] != '=') {
        return Damaged("an attribute without a value", err);
    }
    ++i;
    SkipSpace(tag, &i);
    if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
        return Damaged("an attribute value without quotes", err);
    }
    // The closing quote must be of the kind that opened, so the other kind may stand inside the
    // value.
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) {
        return Damaged("an attribute value without its closing quote", err);
    }
    *raw = tag.substr(i + 1, close - i - 1);
    i = close + 1;
    // a="1"b="2" is refused here; after the last attribute the tag may simply end.
    if (i < tag.size() && !IsXmlSpace(tag[i])) {
        return Damaged("attributes without space between them", err);
    }
    return true;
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
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and each would
    // turn into '?'.
    std::replace_if(
        shown.begin(), shown.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return shown;
}

// Each attribute once, as XML has it: false, naming it, for one given twice. names is
// the tag's attribute names, in any order afterwards.
bool CheckOnce(std::vector<std::string_view>* names, std::string* err) {
    // Sorting puts equal names side by side, so one pass finds a repeat without comparing each
    // pair. Names are compared as written, prefix included.
    std::sort(names->begin(), names->end());
    const auto twice = std::adjacent_find(names->begin(), names->end());
    if (twice == names->end()) {
        return true;
    }
    return Damaged("the attribute \"" + NameToShow(*twice) + "\" given twice in one tag", err);
}

// The attributes after the name, from tag[i] on; names is room for their names.
bool ReadAttributes(std::string_view tag, std::size_t i, Attributes* attributes,
                    std::vector<std::string_view>* names, std::string* err) {
    // This also drops the views left from the tag before, whose text has been overwritten.
    names->clear();
    while (true) {
        SkipSpace(tag, &i);
        if (i == tag.size()) {
            return CheckOnce(names, err);
        }
        std::string_view name;
        std::string_view raw;
        if (!NextAttribute(tag, &i, &name, &raw, err)) {
            return false;
        }
        names->push_back(name);
        if (name == "xmlns" || name.starts_with("xmlns:")) {
            // A declaration that cannot be unescaped, or that names another namespace, is still
            // recorded as not the carpet's, so that it hides an outer declaration of the same
            // prefix.
            const auto uri = AttributeValue(raw);
            // Dropping the six characters of "xmlns:" leaves the prefix. Plain "xmlns" has five,
            // and the min keeps substr within it, giving an empty prefix.
            attributes->bindings.push_back(
                {std::string(name.substr(std::min<std::size_t>(name.size(), 6))),
                 uri && *uri == kCarpetNamespace});
        } else if (name == "key") {
            // Left escaped: only the key and value of a carpet entry are decoded, in ReadEntry.
            attributes->key = raw;
        } else if (name == "value") {
            attributes->value = raw;
        }
    }
}

// Walks an SVG as it streams past, keeping only what is open: the element names and
// their namespace declarations. Entries are read from the carpet namespace's <entry>
// elements inside a <metadata> element; comments, CDATA sections, processing
// instructions and text are passed over unread.
class SvgReader {
  public:
    // found is borrowed and must outlive the reader.
    explicit SvgReader(Found* found) : found_(found) {}

    bool Feed(std::string_view bytes, std::string* err) {
        // Step advances i itself, by at least one byte a call, so the loop ends.
        for (std::size_t i = 0; i < bytes.size();) {
            if (!Step(bytes, &i, err)) {
                return false;
            }
        }
        return true;
    }

    // At the bound of a large picture: whether the <metadata> that holds the recipe has
    // closed.
    bool RecipeRead(std::string* err) const {
        // Finish cannot be asked at the bound, since a picture cut there usually still has open
        // elements.
        if (!recipe_closed_) {
            *err = texts::Format(texts::Text::kReaderSvgTooLarge,
                                 {{"size", std::to_string(kMaxWholeBytes >> 20)}});
            return false;
        }
        return true;
    }

    bool Finish(std::string* err) const {
        // Tested first, so that an input of nothing but white space is reported as no picture
        // rather than as a truncated one.
        if (!seen_root_) {
            *err = texts::Get(texts::Text::kReaderNotAPicture);
            return false;
        }
        // Input that ends inside a tag or comment leaves another state; input that ends between
        // tags leaves elements open.
        if (state_ != State::kText || !open_.empty()) {
            *err = texts::Get(texts::Text::kReaderTruncatedSvg);
            return false;
        }
        return true;
    }

  private:
    // kText is between tags, kOpen the byte after a '<', and kMarkup what follows "<!" until its
    // kind is known. The rest last until their own closing mark.
    enum class State { kText, kOpen, kMarkup, kComment, kCData, kInstruction, kDoctype, kTag };

    struct Element {
        std::string name;
        // The prefixes this element declared, which EndTag takes out of scopes_ again.
        std::vector<std::string> declared;
        // Passed on to children, so an entry counts at any depth below a metadata element.
        bool in_metadata;
    };
    // What an open element or a namespace declaration costs to keep, besides its name.
    static constexpr std::size_t kKeptBytes = 64;

    bool Step(std::string_view bytes, std::size_t* at, std::string* err) {
        std::size_t& i = *at;
        const char c = bytes[i];
        // States that scan ahead move the position themselves and return; those that take a single
        // byte break to the shared ++i.
        switch (state_) {
            case State::kText:
                return Text(bytes, at, err);
            case State::kOpen:
                Open(c);
                break;
            case State::kMarkup:
                if (!Markup(c, err)) {
                    return false;
                }
                break;
            case State::kComment:
                SkipPast(bytes, at, '-', 2);
                return true;
            case State::kCData:
                SkipPast(bytes, at, ']', 2);
                return true;
            case State::kInstruction:
                SkipPast(bytes, at, '?', 1);
                return true;
            case State::kDoctype:
                if (!Doctype(c, err)) {
                    return false;
                }
                break;
            case State::kTag:
                return TagBytes(bytes, at, err);
        }
        ++i;
        return true;
    }

    // Character data up to the next '<'.
    bool Text(std::string_view bytes, std::size_t* at, std::string* err) {
        std::size_t& i = *at;
        const char* lt =
            static_cast<const char*>(std::memchr(bytes.data() + i, '<', bytes.size() - i));
        // Without a '<' the rest of the block is text and the state stays, so the next block
        // carries on from here.
        const std::size_t end =
            lt == nullptr ? bytes.size() : static_cast<std::size_t>(lt - bytes.data());
        // open_ is empty both before the root and after it has closed; seen_root_ tells which, and
        // so which message fits.
        if (open_.empty()) {
            // Outside the root only white space.
            for (std::size_t k = i; k < end; ++k) {
                if (!IsXmlSpace(bytes[k])) {
                    if (!seen_root_) {
                        *err = texts::Get(texts::Text::kReaderNotAPicture);
                        return false;
                    }
                    return Damaged("text after the svg element", err);
                }
            }
        }
        i = end;
        if (lt != nullptr) {
            state_ = State::kOpen;
            ++i;
        }
        return true;
    }

    // The byte after a '<'.
    void Open(char c) {
        if (c == '!') {
            markup_ = "<!";
            state_ = State::kMarkup;
        } else if (c == '?') {
            // The opening's own '?' must not count towards the close, so "<?>" does not end the
            // instruction.
            run_ = 0;
            state_ = State::kInstruction;
        } else {
            tag_.clear();
            // Step moves past this byte, so it is kept here: TagBytes starts with the one after
            // it.
            tag_ += c;
            quote_ = 0;
            state_ = State::kTag;
        }
    }

    bool Doctype(char c, std::string* err) {
        // Inside quotes neither '>' nor '[' has a meaning; only the same quote ends them.
        if (quote_ != 0) {
            quote_ = c == quote_ ? 0 : quote_;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (c == '[') {
            // Such declarations could define entities, and AttributeValue expands none of those.
            return Damaged("a document type with declarations of its own", err);
        } else if (c == '>') {
            state_ = State::kText;
        }
        return true;
    }

    // Passes over bytes up to a '>' that follows at least needed of repeated ("-->",
    // "]]>", "?>"), carrying the run of them from block to block.
    void SkipPast(std::string_view bytes, std::size_t* at, char repeated, int needed) {
        std::size_t i = *at;
        // The run of repeated bytes just before end, continuing the one carried when
        // it reaches back to i.
        const auto run_before = [&](std::size_t end) {
            std::size_t k = end;
            while (k > i && bytes[k - 1] == repeated) {
                --k;
            }
            // Callers need a run of two at most, so capping it there loses nothing and keeps a
            // long row of dashes from overflowing the count.
            const auto run = static_cast<int>(std::min<std::size_t>(end - k, 2));
            // The carried run counts only when nothing else stands between. A block ending in "--"
            // and a next one starting with ">" close a comment; with "a>" they do not.
            return k == i ? std::min(run_ + run, 2) : run;
        };
        while (i < bytes.size()) {
            const auto* gt =
                static_cast<const char*>(std::memchr(bytes.data() + i, '>', bytes.size() - i));
            if (gt == nullptr) {
                run_ = run_before(bytes.size());
                *at = bytes.size();
                return;
            }
            const auto end = static_cast<std::size_t>(gt - bytes.data());
            if (run_before(end) >= needed) {
                state_ = State::kText;
                *at = end + 1;
                return;
            }
            // This '>' breaks the run, so nothing is carried past it.
            run_ = 0;
            i = end + 1;
        }
        *at = i;
    }

    bool Markup(char c, std::string* err) {
        markup_ += c;
        static constexpr std::string_view kComment = "<!--";
        static constexpr std::string_view kCData = "<![CDATA[";
        static constexpr std::string_view kDoctype = "<!DOCTYPE";
        // markup_ must stay a beginning of one of the three openings, so it holds nine bytes at
        // most: "<!-" waits for more, "<!x" fails at once.
        if (markup_ == kComment) {
            // The dashes of the opening do not count towards the close, so "<!-->" leaves the
            // comment open.
            run_ = 0;
            state_ = State::kComment;
        } else if (markup_ == kCData) {
            if (open_.empty()) {
                return Damaged("a CDATA section outside the svg element", err);
            }
            run_ = 0;
            state_ = State::kCData;
        } else if (markup_ == kDoctype) {
            if (seen_root_) {
                return Damaged("a document type inside the picture", err);
            }
            quote_ = 0;
            state_ = State::kDoctype;
        } else if (!kComment.starts_with(markup_) && !kCData.starts_with(markup_) &&
                   !kDoctype.starts_with(markup_)) {
            if (!seen_root_) {
                *err = texts::Get(texts::Text::kReaderNotAPicture);
                return false;
            }
            return Damaged("markup that is not XML", err);
        }
        return true;
    }

    // Collects a tag up to its '>' outside quotes.
    bool TagBytes(std::string_view bytes, std::size_t* at, std::string* err) {
        std::size_t i = *at;
        const std::size_t from = i;
        bool closed = false;
        for (; i < bytes.size(); ++i) {
            const char c = bytes[i];
            // quote_ outlasts the block, so a value split between two blocks is still known to be
            // inside quotes.
            if (quote_ != 0) {
                quote_ = c == quote_ ? 0 : quote_;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                closed = true;
                break;
            }
        }
        // Tested before the append, so tag_ stays within the limit even when no '>' ever comes.
        if (tag_.size() + (i - from) > kMaxSvgTagBytes) {
            return Damaged("a tag longer than " + std::to_string(kMaxSvgTagBytes >> 20) + " MiB",
                           err);
        }
        tag_.append(bytes.data() + from, i - from);
        if (closed) {
            ++i;
            state_ = State::kText;
        }
        *at = i;
        return !closed || Tag(err);
    }

    // The namespace a prefix stands for here is the carpet's: its nearest declaration.
    bool IsCarpetPrefix(std::string_view prefix, const std::vector<Binding>& own) const {
        // The tag's own declarations come before those of the elements around it, and are not in
        // scopes_ at this point.
        for (auto b = own.rbegin(); b != own.rend(); ++b) {
            if (b->prefix == prefix) {
                return b->carpet;
            }
        }
        const auto scope = scopes_.find(prefix);
        // A prefix found here has at least one declaration, as EndTag erases those left with none;
        // otherwise back() would have nothing to read.
        return scope != scopes_.end() && scope->second.back();
    }

    bool Tag(std::string* err) {
        std::string_view tag = tag_;
        if (tag.starts_with('/')) {
            return EndTag(tag.substr(1), err);
        }
        // <g/> has no end tag, so it is checked but not opened, and what it declares holds for
        // itself alone.
        const bool empty = tag.ends_with('/');
        if (empty) {
            tag.remove_suffix(1);
        }
        std::size_t i = 0;
        while (i < tag.size() && !IsXmlSpace(tag[i])) {
            ++i;
        }
        const std::string_view name = tag.substr(0, i);
        // Checked ahead of the attributes, so that a file whose first tag is not svg is reported
        // as no picture, whatever its attributes look like.
        if (!CheckName(name, err)) {
            return false;
        }
        // Every tag's attributes are read, to be well-formed; only namespace declarations
        // and an entry's key and value are kept.
        Attributes attributes;
        const bool is_entry = LocalName(name) == "entry";
        if (!ReadAttributes(tag, i, &attributes, &attribute_names_, err)) {
            return false;
        }
        // Any prefix will do for metadata; only an entry's namespace is checked.
        const bool in_metadata =
            LocalName(name) == "metadata" || (!open_.empty() && open_.back().in_metadata);
        // The bindings are handed over because the entry may declare its prefix itself, as those
        // from svg::Metadata do.
        if (in_metadata && is_entry && IsCarpetPrefix(Prefix(name), attributes.bindings) &&
            !ReadEntry(attributes.key, attributes.value, err)) {
            return false;
        }
        // The bindings are moved away only here, once the entry's prefix has been looked up.
        return empty || OpenElement(name, std::move(attributes.bindings), in_metadata, err);
    }

    // A start tag's name, and the root's: the svg element, and only one.
    bool CheckName(std::string_view name, std::string* err) {
        if (name.empty() || name.find_first_of("\"'=<&") != std::string_view::npos) {
            if (!seen_root_) {
                *err = texts::Get(texts::Text::kReaderNotAPicture);
                return false;
            }
            return Damaged("a tag without a name", err);
        }
        if (!seen_root_) {
            // The root may have any prefix, and its namespace is not checked.
            if (LocalName(name) != "svg") {
                *err = texts::Get(texts::Text::kReaderNotAPicture);
                return false;
            }
            seen_root_ = true;
        } else if (open_.empty()) {
            return Damaged("a second root element", err);
        }
        return true;
    }

    bool EndTag(std::string_view name, std::string* err) {
        while (!name.empty() && IsXmlSpace(name.back())) {
            name.remove_suffix(1);
        }
        // Names are compared as written, prefix included, and with the innermost element alone, so
        // tags that overlap fail.
        if (open_.empty() || open_.back().name != name) {
            return Damaged("an end tag that closes no open element", err);
        }
        // This must take back exactly what OpenElement added, or the unsigned count would drift
        // and could wrap below zero.
        open_bytes_ -= open_.back().name.size() + kKeptBytes;
        for (const std::string& prefix : open_.back().declared) {
            open_bytes_ -= prefix.size() + kKeptBytes;
            // The lookup finds the prefix because OpenElement pushed a declaration for each one
            // listed in declared.
            const auto scope = scopes_.find(prefix);
            scope->second.pop_back();
            if (scope->second.empty()) {
                scopes_.erase(scope);
            }
        }
        // A metadata element that closes before any entry has been found does not count, so the
        // recipe may be in a later one.
        recipe_closed_ |= LocalName(name) == "metadata" && !found_->entries.empty();
        open_.pop_back();
        return true;
    }

    bool OpenElement(std::string_view name, std::vector<Binding> bindings, bool in_metadata,
                     std::string* err) {
        open_bytes_ += name.size() + kKeptBytes;
        for (const Binding& b : bindings) {
            open_bytes_ += b.prefix.size() + kKeptBytes;
        }
        // Tested before the push, so open_ holds at most kMaxSvgDepth elements. The byte bound
        // catches what depth does not: long names and many declarations on few elements.
        if (open_bytes_ > kMaxSvgOpenBytes || open_.size() == kMaxSvgDepth) {
            return Damaged("elements nested too deeply", err);
        }
        Element element{std::string(name), {}, in_metadata};
        for (Binding& b : bindings) {
            // The scope is pushed first, since the move below empties b.prefix.
            scopes_[b.prefix].push_back(b.carpet);
            element.declared.push_back(std::move(b.prefix));
        }
        open_.push_back(std::move(element));
        return true;
    }

    bool ReadEntry(std::optional<std::string_view> raw_key,
                   std::optional<std::string_view> raw_value, std::string* err) {
        if (!raw_key || !raw_value) {
            return Damaged("a recipe entry without its key or value", err);
        }
        const auto key = AttributeValue(*raw_key);
        if (!key) {
            return Damaged("a recipe entry with an entity it does not expand", err);
        }
        // Other keys are passed over before their value is looked at, so a value that would not
        // decode is no error there.
        if (!IsRecipeKey(*key)) {
            return true;
        }
        // Bounds the escaped text before it is decoded and copied. Escaped text may be longer than
        // its value: &quot; is six bytes for one.
        if (raw_value->size() > kMaxValueBytes * 8) {
            *err = "a recipe entry is longer than a recipe holds";
            return false;
        }
        auto value = AttributeValue(*raw_value);
        if (!value) {
            return Damaged("a recipe entry with an entity it does not expand", err);
        }
        return AddEntry(*key, std::move(*value), found_, err);
    }

    Found* found_;
    State state_ = State::kText;
    bool seen_root_ = false;
    bool recipe_closed_ = false;
    std::string markup_;
    // The tag being collected, without its '<' and '>'. Attribute views point into it while Tag
    // runs.
    std::string tag_;
    // The quote now open in a tag or document type, or 0 outside quotes.
    char quote_ = 0;
    // How many of the closing mark's repeated bytes ended the last block, at most 2.
    int run_ = 0;
    // Innermost element last.
    std::vector<Element> open_;
    // Each prefix's declarations in force, the nearest last.
    std::map<std::string, std::vector<bool>, std::less<>> scopes_;
    // The names and prefixes held for open_, with kKeptBytes added for each.
    std::size_t open_bytes_ = 0;
    // Room for a tag's attribute names, kept from tag to tag.
    std::vector<std::string_view> attribute_names_;
};

}  // namespace

bool ReadSvgRecipe(std::string_view start, BytePuller& in, Found* found, std::string* err) {
    SvgReader reader(found);
    // Taken before the byte order mark is removed, so the mark counts towards the bound too.
    std::uint64_t pulled = start.size();
    // A UTF-8 byte order mark may come first.
    if (start.starts_with("\xEF\xBB\xBF")) {
        start.remove_prefix(3);
    }
    if (!reader.Feed(start, err)) {
        return false;
    }
    while (true) {
        std::string_view block;
        if (!in.Next(&block, err)) {
            return false;
        }
        // An empty block stands for the end of the input, the one place where the whole document
        // can be judged complete.
        if (block.empty()) {
            return reader.Finish(err);
        }
        const std::uint64_t room = kMaxWholeBytes - pulled;
        // A block that exactly fills the room is still read as usual; it takes one byte more to
        // make the picture a large one.
        if (block.size() > room) {
            // A large picture: its recipe within the first bytes, or none.
            found->read_in_part = true;
            // The bytes up to the bound are read first, since the recipe may close within them.
            return reader.Feed(block.substr(0, static_cast<std::size_t>(room)), err) &&
                   reader.RecipeRead(err);
        }
        pulled += block.size();
        if (!reader.Feed(block, err)) {
            return false;
        }
    }
}

}  // namespace carpet::recipe
