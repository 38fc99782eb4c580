/*
 * Turns the bytes of a PNG or SVG into the carpet its recipe names. The first bytes choose the
 * format reader, which fills a Found; repeated keys are then reduced to one value each, and those
 * texts are parsed into a NamedCarpet. The entry points differ in where bytes come from: a stream,
 * a stream with a separate tail, memory, or the two ends of a large picture. Failures return false
 * with a message, and a later step runs only if the earlier ones succeeded.
 */
#include "carpet/recipe_reader.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "carpet/byte_puller.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/png_recipe_reader.hpp"
#include "carpet/recipe_found.hpp"
#include "carpet/svg_recipe_reader.hpp"
#include "carpet/texts.hpp"

namespace carpet::recipe {

namespace {

// Fills found from whichever format the leading bytes show. Anything that is neither a PDF nor a
// beginning of the PNG signature goes to the SVG reader, which makes the final judgement.
bool ReadFound(const ByteSource& source, const TailSource& tail, const ReadOptions& options,
               Found* found, std::string* err) {
    BytePuller in(source);
    std::string start;
    if (!in.Take(png_chunks::kSignature.size(), &start, err)) {
        return false;
    }
    // This must come before the signature test: an empty string is a prefix of everything, so an
    // empty input would be reported as a cut-off PNG.
    if (start.empty()) {
        *err = texts::Get(texts::Text::kReaderNotAPicture);
        return false;
    }
    // The programs' PDFs are for printing: their recipe is not read back.
    if (start.starts_with("%PDF-")) {
        *err = texts::Get(texts::Text::kReaderPdf);
        return false;
    }
    // The test asks whether the signature starts with the input, not the reverse, so a file cut
    // off after three correct signature bytes is called a truncated PNG instead of being tried as
    // SVG.
    if (png_chunks::kSignature.starts_with(start)) {
        if (start.size() < png_chunks::kSignature.size()) {
            *err = texts::Get(texts::Text::kReaderTruncatedPng);
            return false;
        }
        return ReadPngRecipe(in, options, found, err);
    }
    // The bytes in start have already been pulled from in, so they are handed over separately;
    // without them the SVG reader would miss the beginning.
    return ReadSvgRecipe(start, in, tail, found, err);
}

// The one value of key among the entries; false when two differ.
bool OneValue(const Entries& entries, std::string_view key, std::optional<std::string>* value) {
    for (const auto& [name, text] : entries) {
        if (name != key) {
            continue;
        }
        // Each text is compared with the one before it, and the later spelling is kept: tick
        // counts "0243" then "243" leave "243". A key that is absent leaves value empty and still
        // succeeds.
        if (*value && !SameValue(key, **value, text)) {
            return false;
        }
        *value = text;
    }
    return true;
}

// The values of the keys that name a carpet.
struct RecipeValues {
    std::optional<std::string> pattern;
    std::optional<std::string> tick_count;
    std::optional<std::string> size;
    std::optional<std::string> depth;
    std::optional<std::string> colours;
};

// The keys are checked in a fixed order, so when several conflict the message is about the first
// one here. Values are still unparsed text afterwards.
bool OneValueEach(const Entries& entries, RecipeValues* values, std::string* err) {
    if (!OneValue(entries, kPatternKey, &values->pattern)) {
        *err = texts::Get(texts::Text::kReaderTwoPatterns);
        return false;
    }
    if (!OneValue(entries, kTickCountKey, &values->tick_count)) {
        *err = texts::Get(texts::Text::kReaderTwoTickCounts);
        return false;
    }
    if (!OneValue(entries, kSizeKey, &values->size)) {
        *err = texts::Get(texts::Text::kReaderTwoSizes);
        return false;
    }
    if (!OneValue(entries, kDepthKey, &values->depth)) {
        *err = texts::Get(texts::Text::kReaderTwoDepths);
        return false;
    }
    if (!OneValue(entries, kColoursKey, &values->colours)) {
        *err = texts::Get(texts::Text::kReaderTwoColours);
        return false;
    }
    return true;
}

// A poster's size and depth, where the recipe names them.
bool SizeAndDepthOf(const RecipeValues& values, NamedCarpet* named, std::string* err) {
    // Parsed into a local first, so a bad value does not reach named. A missing key leaves the
    // field as it was.
    std::int32_t number = 0;
    if (values.size) {
        if (!ParsePictureSize(*values.size, &number)) {
            *err = texts::Get(texts::Text::kReaderBadSize);
            return false;
        }
        named->size = number;
    }
    if (values.depth) {
        if (!ParseDepth(*values.depth, &number)) {
            *err = texts::Get(texts::Text::kReaderBadDepth);
            return false;
        }
        named->depth = number;
    }
    return true;
}

// The colours, where the recipe names them.
bool ColoursOf(const RecipeValues& values, NamedCarpet* named, std::string* err) {
    if (values.colours) {
        Colours colours;
        // The parser's detailed reason is dropped in favour of the reader's own message.
        std::string reason;
        if (!ParseColours(*values.colours, &colours, &reason)) {
            *err = texts::Get(texts::Text::kReaderBadColours);
            return false;
        }
        named->colours = UnlessDefault(colours);
    }
    return true;
}

bool CarpetOf(const RecipeValues& values, const Found& found, NamedCarpet* carpet,
              std::string* err) {
    // Without a pattern there is no carpet, and the message gives the most specific cause: a
    // skipped compressed pattern first, then a picture read in part, then no recipe at all. The
    // shift by 20 turns the byte limit into whole mebibytes.
    if (!values.pattern) {
        *err = found.compressed_pattern_skipped
                   ? std::string(texts::Get(texts::Text::kReaderCompressed))
               : found.read_in_part
                   ? texts::Format(texts::Text::kReaderLargeWithoutRecipe,
                                   {{"size", std::to_string(kMaxWholeBytes >> 20)}})
                   : std::string(texts::Get(texts::Text::kReaderNoRecipe));
        return false;
    }
    const auto pattern = Pattern::FromBits(*values.pattern);
    if (!pattern) {
        *err = texts::Get(texts::Text::kReaderBadPattern);
        return false;
    }
    // Built up in a local and copied out at the end, so a bad optional value leaves the caller's
    // carpet untouched.
    NamedCarpet named{*pattern, std::nullopt};
    if (values.tick_count) {
        std::uint32_t count = 0;
        if (!ParseTickCount(*values.tick_count, &count)) {
            *err = texts::Get(texts::Text::kReaderBadTickCount);
            return false;
        }
        named.tick_count = count;
    }
    if (!SizeAndDepthOf(values, &named, err) || !ColoursOf(values, &named, err)) {
        return false;
    }
    *carpet = named;
    return true;
}

}  // namespace

// Returns the raw entries, repeated or conflicting ones included, since OneValueEach is not run.
// No tail source is given, and entries is replaced only on success.
bool ReadEntries(const ByteSource& source, const ReadOptions& options, Entries* entries,
                 std::string* err) {
    Found found;
    if (!ReadFound(source, nullptr, options, &found, err)) {
        return false;
    }
    *entries = std::move(found.entries);
    return true;
}

bool ReadCarpet(const ByteSource& source, const ReadOptions& options, NamedCarpet* carpet,
                std::string* err) {
    return ReadCarpet(source, nullptr, options, carpet, err);
}

bool ReadCarpet(const ByteSource& source, const TailSource& tail, const ReadOptions& options,
                NamedCarpet* carpet, std::string* err) {
    // Found is kept through all three steps because CarpetOf also needs its flags to explain a
    // missing pattern.
    Found found;
    RecipeValues values;
    return ReadFound(source, tail, options, &found, err) &&
           OneValueEach(found.entries, &values, err) && CarpetOf(values, found, carpet, err);
}

// Short input is handed over whole as both head and tail. The min keeps the subtraction from
// wrapping below zero when there are fewer than kMaxTailBytes.
bool ReadCarpet(std::string_view bytes, const ReadOptions& options, NamedCarpet* carpet,
                std::string* err) {
    return ReadCarpetFromEnds(bytes.substr(0, kMaxHeadBytes),
                              bytes.substr(bytes.size() - std::min(bytes.size(), kMaxTailBytes)),
                              options, carpet, err);
}

bool ReadCarpetFromEnds(std::string_view head, std::string_view tail, const ReadOptions& options,
                        NamedCarpet* carpet, std::string* err) {
    TailSource ends;
    // A head below the limit is taken to be the whole picture, so ends stays empty. At the limit
    // there may be more beyond it, and the tail is offered; a request larger than the tail gets
    // all of it.
    if (head.size() >= kMaxHeadBytes) {
        ends = [tail](std::size_t size, std::string* bytes, std::string*) {
            *bytes = tail.substr(tail.size() - std::min(size, tail.size()));
            return true;
        };
    }
    return ReadCarpet(MemorySource(head), ends, options, carpet, err);
}

// The picture is tried first, and the text is a fallback. When both fail, err holds the text's
// error; the picture's error is reported only if there is no text.
bool ReadPastedCarpet(std::string_view picture, std::string_view text, const ReadOptions& options,
                      NamedCarpet* carpet, std::string* err) {
    std::string picture_error;
    if (!picture.empty() && ReadCarpet(picture, options, carpet, &picture_error)) {
        return true;
    }
    if (!text.empty()) {
        return ParseCarpetText(text, carpet, err);
    }
    *err = picture.empty() ? std::string(texts::Get(texts::Text::kReaderClipboardEmpty))
                           : picture_error;
    return false;
}

// Reads the last size bytes, or the whole file if it is shorter. For a file of 100 bytes and a
// size of 30, reading starts at 70.
TailSource FileTail(std::uint64_t file_size, ReadAt read_at) {
    return [file_size, read_at = std::move(read_at)](std::size_t size, std::string* tail,
                                                     std::string* err) {
        // The smaller value is taken in 64 bits before narrowing, so a file size too large for
        // size_t is not cut down first.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, file_size));
        const std::uint64_t from = file_size - wanted;
        tail->assign(wanted, '\0');
        // One read may return fewer bytes than asked for, so reading goes on from where the last
        // one stopped.
        for (std::size_t done = 0; done < wanted;) {
            const std::ptrdiff_t got =
                read_at(from + done, tail->data() + done, wanted - done, err);
            // A count beyond the space left is refused as well as a negative one; adding it would
            // carry done past wanted.
            if (got < 0 || static_cast<std::size_t>(got) > wanted - done) {
                return false;
            }
            if (got == 0) {
                // The file grew shorter since its size was taken.
                *err = texts::Get(texts::Text::kReaderTruncatedSvg);
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
}

// The source holds a view, so the bytes must outlive it, and it carries its own position, so a
// copy reads on independently. A nonzero block caps each read: 10 bytes with block 4 and a buffer
// of 8 come as 4, 4, 2, then 0 for the end.
ByteSource MemorySource(std::string_view bytes, std::size_t block) {
    return [bytes, block, at = std::size_t{0}](char* buffer, std::size_t size,
                                               std::string*) mutable -> std::ptrdiff_t {
        std::size_t step = std::min(size, bytes.size() - at);
        if (block != 0) {
            step = std::min(step, block);
        }
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (step > 0) {
            std::memcpy(buffer, bytes.data() + at, step);
        }
        at += step;
        return static_cast<std::ptrdiff_t>(step);
    };
}

}  // namespace carpet::recipe
