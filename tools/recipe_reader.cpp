/*
 * Finds the carpet pattern recorded inside a picture file. ReadRecipe looks at the first bytes to
 * choose a way: ReadPngText decodes a whole PNG and collects its text chunks, while FindSvgPattern
 * scans anything else that looks like markup for one attribute. Either way yields an optional
 * string of flags, which carpet::Pattern::FromBits then checks.
 */
#include "recipe_reader.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "carpet/recipe.hpp"
#include "quoted.hpp"

namespace render {

namespace {

// Beyond any picture the programs write, and small enough to read without worry.
constexpr png_uint_32 kMaxSide = 1 << 14;
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxChunks = 1000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct PngErrors {
    std::string message;
};

// libpng requires that an error handler never returns, so this one jumps back to the setjmp in
// ReadPngText. The message is copied first, into an object that the caller keeps for as long as
// the png structure lives.
extern "C" void StoreError(png_structp png, png_const_charp message) {
    static_cast<PngErrors*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// Replaces libpng's default, which prints warnings to standard error.
extern "C" void IgnoreWarning(png_structp, png_const_charp) {}

// Reads every row and every chunk; on success, the text chunks' keys and values.
std::optional<carpet::recipe::Entries> ReadPngText(std::FILE* file, std::string& error) {
    PngErrors errors;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, StoreError, IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    png_infop end_info = info != nullptr ? png_create_info_struct(png) : nullptr;
    // Each structure is created only if the one before it was, so this one test covers all three;
    // the destroy call skips those that are null.
    if (end_info == nullptr) {
        png_destroy_read_struct(&png, &info, &end_info);
        error = "out of memory";
        return std::nullopt;
    }
    // Declared before setjmp, so that a longjmp leaves them in a known state.
    std::vector<png_byte> row;
    carpet::recipe::Entries entries;
    // Zero on the direct call; an error in any libpng call below comes back here with 1.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, &end_info);
        error = errors.message.empty() ? "damaged PNG" : errors.message;
        return std::nullopt;
    }
    png_init_io(png, file);
    // The limits have to stand before the header is read, so that a picture 16385 pixels wide is
    // refused before a row is allocated.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxChunks);
    // The second action is for ancillary chunks, text among them. By default libpng would only
    // warn and drop one with a bad checksum, and the file would then seem to hold no recipe.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    // Seven passes for an interlaced picture, one otherwise; it must be called before the info is
    // updated.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            // The pixels are not kept: decoding them only proves the data whole, so one row buffer
            // serves all rows.
            png_read_row(png, row.data(), nullptr);
        }
    }
    // Text chunks may also follow the image data; those land in end_info, which is why the loop
    // below visits both structures.
    png_read_end(png, end_info);
    for (const png_infop from : {info, end_info}) {
        png_textp text = nullptr;
        const int count = png_get_text(png, from, &text, nullptr);
        for (int i = 0; i < count; ++i) {
            entries.emplace_back(text[i].key, std::string(text[i].text, text[i].text_length));
        }
    }
    png_destroy_read_struct(&png, &info, &end_info);
    return entries;
}

// Turns the four named entities back into characters: "a&lt;b" gives "a<b". Any other name becomes
// one question mark. Without a semicolon the rest of the text is taken as the name, so "a&b" gives
// "a?".
std::string XmlUnescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        const std::string_view name = text.substr(i + 1, end - i - 1);
        out += name == "amp"    ? '&'
               : name == "lt"   ? '<'
               : name == "gt"   ? '>'
               : name == "quot" ? '"'
                                : '?';
        i = end == std::string_view::npos ? text.size() : end;
    }
    return out;
}

// An SVG's recipe entry for the pattern, found while the file streams past: its value
// attribute follows the key, within a few bytes.
std::optional<std::string> FindSvgPattern(std::FILE* file, bool& read_error) {
    const std::string marker = "key=\"" + std::string(carpet::recipe::kPatternKey) + "\" value=\"";
    constexpr std::size_t kValueRoom = 64;
    std::string window;
    std::vector<char> block(64 * 1024);
    while (true) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        window.append(block.data(), got);
        const std::size_t at = window.find(marker);
        if (at != std::string::npos) {
            const std::size_t from = at + marker.size();
            const std::size_t quote = window.find('"', from);
            if (quote != std::string::npos) {
                return XmlUnescape(std::string_view(window).substr(from, quote - from));
            }
            // The value gets 64 bytes to reach its closing quote before the search gives up. An
            // empty string still tells the caller that an entry was found, unlike nullopt.
            if (window.size() - from > kValueRoom || got == 0) {
                return std::string();  // a value that never ends
            }
        }
        if (got == 0) {
            read_error = std::ferror(file) != 0;
            return std::nullopt;
        }
        // Keeps a tail longer than the marker, so that a marker split between two blocks is found
        // once the next block is appended. After the marker is seen nothing is cut, as its value
        // may still be arriving.
        if (at == std::string::npos && window.size() > marker.size() + kValueRoom) {
            window.erase(0, window.size() - marker.size() - kValueRoom);
        }
    }
}

}  // namespace

std::variant<carpet::Pattern, ReadError> ReadRecipe(const std::string& path) {
    const std::string shown = Quoted(path);
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return ReadError{"cannot read " + shown + ": " + std::strerror(errno)};
    }
    unsigned char start[8] = {};
    const std::size_t got = std::fread(start, 1, sizeof start, file.get());
    // Both readers start from the first byte, and libpng checks the signature itself.
    std::rewind(file.get());

    std::optional<std::string> bits;
    if (got == sizeof start && png_sig_cmp(start, 0, sizeof start) == 0) {
        std::string error;
        const auto entries = ReadPngText(file.get(), error);
        if (!entries) {
            return ReadError{"cannot read the PNG picture " + shown + ": " + error};
        }
        bits = carpet::recipe::ValueOf(*entries, carpet::recipe::kPatternKey);
    } else if (std::string_view(reinterpret_cast<const char*>(start), got).find('<') ==
               std::string_view::npos) {
        // Markup must show a '<' within the first eight bytes, which leaves room for a byte order
        // mark; an empty file ends here too.
        return ReadError{shown + " is neither a PNG nor an SVG picture"};
    } else {
        bool read_error = false;
        bits = FindSvgPattern(file.get(), read_error);
        if (read_error) {
            return ReadError{"cannot read " + shown + ": " + std::strerror(EIO)};
        }
    }
    if (!bits) {
        return ReadError{shown + " holds no carpet recipe"};
    }
    if (const auto pattern = carpet::Pattern::FromBits(*bits)) {
        return *pattern;
    }
    return ReadError{shown + ": the recipe's pattern is not nine 0/1 flags"};
}

}  // namespace render
