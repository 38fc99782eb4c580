/*
 * Turns the command line into Options with CLI11 and builds the help and version texts.
 * ParseOptions first lets CheckSpelling refuse spellings the library would misread, then declares
 * the options and parses into a local Options, which the caller receives only when everything
 * succeeds. Values such as sizes and colours are parsed twice: a check refuses a bad one with a
 * message that quotes it, and a callback that runs afterwards stores it without looking at the
 * result. What the library throws becomes a message of this program's own or is passed on escaped.
 */
#include "render_options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "carpet/recipe.hpp"
#include "carpet/texts.hpp"
#include "carpet/version_text.hpp"
#include "quoted.hpp"

namespace render {

using carpet::texts::Text;

std::string Usage() {
    std::string usage =
        carpet::texts::Format(carpet::texts::Text::kRenderHelp,
                              {{"home", CARPET_HOMEPAGE_URL}, {"bugs", CARPET_BUGS_URL}});
    // Before the last paragraph, the links, in every language.
    const std::size_t links = usage.rfind("\n\n");
    // The text goes between the two newlines of the last blank line: the first ends the paragraph
    // before, and the inserted text brings its own newline to keep a blank line above it. A help
    // text without a blank line is returned as it is.
    if (links != std::string::npos) {
        usage.insert(links + 1, "\n" + std::string(carpet::texts::Get(Text::kRenderHelpEdited)));
    }
    return usage;
}

std::string VersionText() {
    return carpet::VersionText("carpet-render");
}

// Takes decimal digits alone, with no sign, space or point, from 1 to kMostDpi; on false, dpi
// keeps its value.
bool ParseDpi(std::string_view text, std::int32_t* dpi) {
    if (text.empty() || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    // Digit by digit, as the tick counts and sizes are read: leading zeros do not count.
    std::int32_t value = 0;
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
        // Tested after each digit, so a long number is refused as soon as it passes the limit
        // instead of growing until it overflows. 300 is built as 3, 30, 300.
        if (value > kMostDpi) {
            return false;
        }
    }
    if (value < 1) {
        return false;
    }
    *dpi = value;
    return true;
}

bool ParseJobs(std::string_view text, std::int32_t* jobs) {
    // At most four digits reach stoi, so it can neither overflow nor throw. Leading zeros count
    // towards the four: 0001 is taken, 00001 refused.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    const int value = std::stoi(std::string(text));
    if (value < 1 || value > kMaxJobs) {
        return false;
    }
    *jobs = value;
    return true;
}

namespace {

// "auto" as the windows take it, in any case.
bool IsAuto(std::string_view text) {
    constexpr std::string_view kAuto = "auto";
    // The sizes are compared first, as equal reads as many characters of text as kAuto has. Only A
    // to Z are folded, whatever the locale: AuTo passes, autos does not.
    return text.size() == kAuto.size() &&
           std::equal(kAuto.begin(), kAuto.end(), text.begin(), [](char wanted, char c) {
               return wanted == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
           });
}

// Ignores the case of text but not that of suffix, which must be given in lower case: A.PNG ends
// with .png.
bool EndsWith(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return std::equal(
        suffix.begin(), suffix.end(), text.end() - suffix.size(),
        [](char wanted, char c) { return wanted == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
}

// A check whose message quotes the value it refuses.
CLI::Validator Check(bool (*accepts)(const std::string& value, std::string* reason),
                     std::string description) {
    return CLI::Validator(
        [accepts](std::string& value) {
            // To the library an empty string means that the value passes, so a check that returns
            // false must also fill reason.
            std::string reason;
            return accepts(value, &reason) ? std::string() : reason;
        },
        std::move(description));
}

// Only tells whether the value is good; the parsed tick is dropped, and add_ticks parses it again.
// The library checks each item of a comma-separated list on its own.
bool IsTickCount(const std::string& value, std::string* reason) {
    std::uint32_t tick = 0;
    if (carpet::ParseTickCount(value, &tick)) {
        return true;
    }
    *reason = carpet::texts::Format(Text::kRenderBadTick, {{"value", QuotedValue(value)}});
    return false;
}

bool NamesCarpet(const std::string& value, std::string* reason) {
    carpet::NamedCarpet carpet;
    // On failure the parser leaves its own reason in the string that the full message then
    // replaces; the message is built from it before the assignment.
    if (carpet::ParseCarpetText(value, &carpet, reason)) {
        return true;
    }
    *reason = carpet::texts::Format(Text::kRenderBadPattern,
                                    {{"value", QuotedValue(value)}, {"reason", *reason}});
    return false;
}

bool IsPictureSize(const std::string& value, std::string* reason) {
    std::int32_t size = 0;
    if (carpet::ParsePictureSize(value, &size)) {
        return true;
    }
    *reason = carpet::texts::Format(Text::kRenderBadSize, {{"value", QuotedValue(value)}});
    return false;
}

bool IsDepth(const std::string& value, std::string* reason) {
    std::int32_t depth = 0;
    if (IsAuto(value) || carpet::ParseDepth(value, &depth)) {
        return true;
    }
    *reason = carpet::texts::Format(Text::kRenderBadDepth, {{"value", QuotedValue(value)}});
    return false;
}

bool AreColours(const std::string& value, std::string* reason) {
    carpet::Colours colours;
    if (carpet::ParseColours(value, &colours, reason)) {
        return true;
    }
    *reason = carpet::texts::Format(Text::kRenderBadColours,
                                    {{"value", QuotedValue(value)}, {"reason", *reason}});
    return false;
}

bool IsDpi(const std::string& value, std::string* reason) {
    std::int32_t dpi = 0;
    if (ParseDpi(value, &dpi)) {
        return true;
    }
    *reason = carpet::texts::Format(Text::kRenderBadDpi, {{"value", QuotedValue(value)}});
    return false;
}

bool IsJobs(const std::string& value, std::string* reason) {
    std::int32_t jobs = 0;
    if (ParseJobs(value, &jobs)) {
        return true;
    }
    *reason = carpet::texts::Format(Text::kRenderBadJobs, {{"value", QuotedValue(value)}});
    return false;
}

bool IsFileName(const std::string& value, std::string* reason) {
    if (!value.empty()) {
        return true;
    }
    *reason = carpet::texts::Get(Text::kRenderEmptyFileName);
    return false;
}

// The format's name, whatever its case, turned into the format; the numbers the
// library would also take for the names are refused.
CLI::Validator FormatName() {
    static const std::map<std::string, Format> kNames{{"png", Format::kPng},
                                                      {"svg", Format::kSvg},
                                                      {"pdf", Format::kPdf},
                                                      {"rects", Format::kRects},
                                                      {"pattern", Format::kPattern}};
    const CLI::CheckedTransformer to_format(kNames, CLI::ignore_case);
    return CLI::Validator(
        [to_format](std::string& value) {
            // On success to_format rewrites value to the format's number, which the library then
            // converts to Format, so the user's spelling is kept here for the message.
            const std::string given = value;
            const bool is_name = given.find_first_of("0123456789") == std::string::npos;
            if (is_name && to_format(value).empty()) {
                return std::string();
            }
            return carpet::texts::Format(Text::kRenderUnknownFormat,
                                         {{"value", QuotedValue(given)}});
        },
        "FORMAT");
}

// What the library leaves as it is: "-o=FILE" (which it would read as the name
// "=FILE") and a value given to a flag ("--help=1").
bool CheckSpelling(const std::vector<std::string>& arguments, std::string* err) {
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--") {
            break;
        }
        // A list of commas alone names no tick count; the library would skip its empty
        // items and take the next argument for the list.
        std::string_view list;
        // Both --seed LIST and --seed=LIST are looked at; 7 is the length of --seed= itself. For
        // --seed=,, the list is two commas and is refused, while ,5 passes this test.
        if (argument == "--seed" && at + 1 < arguments.size()) {
            list = arguments[at + 1];
        } else if (argument.rfind("--seed=", 0) == 0) {
            list = std::string_view(argument).substr(7);
        }
        if (!list.empty() && list.find_first_not_of(',') == std::string_view::npos) {
            *err = carpet::texts::Format(Text::kRenderNoTicks, {{"value", QuotedValue(list)}});
            return false;
        }
        if (argument.rfind("-o=", 0) == 0) {
            *err = carpet::texts::Format(Text::kRenderOutputSpelling,
                                         {{"value", QuotedValue(argument)}});
            return false;
        }
        // The equals sign is part of each prefix, so --help alone passes; it is cut off again for
        // the message.
        for (const std::string_view flag : {"--help=", "--version=", "-h=", "--quiet=", "-q="}) {
            if (argument.rfind(flag, 0) == 0) {
                *err = carpet::texts::Format(Text::kRenderFlagValue,
                                             {{"option", flag.substr(0, flag.size() - 1)}});
                return false;
            }
        }
    }
    return true;
}

// The first argument that nothing took, as the user wrote it.
std::string UnexpectedArgument(const std::vector<std::string>& extras) {
    const std::string first = extras.empty() ? std::string() : extras.front();
    if (first.size() > 1 && first[0] == '-' && first != "--") {
        return carpet::texts::Format(Text::kRenderUnknownOption, {{"value", QuotedValue(first)}});
    }
    if (first == "--" && extras.size() > 1) {
        return carpet::texts::Format(Text::kRenderUnexpectedArgument,
                                     {{"value", QuotedValue(extras[1])}});
    }
    return carpet::texts::Format(Text::kRenderUnexpectedArgument, {{"value", QuotedValue(first)}});
}

// An option given too often, or without its value ("--seed: 1 required TICK missing").
std::string CountMismatch(const std::vector<const CLI::Option*>& singles,
                          const std::string& message) {
    // The library throws the same class for both cases, so a count above one decides which it was.
    // --seed may be repeated and is not among the singles.
    for (const CLI::Option* single : singles) {
        if (single->count() > 1) {
            return carpet::texts::Format(Text::kRenderGivenTwice, {{"option", single->get_name()}});
        }
    }
    // Takes what stands before the first colon, --seed in the example above; without a colon the
    // whole message is used.
    return carpet::texts::Format(Text::kRenderNeedsValue,
                                 {{"option", Escaped(message.substr(0, message.find(':')))}});
}

// Two options given together that name the carpet each in its own way.
std::string BothGiven(std::initializer_list<const CLI::Option*> exclusive) {
    std::vector<std::string> given;
    for (const CLI::Option* option : exclusive) {
        if (option->count() > 0) {
            given.push_back(option->get_name());
        }
    }
    // The message names two options: when all three are given, these are the first two in the
    // caller's order, --seed and --pattern. The resize also keeps both indexes below valid.
    given.resize(2);
    return carpet::texts::Format(Text::kRenderExcludes,
                                 {{"option", given[0]}, {"other", given[1]}});
}

}  // namespace

// On false, err holds the message and options is untouched. Help and version are plain flags here,
// so a bad argument beside them still fails the parse.
bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* err) {
    if (!CheckSpelling(arguments, err)) {
        return false;
    }
    CLI::App app;
    app.set_help_flag();  // the help text is Usage(), printed by the caller
    app.allow_extras(false);
    // The options and callbacks hold references into this object and write to it during the parse,
    // so it must live until app.parse returns.
    Options parsed;
    app.add_flag("-h,--help", parsed.help);
    app.add_flag("--version", parsed.version);
    // The values are checked before these run, so that they cannot fail.
    const auto add_ticks = [&parsed](const std::vector<std::string>& ticks) {
        for (const std::string& tick : ticks) {
            // emplace_back first adds the element that ParseTickCount then fills, so the counts
            // keep the order of the command line.
            carpet::ParseTickCount(tick, &parsed.seeds.emplace_back());
        }
    };
    const auto name_carpet = [&parsed](const std::string& text) {
        std::string unused;
        carpet::ParseCarpetText(text, &parsed.carpet.emplace(), &unused);
    };
    // The comma splits one value into several counts, and each --seed takes one argument, so that
    // the argument after it is not read as a count too. --seed 1,2 --seed 3 gives 1, 2 and 3.
    CLI::Option* seed = app.add_option_function<std::vector<std::string>>("--seed", add_ticks)
                            ->delimiter(',')
                            ->allow_extra_args(false)
                            ->check(Check(IsTickCount, "TICK"));
    CLI::Option* pattern = app.add_option_function<std::string>("--pattern", name_carpet)
                               ->check(Check(NamesCarpet, "BITS|LINK"));
    CLI::Option* from = app.add_option("--from", parsed.from)->check(Check(IsFileName, "FILE"));
    CLI::Option* output =
        app.add_option("-o,--output", parsed.output)->check(Check(IsFileName, "FILE"));
    CLI::Option* format = app.add_option("--format", parsed.format)->transform(FormatName());
    const auto take_size = [&parsed](const std::string& text) {
        carpet::ParsePictureSize(text, &parsed.size.emplace());
    };
    const auto take_depth = [&parsed](const std::string& text) {
        // Set for auto too, which leaves depth as it was, so that auto can be told from no --depth
        // at all.
        parsed.depth_given = true;
        if (!IsAuto(text)) {
            carpet::ParseDepth(text, &parsed.depth.emplace());
        }
    };
    const auto take_colours = [&parsed](const std::string& text) {
        std::string unused;
        carpet::ParseColours(text, &parsed.colours.emplace(), &unused);
    };
    const auto take_dpi = [&parsed](const std::string& text) { ParseDpi(text, &parsed.dpi); };
    const auto take_jobs = [&parsed](const std::string& text) { ParseJobs(text, &parsed.jobs); };
    CLI::Option* size =
        app.add_option_function<std::string>("--size", take_size)->check(Check(IsPictureSize, "S"));
    CLI::Option* depth = app.add_option_function<std::string>("--depth", take_depth)
                             ->check(Check(IsDepth, "N|auto"));
    CLI::Option* colours = app.add_option_function<std::string>("--colours", take_colours)
                               ->check(Check(AreColours, "OUTLINE,FILL"));
    CLI::Option* dpi =
        app.add_option_function<std::string>("--dpi", take_dpi)->check(Check(IsDpi, "DPI"));
    CLI::Option* jobs =
        app.add_option_function<std::string>("-j,--jobs", take_jobs)->check(Check(IsJobs, "N"));
    app.add_flag("-q,--quiet", parsed.quiet);
    const std::vector<const CLI::Option*> singles = {pattern, from,    output, format, size,
                                                     depth,   colours, dpi,    jobs};
    // Given twice, one of these makes the library throw ArgumentMismatch. A new option of this
    // kind belongs in both lists: this one sets the policy, and CountMismatch searches singles for
    // the name to report.
    for (CLI::Option* single : {pattern, from, output, format, size, depth, colours, dpi, jobs}) {
        single->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
    seed->excludes(pattern)->excludes(from);
    pattern->excludes(from);

    // The library reads arguments from the back.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    // The more specific classes must be caught before ParseError, their common base, which would
    // otherwise take them all.
    try {
        app.parse(reversed);
    } catch (const CLI::ExtrasError&) {
        *err = UnexpectedArgument(app.remaining());
        return false;
    } catch (const CLI::ExcludesError&) {
        *err = BothGiven({seed, pattern, from});
        return false;
    } catch (const CLI::ArgumentMismatch& error) {
        *err = CountMismatch(singles, error.what());
        return false;
    } catch (const CLI::ParseError& error) {
        // Its own words, which quote what the checks refuse.
        *err = Escaped(error.what());
        return false;
    }
    // A given --format wins over the file name's ending. Another ending, or no output at all,
    // leaves the format that Options starts with.
    if (format->count() == 0 && parsed.output) {
        if (EndsWith(*parsed.output, ".png")) {
            parsed.format = Format::kPng;
        } else if (EndsWith(*parsed.output, ".svg")) {
            parsed.format = Format::kSvg;
        } else if (EndsWith(*parsed.output, ".pdf")) {
            parsed.format = Format::kPdf;
        }
    }
    *options = std::move(parsed);
    return true;
}

}  // namespace render
