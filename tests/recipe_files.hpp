#pragma once

// Pictures for the recipe reader's tests, made in the test: PNG chunks and SVG markup
// around a recipe, and what reading them gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/png_chunks.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/texts.hpp"
#include "language_set.hpp"

namespace recipe_files {

using carpet::png_chunks::Chunk;

inline std::string U32(std::uint32_t value) {
    std::string out;
    carpet::png_chunks::PutU32(out, value);
    return out;
}

inline const std::string kSignature(carpet::png_chunks::kSignature);
inline const std::string kHeader =
    Chunk("IHDR", U32(560) + U32(485) + std::string("\x02\x03\0\0\0", 5));
// Image rows are never decoded: any bytes do.
inline const std::string kImageData = Chunk("IDAT", "rows the reader passes over");
inline const std::string kEnd = Chunk("IEND", "");

inline std::string Text(std::string_view key, std::string_view value) {
    return Chunk("tEXt", std::string(key) + '\0' + std::string(value));
}

// An iTXt chunk, its value compressed by FakeInflate's rule when compressed.
inline std::string InternationalText(std::string_view key, std::string_view value,
                                     bool compressed) {
    std::string data(key);
    data += '\0';
    data += compressed ? '\1' : '\0';
    data += '\0';
    data += std::string("en\0", 3) + std::string("Muster\0", 7);
    data += compressed ? "Z:" + std::string(value) : std::string(value);
    return Chunk("iTXt", data);
}

inline std::string CompressedText(std::string_view key, std::string_view value) {
    return Chunk("zTXt", std::string(key) + '\0' + '\0' + "Z:" + std::string(value));
}

// A PNG of the chunks between the header and the end.
inline std::string Png(const std::vector<std::string>& chunks) {
    std::string png = kSignature + kHeader;
    for (const std::string& chunk : chunks) {
        png += chunk;
    }
    return png + kEnd;
}

inline const std::string kRecipePng =
    Png({Text("Carpet Pattern", "101101101"), Text("Carpet Tick Count", "42"), kImageData});

// A chunk that claims length bytes and holds only a few.
inline std::string Claiming(std::uint32_t length, std::string_view type, std::string_view data) {
    return U32(length) + std::string(type) + std::string(data) + U32(0);
}

// Stands in for zlib: "compressed" text is the text after "Z:".
inline bool FakeInflate(std::string_view compressed, std::size_t limit, std::string* out,
                        std::string* err) {
    if (!compressed.starts_with("Z:")) {
        *err = "damaged compressed text";
        return false;
    }
    if (compressed.size() - 2 > limit) {
        *err = "compressed text longer than a recipe holds";
        return false;
    }
    *out = compressed.substr(2);
    return true;
}

inline std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(CARPET_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::string Svg(std::string_view inside_svg) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "
           "xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\">" +
           std::string(inside_svg) + "</svg>\n";
}

inline std::string Entry(std::string_view key, std::string_view value) {
    return "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"" + std::string(key) +
           "\" value=\"" + std::string(value) + "\"/>";
}

inline std::string Metadata(std::string_view entries) {
    return "<metadata>" + std::string(entries) + "</metadata>";
}

struct Outcome {
    bool ok = false;
    carpet::NamedCarpet carpet;
    std::string err;
};

inline Outcome Read(const carpet::recipe::ByteSource& source,
                    const carpet::recipe::ReadOptions& options = {}) {
    Outcome outcome;
    outcome.ok = carpet::recipe::ReadCarpet(source, options, &outcome.carpet, &outcome.err);
    return outcome;
}

inline carpet::NamedCarpet Named(const char* bits,
                                 std::optional<std::uint32_t> tick = std::nullopt) {
    return {*carpet::Pattern::FromBits(bits), tick};
}

// A picture read, in blocks of any size, as carpet.
struct GoodFile {
    const char* name;
    std::string bytes;
    carpet::NamedCarpet carpet;
    bool needs_inflate = false;
};

inline void PrintTo(const GoodFile& c, std::ostream* out) {
    *out << c.name;
}

// A picture refused with a reason holding reason.
struct BadFile {
    const char* name;
    std::string bytes;
    const char* reason;
    bool with_inflate = true;
};

inline void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

// Bytes too many to keep: head, then body repeats times (for ever for 0), then tail;
// *pulled counts what the reader took.
inline carpet::recipe::ByteSource Repeating(std::string head, std::string body,
                                            std::uint64_t repeats, std::string tail,
                                            std::uint64_t* pulled) {
    *pulled = 0;
    return [=](char* buffer, std::size_t size, std::string*) {
        std::size_t given = 0;
        while (given < size) {
            const std::uint64_t at = *pulled + given;
            const std::uint64_t body_at = at - std::min<std::uint64_t>(at, head.size());
            const std::uint64_t body_bytes = repeats * body.size();
            std::string_view from;
            if (at < head.size()) {
                from = std::string_view(head).substr(static_cast<std::size_t>(at));
            } else if (repeats == 0 || body_at < body_bytes) {
                from =
                    std::string_view(body).substr(static_cast<std::size_t>(body_at % body.size()));
            } else if (body_at - body_bytes < tail.size()) {
                from =
                    std::string_view(tail).substr(static_cast<std::size_t>(body_at - body_bytes));
            } else {
                break;
            }
            const std::size_t step = std::min(from.size(), size - given);
            from.copy(buffer + given, step);
            given += step;
        }
        *pulled += given;
        return static_cast<std::ptrdiff_t>(given);
    };
}

// Every block size, down to a byte at a time, as a pipe may hand them out.
inline void ExpectRead(const GoodFile& c) {
    ASSERT_FALSE(c.bytes.empty()) << "fixture missing";
    const carpet::recipe::ReadOptions options{c.needs_inflate ? FakeInflate : nullptr};
    for (const std::size_t block : {0, 1, 7, 4096}) {
        const Outcome read = Read(carpet::recipe::MemorySource(c.bytes, block), options);
        ASSERT_TRUE(read.ok) << "blocks of " << block << ": " << read.err;
        EXPECT_EQ(read.carpet, c.carpet) << "blocks of " << block;
    }
}

inline void ExpectRefused(const BadFile& c) {
    const carpet::recipe::ReadOptions options{c.with_inflate ? FakeInflate : nullptr};
    for (const std::size_t block : {0, 5}) {
        const Outcome read = Read(carpet::recipe::MemorySource(c.bytes, block), options);
        ASSERT_FALSE(read.ok) << "blocks of " << block << ": read " << read.carpet.pattern.ToBits();
        EXPECT_NE(read.err.find(c.reason), std::string::npos) << read.err;
        EXPECT_EQ(read.err.find('\n'), std::string::npos) << read.err;
    }
}

using language_set::LanguageSet;

// The words of a reason, lower case, that only English has: what a German reason holds
// when code words it instead of the table. The file's own names (a tag, an attribute,
// a chunk's type) are none of them.
inline std::vector<std::string> EnglishWordsIn(std::string_view reason) {
    static const std::set<std::string, std::less<>> kEnglish = {
        "a",         "an",        "the",          "is",      "are",     "not",
        "no",        "of",        "with",         "without", "its",     "it",
        "has",       "than",      "more",         "after",   "does",    "could",
        "cannot",    "be",        "neither",      "nor",     "that",    "which",
        "damaged",   "truncated", "given",        "twice",   "longer",  "larger",
        "picture",   "recipe",    "entry",        "holds",   "reading", "failed",
        "read",      "first",     "closes",       "quotes",  "between", "nested",
        "deeply",    "document",  "markup",       "outside", "root",    "keyword",
        "describes", "image",     "match",        "does",    "start",   "empty",
        "attribute", "section",   "declarations", "own",     "inside",  "expand",
        "entity"};
    std::vector<std::string> found;
    std::string word;
    for (std::size_t i = 0; i <= reason.size(); ++i) {
        const char c = i < reason.size() ? reason[i] : ' ';
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += static_cast<char>(c | 0x20);
        } else {
            if (kEnglish.contains(word)) {
                found.push_back(word);
            }
            word.clear();
        }
    }
    return found;
}

// The same picture read in German: refused, and nothing of the reason English but what
// the inflater (the codec, with words of its own) says.
inline void ExpectRefusedInGerman(const BadFile& c) {
    const LanguageSet german("de");
    const carpet::recipe::ReadOptions options{c.with_inflate ? FakeInflate : nullptr};
    const Outcome read = Read(carpet::recipe::MemorySource(c.bytes, 5), options);
    ASSERT_FALSE(read.ok);
    std::string reason = read.err;
    for (const std::string_view inflater : {"damaged compressed text"}) {
        if (const std::size_t at = reason.find(inflater); at != std::string::npos) {
            reason.erase(at, inflater.size());
        }
    }
    EXPECT_EQ(EnglishWordsIn(reason), std::vector<std::string>{}) << read.err;
    EXPECT_EQ(read.err.find('\n'), std::string::npos) << read.err;
}

}  // namespace recipe_files
