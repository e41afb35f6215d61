"""The six export files as the module writes them: names, header lines, columns in order, how
each column is quoted, the longest text its row field holds, and what form its text has.

The table follows the module's own definitions: the header lines and the order of the fields
in each line (files/export_formats.*), the row fields and their widths (collect/rows.h), and the
fields whose quotes the row builders double (QuoteForCsv in collect/ and files/writer.cpp). The
end-to-end test test_checker.py reads those sources and fails when this table no longer agrees."""

from collections import namedtuple

# How a column stands in its line.
PLAIN = "plain"      # no quotes around it
QUOTED = "quoted"    # between quotes; an inner quote is written as it stands (not doubled)
DOUBLED = "doubled"  # between quotes; an inner quote is written twice

# What a column's text is (checked by fields.py).
TEXT = "text"
PRODUCT_ID = "product id"    # "%03d%06d" of warehouse and product number
CUSTOMER_ID = "customer id"  # "%06d" of the customer number
LINE_NUMBER = "line number"  # "%04d" of the line's position in its document
QUANTITY = "quantity"        # three decimals
VALUE = "value"              # two decimals
STOCK = "stock"              # three decimals, or "0.0" for an unknown product
DATE = "date"                # DD-MM-YYYY
POSTAL_CODE = "postal code"  # NN-NNN or empty
NIP = "nip"                  # a tax number without "-"
EMPTY = "empty"              # always empty
PRODUCER = "producer"        # always Borvik

# name: column name in the header; field: the row field it is written from; width: the longest
# text the field holds (characters; one byte each in Windows-1250), counted as in the file, so a
# doubled quote counts twice, as it does in the row.
Column = namedtuple("Column", "name field kind quoting width")
FileFormat = namedtuple("FileFormat", "name row columns")

PRODUKTY = FileFormat("PRODUKTY.TXT", "ProductRow", [
    Column("IdProduktu", "ProductId", PRODUCT_ID, DOUBLED, 50),
    Column("NazwaProduktu", "Name", TEXT, DOUBLED, 100),
    Column("EAN", "Ean", TEXT, DOUBLED, 14),
])
ODBIORCY = FileFormat("ODBIORCY.TXT", "CustomerRow", [
    Column("IdOdbiorcy", "CustomerId", CUSTOMER_ID, QUOTED, 20),
    Column("Nazwa", "Name", TEXT, DOUBLED, 255),
    Column("Adres", "Address", TEXT, DOUBLED, 100),
    Column("Miasto", "City", TEXT, DOUBLED, 50),
    Column("Kod", "PostalCode", POSTAL_CODE, QUOTED, 10),
    Column("NIP", "Nip", NIP, QUOTED, 50),
])
FAKT_NAG = FileFormat("FAKT_NAG.TXT", "InvoiceHeaderRow", [
    Column("NumerFaktury", "DocumentNumber", TEXT, QUOTED, 50),
    Column("IdOdbiorcy", "CustomerId", CUSTOMER_ID, QUOTED, 20),
    Column("DataWystawienia", "IssueDate", DATE, QUOTED, 10),
    Column("NumerFakturyK", "DocumentNumber2", TEXT, QUOTED, 50),
    # The row field has room for 58; the builder copies at most 50 characters of the seller.
    Column("Sprzedawca", "Seller", TEXT, QUOTED, 50),
])
FAKT_POZ = FileFormat("FAKT_POZ.TXT", "InvoiceLineRow", [
    Column("NrPozycji", "LineNumber", LINE_NUMBER, QUOTED, 20),
    Column("NumerFaktury", "DocumentNumber", TEXT, QUOTED, 50),
    Column("IdProduktu", "ProductId", PRODUCT_ID, QUOTED, 50),
    Column("Ilosc", "Quantity", QUANTITY, PLAIN, 20),
    Column("WartoscNettoPoUpuscie", "Value", VALUE, PLAIN, 20),
    Column("Jednostka", "Unit", TEXT, PLAIN, 50),
])
STANY = FileFormat("STANY.TXT", "StockRow", [
    Column("Data", "StockDate", DATE, QUOTED, 10),
    Column("IdProduktu", "ProductId", PRODUCT_ID, QUOTED, 50),
    Column("Stan", "Stock", STOCK, PLAIN, 20),
    Column("Jednostka", "Unit", TEXT, QUOTED, 50),
    Column("SymbolHali", "WarehouseSymbol", EMPTY, QUOTED, 50),
])
INFO = FileFormat("INFO.TXT", "InfoRecord", [
    Column("Symbol", "Symbol", TEXT, DOUBLED, 20),
    Column("NIP", "Nip", NIP, QUOTED, 31),
    Column("DataOd", "DateFrom", DATE, QUOTED, 10),
    Column("DataDo", "DateTo", DATE, QUOTED, 10),
    Column("Producent", None, PRODUCER, QUOTED, 6),
])

# In the order the module writes them.
FILES = [PRODUKTY, ODBIORCY, FAKT_NAG, FAKT_POZ, STANY, INFO]
# In the order the export summary lists them.
SUMMARY_ORDER = ["ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "PRODUKTY.TXT", "STANY.TXT",
                 "INFO.TXT"]

UNKNOWN_PRODUCT = "Nieznany towar"
UNKNOWN_STOCK = "0.0"
PRODUCER_NAME = "Borvik"


def header_line(file_format):
    return ";".join(c.name for c in file_format.columns)
