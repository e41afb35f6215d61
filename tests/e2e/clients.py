"""The producer's tools, run by the tests on real export files: LibreOffice Calc (headless, from
Debian's libreoffice-calc-nogui), DuckDB (its node API, installed by scripts/install-clients.sh
into the build folder) and iconv. Each gives back cells as texts, numbers as Decimal and dates as
datetime.date, so that a test compares them with what the data set means."""

import datetime
import decimal
import json
import os
import shutil
import subprocess
import xml.etree.ElementTree as ET

import zolt

CLIENTS_DIR = os.environ.get("ZOLT_CLIENTS_DIR") or os.path.join(
    zolt.SOURCE_DIR, "build", "clients")
HERE = os.path.dirname(os.path.abspath(__file__))


def missing():
    """Why the tools cannot run here, or None."""
    if not shutil.which("soffice"):
        return "soffice not found: scripts/install-deps.sh installs libreoffice-calc-nogui"
    if not shutil.which("node") or not shutil.which("iconv"):
        return "node or iconv not found: scripts/install-deps.sh installs them"
    if not os.path.isdir(os.path.join(CLIENTS_DIR, "node_modules", "@duckdb", "node-api")):
        return ("DuckDB's node API not found in %s: scripts/install-clients.sh installs it"
                % CLIENTS_DIR)
    return None


def to_utf8(path, out_path):
    """iconv -f CP1250 -t UTF-8, as the DuckDB recipe converts a file."""
    with open(out_path, "wb") as out:
        subprocess.run(["iconv", "-f", "CP1250", "-t", "UTF-8", path], stdout=out, check=True,
                       timeout=60)
    return out_path


def duckdb(statements, cwd=None):
    """Runs the statements in one DuckDB database, relative paths taken from cwd:
    {"version": ..., "results": [{"names", "types", "rows"}, ...]}."""
    request = os.path.join(zolt.temp_folder(), "statements.json")
    with open(request, "w", encoding="utf-8") as f:
        json.dump(statements, f)
    done = subprocess.run(["node", os.path.join(HERE, "duckdb_query.cjs"),
                           os.path.join(CLIENTS_DIR, "node_modules"), request],
                          capture_output=True, timeout=300, cwd=cwd)
    if done.returncode != 0:
        raise AssertionError("duckdb: %s" % done.stderr.decode("utf-8", "replace"))
    return json.loads(done.stdout)


def typed(value, sql_type):
    """A DuckDB value as the comparison takes it."""
    if value is None:
        return None
    if sql_type.startswith("DECIMAL") or sql_type in ("BIGINT", "INTEGER", "HUGEINT",
                                                      "SMALLINT", "TINYINT", "UBIGINT"):
        return decimal.Decimal(str(value))
    if sql_type == "DOUBLE":
        return float(value)
    if sql_type == "DATE":
        return datetime.date.fromisoformat(value)
    return value


def duckdb_version():
    return duckdb(["SELECT 1"])["version"]


class LibreOffice:
    """soffice --headless with a profile of its own (no clash with another instance)."""

    def __init__(self):
        self.profile = zolt.temp_folder("zolt-lo-profile-")

    def version(self):
        done = subprocess.run(["soffice", "--version"], capture_output=True, text=True,
                              timeout=120)
        return done.stdout.strip()

    def open(self, path, options):
        """The sheet that Calc makes of a text file imported with the filter options: a list of
        rows of cells."""
        out = zolt.temp_folder("zolt-lo-out-")
        command = ["soffice", "-env:UserInstallation=file://" + self.profile, "--headless",
                   "--infilter=Text - txt - csv (StarCalc):" + options, "--convert-to", "fods",
                   "--outdir", out, path]
        # In the Polish locale of the sender's and many a producer's machines: the recipe's
        # column types read "20.000" as twenty whatever the locale.
        env = dict(os.environ, LANG=zolt.WINE_LOCALE, LC_ALL=zolt.WINE_LOCALE)
        done = subprocess.run(command, capture_output=True, text=True, timeout=300, env=env)
        name = os.path.splitext(os.path.basename(path))[0] + ".fods"
        if not os.path.isfile(os.path.join(out, name)):
            raise AssertionError("soffice made no %s: %s%s" % (name, done.stdout, done.stderr))
        return read_fods(os.path.join(out, name))


_NS = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
       "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
       "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}


def _q(prefix, name):
    return "{%s}%s" % (_NS[prefix], name)


def _text_of(element):
    """A cell's text as Calc holds it: paragraphs joined by line feeds, runs of blanks given
    back."""
    out = []

    def walk(node):
        if node.text:
            out.append(node.text)
        for child in node:
            if child.tag == _q("text", "s"):
                out.append(" " * int(child.get(_q("text", "c"), "1")))
            elif child.tag == _q("text", "tab"):
                out.append("\t")
            elif child.tag == _q("text", "line-break"):
                out.append("\n")
            else:
                walk(child)
            if child.tail:
                out.append(child.tail)
    paragraphs = []
    for p in element.findall(_q("text", "p")):
        out.clear()
        walk(p)
        paragraphs.append("".join(out))
    return "\n".join(paragraphs)


def _cell(cell):
    kind = cell.get(_q("office", "value-type"))
    if kind in ("float", "percentage", "currency"):
        return decimal.Decimal(cell.get(_q("office", "value")))
    if kind == "date":
        return datetime.date.fromisoformat(cell.get(_q("office", "date-value"))[:10])
    if kind is None:
        return ""
    return _text_of(cell)


def read_fods(path):
    """The first sheet of a flat ODF spreadsheet as rows of cells (trailing empty cells and
    rows dropped)."""
    sheet = ET.parse(path).getroot().find(".//" + _q("table", "table"))
    rows = []
    for row in sheet.iter(_q("table", "table-row")):
        cells = []
        for cell in row:
            if cell.tag not in (_q("table", "table-cell"), _q("table", "covered-table-cell")):
                continue
            repeat = int(cell.get(_q("table", "number-columns-repeated"), "1"))
            cells += [_cell(cell)] * min(repeat, 64)
        while cells and cells[-1] == "":
            cells.pop()
        repeat = int(row.get(_q("table", "number-rows-repeated"), "1"))
        rows += [cells] * min(repeat, 64)
    while rows and not rows[-1]:
        rows.pop()
    return rows
