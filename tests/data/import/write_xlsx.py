#!/usr/bin/env python3
"""Writes the workbook fixtures by hand: the zip with Python's zipfile, the
XML as plain text, so the files owe nothing to the reader under test."""
import zipfile

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
NS_R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = HEAD + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '</Types>')

ROOT_RELS = HEAD + (
    f'<Relationships xmlns="{PKG_REL}">'
    f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>')


def workbook(sheets, active=0, date1904=False):
    pr = '<workbookPr date1904="1"/>' if date1904 else '<workbookPr/>'
    items = "".join(f'<sheet name="{name}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                    for i, name in enumerate(sheets))
    return HEAD + (f'<workbook {NS} {NS_R}>{pr}'
                   f'<bookViews><workbookView activeTab="{active}"/></bookViews>'
                   f'<sheets>{items}</sheets></workbook>')


def workbook_rels(targets):
    # A target is a worksheet's path, or a (kind, path) pair for other sheets.
    targets = [t if isinstance(t, tuple) else ("worksheet", t) for t in targets]
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{REL}/{kind}" Target="{t}"/>'
                   for i, (kind, t) in enumerate(targets))
    n = len(targets)
    rels += f'<Relationship Id="rId{n + 1}" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
    rels += f'<Relationship Id="rId{n + 2}" Type="{REL}/styles" Target="styles.xml"/>'
    return HEAD + f'<Relationships xmlns="{PKG_REL}">{rels}</Relationships>'


# Style 0 general, 1 built-in date (14), 2 custom "d.m.yyyy", 3 custom text
# with a quoted "d" that is no date.
STYLES = HEAD + (
    f'<styleSheet {NS}>'
    '<numFmts count="2"><numFmt numFmtId="164" formatCode="d\\.m\\.yyyy"/>'
    '<numFmt numFmtId="165" formatCode="0.00&quot; ks dod&quot;"/></numFmts>'
    '<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>'
    '<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>'
    '</styleSheet>')

STRINGS = ["Kód", "Název", "Cena", "Platí od", "Skladem",
           "Příliš žluťoučký kůň úpěl ďábelské ódy", "ěščřžýáíéúůďťňó ĚŠČŘŽÝÁÍÉÚŮĎŤŇÓ", "Úvod"]


def shared_strings():
    items = "".join(f"<si><t>{s}</t></si>" for s in STRINGS)
    # A rich-text string in runs, with a phonetic hint that is not its text.
    items += '<si><r><t>Tučná </t></r><r><t xml:space="preserve">část</t></r><rPh sb="0" eb="1"><t>X</t></rPh></si>'
    return HEAD + f'<sst {NS} count="{len(STRINGS) + 1}">{items}</sst>'


def sheet(rows):
    return HEAD + f'<worksheet {NS}><sheetData>{"".join(rows)}</sheetData></worksheet>'


INTRO = sheet(['<row r="1"><c r="A1" t="s"><v>7</v></c></row>'])

PRICES = sheet([
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>'
    '<c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c></row>',
    # A bar code stored as a number, a formula with its cached result, a
    # built-in date and a boolean.
    '<row r="2"><c r="A2"><v>8590000000012</v></c><c r="B2" t="s"><v>5</v></c>'
    '<c r="C2"><f>C3*2</f><v>249.9</v></c><c r="D2" s="1"><v>45292</v></c><c r="E2" t="b"><v>1</v></c></row>',
    # Row 3 left out; a gap in the columns; an inline string; a custom date
    # with a time; a number whose format quotes a "d".
    '<row r="4"><c r="A4" t="inlineStr"><is><t>ABC-ř</t></is></c><c r="C4" s="3"><v>124.95</v></c>'
    '<c r="D4" s="2"><v>45306.5</v></c></row>',
    '<row r="5"><c r="A5" t="s"><v>6</v></c><c r="B5" t="s"><v>8</v></c>'
    '<c r="C5" t="str"><f>A5&amp;""</f><v>vzorec</v></c><c r="E5" t="b"><v>0</v></c></row>',
])


def write(path, parts):
    # A fixed time stamp keeps the files the same on every run.
    with zipfile.ZipFile(path, "w") as z:
        for name, data in parts:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=9)


def base_parts(sheets, targets, sheet_parts, active=0, date1904=False, strings=None):
    return ([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("xl/workbook.xml", workbook(sheets, active, date1904)),
             ("xl/_rels/workbook.xml.rels", workbook_rels(targets)),
             ("xl/sharedStrings.xml", strings if strings is not None else shared_strings()),
             ("xl/styles.xml", STYLES)] + sheet_parts)


# The second sheet is the active one and is named by an absolute target.
write("workbook.xlsx", base_parts(
    ["Úvod", "Ceník"], ["worksheets/sheet1.xml", "/xl/worksheets/sheet2.xml"],
    [("xl/worksheets/sheet1.xml", INTRO), ("xl/worksheets/sheet2.xml", PRICES)], active=1))

# The 1904 date system: serial 0 is 1 January 1904.
write("date1904.xlsx", base_parts(
    ["List1"], ["worksheets/sheet1.xml"],
    [("xl/worksheets/sheet1.xml", sheet([
        '<row r="1"><c r="A1" t="s"><v>3</v></c></row>',
        '<row r="2"><c r="A2" s="2"><v>43830</v></c></row>']))], date1904=True))

# Hostile inputs.
# A sheet inflating from kilobytes to tens of megabytes.
bomb = HEAD + f'<worksheet {NS}><sheetData>' + " " * (40 * 1024 * 1024) + '</sheetData></worksheet>'
write("bomb.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"], [("xl/worksheets/sheet1.xml", bomb)]))

# Shared strings with nested entities that would grow without bound.
laughs = ('<?xml version="1.0"?>\n<!DOCTYPE sst [<!ENTITY a "hahahahahahahahahaha">'
          + "".join(f'<!ENTITY {chr(98 + i)} "{("&" + chr(97 + i) + ";") * 10}">' for i in range(8))
          + f']>\n<sst {NS}><si><t>&i;</t></si></sst>')
write("entities.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"],
                                  [("xl/worksheets/sheet1.xml", INTRO)], strings=laughs))

# A zip archive that holds no workbook.
write("notworkbook.xlsx", [("readme.txt", "Toto není sešit.\n")])

# A cell past the last column a sheet can have.
write("columns.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"], [("xl/worksheets/sheet1.xml", sheet([
    '<row r="1"><c r="A1" t="s"><v>0</v></c></row>',
    '<row r="2"><c r="XFE2"><v>1</v></c></row>']))]))

# Rows that go back up the sheet.
write("order.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"], [("xl/worksheets/sheet1.xml", sheet([
    '<row r="1"><c r="A1" t="s"><v>0</v></c></row>',
    '<row r="3"><c r="A3"><v>1</v></c></row>',
    '<row r="2"><c r="A2"><v>2</v></c></row>']))]))

# A shared string index the workbook does not have.
write("badindex.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"], [("xl/worksheets/sheet1.xml", sheet([
    '<row r="1"><c r="A1" t="s"><v>0</v></c></row>',
    '<row r="2"><c r="A2" t="s"><v>99</v></c></row>']))]))

# A bomb that lies: its directory states a small size, so only the bytes
# actually inflated can tell.
write("bomb-small-size.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"],
                                         [("xl/worksheets/sheet1.xml", bomb)]))
raw = bytearray(open("bomb-small-size.xlsx", "rb").read())
true_size = len(bomb.encode()).to_bytes(4, "little")
# Every header of the sheet states 4096 bytes instead (local header at +22,
# central directory entry at +24).
for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
    at = raw.find(signature)
    while at >= 0:
        if raw[at + offset:at + offset + 4] == true_size:
            raw[at + offset:at + offset + 4] = (4096).to_bytes(4, "little")
        at = raw.find(signature, at + 4)
open("bomb-small-size.xlsx", "wb").write(raw)

# A sheet whose tags do not match.
write("badxml.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"], [("xl/worksheets/sheet1.xml", HEAD + (
    f'<worksheet {NS}><sheetData>\n<row r="1"><c r="A1" t="s"><v>0</v></c>\n</sheetData></worksheet>'))]))

# A sheet whose packed bytes are no deflate stream at all.
write("corrupt.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"], [("xl/worksheets/sheet1.xml", INTRO)]))
with zipfile.ZipFile("corrupt.xlsx") as z:
    entry = z.getinfo("xl/worksheets/sheet1.xml")
raw = bytearray(open("corrupt.xlsx", "rb").read())
start = entry.header_offset + 30 + len(entry.filename.encode()) + len(entry.extra)
raw[start:start + entry.compress_size] = b"\xff" * entry.compress_size
open("corrupt.xlsx", "wb").write(raw)

# A chart sheet among the worksheets: the tabs count it, the tables do not.
write("chartsheet.xlsx", base_parts(
    ["Graf", "Data", "Souhrn"],
    [("chartsheet", "chartsheets/sheet1.xml"), "worksheets/sheet1.xml", "worksheets/sheet2.xml"],
    [("xl/chartsheets/sheet1.xml", HEAD + f'<chartsheet {NS}/>'),
     ("xl/worksheets/sheet1.xml", INTRO), ("xl/worksheets/sheet2.xml", INTRO)], active=2))

# A cell one character past the ceiling of 1 MiB.
write("longcell.xlsx", base_parts(["List1"], ["worksheets/sheet1.xml"], [("xl/worksheets/sheet1.xml", sheet([
    '<row r="1"><c r="A1" t="s"><v>0</v></c></row>',
    '<row r="2"><c r="A2" t="inlineStr"><is><t>' + "x" * (1024 * 1024 + 1) + '</t></is></c></row>']))]))

# Catalogue numbers of the sample company with quantities, as a customer
# sends them: numbers stored as numbers, one as text, a decimal comma in a
# text cell, and a key the price list does not have.
def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


write("keys.xlsx", base_parts(["Objednávka"], ["worksheets/sheet1.xml"], [("xl/worksheets/sheet1.xml", sheet([
    f'<row r="1">{inline("A1", "Katalog")}{inline("B1", "Počet")}</row>',
    '<row r="2"><c r="A2"><v>101001</v></c><c r="B2"><v>3</v></c></row>',
    f'<row r="3">{inline("A3", "101002")}{inline("B3", "2,5")}</row>',
    '<row r="4"><c r="A4"><v>102001</v></c><c r="B4"><v>1</v></c></row>',
    f'<row r="5">{inline("A5", "X-NENI")}<c r="B5"><v>1</v></c></row>']))]))
