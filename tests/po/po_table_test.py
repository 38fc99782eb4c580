"""The catalogues' check: each way a catalogue can go wrong fails it, with the reason.

  po_table_test.py TOOLS_DIR TEXTS_CPP PO_DIR
"""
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
            ("a plural rule the core does not know", "zh_CN.po", "nplurals=1; plural=0;",
             "nplurals=3; plural=(n%10==1 ? 0 : 1);", "Plural-Forms"),
            ("a catalogue named for another language", "de.po", '"Language: de\\n"', '"Language: da\\n"',
             "its Language header is 'da'"),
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


if __name__ == "__main__":
    TOOLS, TEXTS, PO_DIR = sys.argv[1:4]
    TABLE = os.path.join(TOOLS, "po_table.py")
    unittest.main(argv=sys.argv[:1], verbosity=2)
