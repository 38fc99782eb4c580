/*
 * Scans XML pushed to it in blocks of any size and reports the root, start tags and end tags to a
 * handler, which can stop the scan. Feed runs a state machine over the bytes; whatever spans two
 * blocks is carried in members, such as a half-read tag or a run of dashes. A complete tag is
 * split into name and attributes, checked, and tracked on a stack of open elements, along with the
 * namespaces each one declares. Finish comes after the last Feed and tells whether the input
 * stopped at a complete end.
 */
#include "carpet/xml_scanner.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace carpet::xml {

namespace {

// What an open element or a namespace declaration costs to keep, besides its text.
constexpr std::size_t kKeptBytes = 64;

// Narrower than std::isspace, which also takes vertical tab and form feed; XML does not count
// those as white space.
bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void SkipSpace(std::string_view tag, std::size_t* i) {
    while (*i < tag.size() && IsXmlSpace(tag[*i])) {
        ++*i;
    }
}

// Expects a code point that CharacterReference has let through; the last branch does not check the
// upper bound. For example 0x20AC takes three bytes: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which is
// E2 82 AC.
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

// The code point of a character reference's name ("#65", "#x41"); nullopt unless it is
// one that XML allows.
std::optional<std::uint32_t> CharacterReference(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') {
        return std::nullopt;
    }
    // Only a small x marks hexadecimal. In "#X41" the X is read as a decimal digit and refused
    // below.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits at most keep the sum below within 32 bits: FFFFFFFF just fits, and 99999999 is
    // smaller still. Leading zeros count towards the eight.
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
        // "#x41" gives 4, then 4 * 16 + 1 = 65; "#65" gives 6, then 6 * 10 + 5 = 65.
        code = code * (hex ? 16 : 10) + digit;
    }
    // Surrogates are halves of UTF-16 pairs and have no UTF-8 form; 0x10FFFF is the last code
    // point there is.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    return code;
}

}  // namespace

// Splits at the first colon: "svg:rect" gives "rect", and a name without a colon is returned
// whole.
std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Empty for a name without a colon, which is also the key under which OpenElement keeps the
// default namespace.
std::string_view Prefix(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// Expands the references in a value as it stands between its quotes: "a&#x41;&amp;b" becomes
// "aA&b". One reference that cannot be expanded makes the whole value nullopt, not just that part.
std::optional<std::string> AttributeValue(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '&') {
            // Only white space written literally becomes a space. A newline written as "&#10;"
            // takes the path below and stays a newline.
            out += IsXmlSpace(c) ? ' ' : c;
            continue;
        }
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        // Leaves i on the ';', which the loop's own increment then passes.
        i = end;
        // XML's five predefined entities. Others would have to be declared in a DOCTYPE, and
        // Doctype refuses declarations.
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        const auto* named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                         [name](const auto& n) { return n.first == name; });
        if (named != std::end(kNamed)) {
            out += named->second;
            continue;
        }
        const auto code = CharacterReference(name);
        if (!code) {
            return std::nullopt;
        }
        AppendUtf8(out, *code);
    }
    return out;
}

// A fragment counts as having its root already, so Root is not called for it, a DOCTYPE in it is
// refused, and several elements may stand side by side.
Scanner::Scanner(Handler& handler, const Limits& limits, Start start)
    : handler_(handler),
      limits_(limits),
      fragment_(start == Start::kFragment),
      seen_root_(fragment_) {}

// Each Step that succeeds consumes at least one byte, so the loop ends. Stop at the first false:
// the failure is not recorded, and a further call would carry on from whatever state was left.
bool Scanner::Feed(std::string_view bytes, std::string* err) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (!Step(bytes, &i, err)) {
            return false;
        }
    }
    return true;
}

// Complete means back in character data with no element open; input that ends within a comment or
// a tag is truncated even after the root was closed.
bool Scanner::Finish(std::string* err) const {
    if (!seen_root_) {
        return Refuse(Problem::kNotXml, err);
    }
    if (state_ != State::kText || !open_.empty()) {
        return Refuse(Problem::kTruncated, err);
    }
    return true;
}

// Gives the innermost declaration. An undeclared prefix is nullopt, while one declared as empty
// gives an empty view. back() needs no check because CloseElement erases a scope once it is empty.
std::optional<std::string_view> Scanner::NamespaceOf(std::string_view prefix) const {
    const auto scope = scopes_.find(prefix);
    if (scope == scopes_.end()) {
        return std::nullopt;
    }
    return scope->second.back();
}

// Returns false whatever the problem, so that a caller can report and leave in one statement.
bool Scanner::Refuse(Problem problem, std::string* err, std::string_view detail) const {
    *err = handler_.Reason(problem, detail);
    return false;
}

// States that take a run of bytes move *at themselves and return; those that take one byte break
// out to the increment at the end. Needs *at to be within bytes.
bool Scanner::Step(std::string_view bytes, std::size_t* at, std::string* err) {
    const char c = bytes[*at];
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
    ++*at;
    return true;
}

// Character data up to the next '<'.
bool Scanner::Text(std::string_view bytes, std::size_t* at, std::string* err) {
    std::size_t& i = *at;
    // Jumps to the next '<' with memchr instead of going through the states for each byte. The
    // length is above zero because Feed steps only while bytes are left.
    const char* lt = static_cast<const char*>(std::memchr(bytes.data() + i, '<', bytes.size() - i));
    const std::size_t end =
        lt == nullptr ? bytes.size() : static_cast<std::size_t>(lt - bytes.data());
    if (open_.empty()) {
        // Outside the root only white space; so too outside a fragment's own elements.
        for (std::size_t k = i; k < end; ++k) {
            if (!IsXmlSpace(bytes[k])) {
                // Before the root, stray text means that the input is not XML at all; after it,
                // the document has something extra.
                return Refuse(seen_root_ ? Problem::kTextOutsideRoot : Problem::kNotXml, err);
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
void Scanner::Open(char c) {
    if (c == '!') {
        markup_ = "<!";
        state_ = State::kMarkup;
    } else if (c == '?') {
        run_ = 0;
        state_ = State::kInstruction;
    } else {
        // The first byte is stored unexamined; Tag later tells an end tag by its being '/'.
        tag_.clear();
        tag_ += c;
        quote_ = 0;
        state_ = State::kTag;
    }
}

bool Scanner::Doctype(char c, std::string* err) {
    // Within quotes only the same quote matters, so a '>' or '[' in a quoted identifier neither
    // ends the DOCTYPE nor counts as declarations.
    if (quote_ != 0) {
        quote_ = c == quote_ ? 0 : quote_;
    } else if (c == '"' || c == '\'') {
        quote_ = c;
    } else if (c == '[') {
        // The bracket opens the internal subset, where entities could be declared; refusing it
        // means that no entity ever needs a declared expansion.
        return Refuse(Problem::kDoctypeDeclarations, err);
    } else if (c == '>') {
        state_ = State::kText;
    }
    return true;
}

// Passes over bytes up to a '>' that follows at least needed of repeated ("-->", "]]>",
// "?>"), carrying the run of them from block to block.
void Scanner::SkipPast(std::string_view bytes, std::size_t* at, char repeated, int needed) {
    std::size_t i = *at;
    // The run of repeated bytes just before end, continuing the one carried when it
    // reaches back to i.
    const auto run_before = [&](std::size_t end) {
        // Counts back from end and stops at i, so that bytes already passed are not counted twice.
        std::size_t k = end;
        while (k > i && bytes[k - 1] == repeated) {
            --k;
        }
        // Runs are capped at 2, the most that a terminator needs, so a long line of dashes cannot
        // overflow the count.
        const auto run = static_cast<int>(std::min<std::size_t>(end - k, 2));
        // Only a run that reaches back to i joins the carried one. With "--" at the end of one
        // block and ">" at the start of the next, the carried 2 plus 0 closes the comment.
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
        // This '>' broke the run, so dashes before it must not count towards a later '>'.
        run_ = 0;
        i = end + 1;
    }
    *at = i;
}

// Collects bytes after "<!" while they still begin one of the three openings. "<!-" waits for
// more, whereas "<!-x" begins none of them and is refused, so markup_ stays no longer than the
// longest opening.
bool Scanner::Markup(char c, std::string* err) {
    markup_ += c;
    static constexpr std::string_view kComment = "<!--";
    static constexpr std::string_view kCData = "<![CDATA[";
    static constexpr std::string_view kDoctype = "<!DOCTYPE";
    if (markup_ == kComment) {
        // The dashes of the opening do not count towards the end, so "<!-->" leaves the comment
        // open.
        run_ = 0;
        state_ = State::kComment;
    } else if (markup_ == kCData) {
        if (open_.empty() && !fragment_) {
            return Refuse(Problem::kCDataOutsideRoot, err);
        }
        run_ = 0;
        state_ = State::kCData;
    } else if (markup_ == kDoctype) {
        if (seen_root_) {
            return Refuse(Problem::kDoctypeInsideRoot, err);
        }
        quote_ = 0;
        state_ = State::kDoctype;
    } else if (!kComment.starts_with(markup_) && !kCData.starts_with(markup_) &&
               !kDoctype.starts_with(markup_)) {
        return Refuse(seen_root_ ? Problem::kMarkupNotXml : Problem::kNotXml, err);
    }
    return true;
}

// Collects a tag up to its '>' outside quotes.
bool Scanner::TagBytes(std::string_view bytes, std::size_t* at, std::string* err) {
    std::size_t i = *at;
    const std::size_t from = i;
    bool closed = false;
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote_ != 0) {
            quote_ = c == quote_ ? 0 : quote_;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (c == '>') {
            closed = true;
            break;
        }
    }
    // Checked before the append, so a tag that never closes cannot make the buffer grow past the
    // limit, however many blocks it spans.
    if (tag_.size() + (i - from) > limits_.tag_bytes) {
        return Refuse(Problem::kTagTooLong, err);
    }
    tag_.append(bytes.data() + from, i - from);
    if (closed) {
        ++i;
        state_ = State::kText;
    }
    *at = i;
    // A tag still open at the end of the block is no failure; the next block goes on with tag_ and
    // quote_ as they are.
    return !closed || Tag(err);
}

// Handles one whole tag without its angle brackets. The name and the attributes are views into
// tag_, so a handler that needs them after the call must copy them; the next tag overwrites the
// buffer.
bool Scanner::Tag(std::string* err) {
    std::string_view tag = tag_;
    if (tag.starts_with('/')) {
        return EndTag(tag.substr(1), err);
    }
    const bool empty = tag.ends_with('/');
    if (empty) {
        tag.remove_suffix(1);
    }
    std::size_t i = 0;
    while (i < tag.size() && !IsXmlSpace(tag[i])) {
        ++i;
    }
    const std::string_view name = tag.substr(0, i);
    // Every tag's attributes are read, to be well-formed.
    if (!CheckName(name, err) || !ReadAttributes(tag, i, err)) {
        return false;
    }
    // Opened before the handler is told, so that NamespaceOf already answers with the declarations
    // on this same tag.
    OpenElement(name);
    // An empty element is closed again below, so it is not held to the limits on what stays open.
    if (!empty && !WithinLimits()) {
        return Refuse(Problem::kNestedTooDeeply, err);
    }
    if (!handler_.StartTag(name, attributes_, empty, err)) {
        return false;
    }
    if (empty) {
        CloseElement();
    }
    return true;
}

// A start tag's name, and the root's: only one.
bool Scanner::CheckName(std::string_view name, std::string* err) {
    if (name.empty() || name.find_first_of("\"'=<&") != std::string_view::npos) {
        return Refuse(seen_root_ ? Problem::kTagWithoutName : Problem::kNotXml, err);
    }
    // The first start tag of a document goes to the handler as its root, before its attributes are
    // read; the handler may refuse it there.
    if (!seen_root_) {
        seen_root_ = true;
        return handler_.Root(name, err);
    }
    // The root has been seen and nothing is open, so this tag would start a second one.
    if (open_.empty() && !fragment_) {
        return Refuse(Problem::kSecondRoot, err);
    }
    return true;
}

// The attributes after the name, from tag[i] on.
bool Scanner::ReadAttributes(std::string_view tag, std::size_t i, std::string* err) {
    attributes_.clear();
    while (true) {
        SkipSpace(tag, &i);
        if (i == tag.size()) {
            return CheckOnce(err);
        }
        Attribute attribute;
        if (!NextAttribute(tag, &i, &attribute, err)) {
            return false;
        }
        attributes_.push_back(attribute);
    }
}

// One attribute from tag[*at]: its name, '=', a quoted value.
bool Scanner::NextAttribute(std::string_view tag, std::size_t* at, Attribute* attribute,
                            std::string* err) const {
    std::size_t& i = *at;
    const std::size_t name_from = i;
    while (i < tag.size() && tag[i] != '=' && !IsXmlSpace(tag[i])) {
        ++i;
    }
    attribute->name = tag.substr(name_from, i - name_from);
    SkipSpace(tag, &i);
    // Refuses a bare name as in <a b>, and also a missing name as in <a ="1">. White space around
    // the '=' is accepted.
    if (attribute->name.empty() || i == tag.size() || tag[i] != '=') {
        return Refuse(Problem::kAttributeWithoutValue, err);
    }
    ++i;
    SkipSpace(tag, &i);
    if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
        return Refuse(Problem::kAttributeWithoutQuotes, err);
    }
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) {
        return Refuse(Problem::kAttributeUnclosed, err);
    }
    attribute->raw = tag.substr(i + 1, close - i - 1);
    i = close + 1;
    // In a="1"b="2" the b follows the quote directly, which XML does not allow.
    if (i < tag.size() && !IsXmlSpace(tag[i])) {
        return Refuse(Problem::kAttributesWithoutSpace, err);
    }
    return true;
}

// Each attribute once, as XML has it.
bool Scanner::CheckOnce(std::string* err) {
    attribute_names_.clear();
    for (const Attribute& attribute : attributes_) {
        attribute_names_.push_back(attribute.name);
    }
    // Sorting brings equal names together: b, a, b becomes a, b, b, and adjacent_find stops at the
    // pair. Names are compared as written, prefix included.
    std::sort(attribute_names_.begin(), attribute_names_.end());
    const auto twice = std::adjacent_find(attribute_names_.begin(), attribute_names_.end());
    return twice == attribute_names_.end() || Refuse(Problem::kAttributeTwice, err, *twice);
}

bool Scanner::EndTag(std::string_view name, std::string* err) {
    // XML allows white space after an end tag's name, as in "</a >", but not before it.
    while (!name.empty() && IsXmlSpace(name.back())) {
        name.remove_suffix(1);
    }
    // With nothing open, a fragment may still close an element that was opened before it began; a
    // document may not. Otherwise the name must be that of the innermost open element.
    if (open_.empty() ? !fragment_ : open_.back().name != name) {
        return Refuse(Problem::kUnmatchedEndTag, err);
    }
    // Told before the element is closed, so that its namespaces can still be looked up.
    if (!handler_.EndTag(name, err)) {
        return false;
    }
    if (!open_.empty()) {
        CloseElement();
    }
    return true;
}

// Pushes the element and its namespace declarations and charges them to open_bytes_. For <a
// xmlns:b="cd"> that is 1 + 64 for the element and 1 + 2 + 64 for the declaration, 132 in all.
// CloseElement must take off exactly the same.
void Scanner::OpenElement(std::string_view name) {
    Element element{std::string(name), {}};
    open_bytes_ += name.size() + kKeptBytes;
    for (const Attribute& attribute : attributes_) {
        if (attribute.name != "xmlns" && !attribute.name.starts_with("xmlns:")) {
            continue;
        }
        // "xmlns:svg" loses six characters and leaves "svg"; plain "xmlns" has only five, so the
        // cut is held to its length and leaves the empty prefix.
        std::string prefix(attribute.name.substr(std::min<std::size_t>(attribute.name.size(), 6)));
        // A namespace with an entity that is not expanded is none that a reader looks for.
        std::string uri = AttributeValue(attribute.raw).value_or("");
        // The sizes are read before uri and prefix are moved away.
        open_bytes_ += prefix.size() + uri.size() + kKeptBytes;
        scopes_[prefix].push_back(std::move(uri));
        element.declared.push_back(std::move(prefix));
    }
    open_.push_back(std::move(element));
}

// Undoes OpenElement and needs an open element. The size of each declaration is taken off before
// its pop, while the text is still there to measure.
void Scanner::CloseElement() {
    open_bytes_ -= open_.back().name.size() + kKeptBytes;
    for (const std::string& prefix : open_.back().declared) {
        const auto scope = scopes_.find(prefix);
        open_bytes_ -= prefix.size() + scope->second.back().size() + kKeptBytes;
        scope->second.pop_back();
        if (scope->second.empty()) {
            scopes_.erase(scope);
        }
    }
    open_.pop_back();
}

// Bounds bytes as well as depth, since a few elements with long names or many declarations can
// hold as much as deep nesting.
bool Scanner::WithinLimits() const {
    return open_bytes_ <= limits_.open_bytes && open_.size() <= limits_.depth;
}

}  // namespace carpet::xml
