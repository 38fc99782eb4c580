"""The catalogues' check: each way a catalogue can go wrong fails it, with the reason; and
its readers of C++ and PO strings read what the compiler and gettext's own tools read.

  po_table_test.py SCRIPT_DIR TEXTS_CPP PO_DIR
"""
import gettext
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest


def run_table(folder):
    pos = sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".po"))
    return subprocess.run([sys.executable, TABLE, "table", TEXTS, os.path.join(folder, "carpet.pot"),
                           os.path.join(folder, "table.inc")] + pos,
                          capture_output=True, text=True)


class CatalogueCheckTest(unittest.TestCase):
    def copy(self):
        """A copy of the template and the catalogues, to spoil."""
        folder = tempfile.mkdtemp(prefix="carpet-po-test-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for name in os.listdir(PO_DIR):
            if name.endswith((".po", ".pot")):
                shutil.copy(os.path.join(PO_DIR, name), folder)
        return folder

    def edit(self, folder, name, old, new):
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as file:
            text = file.read()
        self.assertIn(old, text, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text.replace(old, new, 1))

    def test_the_catalogues_as_they_are_pass(self):
        folder = self.copy()
        result = run_table(folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(folder, "table.inc"), encoding="utf-8") as file:
            table = file.read()
        for language in ("de", "fr", "es", "pt_BR", "ja", "zh_CN"):
            self.assertIn('{"' + language + '", PluralRule::', table)

    def test_each_fault_fails_with_its_reason(self):
        cases = [
            ("a missing text", "de.po",
             'msgctxt "dialog.open-title"\nmsgid "Open picture"\nmsgstr "Bild öffnen"\n', "",
             "dialog.open-title is missing or stale"),
            ("a stale English text", "fr.po", 'msgid "Open picture"', 'msgid "Open a picture"',
             "dialog.open-title is missing or stale"),
            ("a fuzzy text", "es.po", 'msgctxt "dialog.open-title"', '#, fuzzy\nmsgctxt "dialog.open-title"',
             "dialog.open-title is fuzzy"),
            ("an untranslated text", "pt_BR.po", 'msgstr "Abrir imagem"', 'msgstr ""',
             "dialog.open-title is not translated"),
            ("a placeholder renamed", "de.po", "konnte nicht unter {file}", "konnte nicht unter {datei}",
             "save-failed.text: placeholders"),
            ("a placeholder dropped", "ja.po", "{file} からカーペットを開けませんでした", "カーペットを開けませんでした",
             "open-failed.text: placeholders"),
            ("a caption without its access key", "de.po", '"Bild &kopieren"', '"Bild kopieren"',
             "menu.copy-picture: 'Bild kopieren' marks 0 access keys"),
            ("a caption with two", "fr.po", '"&Copier l’image"', '"&Copier l’&image"',
             "marks 2 access keys"),
            ("an access key no keyboard of every layout has", "de.po", '"Bild ö&ffnen…"', '"Bild &öffnen…"',
             "a Latin letter or digit"),
            ("a Japanese caption marked inline", "ja.po", '"画像をコピー(&C)"', '"&C画像をコピー"',
             '"(&C)"'),
            ("a line too wide for a terminal", "es.po", "mostrar esta ayuda y salir",
             "mostrar esta ayuda y salir de inmediato, sin hacer nada más en absoluto, de verdad",
             "104 columns, over 79"),
            ("a Qt option's meaning past its column", "de.po", '"das Plattform-Theme"',
             '"das Theme der Plattform, das die Dialoge des Desktops liefert"',
             "help.qt-platformtheme: 61 columns, over 50"),
            ("a plural rule the core does not know", "zh_CN.po", "nplurals=1; plural=0;",
             "nplurals=3; plural=(n%10==1 ? 0 : 1);", "Plural-Forms"),
            ("a catalogue named for another language", "de.po", '"Language: de\\n"', '"Language: da\\n"',
             "its Language header is 'da'"),
            ("a translation that names the size once where the English names it twice",
             "ja.po", "\u6700\u521d\u306e {size} MiB", "\u6700\u521d\u306e MiB",
             "reader.svg-too-large: placeholders"),
            ("a template older than the table", "carpet.pot", 'msgid "Open picture"', 'msgid "Open"',
             "carpet.pot is not the template"),
        ]
        for what, name, old, new, reason in cases:
            with self.subTest(what):
                folder = self.copy()
                self.edit(folder, name, old, new)
                result = run_table(folder)
                self.assertNotEqual(result.returncode, 0, what)
                self.assertIn(reason, result.stderr, what)


def load_script():
    sys.dont_write_bytecode = True  # no cache beside the catalogues in the source tree
    found = importlib.util.spec_from_file_location("po_table", TABLE)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def compiled(po_path, folder):
    """The catalogue as msgfmt compiles it and Python's gettext reads the result."""
    mo_path = os.path.join(folder, os.path.basename(po_path) + ".mo")
    subprocess.run(["msgfmt", "-o", mo_path, po_path], check=True)
    with open(mo_path, "rb") as file:
        return gettext.GNUTranslations(file)


class StringReadersTest(unittest.TestCase):
    def setUp(self):
        self.script = load_script()
        self.folder = tempfile.mkdtemp(prefix="carpet-po-test-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def test_cxx_escapes_read_as_the_compiler_reads_them(self):
        cases = [
            (r"plain", "plain"),
            (r"a\nb\tc", "a\nb\tc"),
            (r"\x41\101\0", "AA\0"),
            (r"\xC3\xA9t\303\251", "\u00e9t\u00e9"),  # UTF-8 bytes, one by one
            (r"\u2026 \U0001F600", "\u2026 \U0001F600"),
            (r"\"\'\\\?\a\b\f\r\v", "\"'\\?\a\b\f\r\v"),
            (r"\1234", "S4"),  # octal takes three digits at most
            ("\u00fcber", "\u00fcber"),  # the source's own UTF-8
        ]
        for body, text in cases:
            with self.subTest(body):
                self.assertEqual(self.script.c_string(body), text)

    def test_bad_cxx_escapes_fail_with_a_reason(self):
        for body in (r"\q", r"\x", r"\u12", r"\U0011FFFF", r"\uD800", r"\xFF", r"\777", "a\\"):
            with self.subTest(body):
                with self.assertRaises(self.script.Failure):
                    self.script.c_string(body)

    def test_the_template_of_a_table_with_every_escape_is_what_gettext_reads(self):
        english = r"\x41\102 \u2026 \U0001F600 \xC3\xA9 tab\there \"q\" back\\slash\n"
        texts_cpp = os.path.join(self.folder, "texts.cpp")
        with open(texts_cpp, "w", encoding="utf-8") as file:
            file.write("constexpr Entry kTable[] = {\n"
                       f'    {{kOne, "one.id", "{english}"}},\n'
                       '    {kTwo, "two.id", "{count} thing", "{count} things"},\n'
                       "};\n")
        pot = os.path.join(self.folder, "carpet.pot")
        subprocess.run([sys.executable, TABLE, "pot", texts_cpp, pot], check=True)
        # msginit makes an English catalogue of the template: each msgstr its msgid, as
        # gettext read them.
        filled = os.path.join(self.folder, "en.po")
        subprocess.run(["msginit", "--no-translator", "--locale=en_US.UTF-8", "-i", pot,
                        "-o", filled], check=True, capture_output=True)
        catalogue = compiled(filled, self.folder)
        self.assertEqual(catalogue.pgettext("one.id", self.script.c_string(english)),
                         "AB \u2026 \U0001F600 \u00e9 tab\there \"q\" back\\slash\n")
        self.assertEqual(catalogue.npgettext("two.id", "{count} thing", "{count} things", 2),
                         "{count} things")

    def test_each_catalogue_reads_as_msgfmt_compiles_it(self):
        entries = self.script.read_table(TEXTS)
        for name in sorted(os.listdir(PO_DIR)):
            if not name.endswith(".po"):
                continue
            with self.subTest(name):
                path = os.path.join(PO_DIR, name)
                _, _, texts = self.script.read_catalogue(path, entries)
                catalogue = compiled(path, self.folder)
                for (ident, english, plural), forms in zip(entries, texts):
                    if plural is None:
                        self.assertEqual(catalogue.pgettext(ident, english), forms[0], ident)
                    else:
                        for n, form in zip((1, 2), forms):
                            self.assertEqual(catalogue.npgettext(ident, english, plural, n),
                                             form, ident)

    def test_po_escapes_read_as_gettext_reads_them(self):
        path = os.path.join(self.folder, "xx.po")
        with open(path, "w", encoding="utf-8") as file:
            file.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
                       'msgctxt "a"\nmsgid "x"\nmsgstr "\\101\\x42 \\t\\"\\\\ \\303\\251"\n"two"\n')
        messages, _ = self.script.read_po(path)
        self.assertEqual(messages["a"].strings[0], compiled(path, self.folder).pgettext("a", "x"))
        self.assertEqual(messages["a"].strings[0], "AB \t\"\\ \u00e9two")


if __name__ == "__main__":
    SCRIPT_DIR, TEXTS, PO_DIR = sys.argv[1:4]
    TABLE = os.path.join(SCRIPT_DIR, "po_table.py")
    unittest.main(argv=sys.argv[:1], verbosity=2)
