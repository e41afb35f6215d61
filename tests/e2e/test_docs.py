"""What the documentation shows is what the export does: the working example of
docs/data-set.md loads and exports as printed there, the address table of docs/export-format.md
is what the export makes of each address, the example lines of docs/export-format.md are
lines of the sample's golden export, the first export INSTALACJA.TXT warns of is empty as it
says, and README's heading counts the commands of its table."""

import json
import os
import re
import shlex
import unittest

import zolt
from test_export import GOLDEN, HEADERS, SAMPLE, TODAY, WRITING_ORDER, read

DOCS = os.path.join(zolt.SOURCE_DIR, "docs")


def doc(name):
    with open(os.path.join(DOCS, name), encoding="utf-8") as f:
        return f.read()


def section(text, heading):
    """The text of a "## heading" section, up to the next one."""
    start = text.index("## " + heading + "\n")
    end = text.find("\n## ", start + 1)
    return text[start:] if end < 0 else text[start:end]


def fenced_blocks(text):
    """(info string, content) of every fenced block, with the text before it."""
    return [(m.group(1), m.group(2), text[:m.start()])
            for m in re.finditer(r"^```(\w*)\n(.*?)^```\n", text, re.S | re.M)]


def as_text(content):
    """An export file as the documentation shows it: UTF-8, lines ending in a bare line feed."""
    return content.decode("cp1250").replace("\r\n", "\n")


def address_table():
    """(address, street, city, postal code) per row of the address table; "–" is empty."""
    rows = []
    table = section(doc("export-format.md"), "How the address is split")
    for line in table.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0] not in ("Address at the sender", "---"):
            rows.append(tuple("" if c == "–" else c for c in cells))
    return rows


class DocumentedExamples:
    def test_the_working_example_of_the_data_set_exports_as_printed(self):
        example = section(doc("data-set.md"), "A small working example")
        blocks = fenced_blocks(example)
        data = json.loads(next(body for kind, body, _ in blocks if kind == "json"))
        commands = next(body for kind, body, _ in blocks if kind == "sh").splitlines()
        host_command = shlex.split(next(c for c in commands if "zolt-host" in c))
        printed = {re.findall(r"([A-Z_]+\.TXT):\n*$", before)[-1]: body
                   for kind, body, before in blocks if kind == "text"}
        self.assertEqual(sorted(printed), sorted(WRITING_ORDER))

        # The example's folder /tmp/przyklad becomes a fresh one; the rest is taken as printed.
        home = zolt.temp_folder()
        options = dict(zip(host_command[1::2], host_command[2::2]))
        self.assertEqual(options["--home"], "/tmp/przyklad")
        passed_on = []
        for option, value in zip(host_command[1::2], host_command[2::2]):
            if option in ("--home", "--data", "--today", "--now"):
                continue
            if value.startswith("/tmp/przyklad"):
                value = self.build.path(home + value[len("/tmp/przyklad"):])
            passed_on += [option, value]
        result = self.build.run(*passed_on, home=home, data=data,
                                today=options["--today"], now=options["--now"])
        self.assertEqual(result.code, 0, result)
        # zolt-check, the example's third command, has run on the export (zolt.py)
        folder = re.search(r"zolt-check (\S+)", "\n".join(commands)).group(1)
        folder = home + folder[len("/tmp/przyklad"):]
        for name in WRITING_ORDER:
            self.assertEqual(as_text(read(os.path.join(folder, name))), printed[name], name)

    def test_the_address_table_is_what_the_export_makes_of_each_address(self):
        rows = address_table()
        self.assertGreaterEqual(len(rows), 10)
        unknown = re.search(r'`("000880";[^`]*)`',
                            section(doc("export-format.md"), "ODBIORCY.TXT")).group(1)
        data = {
            "company": {"nip": "779-231-45-06"},
            "customers": [{"number": n, "name": "Klient %d" % n, "address": row[0]}
                          for n, row in enumerate(rows, 1)],
            "products": [{"number": 1, "warehouse": 1, "name": "Towar", "ean": "1",
                          "unit": "szt.", "stock": 1000}],
            "documents": [{"family": 811, "number": "FS %d" % n, "date": "2024-03-05",
                           "customer": n, "seller": "Ewa",
                           "lines": [{"product": 1, "warehouse": 1, "quantity": 1000,
                                      "value2": 10000, "group": 1}]}
                          for n in list(range(1, len(rows) + 1)) + [880]],
        }
        home = zolt.temp_folder()
        output = os.path.join(home, "eksport")
        result = self.build.run("--path", self.build.path(output), "--symbol", "ADRESY",
                                "--from", "2024-03-04", "--to", "2024-03-10",
                                "--warehouses", "1", "--groups", "all", home=home, data=data)
        self.assertEqual(result.code, 0, result)
        folder = os.path.join(output, "ADRESY_01-03-2024")
        lines = as_text(read(os.path.join(folder, "ODBIORCY.TXT"))).splitlines()[1:]
        by_customer = {int(line.split(";")[0].strip('"')): line for line in lines}
        for n, (address, street, city, code) in enumerate(rows, 1):
            with self.subTest(address):
                fields = [f.strip('"') for f in by_customer[n].split(";")]
                self.assertEqual((fields[2], fields[3], fields[4]), (street, city, code))
        self.assertEqual(by_customer[880], unknown)

    def test_the_first_export_of_the_guide_holds_headers_only(self):
        guide = doc("INSTALACJA.TXT")
        self.assertIn("nie jest wybrany żaden magazyn ani żadna\ngrupa towarowa", guide)
        self.assertIn("tworzy pliki z samymi nagłówkami kolumn", guide)
        # A first start: no options file; the user types a symbol and a path and accepts.
        home = zolt.temp_folder()
        output = os.path.join(home, "eksport")
        result = self.build.run("--symbol", "PIERWSZY", "--path", self.build.path(output),
                                "--from", "2024-03-04", "--to", "2024-03-10", home=home,
                                data=SAMPLE, today=TODAY)
        self.assertEqual(result.code, 0, result)
        folder = os.path.join(output, "PIERWSZY_11-03-2024")
        for name in WRITING_ORDER:
            lines = as_text(read(os.path.join(folder, name))).splitlines()
            expected = 2 if name == "INFO.TXT" else 1  # INFO.TXT: the sender's one line
            self.assertEqual(len(lines), expected, (name, lines))
            self.assertEqual(lines[0], HEADERS[name])

    def test_the_characters_the_guide_forbids_make_no_folder(self):
        guide = " ".join(doc("INSTALACJA.TXT").split())
        forbidden = re.search(r"nie może zawierać znaków (.*?) ani", guide).group(1).split()
        self.assertEqual(forbidden, list('\\/:"*?<>|'))
        letters = re.search(r"Windows-1250 \(na przykład ([^)]*)\)", guide).group(1).split(", ")
        self.assertIn("Ścieżka może zawierać \\ / i :", guide)
        cases = [("--symbol", "AB%sCD" % c) for c in forbidden + letters + ["\t"]]
        cases += [("--path", "eksport%sX" % c) for c in forbidden + letters + ["\t"]
                  if c not in "\\/:"]
        for option, value in cases:
            with self.subTest(option=option, value=value):
                home = zolt.temp_folder()
                output = os.path.join(home, "eksport")
                answers = {"--symbol": "SKLEP", "--path": self.build.path(output)}
                answers[option] = value
                result = self.build.run("--symbol", answers["--symbol"],
                                        "--path", answers["--path"], "--warehouses", "all",
                                        "--groups", "all", home=home, data=SAMPLE, today=TODAY)
                self.assertEqual(result.code, 5, result)
                made = [os.path.join(top, name) for top, folders, _ in os.walk(home)
                        for name in folders]
                self.assertEqual(made, [], result)
        # The Polish letters the guide allows export as any other.
        home = zolt.temp_folder()
        result = self.build.run("--symbol", "ŻÓŁW", "--path", "eksport", home=home, data=SAMPLE,
                                today=TODAY)
        self.assertEqual(result.code, 0, result)
        self.assertEqual(os.listdir(os.path.join(home, "eksport")), ["ŻÓŁW_11-03-2024"])


zolt.for_each_build(DocumentedExamples, globals())


class ReadmeCommands(unittest.TestCase):
    def test_the_heading_counts_the_commands_of_its_table(self):
        with open(os.path.join(zolt.SOURCE_DIR, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        heading = re.search(r"^## The (\w+) commands$", readme, re.M)
        self.assertIsNotNone(heading)
        table = readme[heading.end():readme.index("\n## ", heading.end())]
        rows = re.findall(r"^\| `scripts/[\w-]+\.sh` \|", table, re.M)
        words = {2: "two", 3: "three", 4: "four", 5: "five"}
        self.assertEqual(heading.group(1), words.get(len(rows)), rows)


class ExampleLinesOfTheExportFormat(unittest.TestCase):
    def test_each_example_line_is_a_line_of_the_golden_export(self):
        golden = set()
        for name in WRITING_ORDER:
            golden.update(as_text(read(os.path.join(GOLDEN, name))).splitlines())
        # The example lines stand in plain fenced blocks; the patterns, import options and
        # recipes in blocks marked with their language.
        examples = [line for kind, body, _ in fenced_blocks(doc("export-format.md"))
                    if not kind for line in body.splitlines()]
        self.assertGreaterEqual(len(examples), 8)
        for line in examples:
            self.assertIn(line, golden)


if __name__ == "__main__":
    unittest.main()
