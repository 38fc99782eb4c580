#include "carpet/recipe_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "carpet/png_chunks.hpp"

namespace carpet::recipe {

namespace {

constexpr std::size_t kBlockBytes = 64 << 10;
constexpr std::string_view kCarpetNamespace = "urn:carpet:recipe";
constexpr std::array<std::string_view, 4> kRecipeKeys = {kPatternKey, kTickCountKey, kSoftwareKey,
                                                         kDescriptionKey};

bool IsRecipeKey(std::string_view key) {
    return std::find(kRecipeKeys.begin(), kRecipeKeys.end(), key) != kRecipeKeys.end();
}

// What the reader found besides the entries: a pattern it could not read without zlib.
struct Found {
    Entries entries;
    bool compressed_pattern_skipped = false;
};

bool AddEntry(std::string key, std::string value, Found* found, std::string* err) {
    if (found->entries.size() == kMaxEntries) {
        *err = "the recipe has more than " + std::to_string(kMaxEntries) + " entries";
        return false;
    }
    if (value.size() > kMaxValueBytes) {
        *err = "a recipe entry is longer than a recipe holds";
        return false;
    }
    found->entries.emplace_back(std::move(key), std::move(value));
    return true;
}

// Pulls the source's bytes once, front to back, a block at a time.
class Puller {
  public:
    explicit Puller(const ByteSource& source) : source_(source), block_(kBlockBytes) {}

    // Up to n more bytes appended to *out (fewer only at the end); false when reading
    // fails, with the reason.
    bool Take(std::size_t n, std::string* out, std::string* err) {
        while (n > 0) {
            if (!Fill(err)) {
                return false;
            }
            if (begin_ == end_) {
                return true;
            }
            const std::size_t step = std::min(n, end_ - begin_);
            out->append(block_.data() + begin_, step);
            begin_ += step;
            n -= step;
        }
        return true;
    }

    // Passes over up to n bytes, adding them to *crc; *skipped says how many.
    bool Skip(std::uint64_t n, std::uint32_t* crc, std::uint64_t* skipped, std::string* err) {
        *skipped = 0;
        while (n > 0) {
            if (!Fill(err)) {
                return false;
            }
            if (begin_ == end_) {
                return true;
            }
            const std::size_t step =
                static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - begin_));
            *crc = png_chunks::UpdateCrc32(*crc, std::string_view(block_.data() + begin_, step));
            begin_ += step;
            n -= step;
            *skipped += step;
        }
        return true;
    }

    // The next block of bytes, empty at the end.
    bool Next(std::string_view* bytes, std::string* err) {
        if (!Fill(err)) {
            return false;
        }
        *bytes = std::string_view(block_.data() + begin_, end_ - begin_);
        begin_ = end_;
        return true;
    }

  private:
    bool Fill(std::string* err) {
        if (begin_ < end_ || at_end_) {
            return true;
        }
        std::string reason;
        const std::ptrdiff_t got = source_(block_.data(), block_.size(), &reason);
        if (got < 0 || static_cast<std::size_t>(got) > block_.size()) {
            // The source's words, kept to one line.
            std::replace_if(
                reason.begin(), reason.end(),
                [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
            *err = reason.empty() ? "reading failed" : reason;
            return false;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        at_end_ = got == 0;
        return true;
    }

    const ByteSource& source_;
    std::vector<char> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

// ---- PNG ----

constexpr std::string_view kTruncatedPng = "the PNG picture is truncated";

std::uint32_t GetU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::string Damaged(std::string_view why) {
    return "damaged PNG picture: " + std::string(why);
}

bool IsChunkType(std::string_view type) {
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool CheckHeader(std::string_view data, std::string* err) {
    const std::uint32_t width = GetU32(data, 0);
    const std::uint32_t height = GetU32(data, 4);
    const auto depth = static_cast<unsigned char>(data[8]);
    const auto colour = static_cast<unsigned char>(data[9]);
    bool depth_fits = false;
    switch (colour) {
        case 0:
            depth_fits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            break;
        case 3:
            depth_fits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
            break;
        case 2:
        case 4:
        case 6:
            depth_fits = depth == 8 || depth == 16;
            break;
        default:
            break;
    }
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || !depth_fits ||
        data[10] != 0 || data[11] != 0 || static_cast<unsigned char>(data[12]) > 1) {
        *err = Damaged("its IHDR chunk describes no image");
        return false;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The text after the keyword's NUL of a tEXt, zTXt or iTXt chunk with a recipe key.
bool ReadTextValue(std::string_view type, std::string_view key, std::string_view rest,
                   const ReadOptions& options, Found* found, std::string* err) {
    const std::string malformed = Damaged("a " + std::string(type) + " chunk it cannot read");
    bool compressed = false;
    bool latin1 = true;
    if (type == "zTXt") {
        if (rest.empty() || rest[0] != 0) {
            *err = malformed;
            return false;
        }
        rest.remove_prefix(1);
        compressed = true;
    } else if (type == "iTXt") {
        if (rest.size() < 2 || static_cast<unsigned char>(rest[0]) > 1 ||
            (rest[0] == 1 && rest[1] != 0)) {
            *err = malformed;
            return false;
        }
        compressed = rest[0] == 1;
        rest.remove_prefix(2);
        // The language tag and the translated keyword.
        for (int i = 0; i < 2; ++i) {
            const std::size_t nul = rest.find('\0');
            if (nul == std::string_view::npos) {
                *err = malformed;
                return false;
            }
            rest.remove_prefix(nul + 1);
        }
        latin1 = false;
    }
    std::string value;
    if (compressed) {
        if (options.inflate == nullptr) {
            found->compressed_pattern_skipped |= key == kPatternKey;
            return true;
        }
        std::string reason;
        if (!options.inflate(rest, kMaxValueBytes, &value, &reason)) {
            *err = Damaged("a " + std::string(type) + " chunk: " + reason);
            return false;
        }
    } else {
        value = rest;
    }
    return AddEntry(std::string(key), latin1 ? Latin1ToUtf8(value) : std::move(value), found, err);
}

bool ReadPng(Puller& in, const ReadOptions& options, Found* found, std::string* err) {
    std::uint64_t total = png_chunks::kSignature.size();
    bool seen_image_data = false;
    for (std::uint32_t index = 0;; ++index) {
        if (index == kMaxPngChunks) {
            *err = "the PNG picture has more than " + std::to_string(kMaxPngChunks) + " chunks";
            return false;
        }
        std::string head;
        if (!in.Take(8, &head, err)) {
            return false;
        }
        if (head.size() < 8) {
            *err = kTruncatedPng;
            return false;
        }
        const std::uint32_t length = GetU32(head, 0);
        const std::string type = head.substr(4);
        if (length > 0x7FFFFFFFu || !IsChunkType(type)) {
            *err = Damaged("a chunk's length or type is not PNG's");
            return false;
        }
        total += 12 + std::uint64_t{length};
        if (total > kMaxPngBytes) {
            *err = "the PNG picture claims more than the " + std::to_string(kMaxPngBytes >> 20) +
                   " MiB a picture may take";
            return false;
        }
        if ((index == 0) != (type == "IHDR")) {
            *err = Damaged(index == 0 ? "it does not start with IHDR" : "a second IHDR chunk");
            return false;
        }
        std::uint32_t crc = png_chunks::Crc32(type);
        std::string data;
        std::uint64_t unread = length;
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        if (type == "IHDR" || type == "IEND" || text) {
            // The keyword comes first: at most 79 bytes and its NUL.
            const std::size_t head_bytes = type == "IHDR" ? 13 : type == "IEND" ? 0 : 80;
            if (!in.Take(std::min<std::size_t>(length, head_bytes), &data, err)) {
                return false;
            }
            if (data.size() < std::min<std::size_t>(length, head_bytes)) {
                *err = kTruncatedPng;
                return false;
            }
            unread -= data.size();
        }
        if (type == "IHDR" && (length != 13 || !CheckHeader(data, err))) {
            if (length != 13) {
                *err = Damaged("its IHDR chunk is not 13 bytes");
            }
            return false;
        }
        if (type == "IEND" && length != 0) {
            *err = Damaged("its IEND chunk is not empty");
            return false;
        }
        std::string_view key;
        if (text) {
            const std::size_t nul = data.find('\0');
            if (nul == 0 || nul == std::string::npos) {
                *err = Damaged("a " + type + " chunk without a keyword");
                return false;
            }
            key = std::string_view(data).substr(0, nul);
            if (IsRecipeKey(key)) {
                if (length > kMaxRecipeChunkBytes) {
                    *err = "a recipe entry is longer than a recipe holds";
                    return false;
                }
                if (!in.Take(static_cast<std::size_t>(unread), &data, err)) {
                    return false;
                }
                if (data.size() < length) {
                    *err = kTruncatedPng;
                    return false;
                }
                key = std::string_view(data).substr(0, nul);
                unread = 0;
            } else {
                key = {};
            }
        }
        crc = png_chunks::UpdateCrc32(crc, data);
        std::uint64_t skipped = 0;
        std::string tail;
        if (!in.Skip(unread, &crc, &skipped, err) || !in.Take(4, &tail, err)) {
            return false;
        }
        if (skipped < unread || tail.size() < 4) {
            *err = kTruncatedPng;
            return false;
        }
        if (GetU32(tail, 0) != crc) {
            *err = Damaged("chunk " + type + "'s CRC does not match its bytes");
            return false;
        }
        seen_image_data |= type == "IDAT";
        if (!key.empty() && !ReadTextValue(type, key, std::string_view(data).substr(key.size() + 1),
                                           options, found, err)) {
            return false;
        }
        if (type == "IEND") {
            break;
        }
    }
    if (!seen_image_data) {
        *err = Damaged("it has no IDAT chunk");
        return false;
    }
    std::string after;
    if (!in.Take(1, &after, err)) {
        return false;
    }
    if (!after.empty()) {
        *err = Damaged("bytes after its IEND chunk");
        return false;
    }
    return true;
}

// ---- SVG ----

constexpr std::string_view kNotAPicture = "neither a PNG nor an SVG picture";

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view Prefix(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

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
            out += IsXmlSpace(c) ? ' ' : c;
            continue;
        }
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        i = end;
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        const auto* named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                         [name](const auto& n) { return n.first == name; });
        if (named != std::end(kNamed)) {
            out += named->second;
            continue;
        }
        if (name.size() < 2 || name[0] != '#') {
            return std::nullopt;
        }
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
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

// Walks an SVG as it streams past, keeping only what is open: the element names and
// their namespace declarations. Entries are read from the carpet namespace's <entry>
// elements inside a <metadata> element; comments, CDATA sections, processing
// instructions and text are passed over unread.
class SvgReader {
  public:
    explicit SvgReader(Found* found) : found_(found) {}

    bool Feed(std::string_view bytes, std::string* err) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (!Step(bytes, &i, err)) {
                return false;
            }
        }
        return true;
    }

    bool Finish(std::string* err) const {
        if (!seen_root_) {
            *err = kNotAPicture;
            return false;
        }
        if (state_ != State::kText || !open_.empty()) {
            *err = "the SVG picture is truncated";
            return false;
        }
        return true;
    }

  private:
    enum class State { kText, kOpen, kMarkup, kComment, kCData, kInstruction, kDoctype, kTag };

    struct Binding {
        std::string prefix;
        bool carpet;
    };
    struct Element {
        std::string name;
        std::vector<std::string> declared;
        bool in_metadata;
    };
    // What an open element or a namespace declaration costs to keep, besides its name.
    static constexpr std::size_t kKeptBytes = 64;

    static bool Damaged(std::string_view why, std::string* err) {
        *err = "damaged SVG picture: " + std::string(why);
        return false;
    }

    bool Step(std::string_view bytes, std::size_t* at, std::string* err) {
        std::size_t& i = *at;
        const char c = bytes[i];
        switch (state_) {
            case State::kText: {
                const char* lt =
                    static_cast<const char*>(std::memchr(bytes.data() + i, '<', bytes.size() - i));
                const std::size_t end =
                    lt == nullptr ? bytes.size() : static_cast<std::size_t>(lt - bytes.data());
                if (open_.empty()) {
                    // Outside the root only white space.
                    for (std::size_t k = i; k < end; ++k) {
                        if (!IsXmlSpace(bytes[k])) {
                            if (!seen_root_) {
                                *err = kNotAPicture;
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
            case State::kOpen:
                if (c == '!') {
                    markup_ = "<!";
                    state_ = State::kMarkup;
                } else if (c == '?') {
                    run_ = 0;
                    state_ = State::kInstruction;
                } else {
                    tag_.clear();
                    tag_ += c;
                    quote_ = 0;
                    state_ = State::kTag;
                }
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
                if (quote_ != 0) {
                    quote_ = c == quote_ ? 0 : quote_;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '[') {
                    return Damaged("a document type with declarations of its own", err);
                } else if (c == '>') {
                    state_ = State::kText;
                }
                break;
            case State::kTag:
                return TagBytes(bytes, at, err);
        }
        ++i;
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
            const auto run = static_cast<int>(std::min<std::size_t>(end - k, 2));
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
        if (markup_ == kComment) {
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
                *err = kNotAPicture;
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
            if (quote_ != 0) {
                quote_ = c == quote_ ? 0 : quote_;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                closed = true;
                break;
            }
        }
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
        for (auto b = own.rbegin(); b != own.rend(); ++b) {
            if (b->prefix == prefix) {
                return b->carpet;
            }
        }
        const auto scope = scopes_.find(prefix);
        return scope != scopes_.end() && scope->second.back();
    }

    bool Tag(std::string* err) {
        std::string_view tag = tag_;
        if (tag.starts_with('/')) {
            tag.remove_prefix(1);
            while (!tag.empty() && IsXmlSpace(tag.back())) {
                tag.remove_suffix(1);
            }
            if (open_.empty() || open_.back().name != tag) {
                return Damaged("an end tag that closes no open element", err);
            }
            open_bytes_ -= open_.back().name.size() + kKeptBytes;
            for (const std::string& prefix : open_.back().declared) {
                open_bytes_ -= prefix.size() + kKeptBytes;
                const auto scope = scopes_.find(prefix);
                scope->second.pop_back();
                if (scope->second.empty()) {
                    scopes_.erase(scope);
                }
            }
            open_.pop_back();
            return true;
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
        if (name.empty() || name.find_first_of("\"'=<&") != std::string_view::npos) {
            if (!seen_root_) {
                *err = kNotAPicture;
                return false;
            }
            return Damaged("a tag without a name", err);
        }
        if (!seen_root_) {
            if (LocalName(name) != "svg") {
                *err = kNotAPicture;
                return false;
            }
            seen_root_ = true;
        } else if (open_.empty()) {
            return Damaged("a second root element", err);
        }
        // The attributes: name, '=', a quoted value. Only namespace declarations and an
        // entry's key and value matter, so other tags' attributes are passed over.
        std::vector<Binding> bindings;
        std::optional<std::string_view> key;
        std::optional<std::string_view> value;
        const bool is_entry = LocalName(name) == "entry";
        if (!is_entry && tag.find("xmlns", i) == std::string_view::npos) {
            i = tag.size();
        }
        while (true) {
            while (i < tag.size() && IsXmlSpace(tag[i])) {
                ++i;
            }
            if (i == tag.size()) {
                break;
            }
            const std::size_t name_from = i;
            while (i < tag.size() && tag[i] != '=' && !IsXmlSpace(tag[i])) {
                ++i;
            }
            const std::string_view attribute = tag.substr(name_from, i - name_from);
            while (i < tag.size() && IsXmlSpace(tag[i])) {
                ++i;
            }
            if (attribute.empty() || i == tag.size() || tag[i] != '=') {
                return Damaged("an attribute without a value", err);
            }
            ++i;
            while (i < tag.size() && IsXmlSpace(tag[i])) {
                ++i;
            }
            if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
                return Damaged("an attribute value without quotes", err);
            }
            const std::size_t close = tag.find(tag[i], i + 1);
            if (close == std::string_view::npos) {
                return Damaged("an attribute value without its closing quote", err);
            }
            const std::string_view raw = tag.substr(i + 1, close - i - 1);
            i = close + 1;
            if (i < tag.size() && !IsXmlSpace(tag[i])) {
                return Damaged("attributes without space between them", err);
            }
            if (attribute == "xmlns" || attribute.starts_with("xmlns:")) {
                const auto uri = AttributeValue(raw);
                bindings.push_back(
                    {std::string(attribute.substr(std::min<std::size_t>(attribute.size(), 6))),
                     uri && *uri == kCarpetNamespace});
            } else if (attribute == "key") {
                key = raw;
            } else if (attribute == "value") {
                value = raw;
            }
        }
        const bool in_metadata =
            LocalName(name) == "metadata" || (!open_.empty() && open_.back().in_metadata);
        if (in_metadata && is_entry && IsCarpetPrefix(Prefix(name), bindings) &&
            !ReadEntry(key, value, err)) {
            return false;
        }
        if (empty) {
            return true;
        }
        open_bytes_ += name.size() + kKeptBytes;
        for (const Binding& b : bindings) {
            open_bytes_ += b.prefix.size() + kKeptBytes;
        }
        if (open_bytes_ > kMaxSvgOpenBytes || open_.size() == kMaxSvgDepth) {
            return Damaged("elements nested too deeply", err);
        }
        Element element{std::string(name), {}, in_metadata};
        for (Binding& b : bindings) {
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
        if (!IsRecipeKey(*key)) {
            return true;
        }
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
    std::string markup_;
    std::string tag_;
    char quote_ = 0;
    int run_ = 0;
    std::vector<Element> open_;
    // Each prefix's declarations in force, the nearest last.
    std::map<std::string, std::vector<bool>, std::less<>> scopes_;
    std::size_t open_bytes_ = 0;
};

bool ReadSvg(std::string_view start, Puller& in, Found* found, std::string* err) {
    SvgReader reader(found);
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
        if (block.empty()) {
            return reader.Finish(err);
        }
        if (!reader.Feed(block, err)) {
            return false;
        }
    }
}

bool ReadFound(const ByteSource& source, const ReadOptions& options, Found* found,
               std::string* err) {
    Puller in(source);
    std::string start;
    if (!in.Take(png_chunks::kSignature.size(), &start, err)) {
        return false;
    }
    if (start.empty()) {
        *err = kNotAPicture;
        return false;
    }
    if (png_chunks::kSignature.starts_with(start)) {
        if (start.size() < png_chunks::kSignature.size()) {
            *err = kTruncatedPng;
            return false;
        }
        return ReadPng(in, options, found, err);
    }
    return ReadSvg(start, in, found, err);
}

// The one value of key among the entries; false when two differ.
bool OneValue(const Entries& entries, std::string_view key, std::optional<std::string>* value) {
    for (const auto& [name, text] : entries) {
        if (name != key) {
            continue;
        }
        if (*value && **value != text) {
            return false;
        }
        *value = text;
    }
    return true;
}

}  // namespace

bool ReadEntries(const ByteSource& source, const ReadOptions& options, Entries* entries,
                 std::string* err) {
    Found found;
    if (!ReadFound(source, options, &found, err)) {
        return false;
    }
    *entries = std::move(found.entries);
    return true;
}

bool ReadCarpet(const ByteSource& source, const ReadOptions& options, NamedCarpet* carpet,
                std::string* err) {
    Found found;
    if (!ReadFound(source, options, &found, err)) {
        return false;
    }
    std::optional<std::string> bits;
    std::optional<std::string> tick;
    if (!OneValue(found.entries, kPatternKey, &bits)) {
        *err = "the picture's recipe names two different patterns";
        return false;
    }
    if (!OneValue(found.entries, kTickCountKey, &tick)) {
        *err = "the picture's recipe names two different tick counts";
        return false;
    }
    if (!bits) {
        *err = found.compressed_pattern_skipped
                   ? "the picture's recipe is compressed, which this program does not read"
                   : "the picture holds no carpet recipe";
        return false;
    }
    const auto pattern = Pattern::FromBits(*bits);
    if (!pattern) {
        *err = "the recipe's pattern is not nine 0/1 flags";
        return false;
    }
    NamedCarpet named{*pattern, std::nullopt};
    if (tick) {
        std::uint32_t count = 0;
        if (!ParseTickCount(*tick, &count)) {
            *err = "the recipe's tick count is not a number from 0 to 4294967295";
            return false;
        }
        named.tick_count = count;
    }
    *carpet = named;
    return true;
}

bool ReadCarpet(std::string_view bytes, const ReadOptions& options, NamedCarpet* carpet,
                std::string* err) {
    return ReadCarpet(MemorySource(bytes), options, carpet, err);
}

bool ReadPastedCarpet(std::string_view picture, std::string_view text, const ReadOptions& options,
                      NamedCarpet* carpet, std::string* err) {
    std::string picture_error;
    if (!picture.empty() && ReadCarpet(picture, options, carpet, &picture_error)) {
        return true;
    }
    if (!text.empty()) {
        return ParseCarpetText(text, carpet, err);
    }
    *err = picture.empty() ? "the clipboard holds no carpet" : picture_error;
    return false;
}

ByteSource MemorySource(std::string_view bytes, std::size_t block) {
    return [bytes, block, at = std::size_t{0}](char* buffer, std::size_t size,
                                               std::string*) mutable -> std::ptrdiff_t {
        std::size_t step = std::min(size, bytes.size() - at);
        if (block != 0) {
            step = std::min(step, block);
        }
        if (step > 0) {
            std::memcpy(buffer, bytes.data() + at, step);
        }
        at += step;
        return static_cast<std::ptrdiff_t>(step);
    };
}

}  // namespace carpet::recipe
