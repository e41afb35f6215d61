#!/usr/bin/env python3
"""Generates a large host data set (the reference host's JSON) for the export benchmark.

The data looks like a wholesaler's sales: a few thousand customers and products, documents of
both families spread over a few months, products sold again and again, family 103 lines that
merge (pairing flags 0 and -1, and a few 1 and -2), lines the export leaves out, and a period
that leaves the first and last days of the documents outside.

The same arguments always give the same bytes. The JSON is written one document at a time, so a
million lines need no more memory than a few thousand.

Beside the data set a small "<data set>.meta.json" names what the run must type into the dialog
(period, warehouse and group selection, today's date) and counts what was generated; the
benchmark and the SQL peer read it.

The generator keeps to a few rules that make the data exportable by plain SQL as well (the peer
relies on them, and checks that both exports agree):
- every customer address holds at most one postal code, at most one street prefix, and no other
  "-";
- values are whole grosze (multiples of 100 ten-thousandths), so two decimals need no rounding;
- a line with the merge exclusion marker is the first line of its product, warehouse and pairing
  class in its document.
"""

import argparse
import datetime
import json
import os
import random
import sys

# ---- Word lists (every letter is one Mazovia holds) ------------------------------------------

PRODUCT_BASES = [
    "Mąka pszenna typ 450", "Mąka żytnia razowa", "Cukier biały kryształ",
    "Olej rzepakowy tłoczony na zimno", "Masło ekstra 82%", "Śmietana 18%", "Kiełbasa żywiecka",
    "Szynka wędzona", "Ser żółty Gouda", "Jogurt naturalny", "Kefir", "Twaróg półtłusty",
    "Chleb żytni", "Bułka pszenna", "Płatki owsiane górskie", "Kasza gryczana prażona",
    "Ryż długoziarnisty", "Makaron świderki", "Groszek zielony konserwowy", "Ogórki kiszone",
    "Kapusta kiszona", "Śledź w oleju", "Filet z łososia", "Pierogi ruskie", "Żurek śląski",
    "Barszcz czerwony", "Sok jabłkowy", "Woda mineralna gazowana", "Piwo jasne pełne",
    "Herbata czarna ekspresowa", "Kawa mielona", "Czekolada gorzka 70%", "Cukierki \"Krówka\"",
    "Wafle \"Grześki\"", "Proszek do prania", "Płyn do naczyń", "Mydło w płynie",
    "Ręcznik papierowy", "Papier toaletowy", "Zapałki", "Dżem truskawkowy", "Miód wielokwiatowy",
    "Jaja kurze świeże", "Pomidory w puszce", "Fasola Jaś", "Sól kamienna", "Ocet spirytusowy",
    "Koncentrat pomidorowy", "Musztarda sarepska", "Chrzan tarty",
]
PRODUCT_BRANDS = ["", " Łowicz", " Mlekovita", " Sokołów", " Tymbark", " Wawel", " Żywiec",
                  " \"Pod Dębem\"", " Ślężanka", " Krakus", " Społem"]
PRODUCT_SIZES = ["1 kg", "500 g", "250 g", "1 l", "0,5 l", "2 l", "200 g", "10 szt.",
                 "opak. 20 szt.", "100 g", "5 kg", "330 ml"]
# A few names run past the 100 characters the export keeps, with a quote near the cut.
LONG_SUFFIX = (" - opakowanie zbiorcze dla sieci handlowych, cena hurtowa, dostawa z magazynu"
               " \"Centrum\"")
UNITS = ["szt.", "szt.", "szt.", "kg", "l", "opak.", "kpl.", "karton"]

CUSTOMER_KINDS = ["Hurtownia", "Sklep spożywczy", "Delikatesy", "Market", "P.H.U.",
                  "Przedsiębiorstwo Handlowe", "Sklep \"Pod Lipą\"", "Piekarnia", "Zajazd",
                  "Bar mleczny", "Sklep 100% Polski", "Spółdzielnia \"Społem\""]
SURNAMES = [
    "Kowalski", "Nowak", "Wiśniewski", "Wójcik", "Kamiński", "Lewandowski", "Zieliński",
    "Szymański", "Woźniak", "Dąbrowski", "Kozłowski", "Jankowski", "Mazur", "Krawczyk",
    "Piotrowski", "Grabowski", "Pawłowski", "Michalski", "Król", "Wieczorek", "Jabłoński",
    "Wróbel", "Nowakowski", "Majewski", "Olszewski", "Stępień", "Malinowski", "Jaworski",
    "Adamczyk", "Dudek", "Nowicki", "Pawlak", "Górski", "Witkowski", "Walczak", "Sikora",
    "Baran", "Rutkowski", "Michalak", "Szewczyk", "Ostrowski", "Tomaszewski", "Pietrzak",
    "Zalewski", "Wróblewski", "Jasiński", "Marciniak", "Bąk", "Zawadzki", "Sadowski",
    "Jakubowski", "Duda", "Włodarczyk", "Chmielewski", "Borkowski", "Sokołowski", "Szczepański",
    "Sawicki", "Lis", "Kubiak", "Maciejewski", "Kucharski", "Kalinowski", "Wysocki", "Mazurek",
    "Kołodziej", "Czarnecki", "Konieczny", "Urbański", "Głowacki", "Żak", "Ćwikła", "Śliwa",
    "Łuczak", "Źrebiec",
]
CUSTOMER_SUFFIXES = ["", "", " Sp. z o.o.", " s.c.", " Sp.j.", " i Wspólnicy"]
CITIES = [
    "Warszawa", "Kraków", "Łódź", "Wrocław", "Poznań", "Gdańsk", "Szczecin", "Bydgoszcz",
    "Lublin", "Białystok", "Katowice", "Gdynia", "Częstochowa", "Radom", "Toruń", "Sosnowiec",
    "Kielce", "Rzeszów", "Gliwice", "Olsztyn", "Opole", "Gorzów Wielkopolski", "Zielona Góra",
    "Płock", "Elbląg", "Wałbrzych", "Włocławek", "Tarnów", "Koszalin", "Kalisz", "Legnica",
    "Grudziądz", "Słupsk", "Nowy Sącz", "Jelenia Góra", "Siedlce", "Konin", "Piła",
    "Piotrków Trybunalski", "Inowrocław", "Suwałki", "Gniezno", "Głogów", "Zamość", "Łomża",
    "Żory", "Przemyśl", "Ełk", "Świdnica", "Zgierz", "Łuków", "Śrem", "Żyrardów",
]
STREETS = [
    "Kwiatowa", "Polna", "Leśna", "Słoneczna", "Krótka", "Szkolna", "Ogrodowa", "Lipowa",
    "Brzozowa", "Łąkowa", "Kościuszki", "Mickiewicza", "Sienkiewicza", "Piłsudskiego",
    "Kościelna", "Źródlana", "Żeromskiego", "Wąska", "Długa", "Świętokrzyska", "Grunwaldzka",
    "Jana Pawła II", "Armii Krajowej", "3 Maja", "Ściegiennego",
]
ESTATES = ["Słoneczne", "Zielone", "Tysiąclecia", "Piastów", "Bohaterów", "Wschód"]
SELLERS = ["Jan Kowalski", "Zofia Wiśniewska", "Łukasz Dąbrowski", "Małgorzata Żak",
           "Grzegorz Ślusarczyk", "Anna Nowak", "Paweł Wójcik", "Agnieszka Kołodziej"]
# Category 3 is the one the data set leaves out; it is rare, as a leftover category would be.
CATEGORY_WEIGHTS = [(1, 30), (2, 25), (3, 4), (4, 15), (5, 10), (6, 8), (7, 5), (8, 3)]
EXCLUDED_CATEGORY = 3
GROUPS = 40                 # product groups 1..40; the run selects 1..39
YEAR_START = datetime.date(2024, 1, 1)
DAYS_SPANNED = 120          # documents are issued over these days
PERIOD_MARGIN = 10          # days at each end that lie outside the period


def js(text, cache={}):
    """JSON text of a string, cached: the word lists give few distinct texts."""
    out = cache.get(text)
    if out is None:
        out = json.dumps(text, ensure_ascii=False)
        cache[text] = out
    return out


def postal_code(rng):
    return "%02d-%03d" % (rng.randrange(100), rng.randrange(1000))


def ean13(body12):
    digits = [int(c) for c in body12]
    total = sum(d * (3 if i % 2 else 1) for i, d in enumerate(digits))
    return body12 + str((10 - total % 10) % 10)


def street_address(rng, limit):
    """One address in one of the forms a customer file holds, at most limit characters."""
    while True:
        city = rng.choice(CITIES)
        street = rng.choice(STREETS)
        number = rng.randrange(1, 200)
        form = rng.random()
        if form < 0.45:
            text = "ul. %s %d, %s %s" % (street, number, postal_code(rng), city)
        elif form < 0.60:
            text = "%s %s, al. %s %d" % (postal_code(rng), city, street, number)
        elif form < 0.75:
            text = "%s %d %s %s" % (street, number, postal_code(rng), city)
        elif form < 0.85:
            text = "os. %s %d/%d, %s %s" % (rng.choice(ESTATES), number, rng.randrange(1, 80),
                                            postal_code(rng), city)
        elif form < 0.95:
            text = "%s %s" % (postal_code(rng), city)
        else:
            text = city
        if len(text) <= limit:
            check_address(text)
            return text


def check_address(text):
    lowered = text.lower()
    prefixes = sum(lowered.count(p) for p in ("ul.", "os.", "al."))
    if prefixes > 1 or text.count("-") > 1:
        raise AssertionError("address breaks the generator's rules: " + text)


def nip(rng):
    d = "".join(str(rng.randrange(10)) for _ in range(10))
    return "%s-%s-%s-%s" % (d[0:3], d[3:6], d[6:8], d[8:10])


class Catalogue:
    """Customers and products: the host's own tables."""

    def __init__(self, rng, customers, products, warehouses):
        self.customer_numbers = list(range(1, customers + 1))
        # A few customer numbers appear on documents but not in the customer table, so the
        # export falls back to the name and address written on the document.
        self.missing_customers = set(rng.sample(self.customer_numbers,
                                                max(1, customers // 50)))
        self.customers = []
        for number in self.customer_numbers:
            if number in self.missing_customers:
                continue
            name = "%s %s%s" % (rng.choice(CUSTOMER_KINDS), rng.choice(SURNAMES),
                                rng.choice(CUSTOMER_SUFFIXES))
            address = street_address(rng, 55) if rng.random() > 0.03 else ""
            tax = rng.random()
            tax_text = ("PL " + nip(rng)) if tax < 0.2 else (nip(rng) if tax < 0.95 else "")
            self.customers.append((number, name, address, tax_text))
        self.warehouses = warehouses
        self.products = []           # (number, warehouse, name, ean, unit, stock)
        self.product_units = {}
        self.known_pairs = []        # (product, warehouse) that the product table holds
        for number in range(1, products + 1):
            name = "%s%s %s" % (rng.choice(PRODUCT_BASES), rng.choice(PRODUCT_BRANDS),
                                rng.choice(PRODUCT_SIZES))
            if rng.random() < 0.01:
                name = (name + LONG_SUFFIX)[:120]
            ean = ean13("590%09d" % rng.randrange(10 ** 9)) if rng.random() > 0.05 else ""
            unit = rng.choice(UNITS)
            self.product_units[number] = unit
            # The last warehouse sells little (and the benchmark leaves it out of the run).
            main = range(1, warehouses) if warehouses > 2 else range(1, warehouses + 1)
            stocked = rng.sample(main, rng.randint(1, min(3, len(main))))
            if warehouses > 2 and rng.random() < 0.05:
                stocked.append(warehouses)
            stocked.sort()
            for warehouse in stocked:
                roll = rng.random()
                stock = (0 if roll < 0.05 else -rng.randrange(1, 5000) if roll < 0.08
                         else rng.randrange(1, 200000) * (1000 if rng.random() < 0.7 else 1))
                self.products.append((number, warehouse, name, ean, unit, stock))
                self.known_pairs.append((number, warehouse))

    def document_copy(self, customer):
        """Name, address and tax number as a document writes them: fixed per customer number, so
        that every document of one customer agrees where the export falls back to them."""
        rng = random.Random(customer * 7919 + 17)
        name = "%s %s" % (rng.choice(CUSTOMER_KINDS), rng.choice(SURNAMES))
        return name, street_address(rng, 50), nip(rng)


def write_catalogue(out, cat, company_nip):
    out.write('{\n"company": {"nip": %s},\n' % js(company_nip))
    out.write('"excluded_categories": [%d],\n' % EXCLUDED_CATEGORY)
    out.write('"customers": [\n')
    out.write(",\n".join('{"number": %d, "name": %s, "address": %s, "nip": %s}'
                         % (n, js(name), js(addr), js(tax))
                         for n, name, addr, tax in cat.customers))
    out.write('\n],\n"products": [\n')
    out.write(",\n".join('{"number": %d, "warehouse": %d, "name": %s, "ean": %s, "unit": %s,'
                         ' "stock": %d}' % (n, w, js(name), js(ean), js(unit), stock)
                         for n, w, name, ean, unit, stock in cat.products))
    out.write('\n],\n')


def pick_weighted(rng, table, total):
    roll = rng.random() * total
    for value, weight in table:
        roll -= weight
        if roll < 0:
            return value
    return table[-1][0]


class LineMaker:
    """Document lines: popular products sell far more often than the rest."""

    def __init__(self, rng, cat):
        self.rng = rng
        self.cat = cat
        self.category_total = sum(w for _, w in CATEGORY_WEIGHTS)
        self.pairs = cat.known_pairs

    def product_pair(self):
        rng = self.rng
        if rng.random() < 0.004:
            # Sold from a warehouse the product table does not hold: "Nieznany towar".
            return rng.randrange(1, len(self.cat.product_units) + 1), rng.randrange(
                1, self.cat.warehouses + 1)
        # Skewed choice: the square of a uniform number favours the front of the list.
        r = rng.random()
        return self.pairs[int(r * r * len(self.pairs))]

    def line(self, product, warehouse, family, pairing, no_merge):
        rng = self.rng
        roll = rng.random()
        if roll < 0.7:
            quantity = rng.randrange(1, 50) * 1000
        elif roll < 0.95:
            quantity = rng.randrange(1, 20000)
        elif roll < 0.99:
            quantity = -rng.randrange(1, 5) * 1000       # a return
        else:
            quantity = 0                                  # left out by the export
        unit_price = rng.randrange(50, 50000)             # grosze per unit
        value1 = quantity * unit_price // 1000 * 100      # whole grosze, ten-thousandths
        value2 = value1 * 123 // 10000 * 100              # the other form: with tax
        parts = ['"product": %d' % (0 if rng.random() < 0.003 else product),
                 '"warehouse": %d' % warehouse, '"quantity": %d' % quantity,
                 '"unit": %s' % js(self.cat.product_units.get(product, "szt.")),
                 '"value1": %d.0' % value1, '"value2": %d.0' % value2,
                 '"category": %d' % pick_weighted(rng, CATEGORY_WEIGHTS, self.category_total),
                 '"group": %d' % rng.randint(1, GROUPS)]
        if rng.random() < 0.015:
            parts.append('"excluded": true')
        if family == 103:
            if no_merge:
                parts.append('"no_merge": 1')
            if pairing:
                parts.append('"pairing": %d' % pairing)
        return "{" + ", ".join(parts) + "}"

    def lines(self, family, count):
        """The lines of one document: some repeat an earlier product of the document."""
        rng = self.rng
        out = []
        seen = []            # (product, warehouse, pairing of its first line) of this document
        opened = set()       # (product, warehouse, pairing class) already met
        for _ in range(count):
            if seen and rng.random() < 0.18:
                product, warehouse, first = rng.choice(seen)
                # Mostly the complementary flag (merges), sometimes the same (stays apart).
                pairing = ~first if rng.random() < 0.7 else first
            else:
                product, warehouse = self.product_pair()
                roll = rng.random()
                pairing = 0 if roll < 0.85 else -1 if roll < 0.95 else 1 if roll < 0.98 else -2
                seen.append((product, warehouse, pairing))
            if family != 103:
                pairing = 0
            klass = (product, warehouse, pairing if pairing >= 0 else ~pairing)
            no_merge = klass not in opened and rng.random() < 0.03
            opened.add(klass)
            out.append(self.line(product, warehouse, family, pairing, no_merge))
        return out


def generate(args, out):
    rng = random.Random(args.seed)
    cat = Catalogue(rng, args.customers, args.products, args.warehouses)
    company_nip = "521-000-12-34"
    write_catalogue(out, cat, company_nip)
    maker = LineMaker(rng, cat)
    out.write('"documents": [\n')
    lines_total = 0
    numbers = {103: 0, 811: 0}
    low = max(1, args.lines_per_document // 2)
    high = max(low, args.lines_per_document * 3 // 2)
    for index in range(args.documents):
        family = 811 if rng.random() < args.share_811 else 103
        numbers[family] += 1
        day = YEAR_START + datetime.timedelta(days=index * DAYS_SPANNED // args.documents)
        customer = rng.choice(cat.customer_numbers)
        if rng.random() < 0.0005:
            customer = 0                                  # a document without a customer
        first, second = (customer, 0) if rng.random() < 0.9 else (0, customer)
        name, address, tax = cat.document_copy(customer)
        if family == 103:
            number = "FV %d/%d" % (numbers[103], day.year)
            if rng.random() < 0.001:
                number = "FV \"K\" %d" % numbers[103]      # a quote in a document number
            number2 = ("K %d/%d" % (numbers[103], day.year)) if rng.random() < 0.3 else ""
        else:
            number = "PA %d/%d/H" % (numbers[811], day.year)
            number2 = ""
        count = rng.randint(low, high)
        lines_total += count
        lines = maker.lines(family, count)
        head = ['"family": %d' % family, '"number": %s' % js(number)]
        if number2:
            head.append('"number2": %s' % js(number2))
        head += ['"date": "%s"' % day.isoformat(), '"customer": %d' % first,
                 '"customer2": %d' % second, '"name": %s' % js(name),
                 '"address": %s' % js(address), '"nip": %s' % js(tax),
                 '"seller": %s' % js(rng.choice(SELLERS)),
                 '"value_mode": %s' % ("true" if rng.random() < 0.8 else "false")]
        out.write(("" if index == 0 else ",\n") + "{" + ", ".join(head) + ',\n "lines": [\n  '
                  + ",\n  ".join(lines) + "]}")
    out.write("\n]\n}\n")
    period_from = YEAR_START + datetime.timedelta(days=PERIOD_MARGIN)
    period_to = YEAR_START + datetime.timedelta(days=DAYS_SPANNED - 1 - PERIOD_MARGIN)
    return {
        "documents": args.documents, "lines": lines_total,
        "documents_103": numbers[103], "documents_811": numbers[811],
        "customers": len(cat.customers), "products": len(cat.products),
        "from": period_from.isoformat(), "to": period_to.isoformat(),
        "today": (period_to + datetime.timedelta(days=3)).isoformat(), "now": "12:00:00",
        "warehouses": "1-%d" % (args.warehouses - 1) if args.warehouses > 2 else "all",
        "groups": "1-%d" % (GROUPS - 1),
        "seed": args.seed,
        "parameters": {"documents": args.documents, "lines_per_document": args.lines_per_document,
                       "customers": args.customers, "products": args.products,
                       "warehouses": args.warehouses, "share_811": args.share_811},
    }


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--documents", type=int, default=1000)
    parser.add_argument("--lines-per-document", type=int, default=10,
                        help="mean; each document has between half and one and a half times as many")
    parser.add_argument("--customers", type=int, default=2000)
    parser.add_argument("--products", type=int, default=5000)
    parser.add_argument("--warehouses", type=int, default=5,
                        help="1..99; the run selects all but the last, which sells little")
    parser.add_argument("--share-811", type=float, default=0.35,
                        help="share of family 811 documents")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True, help="the data set to write (JSON)")
    args = parser.parse_args(argv)
    if not 1 <= args.warehouses <= 99:
        parser.error("--warehouses must be 1..99 (the selection has 100 entries)")
    if not 1 <= args.products <= 32767:
        parser.error("--products must be 1..32767 (product numbers are 16-bit)")
    if not 1 <= args.customers <= 999999:
        parser.error("--customers must be 1..999999 (customer identifiers have six digits)")
    if args.documents < 1 or args.lines_per_document < 1:
        parser.error("--documents and --lines-per-document must be positive")
    if args.lines_per_document * 3 // 2 > 4000:
        parser.error("--lines-per-document too large: a family 103 document holds 5000 slots")
    temp = args.out + ".part"
    with open(temp, "w", encoding="utf-8", newline="\n", buffering=1 << 20) as out:
        meta = generate(args, out)
    os.replace(temp, args.out)
    with open(args.out + ".meta.json", "w", encoding="utf-8") as f:
        json.dump(meta, f, indent=1)
        f.write("\n")
    print("%s: %d documents, %d lines" % (args.out, meta["documents"], meta["lines"]),
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
