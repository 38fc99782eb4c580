// The recipe reader under fuzzing, with the text of links and pastes: libFuzzer calls
// LLVMFuzzerTestOneInput with mutated files, and the native tests call it with every
// file of the corpus. It aborts when the reader's promises do not hold.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "carpet/named_carpet.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/recipe_reader.hpp"
#include "codec/png_codec.hpp"

namespace {

using carpet::recipe::MemorySource;
using carpet::recipe::ReadCarpet;
using carpet::recipe::ReadOptions;

// Mutations rarely keep a CRC right: every whole chunk gets its true one, so that the
// reader looks past the check. A final 'X' byte keeps the CRCs as they are.
std::string WithTrueCrcs(std::string bytes) {
    const std::string_view signature = carpet::png_chunks::kSignature;
    if (!bytes.empty() && bytes.back() == 'X') {
        bytes.pop_back();
        return bytes;
    }
    if (bytes.compare(0, signature.size(), signature) != 0) {
        return bytes;
    }
    std::size_t at = signature.size();
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = carpet::png_chunks::GetU32(bytes, at);
        if (length > bytes.size() - at - 12) {
            break;
        }
        std::string crc;
        carpet::png_chunks::PutU32(
            crc, carpet::png_chunks::Crc32(std::string_view(bytes).substr(at + 4, 4 + length)));
        bytes.replace(at + 8 + length, 4, crc);
        at += 12 + std::size_t{length};
    }
    return bytes;
}

struct Outcome {
    bool ok = false;
    carpet::NamedCarpet carpet;
    std::string err;

    bool operator==(const Outcome&) const = default;
};

// A refusal always says why, in one line; a carpet comes with no reason.
void CheckReason(const Outcome& outcome) {
    if (outcome.ok != outcome.err.empty() || outcome.err.find('\n') != std::string::npos) {
        std::abort();
    }
}

Outcome Read(std::string_view bytes, std::size_t block, const ReadOptions& options) {
    Outcome outcome;
    outcome.ok = ReadCarpet(MemorySource(bytes, block), options, &outcome.carpet, &outcome.err);
    CheckReason(outcome);
    return outcome;
}

Outcome ParseText(std::string_view text) {
    Outcome outcome;
    outcome.ok = carpet::ParseCarpetText(text, &outcome.carpet, &outcome.err);
    CheckReason(outcome);
    // A carpet read from text is named again by its own link, and by its flags.
    if (outcome.ok) {
        Outcome again;
        again.ok = carpet::ParseCarpetText(carpet::LinkFragment(outcome.carpet), &again.carpet,
                                           &again.err);
        carpet::NamedCarpet flags;
        std::string err;
        if (!(again == outcome) ||
            !carpet::ParseCarpetText(outcome.carpet.pattern.ToBits(), &flags, &err) ||
            flags.pattern != outcome.carpet.pattern || flags.tick_count) {
            std::abort();
        }
    }
    return outcome;
}

Outcome Paste(std::string_view picture, std::string_view text, const ReadOptions& options) {
    Outcome outcome;
    outcome.ok =
        carpet::recipe::ReadPastedCarpet(picture, text, options, &outcome.carpet, &outcome.err);
    CheckReason(outcome);
    return outcome;
}

// A paste is the picture's carpet where it has one, else the text's, whose reason wins.
void CheckPastes(std::string_view bytes, const Outcome& picture, const ReadOptions& options) {
    const Outcome text = ParseText(bytes);
    if (bytes.empty()) {
        if (!(Paste(bytes, bytes, options) ==
              Outcome{false, {}, "the clipboard holds no carpet"})) {
            std::abort();
        }
        return;
    }
    if (!(Paste("", bytes, options) == text) || !(Paste(bytes, "", options) == picture) ||
        !(Paste(bytes, bytes, options) == (picture.ok ? picture : text))) {
        std::abort();
    }
}

// Bytes after this marker are the last bytes of an SVG too large to read whole, whose
// front holds no recipe, so that the reader looks for it at the end.
constexpr std::string_view kTailMarker = "tail:";

// A large SVG's front: the root, then white space past the bound.
const std::string& LargeFront() {
    static const std::string front = "<svg>" + std::string(carpet::recipe::kMaxHeadBytes, ' ');
    return front;
}

// The end read as a file's and as a page's slices says the same, in one line, however the
// front arrives; the end is asked for once, and for no more than the bound.
void CheckTail(std::string_view tail) {
    Outcome from_file;
    std::size_t asked = 0;
    int calls = 0;
    const carpet::recipe::TailSource tail_source = [&](std::size_t size, std::string* bytes,
                                                       std::string*) {
        asked = size;
        ++calls;
        *bytes = tail.substr(tail.size() - std::min(size, tail.size()));
        return true;
    };
    from_file.ok = ReadCarpet(MemorySource(LargeFront(), 1 << 16), tail_source, {},
                              &from_file.carpet, &from_file.err);
    CheckReason(from_file);
    Outcome from_ends;
    from_ends.ok = carpet::recipe::ReadCarpetFromEnds(LargeFront(), tail, {}, &from_ends.carpet,
                                                      &from_ends.err);
    CheckReason(from_ends);
    if (!(from_file == from_ends) || calls != 1 || asked > carpet::recipe::kMaxTailBytes) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(size, '\0');
    if (size > 0) {
        std::memcpy(bytes.data(), data, size);
    }
    if (std::string_view(bytes).starts_with(kTailMarker)) {
        CheckTail(std::string_view(bytes).substr(kTailMarker.size()));
        return 0;
    }
    bytes = WithTrueCrcs(std::move(bytes));
    const ReadOptions with_zlib{codec::InflateZlib};
    const Outcome whole = Read(bytes, 0, with_zlib);
    // How the bytes arrive never changes what is read.
    const std::size_t block = 1 + (size % 13);
    if (!(Read(bytes, block, with_zlib) == whole)) {
        std::abort();
    }
    // Without zlib only compressed text is passed over: a carpet read both ways has the
    // same pattern, and a tick count read without zlib is the one read with it.
    const Outcome plain = Read(bytes, 0, {});
    if (plain.ok && whole.ok &&
        (plain.carpet.pattern != whole.carpet.pattern ||
         (plain.carpet.tick_count && plain.carpet.tick_count != whole.carpet.tick_count))) {
        std::abort();
    }
    CheckPastes(bytes, whole, with_zlib);
    return 0;
}
