"""Where an export lands: a relative output folder is taken in the host's folder, whatever the
folder zolt-host was started from, both for the folders the plug-in creates and for the files
the host opens."""

import os
import unittest

import zolt

SAMPLE = os.path.join(zolt.SOURCE_DIR, "samples", "wholesaler-week.json")
FILES = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT", "INFO.TXT"]


class Paths:
    def test_relative_output_folder_is_in_the_host_folder(self):
        home = zolt.temp_folder()
        r = self.build.run("--quiet", "--from", "2024-03-04", "--to", "2024-03-10",
                           "--symbol", "HURTEX", "--path", "eksport\\tydzien",
                           "--warehouses", "all", "--groups", "all",
                           home=home, data=SAMPLE)
        self.assertEqual(r.code, 0, r)
        folder = os.path.join(home, "eksport", "tydzien", "HURTEX_01-03-2024")
        self.assertEqual(sorted(os.listdir(folder)), sorted(FILES), r)
        self.assertEqual(r.events("message")[-1]["title"], "Uwaga")
        self.assertIn("EXPORT:", r.events("message")[-1]["text"])


zolt.for_each_build(Paths, globals())

if __name__ == "__main__":
    unittest.main()
