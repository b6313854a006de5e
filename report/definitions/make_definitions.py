#!/usr/bin/env python3
"""Writes the built-in report definitions (.FRX) of this folder.

The offer reports differ only in a few columns and bands, so they are made
from one description here; run it after changing a layout and commit the
files it writes.  The build copies the .FRX files into the program folder.
"""
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

HERE = Path(__file__).resolve().parent
W = 180  # content width of A4 with 15 mm margins

GREY = "#555555"
RULE = "#b0b0b0"
HEAD_FILL = "#e8ecf0"


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None or v is False:
            continue
        if v is True:
            v = "true"
        k = k.rstrip("_")
        out.append(f"{k}={quoteattr(str(v))}")
    return " ".join(out)


def text(x, y, w, h, content, **kw):
    return f"    <text {attrs(x=x, y=y, w=w, h=h, **kw)}>{escape(content)}</text>"


def obj(kind, x, y, w, h, **kw):
    return f"    <{kind} {attrs(x=x, y=y, w=w, h=h, **kw)}/>"


def band(type_, height, objects, **kw):
    body = "\n".join(objects)
    return f"  <band {attrs(type=type_, height=height, **kw)}>\n{body}\n  </band>"


def report(title, description, bands, font_size=9):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<report {attrs(title=title, font="DejaVu Sans", fontSize=font_size)}>\n'
        f"  <description>{escape(description)}</description>\n"
        '  <page width="210" height="297" marginLeft="15" marginTop="12" marginRight="15" marginBottom="12"/>\n'
        + "\n".join(bands)
        + "\n</report>\n"
    )


H = "mtHlavickaNab."


def offer_title():
    # Every field prints whole: the heading wraps and its band grows; the
    # address lines keep their grid and print smaller when a value is long.
    objs = [
        obj("picture", 0, 0, 50, 20, field=H + "Logo", align="left"),
        text(60, 0, 120, 10, f"[{H}Nadpis:u]", size=17, bold=True, align="right", stretch=True),
        text(60, 10, 120, 6, f"č. [{H}Doklad]", size=11, bold=True, align="right", wrap="false", shrink=True),
        # supplier
        text(0, 23, 85, 4, "Dodavatel", size=7, color=GREY),
        text(0, 27, 85, 5, f"[{H}DodNazev]", size=10, bold=True, shrink=True),
        text(0, 32, 85, 4.5, f"[{H}DodUlice]", shrink=True),
        text(0, 36.5, 85, 4.5, f"[{H}DodPSC] [{H}DodMisto]", shrink=True),
        text(0, 41, 85, 4.5, f"[{H}DodStat]", shrink=True),
        text(0, 46, 85, 4.5, f"IČO: [{H}DodICO]   DIČ: [{H}DodDIC]", size=8, shrink=True),
        text(0, 50.5, 85, 4.5, f"Tel.: [{H}DodTel]", size=8, visible=f"[{H}DodTel] <> ''", shrink=True),
        text(0, 55, 85, 4.5, f"[{H}DodEmail]", size=8, shrink=True),
        text(0, 59.5, 85, 4.5, f"[{H}DodWWW]", size=8, shrink=True),
        # customer
        obj("rect", 95, 23, 85, 41, lineWidth=0.3, color="#8090a0"),
        text(98, 24, 80, 4, "Odběratel", size=7, color=GREY),
        text(98, 28, 80, 5, f"[{H}AdrNazev]", size=10, bold=True, shrink=True),
        text(98, 33, 80, 4.5, f"[{H}AdrUlice]", shrink=True),
        text(98, 37.5, 80, 4.5, f"[{H}AdrPsc] [{H}AdrMisto]", shrink=True),
        text(98, 42, 80, 4.5, f"[{H}AdrStat]", shrink=True),
        text(98, 47, 80, 4.5, f"IČO: [{H}AdrICO]   DIČ: [{H}AdrDIC]", size=8,
             visible=f"[{H}AdrICO] <> '' or [{H}AdrDIC] <> ''", shrink=True),
        text(98, 51.5, 80, 9, f"Kontakt: [{H}AdrKontakt]", size=8, visible=f"[{H}AdrKontakt] <> ''",
             shrink=True),
        # dates and terms
        text(0, 67, 30, 4.5, "Datum vystavení:", size=8, color=GREY),
        text(30, 67, 30, 4.5, f"[{H}DatVystaveni]", size=8, shrink=True),
        text(0, 71.5, 30, 4.5, "Platnost do:", size=8, color=GREY),
        text(30, 71.5, 30, 4.5, f"[{H}DatPlatnosti]", size=8, shrink=True),
        text(95, 67, 30, 4.5, "Způsob platby:", size=8, color=GREY),
        text(125, 67, 55, 4.5, f"[{H}ZpPlatby]", size=8, shrink=True),
        text(95, 71.5, 30, 4.5, "Doprava:", size=8, color=GREY),
        text(125, 71.5, 55, 4.5, f"[{H}Doprava]", size=8, shrink=True),
        text(0, 77.5, W, 6, f"[{H}Popis]", size=11, bold=True, stretch=True),
    ]
    return [
        band("reportTitle", 84, objs, name="Hlavicka"),
        band("child", 4, [obj("richtext", 0, 0, W, 4, field=H + "TextPred", stretch=True)],
             name="TextPred", visible=f"[{H}TextPred] <> ''"),
        band("child", 3, [], name="Mezera"),
    ]


# Columns: (heading, x, width, content, align, extra)
def columns(kind):
    P = ""
    if kind == "discount":
        return [
            ("Popis", 0, 68, "[Popis]", "left"),
            ("Množství", 68, 15, "[PocetMJ:q]", "right"),
            ("MJ", 84, 9, "[MJ]", "left"),
            ("Cena/MJ bez DPH", 93, 21, "[PCBDPHMJ:n2]", "right"),
            ("Sleva", 114, 11, "[Sleva:q] %", "right", "[Sleva] <> 0"),
            ("DPH", 125, 10, "[SazbaDPH:q] %", "right"),
            ("Celkem bez DPH", 135, 22, "[PCBDPHPOL:n2]", "right"),
            ("Celkem s DPH", 157, 23, "[PCSDPHPOL:n2]", "right"),
        ]
    if kind == "plain":
        return [
            ("Popis", 0, 78, "[Popis]", "left"),
            ("Množství", 78, 16, "[PocetMJ:q]", "right"),
            ("MJ", 95, 9, "[MJ]", "left"),
            ("Cena/MJ bez DPH", 104, 22, "[PCBDPHMJ:n2]", "right"),
            ("DPH", 126, 10, "[SazbaDPH:q] %", "right"),
            ("Celkem bez DPH", 136, 21, "[PCBDPHPOL:n2]", "right"),
            ("Celkem s DPH", 157, 23, "[PCSDPHPOL:n2]", "right"),
        ]
    return [  # no prices
        ("Popis", 0, 140, "[Popis]", "left"),
        ("Množství", 140, 24, "[PocetMJ:q]", "right"),
        ("MJ", 166, 14, "[MJ]", "left"),
    ]


def offer_items(kind, notes, pictures):
    cols = columns(kind)
    head = []
    for c in cols:
        head.append(text(c[1], 0, c[2], 8, c[0], size=7, bold=True, align=c[4], valign="bottom",
                         padding=0.8))
    head.insert(0, obj("rect", 0, 0, W, 8, fill=HEAD_FILL, lineWidth=0))
    head.append(obj("line", 0, 8, W, 0, lineWidth=0.3))
    row = []
    for c in cols:
        extra = c[5] if len(c) > 5 else None
        # Texts wrap and the row grows; numbers stay on one line and print smaller when long.
        number = c[4] == "right"
        row.append(text(c[1], 0, c[2], 5, c[3], size=8, align=c[4], stretch=not number,
                        wrap="false" if number else "true", shrink=number, visible=extra, padding=0.8))
    # The rule above each item keeps a note under the item it belongs to.
    row.insert(0, obj("line", 0, 0, W, 0, lineWidth=0.1, color=RULE))
    bands = [
        band("columnHeader", 8, head, name="Zahlavi"),
        band("masterData", 5, row, name="Polozka", table="mtPolozkyNab",
             visible="not [Nadpisova] and not [Textova]"),
        band("child", 7, [text(0, 1.5, W, 5.5, "[Popis]", size=9, bold=True, stretch=True, padding=0.8),
                          obj("line", 0, 7, W, 0, lineWidth=0.2)],
             name="Nadpis", visible="[Nadpisova]", keepWithNext=True),
        band("child", 5, [text(0, 0, W, 5, "[Popis]", size=8, italic=True, stretch=True, padding=0.8)],
             name="TextovaPolozka", visible="[Textova]"),
    ]
    if notes:
        bands.append(band("child", 4, [text(4, 0, 120, 4, "[Poznamka]", size=7, italic=True, color=GREY,
                                            stretch=True, padding=0.8)],
                          name="Poznamka", visible="[Poznamka] <> '' and not [Nadpisova] and not [Textova]"))
    if pictures:
        bands.append(band("child", 32, [obj("picture", 4, 1, 40, 30, field="Obrazek", source="file")],
                          name="Obrazek", visible="[Obrazek] <> ''"))
    return bands


def offer_summary(discount):
    recap_cols = [("Sazba DPH", 60, 25), ("Základ", 85, 30), ("DPH", 115, 30), ("Celkem s DPH", 145, 35)]
    head = [text(0, 2, 60, 6, "Rekapitulace DPH", size=9, bold=True, valign="bottom", padding=0.8)]
    head += [text(x, 2, w, 6, t, size=7, bold=True, align="right", valign="bottom", padding=0.8)
             for t, x, w in recap_cols]
    head.append(obj("line", 60, 8, 120, 0, lineWidth=0.2))

    def recap_row(name, rate, base, vat, gross, visible):
        return band("summary", 5, [
            text(60, 0, 25, 5, rate, size=8, align="right", wrap="false", shrink=True, padding=0.8),
            text(85, 0, 30, 5, base, size=8, align="right", wrap="false", shrink=True, padding=0.8),
            text(115, 0, 30, 5, vat, size=8, align="right", wrap="false", shrink=True, padding=0.8),
            text(145, 0, 35, 5, gross, size=8, align="right", wrap="false", shrink=True, padding=0.8),
        ], name=name, visible=visible, keepWithNext=True)

    bands = [
        band("summary", 4, [], name="Odstup"),
        band("summary", 8, head, name="Rekapitulace", keepWithNext=True),
        recap_row("SazbaZakladni", f"[{H}ZaklSazbaDPH:q] %", f"[{H}ZakladDPHZakl:n2]", f"[{H}DPHZakl:n2]",
                  f"[{H}CelkemSDPHZakl:n2]", f"[{H}ZakladDPHZakl] <> 0 or [{H}CelkemSDPHZakl] <> 0"),
        recap_row("SazbaSnizena", f"[{H}SnizSazbaDPH:q] %", f"[{H}ZakladDPHSniz:n2]", f"[{H}DPHSniz:n2]",
                  f"[{H}CelkemSDPHSniz:n2]", f"[{H}ZakladDPHSniz] <> 0 or [{H}CelkemSDPHSniz] <> 0"),
        recap_row("SazbaNulova", "0 %", f"[{H}ZakladDPHNula:n2]", "0,00", f"[{H}ZakladDPHNula:n2]",
                  f"[{H}ZakladDPHNula] <> 0"),
    ]
    # Rows that may be absent are bands of their own, so no gap is left where they are hidden.
    bands.append(band("summary", 7, [
        obj("line", 60, 1, 120, 0, lineWidth=0.2),
        text(60, 2, 80, 5, "Celkem bez DPH", size=9, padding=0.5),
        text(140, 2, 40, 5, f"[{H}CelkemBDPH:n2] [{H}Mena]", size=9, align="right", wrap="false", shrink=True,
             padding=0.8),
    ], name="CelkemBezDPH", keepWithNext=True))
    if discount:
        bands.append(band("summary", 5, [
            text(60, 0, 80, 5, "Poskytnutá sleva bez DPH", size=8, color=GREY, padding=0.8),
            text(140, 0, 40, 5, f"[{H}CelkemVyseSlevyBDPH:n2] [{H}Mena]", size=8, color=GREY, align="right",
                 wrap="false", shrink=True, padding=0.8),
        ], name="Sleva", visible=f"[{H}CelkemVyseSlevyBDPH] <> 0", keepWithNext=True))
    bands.append(band("summary", 5, [
        text(60, 0, 80, 5, "Zaokrouhlení", size=8, color=GREY, padding=0.8),
        text(140, 0, 40, 5, f"[{H}Zaokrouhleno:n2] [{H}Mena]", size=8, color=GREY, align="right", wrap="false",
             shrink=True, padding=0.8),
    ], name="Zaokrouhleni", visible=f"[{H}Zaokrouhleno] <> 0", keepWithNext=True))
    bands.append(band("summary", 12, [
        obj("rect", 60, 1.5, 120, 9, fill=HEAD_FILL, lineWidth=0),
        text(60, 1.5, 58, 9, "Celkem k úhradě s DPH", size=11, bold=True, valign="middle", wrap="false",
             shrink=True, padding=1.5),
        text(118, 1.5, 62, 9, f"[{H}Celkem:n2] [{H}Mena]", size=12, bold=True, align="right", valign="middle",
             wrap="false", shrink=True, padding=1.5),
    ], name="CelkemSDPH"))
    bands.append(band("summary", 4, [obj("richtext", 0, 0, W, 4, field=H + "TextZa", stretch=True)],
                      name="TextZa", visible=f"[{H}TextZa] <> ''"))
    bands.append(band("summary", 12, [
        text(0, 5, 30, 5, "Vypracoval:", size=8, color=GREY),
        text(30, 5, 150, 5, f"[{H}KontaktVytvoril]", size=8, stretch=True),
    ], name="Vypracoval", visible=f"[{H}KontaktVytvoril] <> ''"))
    return bands


def page_footer(left):
    return band("pageFooter", 8, [
        obj("line", 0, 1, W, 0, lineWidth=0.2, color=RULE),
        text(0, 2, 120, 5, left, size=7, color=GREY, wrap="false", shrink=True),
        text(120, 2, 60, 5, "Strana [#page] / [#pages]", size=7, color=GREY, align="right", wrap="false"),
    ], name="Paticka")


OFFERS = [
    ("_NABKSP", "Nabídka standardní", "Nabídka s vyčíslením slevy a případnou poznámkou pod položkou",
     "discount", True, False),
    ("_NABKS", "Nabídka standardní bez poznámek", "Nabídka s vyčíslením slevy a skrytou poznámkou pod položkou",
     "discount", False, False),
    ("_NABKSPO", "Nabídka standardní s obrázky",
     "Nabídka s tiskem obrázků, které lze připojit k ceníkovým položkám", "discount", True, True),
    ("_NABKP", "Nabídka bez tisku slev", "Nabídka bez slevy a s případnou poznámkou pod položkou",
     "plain", True, False),
    ("_NABK", "Nabídka bez tisku slev a poznámek", "Nabídka bez slevy a skrytou poznámkou pod položkou",
     "plain", False, False),
    ("_NABKPC", "Nabídka bez cen položek",
     "Nabídka bez cen položek (tiskne se pouze celková cena nabídky)", "noprices", True, False),
    ("_NABKC", "Nabídka bez cen položek a poznámek",
     "Nabídka se skrytou poznámkou pod položkou a bez cen položek (tiskne se pouze celková cena nabídky)",
     "noprices", False, False),
]


def offer_report(name, title, description, kind, notes, pictures):
    bands = offer_title() + offer_items(kind, notes, pictures) + offer_summary(kind == "discount")
    bands.append(page_footer(f"[{H}DodNazev] · [{H}Nadpis] č. [{H}Doklad]"))
    return report(title, description, bands)


def offer_list():
    L = "mtSeznamNab."
    cols = [("Číslo", 0, 20, "[Doklad]", "left"), ("Vystaveno", 20, 19, "[DatVyst:d]", "left"),
            ("Odběratel", 39, 55, "[AdrNazev]", "left"), ("Popis", 94, 42, "[Popis]", "left"),
            ("Bez DPH", 136, 21, "[CelkemBDPH:n2]", "right"), ("S DPH", 157, 23, "[CelkemSDPH:n2]", "right")]
    head = [obj("rect", 0, 0, W, 7, fill=HEAD_FILL, lineWidth=0)]
    head += [text(x, 0, w, 7, t, size=7, bold=True, align=a, valign="bottom", padding=0.8) for t, x, w, _, a in cols]
    # Names and descriptions wrap rather than lose their end; numbers stay on one line.
    row = [text(x, 0, w, 5, c, size=8, align=a, wrap="true" if a == "left" else "false", stretch=a == "left",
                shrink=a == "right", padding=0.8) for _, x, w, c, a in cols]
    row.insert(0, obj("line", 0, 0, W, 0, lineWidth=0.1, color=RULE))
    bands = [
        band("reportTitle", 18, [
            text(0, 0, 120, 9, "Seznam nabídek", size=16, bold=True),
            text(0, 9, 110, 5, "[mtHlavNab.FaNazev]", size=9, shrink=True),
            text(110, 9, 70, 9, "Vytiskl: [mtHlavNab.Uzivatel]", size=8, color=GREY, align="right",
                 visible="[mtHlavNab.Uzivatel] <> ''", shrink=True),
        ], name="Nadpis"),
        band("columnHeader", 7, head, name="Zahlavi"),
        band("masterData", 5, row, name="Nabidka", table="mtSeznamNab"),
        band("summary", 14, [
            obj("line", 100, 1, 80, 0, lineWidth=0.3),
            text(60, 2, 76, 5, "Celkem ([count(mtSeznamNab)] nabídek)", size=8, bold=True, align="right", padding=0.8),
            text(136, 2, 21, 5, "[mtHlavNab.CelkemBDPH:n2]", size=8, bold=True, align="right", wrap="false",
                 shrink=True, padding=0.8),
            text(157, 2, 23, 5, "[mtHlavNab.CelkemSDPH:n2]", size=8, bold=True, align="right", wrap="false",
                 shrink=True, padding=0.8),
            text(136, 7, 44, 5, "v měně [mtHlavNab.SymbolMeny]", size=7, color=GREY, align="right", shrink=True),
        ], name="Soucty"),
        page_footer("[mtHlavNab.FaNazev] · Seznam nabídek"),
    ]
    return report("Seznam nabídek", "Seznam nabídek dle filtru", bands)


def address_list():
    cols = [("Název firmy", 0, 58, "[Nazev]"), ("Adresa", 58, 62, "[Ulice], [Psc] [Misto]"),
            ("IČO", 120, 18, "[ICO]"), ("Telefon", 138, 42, "[Telefon]")]
    head = [obj("rect", 0, 0, W, 7, fill=HEAD_FILL, lineWidth=0)]
    head += [text(x, 0, w, 7, t, size=7, bold=True, valign="bottom", padding=0.8) for t, x, w, _ in cols]
    row = [text(x, 0, w, 5, c, size=8, stretch=True, padding=0.8) for _, x, w, c in cols]
    row.insert(0, obj("line", 0, 0, W, 0, lineWidth=0.1, color=RULE))
    bands = [
        band("reportTitle", 14, [text(0, 0, W, 9, "Seznam adres", size=16, bold=True)], name="Nadpis"),
        band("columnHeader", 7, head, name="Zahlavi"),
        band("masterData", 5, row, name="Adresa", table="mtSeznamAdres"),
        band("summary", 8, [text(0, 2, W, 5, "Počet adres: [count(mtSeznamAdres)]", size=8, bold=True)],
             name="Pocet"),
        page_footer("Seznam adres"),
    ]
    return report("Seznam adresáře", "Jednořádkový seznam adres", bands)


def address_cards():
    def line(label, y, content, visible):
        return [text(4, y, 28, 4.5, label, size=7.5, color=GREY, visible=visible),
                text(32, y, 146, 4.5, content, size=8.5, visible=visible, shrink=True)]

    objs = [
        obj("rect", 0, 1, W, 47, lineWidth=0.3, color="#8090a0"),
        text(4, 2.5, 146, 6, "[Nazev]", size=11, bold=True, shrink=True),
        text(150, 3, 28, 5, "[CenHladina]", size=7.5, color=GREY, align="right", shrink=True),
    ]
    objs += line("Adresa", 9, "[Ulice], [Psc] [Misto], [Stat]", None)
    objs += line("IČO / DIČ", 13.5, "[ICO]  /  [DIC]", None)
    objs += line("Telefon / fax", 18, "[Telefon]  /  [Fax]", None)
    objs += line("E-mail", 22.5, "[Email]", None)
    objs += line("WWW", 27, "[WWW]", None)
    objs += line("EAN kód", 31.5, "[EANKod]", None)
    objs += [text(4, 36, 28, 4.5, "Poznámka", size=7.5, color=GREY),
             text(32, 36, 146, 10, "[Poznamka]", size=8, italic=True, stretch=True)]
    bands = [
        band("reportTitle", 14, [text(0, 0, W, 9, "Adresní karty", size=16, bold=True)], name="Nadpis"),
        band("masterData", 51, objs, name="Karta", table="mtSeznamAdres"),
        page_footer("Adresní karty"),
    ]
    return report("Adresní karty", "Detailní seznam adres", bands)


def main():
    for variant in OFFERS:
        (HERE / f"{variant[0]}.FRX").write_text(offer_report(*variant), encoding="utf-8")
    (HERE / "_NABSZ.FRX").write_text(offer_list(), encoding="utf-8")
    (HERE / "_ADRSZ.FRX").write_text(address_list(), encoding="utf-8")
    (HERE / "_ADRSZKT.FRX").write_text(address_cards(), encoding="utf-8")


if __name__ == "__main__":
    main()
