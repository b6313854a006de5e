#!/usr/bin/env python3
# Writes the dBase fixtures byte by byte from the public description of the
# dBase III table layout (32-byte header, 32-byte field descriptors, 0x0D,
# fixed-width records each led by a deletion flag, 0x1A at the end), and the
# values they hold as JSON, so the tests compare each cell with what was written.
import datetime
import json
import struct

# The Czech letters of the Kamenický page; Python has no codec for it.
KAMENICKY = {
    "Č": 0x80, "é": 0x82, "ď": 0x83, "Ď": 0x85, "Ť": 0x86, "č": 0x87, "ě": 0x88,
    "Ě": 0x89, "Í": 0x8B, "Á": 0x8F, "É": 0x90, "ž": 0x91, "Ž": 0x92, "Ó": 0x95,
    "ů": 0x96, "Ú": 0x97, "ý": 0x98, "Š": 0x9B, "Ý": 0x9D, "Ř": 0x9E, "ť": 0x9F,
    "á": 0xA0, "í": 0xA1, "ó": 0xA2, "ú": 0xA3, "ň": 0xA4, "Ň": 0xA5, "Ů": 0xA6,
    "š": 0xA8, "ř": 0xA9,
}


def kamenicky(text):
    return bytes(KAMENICKY[c] if ord(c) >= 0x80 else ord(c) for c in text)


# name, type, width, decimals
FIELDS = [
    ("KATALOG", "C", 14, 0),
    ("POPIS", "C", 40, 0),
    ("CENA", "N", 10, 2),
    ("POCET", "F", 5, 0),
    ("SKLADEM", "L", 1, 0),
    ("DATUM", "D", 8, 0),
]

# (deleted, values); None is an empty cell, dates are ISO text.
RECORDS = [
    (False, ["A-100", "Šroubek M6 žlutý", 12.5, 3, True, "2024-03-15"]),
    (False, ["B-200", "Příliš žluťoučký kůň úpěl ďábelské ódy", 1234.0, None, False, None]),
    (True, ["X-999", "smazaný záznam", 1.0, 1, True, "2020-01-01"]),
    (False, ["8590000000012", "ĚŠČŘŽÝÁÍÉÚŮ ďťň", -0.99, 0, None, "1999-12-31"]),
    (False, [None, "  mezery vpředu", None, 7, None, None]),
]


def cell(kind, width, decimals, value, encode):
    if kind == "C":
        raw = encode(value or "")
        assert len(raw) <= width
        return raw + b" " * (width - len(raw))
    if kind in "NF":
        text = "" if value is None else f"{value:.{decimals}f}"
        return text.rjust(width).encode("ascii")
    if kind == "L":
        return b"?" if value is None else (b"T" if value else b"F")
    if kind == "D":
        return b" " * 8 if value is None else value.replace("-", "").encode("ascii")
    raise ValueError(kind)


def write(name, language, encode):
    record_length = 1 + sum(f[2] for f in FIELDS)
    header_length = 32 + 32 * len(FIELDS) + 1
    out = bytearray()
    out += struct.pack("<BBBBIHH", 0x03, 124, 12, 13, len(RECORDS), header_length, record_length)
    out += bytes(17) + bytes([language]) + bytes(2)
    for fname, kind, width, decimals in FIELDS:
        out += fname.encode("ascii").ljust(11, b"\0") + kind.encode("ascii")
        out += bytes(4) + bytes([width, decimals]) + bytes(14)
    out += b"\x0d"
    assert len(out) == header_length
    for deleted, values in RECORDS:
        out += b"*" if deleted else b" "
        for (fname, kind, width, decimals), value in zip(FIELDS, values):
            out += cell(kind, width, decimals, value, encode)
    out += b"\x1a"
    with open(name, "wb") as f:
        f.write(out)


write("cp1250.dbf", 0xC8, lambda s: s.encode("cp1250"))
write("cp852.dbf", 0x64, lambda s: s.encode("cp852"))
write("kamenicky.dbf", 0x68, kamenicky)
# No language byte: the code page comes from the .cpg file beside the table.
write("cpg852.dbf", 0x00, lambda s: s.encode("cp852"))
with open("cpg852.cpg", "w", encoding="ascii") as f:
    f.write("852\n")


# Visual FoxPro keeps some types in binary: I a 32-bit integer, Y a 64-bit
# count of ten-thousandths, B a double, T a Julian day and milliseconds since
# midnight; its header ends with a 263-byte area after the terminator.
FOX_FIELDS = [("KOD", "C", 10), ("ID", "I", 4), ("CENA", "Y", 8), ("VAHA", "B", 8), ("ZMENENO", "T", 8)]
FOX_RECORDS = [
    ["A-1", 42, 1234.5678, 0.125, "2024-03-15T10:30:00"],
    ["B-2", -7, -0.01, -2.5, None],
]


def fox_cell(kind, value):
    if kind == "I":
        return struct.pack("<i", value)
    if kind == "Y":
        return struct.pack("<q", round(value * 10000))
    if kind == "B":
        return struct.pack("<d", value)
    if kind == "T":
        if value is None:
            return bytes(8)
        when = datetime.datetime.fromisoformat(value)
        day = when.date().toordinal() + 1721425  # Julian day number
        ms = ((when.hour * 60 + when.minute) * 60 + when.second) * 1000
        return struct.pack("<ii", day, ms)
    return value.encode("cp1250").ljust(10)


def write_foxpro(name):
    record_length = 1 + sum(f[2] for f in FOX_FIELDS)
    header_length = 32 + 32 * len(FOX_FIELDS) + 1 + 263
    out = bytearray()
    out += struct.pack("<BBBBIHH", 0x30, 124, 12, 13, len(FOX_RECORDS), header_length, record_length)
    out += bytes(17) + bytes([0xC8]) + bytes(2)
    offset = 1
    for fname, kind, width in FOX_FIELDS:
        out += fname.encode("ascii").ljust(11, b"\0") + kind.encode("ascii")
        out += struct.pack("<I", offset) + bytes([width, 0]) + bytes(14)
        offset += width
    out += b"\x0d" + bytes(263)
    assert len(out) == header_length
    for values in FOX_RECORDS:
        out += b" "
        for (fname, kind, width), value in zip(FOX_FIELDS, values):
            out += fox_cell(kind, value)
    out += b"\x1a"
    with open(name, "wb") as f:
        f.write(out)


write_foxpro("foxpro.dbf")

with open("dbf-expected.json", "w", encoding="utf-8") as f:
    json.dump({
        "fields": [{"name": n, "type": t} for n, t, _, _ in FIELDS],
        "rows": [values for deleted, values in RECORDS if not deleted],
        "foxpro": {
            "fields": [{"name": n, "type": t} for n, t, _ in FOX_FIELDS],
            "rows": FOX_RECORDS,
        },
    }, f, ensure_ascii=False, indent=1)
