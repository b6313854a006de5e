#!/usr/bin/env python3
"""Writes the OpenDocument spreadsheet fixtures by hand: the zip with
Python's zipfile, the XML as plain text."""
import zipfile

HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"')
MIME = "application/vnd.oasis.opendocument.spreadsheet"
MANIFEST = HEAD + (
    '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
    f'<manifest:file-entry manifest:full-path="/" manifest:media-type="{MIME}"/>'
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
    '<manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/>'
    '</manifest:manifest>')


def settings(active):
    return HEAD + (f'<office:document-settings {NS} office:version="1.2"><office:settings>'
                   '<config:config-item-set config:name="ooo:view-settings">'
                   '<config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>'
                   '<config:config-item config:name="ViewId" config:type="string">view1</config:config-item>'
                   f'<config:config-item config:name="ActiveTable" config:type="string">{active}</config:config-item>'
                   '</config:config-item-map-entry></config:config-item-map-indexed>'
                   '</config:config-item-set></office:settings></office:document-settings>')


def text(s):
    return f'<table:table-cell office:value-type="string"><text:p>{s}</text:p></table:table-cell>'


def empty(n=1):
    return f'<table:table-cell table:number-columns-repeated="{n}"/>' if n > 1 else '<table:table-cell/>'


def row(cells, repeat=1):
    attr = f' table:number-rows-repeated="{repeat}"' if repeat > 1 else ''
    return f'<table:table-row{attr}>{"".join(cells)}</table:table-row>'


def content(tables, head=HEAD):
    body = "".join(f'<table:table table:name="{name}">{"".join(rows)}</table:table>' for name, rows in tables)
    return head + (f'<office:document-content {NS} office:version="1.2"><office:body><office:spreadsheet>'
                   f'{body}</office:spreadsheet></office:body></office:document-content>')


def write(path, content_xml, active=None, mime=MIME):
    with zipfile.ZipFile(path, "w") as z:
        # The media type comes first and unpacked, as the format asks.
        info = zipfile.ZipInfo("mimetype", date_time=(2024, 1, 1, 0, 0, 0))
        z.writestr(info, mime, compress_type=zipfile.ZIP_STORED)
        parts = [("META-INF/manifest.xml", MANIFEST), ("content.xml", content_xml)]
        if active:
            parts.append(("settings.xml", settings(active)))
        for name, data in parts:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            z.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)


PRICES = [
    row([text("Kód"), text("Název"), text("Cena"), text("Platí od"), text("Skladem"), empty(1019)]),
    # A bar code stored as a number, a formula with its cached result shown
    # the Czech way, a date, a boolean.
    row(['<table:table-cell office:value-type="float" office:value="8590000000012"><text:p>8590000000012</text:p></table:table-cell>',
         text("Příliš žluťoučký kůň úpěl ďábelské ódy"),
         '<table:table-cell table:formula="of:=[.C4]*2" office:value-type="float" office:value="249.9"><text:p>249,9</text:p></table:table-cell>',
         '<table:table-cell office:value-type="date" office:date-value="2024-01-01"><text:p>1.1.2024</text:p></table:table-cell>',
         '<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>PRAVDA</text:p></table:table-cell>',
         empty(1019)]),
    row([empty(1024)]),
    # Kept spaces and a note that is not the cell's text; an empty cell; a
    # currency; a date with a time.
    row(['<table:table-cell office:value-type="string"><office:annotation><text:p>poznámka</text:p></office:annotation>'
         '<text:p>ABC<text:s text:c="2"/>ř</text:p></table:table-cell>',
         empty(),
         '<table:table-cell office:value-type="currency" office:currency="CZK" office:value="124.95"><text:p>124,95 Kč</text:p></table:table-cell>',
         '<table:table-cell office:value-type="date" office:date-value="2024-01-15T12:00:00"><text:p>15.1.2024 12:00</text:p></table:table-cell>',
         empty(1020)]),
    # The same row twice, a cell of two paragraphs.
    row([text("ěščřžýáíéúůďťňó ĚŠČŘŽÝÁÍÉÚŮĎŤŇÓ"),
         '<table:table-cell office:value-type="string"><text:p>první</text:p><text:p>druhý</text:p></table:table-cell>',
         empty(2),
         '<table:table-cell office:value-type="boolean" office:boolean-value="false"><text:p>NEPRAVDA</text:p></table:table-cell>'],
        repeat=2),
    # The empty rest of the sheet, as writers save it.
    row([empty(1024)], repeat=1048569),
]

write("sheets.ods", content([("Úvod", [row([text("Úvod")])]), ("Ceník", PRICES)]), active="Ceník")

# Hostile inputs.
laughs = ('<?xml version="1.0"?>\n<!DOCTYPE office:document-content [<!ENTITY a "hahahahahahahahahaha">'
          + "".join(f'<!ENTITY {chr(98 + i)} "{("&" + chr(97 + i) + ";") * 10}">' for i in range(8))
          + ']>\n')
write("entities.ods", content([("List1", [row([text("&i;")])])], head=laughs))
# A value repeated past the last column a sheet can have.
write("columns.ods", content([("List1", [
    row([text("Kód")]),
    row(['<table:table-cell table:number-columns-repeated="20000" office:value-type="float" office:value="1"/>'])])]))
# A text document: a zip with content.xml too, of another kind.
write("text.odt", content([("List1", [row([text("Dopis")])])]), mime="application/vnd.oasis.opendocument.text")
