#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An XML scanner for bytes nobody vouches for, fed as they stream past in blocks of any
// size. It keeps only what is open (the element names and their namespace declarations),
// checks what makes a document well-formed as far as a reader of one vocabulary needs
// (one root, matched tags, quoted attributes given once, no declarations of entities),
// passes over comments, CDATA sections, processing instructions and text unread, and
// hands each tag to a handler. Entities are never expanded.
namespace carpet::xml {

// What the bytes hold that the scanner refuses.
enum class Problem {
    kNotXml,     // before the root, bytes that are not XML markup, or no root at all
    kTruncated,  // the end comes inside markup or with elements open
    kTextOutsideRoot,
    kMarkupNotXml,
    kCDataOutsideRoot,
    kDoctypeInsideRoot,
    kDoctypeDeclarations,
    kTagWithoutName,
    kSecondRoot,
    kUnmatchedEndTag,
    kTagTooLong,
    kNestedTooDeeply,
    kAttributeWithoutValue,
    kAttributeWithoutQuotes,
    kAttributeUnclosed,
    kAttributesWithoutSpace,
    kAttributeTwice,  // detail: its name
};

struct Limits {
    std::size_t tag_bytes;   // one tag, from '<' to '>'
    std::size_t depth;       // open elements
    std::size_t open_bytes;  // the names, prefixes and namespaces kept for them
};

struct Attribute {
    std::string_view name;
    // As it stands between the quotes: AttributeValue gives its value.
    std::string_view raw;
};

class Handler {
  public:
    virtual ~Handler() = default;
    // The root element's name, before its attributes are read.
    virtual bool Root(std::string_view name, std::string* err) = 0;
    // A start tag, its element open already, so that NamespaceOf sees its declarations;
    // an empty-element tag closes right after, with no EndTag.
    virtual bool StartTag(std::string_view name, const std::vector<Attribute>& attributes,
                          bool empty, std::string* err) = 0;
    // An end tag, before its element closes.
    virtual bool EndTag(std::string_view name, std::string* err) = 0;
    // The reason for a problem of the bytes, in one line.
    virtual std::string Reason(Problem problem, std::string_view detail) const = 0;
};

// Where the bytes begin: at a document's start, or at a tag somewhere inside its root
// (a fragment, such as a file's last bytes), whose end tags may close elements opened
// before it. Outside the fragment's own elements, as outside a root, text may be white
// space only: so a fragment cut from inside a comment or a CDATA section is refused at
// its end ("-->", "]]>").
enum class Start { kDocument, kFragment };

class Scanner {
  public:
    Scanner(Handler& handler, const Limits& limits, Start start = Start::kDocument);

    // The next bytes; false, with the handler's reason, when they are refused.
    bool Feed(std::string_view bytes, std::string* err);
    // At the end of the bytes: false, with the reason, unless what began was closed.
    bool Finish(std::string* err) const;

    // Open elements, the one of the tag handed out included.
    std::size_t Depth() const { return open_.size(); }
    // The namespace that prefix ("" for the default) stands for at the tag handed out:
    // its nearest declaration; nullopt where none is in force.
    std::optional<std::string_view> NamespaceOf(std::string_view prefix) const;

  private:
    enum class State { kText, kOpen, kMarkup, kComment, kCData, kInstruction, kDoctype, kTag };

    struct Element {
        std::string name;
        std::vector<std::string> declared;
    };

    bool Refuse(Problem problem, std::string* err, std::string_view detail = {}) const;
    bool Step(std::string_view bytes, std::size_t* at, std::string* err);
    bool Text(std::string_view bytes, std::size_t* at, std::string* err);
    void Open(char c);
    bool Doctype(char c, std::string* err);
    void SkipPast(std::string_view bytes, std::size_t* at, char repeated, int needed);
    bool Markup(char c, std::string* err);
    bool TagBytes(std::string_view bytes, std::size_t* at, std::string* err);
    bool Tag(std::string* err);
    bool CheckName(std::string_view name, std::string* err);
    bool ReadAttributes(std::string_view tag, std::size_t i, std::string* err);
    bool NextAttribute(std::string_view tag, std::size_t* at, Attribute* attribute,
                       std::string* err) const;
    bool CheckOnce(std::string* err);
    bool EndTag(std::string_view name, std::string* err);
    void OpenElement(std::string_view name);
    void CloseElement();
    bool WithinLimits() const;

    Handler& handler_;
    const Limits limits_;
    const bool fragment_;
    State state_ = State::kText;
    bool seen_root_;
    std::string markup_;
    std::string tag_;
    char quote_ = 0;
    int run_ = 0;
    std::vector<Element> open_;
    // Each prefix's namespaces in force, the nearest last.
    std::map<std::string, std::vector<std::string>, std::less<>> scopes_;
    std::size_t open_bytes_ = 0;
    // The tag's attributes and room for their names, kept from tag to tag.
    std::vector<Attribute> attributes_;
    std::vector<std::string_view> attribute_names_;
};

// A qualified name's parts: "svg:metadata" is prefix "svg", local name "metadata".
std::string_view LocalName(std::string_view name);
std::string_view Prefix(std::string_view name);

// An attribute's value with XML's five escapes and character references replaced and its
// white space normalised; nullopt for any other entity, which is never expanded.
std::optional<std::string> AttributeValue(std::string_view raw);

}  // namespace carpet::xml
