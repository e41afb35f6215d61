"""Two exports into one folder (the same output path, symbol and day, two host processes with
folders of their own), started together, and the second started while the first is held still in
the middle of its writing: the folder always ends with the six whole files of one of them, never
a file that is neither run's, and a run that could not have the folder says so instead of a
summary."""

import json
import os
import signal
import subprocess
import time
import unittest

import zolt

FILES = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT", "INFO.TXT"]
TODAY = "2024-03-11"
FOLDER = "HURTEX_11-03-2024"
BUSY = ("Inny eksport zapisuje właśnie pliki w tym samym folderze!\n"
        "Eksport nie został wykonany: powtórz go, gdy tamten się zakończy.")
# Trials, and documents per data set: enough that the two runs' writing overlaps (under wine every
# line costs more, so fewer documents do).
TRIALS = {"native": 10, "wine": 4}
DOCUMENTS = {"native": 3000, "wine": 150}


def data_set(tag, documents=400):
    """A data set large enough that writing its files takes a while; tag makes its bytes its own."""
    products = [{"number": p, "warehouse": 1, "name": "%s produkt %d" % (tag, p),
                 "ean": "59%011d" % p, "unit": "szt.", "stock": 1000 * p} for p in range(1, 201)]
    docs = []
    for n in range(documents):
        docs.append({"family": 811, "number": "%s %d/2024" % (tag, n), "date": "2024-03-%02d" % (4 + n % 7),
                     "customer": 1 + n % 50, "name": "%s klient %d" % (tag, n % 50),
                     "address": "Polna %d 00-%03d Radom" % (n, n % 1000), "seller": tag,
                     "value_mode": True,
                     "lines": [{"product": 1 + (n * 7 + k) % 200, "warehouse": 1,
                                "quantity": 1000 + k, "unit": "szt.", "value1": 12345.0 + n,
                                "category": 1, "group": 10} for k in range(5)]})
    return {"company": {"nip": "779-231-45-06"}, "products": products, "documents": docs}


def command(build, home, output, data_file):
    args = [build.program, "--home", build.path(home), "--today", TODAY, "--now", "08:30:00",
            "--auto", "--data", build.path(data_file)]
    return (["wine"] if build.wine else []) + args


def options_file(home, output):
    """The options an earlier run would have left: the week, every warehouse and group."""
    record = bytearray(1342)
    record[18:18 + 6] = b"HURTEX"
    path = output.encode("cp1250")
    record[39:39 + len(path)] = path
    for at in range(240, 1342, 2):
        record[at] = 1
    with open(os.path.join(home, "ExportZOLT.dat"), "wb") as f:
        f.write(bytes(record))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def log(home):
    path = os.path.join(home, "ExportZOLT.log")
    return read(path).decode("cp1250") if os.path.exists(path) else ""


def start(build, home, output, data_file):
    options_file(home, build.path(output))
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")
    return subprocess.Popen(command(build, home, output, data_file), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


def folder_files(folder):
    return {name: read(os.path.join(folder, name)) for name in os.listdir(folder)}


class ConcurrentExports:
    def test_two_exports_into_one_folder_never_mix_their_files(self):
        data = {}
        for tag in ("A", "B"):
            data[tag] = os.path.join(zolt.temp_folder(), "data-%s.json" % tag)
            with open(data[tag], "w", encoding="utf-8") as f:
                json.dump(data_set(tag, DOCUMENTS[self.build.kind]), f, ensure_ascii=False)
        # Each run's own files, from a run alone.
        expected = {}
        for tag in ("A", "B"):
            home, output = zolt.temp_folder(), zolt.temp_folder()
            p = start(self.build, home, output, data[tag])
            self.assertEqual(p.wait(timeout=300), 0)
            expected[tag] = folder_files(os.path.join(output, FOLDER))
            self.assertEqual(sorted(expected[tag]), sorted(FILES))
        self.assertNotEqual(expected["A"]["FAKT_POZ.TXT"], expected["B"]["FAKT_POZ.TXT"])

        outcomes = {"both told a summary": 0, "one refused": 0}

        def check(output, homes, codes):
            found = folder_files(os.path.join(output, FOLDER))
            # The six whole files of one run: no seventh file, no part, no mix.
            whose = {n: "".join(t for t in "AB" if expected[t].get(n) == b) or "neither's"
                     for n, b in found.items()}
            self.assertTrue(found in (expected["A"], expected["B"]), whose)
            told = {tag: log(homes[tag]) for tag in ("A", "B")}
            for tag, text in told.items():
                self.assertEqual(("EXPORT:" in text) + (BUSY in text), 1, text)
                # a refused run did not complete its export: exit code 5
                self.assertEqual(codes[tag], 5 if BUSY in text else 0, text)
            refused = [tag for tag in "AB" if BUSY in told[tag]]
            self.assertLessEqual(len(refused), 1)
            if refused:
                # The files are those of the run that told its summary.
                self.assertEqual(found, expected["B" if refused == ["A"] else "A"])
                outcomes["one refused"] += 1
            else:
                outcomes["both told a summary"] += 1

        for trial in range(TRIALS[self.build.kind]):
            with self.subTest(trial=trial, started="together"):
                output = zolt.temp_folder()
                homes = {tag: zolt.temp_folder() for tag in ("A", "B")}
                runs = {tag: start(self.build, homes[tag], output, data[tag]) for tag in ("A", "B")}
                codes = {tag: p.wait(timeout=300) for tag, p in runs.items()}
                check(output, homes, codes)

            # A run held still while it writes (the export folder has just appeared), and the
            # other one started and run to its end meanwhile.
            with self.subTest(trial=trial, started="while the first writes"):
                output = zolt.temp_folder()
                homes = {tag: zolt.temp_folder() for tag in ("A", "B")}
                first = start(self.build, homes["A"], output, data["A"])
                folder = os.path.join(output, FOLDER)
                while not os.path.isdir(folder) and first.poll() is None:
                    pass
                time.sleep(0.002 * (trial % 4))
                first.send_signal(signal.SIGSTOP)
                try:
                    second = start(self.build, homes["B"], output, data["B"])
                    codes = {"B": second.wait(timeout=300)}
                finally:
                    first.send_signal(signal.SIGCONT)
                codes["A"] = first.wait(timeout=300)
                check(output, homes, codes)
        print("\n[%s] %d trials: %s" % (self.build.kind, 2 * TRIALS[self.build.kind], outcomes))


zolt.for_each_build(ConcurrentExports, globals())

if __name__ == "__main__":
    unittest.main()
