#!/usr/bin/env python3
"""The program's translations, from the gettext catalogues in po/ to what the build takes.

The English texts and their ids are the table in carpet/src/texts.cpp; each catalogue
files a text under its id (msgctxt) with the English as msgid.

  po_table.py pot TEXTS_CPP OUTPUT              the template, po/carpet.pot
  po_table.py table TEXTS_CPP POT OUTPUT PO...  checks the catalogues, writes the C++ table
  po_table.py plain TEXTS_CPP DIR PO...         catalogues without ids for msgfmt --desktop
                                                and --xml, with DIR/LINGUAS
  po_table.py nsis TEXTS_CPP OUTPUT PO...       the installer's texts as NSIS LangStrings

"table" fails when a catalogue lacks a text, holds a fuzzy or stale one, names other
placeholders than the English, or marks a menu item's access key otherwise than once;
or when POT is not the template the table makes (update it and merge the catalogues, see
the README).
"""
import os
import re
import sys
import unicodedata

# The plural rules the core knows, by the Plural-Forms a catalogue names.
PLURAL_RULES = {
    "nplurals=2; plural=(n != 1);": "kOneOther",
    "nplurals=2; plural=(n > 1);": "kZeroOneOther",
    "nplurals=1; plural=0;": "kNone",
}
PLURAL_COUNTS = {"kOneOther": 2, "kZeroOneOther": 2, "kNone": 1}

# The NSIS language (its language file and LANG_ constant) for each catalogue.
NSIS_LANGUAGES = {
    "de": "German",
    "es": "Spanish",
    "fr": "French",
    "ja": "Japanese",
    "pt_BR": "PortugueseBR",
    "zh_CN": "SimpChinese",
}

# Where the customary mark of an access key is the letter in brackets after the text.
BRACKETED_KEYS = {"ja", "zh_CN"}

# The texts whose access key a user presses: the menus' items and the boxes' buttons.
CAPTION_PREFIXES = ("menu.", "button.")

# The texts a terminal shows, at most 79 columns a line.
TERMINAL_IDS = ("render.help", "render.help-edited", "help.window", "help.qt-options",
                "render.licence-notice")
# What one of the toolkit's options does, printed after its name from column 30: at most
# 50 columns a line, so that its line ends within 79.
QT_OPTION_PREFIX = "help.qt-"
QT_OPTION_COLUMNS = 50

# The texts the desktop entry and the metainfo take, and those of the installer.
PLAIN_IDS = ("about.name", "desktop.generic-name", "desktop.summary", "desktop.keywords")
NSIS_IDS = {
    "installer.welcome": "CARPET_WELCOME",
    "installer.licence-header": "CARPET_LICENCE_HEADER",
    "installer.licence-subtext": "CARPET_LICENCE_SUBTEXT",
    "installer.licence-top": "CARPET_LICENCE_TOP",
    "installer.licence-bottom": "CARPET_LICENCE_BOTTOM",
    "installer.run": "CARPET_RUN",
    "installer.show-readme": "CARPET_SHOW_README",
}


class Failure(Exception):
    pass


# --- The English table -------------------------------------------------------------

# The one-letter escapes of C++ string literals; gettext's PO strings take the same but
# for the quote and the question mark. Both take octal (up to three digits) and
# hexadecimal bytes; C++ also takes universal character names (u and U).
SIMPLE_ESCAPES = {"n": 10, "t": 9, "r": 13, "a": 7, "b": 8, "f": 12, "v": 11,
                  '"': 34, "\\": 92, "'": 39, "?": 63}
OCTAL = "01234567"
HEX = "0123456789abcdefABCDEF"


def unescape(body, where, names=False, simple=SIMPLE_ESCAPES):
    """A string literal's body as text: its escapes made the bytes or characters they
    stand for, and the bytes read as UTF-8."""
    out, i = bytearray(), 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        if i + 1 >= len(body):
            raise Failure(f"{where}: a string ends in a backslash: {body!r}")
        kind = body[i + 1]
        if kind in OCTAL:
            end = i + 1
            while end < min(i + 4, len(body)) and body[end] in OCTAL:
                end += 1
            value = int(body[i + 1:end], 8)
            if value > 0xFF:
                raise Failure(f"{where}: an octal escape names no byte in {body!r}")
        elif kind == "x":
            end = i + 2
            while end < len(body) and body[end] in HEX:
                end += 1
            if end == i + 2 or int(body[i + 2:end], 16) > 0xFF:
                raise Failure(f"{where}: \\x names no byte in {body!r}")
            value = int(body[i + 2:end], 16)
        elif names and kind in "uU":
            end = i + 2 + (4 if kind == "u" else 8)
            digits = body[i + 2:end]
            if len(digits) != end - i - 2 or any(d not in HEX for d in digits):
                raise Failure(f"{where}: \\{kind} without its hexadecimal digits in {body!r}")
            code = int(digits, 16)
            if code > 0x10FFFF or 0xD800 <= code <= 0xDFFF:
                raise Failure(f"{where}: \\{kind}{digits} is no character")
            out += chr(code).encode("utf-8")
            i = end
            continue
        elif kind in simple:
            end, value = i + 2, simple[kind]
        else:
            raise Failure(f"{where}: unknown escape \\{kind} in {body!r}")
        out.append(value)
        i = end
    try:
        return out.decode("utf-8")
    except UnicodeDecodeError as error:
        raise Failure(f"{where}: a string that is not UTF-8 ({error}): {body!r}") from None


def c_string(body, where="texts.cpp"):
    return unescape(body, where, names=True)


TOKEN = re.compile(r'\s+|//[^\n]*|"((?:[^"\\]|\\.)*)"|([A-Za-z_][A-Za-z0-9_]*)|(.)', re.S)


def read_table(path):
    """The table's entries in order: (id, english, plural or None)."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    start = source.find("constexpr Entry kTable[] = {")
    end = source.find("\n};", start)
    if start < 0 or end < 0:
        raise Failure(f"{path}: no kTable")
    body = source[source.index("{", start) + 1:end]
    tokens = []
    for m in TOKEN.finditer(body):
        if m.group(1) is not None:
            if tokens and tokens[-1][0] == "str":  # adjacent literals are one
                tokens[-1] = ("str", tokens[-1][1] + c_string(m.group(1), path))
            else:
                tokens.append(("str", c_string(m.group(1), path)))
        elif m.group(2):
            tokens.append(("name", m.group(2)))
        elif m.group(3):
            tokens.append(("punct", m.group(3)))
    entries, i = [], 0
    while i < len(tokens):
        if tokens[i] != ("punct", "{"):
            i += 1
            continue
        close = tokens.index(("punct", "}"), i)
        strings = [t[1] for t in tokens[i + 1:close] if t[0] == "str"]
        if len(strings) not in (2, 3):
            raise Failure(f"{path}: an entry of {len(strings)} strings")
        entries.append((strings[0], strings[1], strings[2] if len(strings) == 3 else None))
        i = close + 1
    return entries


# --- Catalogues ----------------------------------------------------------------------

PO_WRITTEN = {chr(v): "\\" + k for k, v in SIMPLE_ESCAPES.items() if k not in "'?n"}


def po_quote(text):
    escaped = "".join(PO_WRITTEN.get(c, c) for c in text)
    lines = escaped.split("\n")
    parts = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    if len(parts) == 1:
        return f'"{parts[0]}"'
    return '""\n' + "\n".join(f'"{part}"' for part in parts)


PO_ESCAPES = {k: v for k, v in SIMPLE_ESCAPES.items() if k not in "'?"}


def po_unquote(literal, where):
    if len(literal) < 2 or literal[0] != '"' or literal[-1] != '"':
        raise Failure(f"{where}: not a quoted string: {literal}")
    return unescape(literal[1:-1], where, simple=PO_ESCAPES)


class Message:
    def __init__(self):
        self.context = None
        self.msgid = None
        self.plural = None
        self.strings = {}
        self.fuzzy = False
        self.line = 0


def read_po(path):
    """The catalogue's messages by context, and its header's fields."""
    messages, current, field = [], None, None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")

    def start(number):
        nonlocal current
        if current is None or current.msgid is not None and current.strings:
            current = Message()
            current.line = number
            messages.append(current)
        return current

    for number, raw in enumerate(lines, 1):
        where = f"{path}:{number}"
        line = raw.strip()
        if not line or line.startswith("#~"):
            continue
        if line.startswith("#,"):
            start(number).fuzzy = "fuzzy" in [flag.strip() for flag in line[2:].split(",")]
            continue
        if line.startswith("#"):
            start(number)
            continue
        keyword, _, rest = line.partition(" ")
        if line.startswith('"'):
            if field is None:
                raise Failure(f"{where}: a string continues nothing")
            value = po_unquote(line, where)
            if field[0] == "msgstr":
                current.strings[field[1]] += value
            else:
                setattr(current, field[0], getattr(current, field[0]) + value)
            continue
        value = po_unquote(rest.strip(), where)
        m = re.fullmatch(r"msgstr\[(\d)\]", keyword)
        if keyword == "msgctxt":
            message = start(number)
            message.context, field = value, ("context",)
        elif keyword == "msgid":
            message = start(number) if current is None or current.msgid is not None else current
            message.msgid, field = value, ("msgid",)
        elif keyword == "msgid_plural":
            current.plural, field = value, ("plural",)
        elif keyword == "msgstr" or m:
            index = int(m.group(1)) if m else 0
            current.strings[index] = value
            field = ("msgstr", index)
        else:
            raise Failure(f"{where}: unknown keyword {keyword}")
    header = {}
    by_context = {}
    for message in messages:
        if message.msgid == "" and message.context is None:
            for field_line in message.strings.get(0, "").split("\n"):
                name, _, value = field_line.partition(":")
                if value:
                    header[name.strip()] = value.strip()
        elif message.msgid is not None:
            if message.context in by_context:
                raise Failure(f"{path}:{message.line}: {message.context} twice")
            by_context[message.context] = message
    return by_context, header


def language_of(path):
    return os.path.splitext(os.path.basename(path))[0]


PLACEHOLDER = re.compile(r"\{([a-z_-]+)\}")


def access_marks(text):
    """The letters marked as access keys ("&&" is an "&" itself)."""
    return re.findall(r"&(?!&)(.)", text.replace("&&", ""))


def columns(line):
    """How wide a terminal shows the line: East Asian wide characters take two columns."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def terminal_columns(ident):
    """How many columns a line of the text may take, for a text a terminal shows; else None."""
    if ident in TERMINAL_IDS:
        return 79
    if ident.startswith(QT_OPTION_PREFIX):
        return QT_OPTION_COLUMNS
    return None


def check_text(language, ident, english, translated, where):
    problems = []
    if sorted(PLACEHOLDER.findall(translated)) != sorted(PLACEHOLDER.findall(english)):
        problems.append(f"{where}: {ident}: placeholders {PLACEHOLDER.findall(translated)} "
                        f"where the English has {PLACEHOLDER.findall(english)}")
    if ident.startswith(CAPTION_PREFIXES):
        marks = access_marks(translated)
        if len(marks) != 1 or not re.fullmatch(r"[A-Za-z0-9]", marks[0]):
            problems.append(f"{where}: {ident}: {translated!r} marks {len(marks)} access keys; "
                            "a caption marks one, a Latin letter or digit")
        elif (language in BRACKETED_KEYS and not translated.isascii() and
              not re.search(r"\(&[A-Z0-9]\)(\u2026)?$", translated)):
            problems.append(f"{where}: {ident}: {translated!r}: in {language} the access key "
                            "of a caption not in Latin letters is the capital in brackets at "
                            "the end, \"(&C)\"")
    width = terminal_columns(ident)
    if width is not None:
        for line in translated.split("\n"):
            if columns(line) > width:
                problems.append(f"{where}: {ident}: {columns(line)} columns, over {width}: "
                                f"{line!r}")
    return problems


def read_catalogue(path, entries):
    """The catalogue's language, plural rule and translations in the table's order."""
    language = language_of(path)
    messages, header = read_po(path)
    forms = re.sub(r"\s+", " ", header.get("Plural-Forms", "")).strip()
    if forms not in PLURAL_RULES:
        raise Failure(f"{path}: Plural-Forms {forms!r} is none of the core's rules "
                      f"({', '.join(PLURAL_RULES)}); add its rule to texts.cpp and here")
    rule = PLURAL_RULES[forms]
    if header.get("Language") != language:
        raise Failure(f"{path}: its Language header is {header.get('Language')!r}, "
                      f"not {language!r} as its name says")
    problems, texts = [], []
    for ident, english, plural in entries:
        message = messages.get(ident)
        where = f"{path}:{message.line}" if message else path
        if message is None or message.msgid != english or message.plural != plural:
            problems.append(f"{where}: {ident} is missing or stale (its msgid is not the "
                            "table's English)")
            continue
        if message.fuzzy:
            problems.append(f"{where}: {ident} is fuzzy")
        count = PLURAL_COUNTS[rule] if plural is not None else 1
        strings = [message.strings.get(i, "") for i in range(count)]
        if any(not s for s in strings) or len(message.strings) != count:
            problems.append(f"{where}: {ident} is not translated" +
                            (f" (it has {count} plural forms)" if count > 1 else ""))
            continue
        for s in strings:
            problems += check_text(language, ident, english, s, where)
        texts.append(strings)
    known = {ident for ident, _, _ in entries}
    for ident, message in messages.items():
        if ident not in known:
            problems.append(f"{path}:{message.line}: {ident} is no text of the table "
                            "(msgmerge makes it obsolete)")
    if problems:
        raise Failure("\n".join(problems))
    return language, rule, texts


def make_pot(entries):
    out = [
        "# The texts of Carpet, by their ids (msgctxt), for translation.",
        "# Made from carpet/src/texts.cpp by po/po_table.py: do not edit.",
        "# {name} is a placeholder, kept as it is; in a menu item or button \"&\" marks",
        "# the access key (\"(&C)\" at the end in Japanese and Chinese).",
        "#",
        "#, fuzzy",
        'msgid ""',
        'msgstr ""',
        '"Project-Id-Version: carpet\\n"',
        '"Language: \\n"',
        '"MIME-Version: 1.0\\n"',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
        '"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"',
        "",
    ]
    for ident, english, plural in entries:
        names = PLACEHOLDER.findall(english)
        if names:
            out.append("#. Placeholders: " + ", ".join("{" + n + "}" for n in dict.fromkeys(names)))
        if ident.startswith(CAPTION_PREFIXES):
            out.append("#. A caption: \"&\" marks its access key, a letter no other item of its "
                       "menu has")
        width = terminal_columns(ident)
        if width is not None:
            out.append(f"#. For a terminal: at most {width} columns a line")
        out.append(f"msgctxt {po_quote(ident)}")
        out.append(f"msgid {po_quote(english)}")
        if plural is not None:
            out.append(f"msgid_plural {po_quote(plural)}")
            out += ['msgstr[0] ""', 'msgstr[1] ""']
        else:
            out.append('msgstr ""')
        out.append("")
    return "\n".join(out)


# --- Outputs -----------------------------------------------------------------------

def cxx_string(text):
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c == '"' or c == "\\":
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif 0x20 <= byte < 0x7F and c != "?":  # no trigraphs
            out.append(c)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def make_table(entries, catalogues):
    out = ["// Made from po/*.po by po/po_table.py: do not edit.",
           f"constexpr std::size_t kCatalogueTexts = {len(entries)};"]
    names = []
    for language, rule, texts in catalogues:
        name = "k" + re.sub(r"[^A-Za-z0-9]", "", language.title())
        names.append((language, rule, name))
        out.append(f"constexpr Translation {name}[] = {{")
        for strings in texts:
            out.append("    {" + ", ".join(cxx_string(s) for s in strings) + "},")
        out.append("};")
    out.append("constexpr Catalogue kCatalogues[] = {")
    for language, rule, name in names:
        out.append(f'    {{"{language}", PluralRule::{rule}, {name}}},')
    out.append("};")
    return "\n".join(out) + "\n"


def nsis_string(text):
    return ('"' + text.replace("$", "$$").replace('"', '$\\"').replace("\n", "$\\r$\\n")
            .replace("{version}", "${CARPET_VERSION}") + '"')


def write(path, text):
    # Unchanged outputs keep their time, so nothing rebuilds for nothing.
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) < 4:
        raise Failure(__doc__)
    command, texts_cpp = argv[1], argv[2]
    entries = read_table(texts_cpp)
    if command == "pot":
        write(argv[3], make_pot(entries))
        return
    if command == "table":
        pot_path, output, pos = argv[3], argv[4], argv[5:]
        with open(pot_path, encoding="utf-8") as f:
            if f.read() != make_pot(entries):
                raise Failure(f"{pot_path} is not the template of {texts_cpp}: update it and "
                              "merge it into the catalogues (the update-po target)")
        catalogues = [read_catalogue(po, entries) for po in sorted(pos)]
        write(output, make_table(entries, catalogues))
        return
    by_id = {ident: i for i, (ident, _, _) in enumerate(entries)}
    pos = argv[4:]
    catalogues = [read_catalogue(po, entries) for po in sorted(pos)]
    if command == "plain":
        folder = argv[3]
        os.makedirs(folder, exist_ok=True)
        for language, _, texts in catalogues:
            out = ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"',
                   f'"Language: {language}\\n"', ""]
            for ident in PLAIN_IDS:
                english = entries[by_id[ident]][1]
                out += [f"msgid {po_quote(english)}",
                        f"msgstr {po_quote(texts[by_id[ident]][0])}", ""]
            write(os.path.join(folder, language + ".po"), "\n".join(out))
        write(os.path.join(folder, "LINGUAS"), "\n".join(c[0] for c in catalogues) + "\n")
    elif command == "nsis":
        out = ["; Made from po/*.po by po/po_table.py: do not edit."]
        languages = [("en", "English", [[e[1]] for e in entries])]
        for language, _, texts in catalogues:
            if language not in NSIS_LANGUAGES:
                raise Failure(f"{language}: add its NSIS language to po/po_table.py")
            languages.append((language, NSIS_LANGUAGES[language], texts))
        for _, nsis, _ in languages:
            out.append(f'!insertmacro MUI_LANGUAGE "{nsis}"')
        for ident, name in NSIS_IDS.items():
            for _, nsis, texts in languages:
                text = texts[by_id[ident]][0]
                out.append(f"LangString {name} ${{LANG_{nsis.upper()}}} {nsis_string(text)}")
        write(argv[3], "\n".join(out) + "\n")
    else:
        raise Failure(__doc__)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Failure as failure:
        print(f"po_table: {failure}", file=sys.stderr)
        sys.exit(1)
