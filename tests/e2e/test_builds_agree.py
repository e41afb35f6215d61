"""The native build and ExportZOLT.dll under wine give the same bytes from the same data, also
where the data leaves a choice: one customer that the customer table does not know, on many
documents that carry different names and addresses, each followed by a document of some other
customer (the customer file keeps one row per customer: the last one in scan order, whatever the
C library's sort would leave last among equal keys)."""

import os
import unittest

import zolt

FILES = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT", "INFO.TXT"]
DOCUMENTS = 100  # of customer 4242, and as many of others


def many_names():
    documents = []
    for n in range(DOCUMENTS):
        document = {
            "family": 811 if n % 2 else 103, "number": "FV %d/2024" % (n + 1),
            "date": "2024-03-%02d" % (4 + n % 7), "customer": 4242,
            "name": "Odbiorca nr %03d" % n, "address": "Polna %d 00-%03d Radom" % (n, n),
            "nip": "%010d" % n, "seller": "Ewa", "value_mode": True,
            "lines": [{"product": 7, "warehouse": 1, "quantity": 1000, "unit": "szt.",
                       "value1": 10000.0, "category": 1, "group": 10}]}
        other = dict(document, number="FO %d/2024" % (n + 1), customer=9000 - n,
                     name="Inny nr %03d" % n)
        documents += [document, other]
    return {"company": {"nip": "779-231-45-06"},
            "products": [{"number": 7, "warehouse": 1, "name": "Ser", "unit": "szt.",
                          "stock": 5000}],
            "documents": documents}


def export(build):
    home = zolt.temp_folder()
    result = build.run("--path", "eksport", "--symbol", "HURTEX", "--from", "2024-03-04",
                       "--to", "2024-03-10", "--warehouses", "all", "--groups", "all",
                       home=home, data=many_names(), today="2024-03-11")
    folder = os.path.join(home, "eksport", "HURTEX_11-03-2024")
    files = {}
    for name in FILES:
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return result, files


class ManyNames(unittest.TestCase):
    def test_one_unknown_customer_under_many_names_gives_one_row(self):
        result, files = export(zolt.native_build())
        self.assertEqual(result.code, 0, result)
        rows = [r for r in files["ODBIORCY.TXT"].split(b"\r\n")[1:-1] if r.startswith(b'"004242"')]
        self.assertEqual(len(files["ODBIORCY.TXT"].split(b"\r\n")[1:-1]), DOCUMENTS + 1)
        self.assertEqual(len(files["FAKT_NAG.TXT"].split(b"\r\n")[1:-1]), 2 * DOCUMENTS)
        # Family 103 is scanned before family 811: the last document of 4242 scanned is the
        # last odd-numbered one.
        self.assertEqual(rows, [b'"004242";"Odbiorca nr 099";"Polna 99";"Radom";"00-099";'
                                b'"0000000099"'])

    @unittest.skipUnless(zolt.wine_build(), "ZOLT_WINE_BUILD not set")
    def test_both_builds_write_the_same_bytes(self):
        native_result, native = export(zolt.native_build())
        wine_result, wine = export(zolt.wine_build())
        self.assertEqual((native_result.code, wine_result.code), (0, 0), (native_result, wine_result))
        for name in FILES:
            self.assertEqual(native[name], wine[name], name)


if __name__ == "__main__":
    unittest.main()
