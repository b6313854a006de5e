#!/usr/bin/env python3
# Writes the delimited-text fixtures with Python's csv module and the values
# they hold as JSON, so the tests compare each cell with what the writer wrote.
import csv
import json

header = ["Katalog", "Popis", "Cena", "Poznámka"]
rows = [
    ["A-100", "Šroubek M6 žlutý", "12,50", ""],
    ["B-200", "Příliš žluťoučký kůň úpěl ďábelské ódy", "1 234,00", "sklad; regál 3, police \"B\""],
    ["C-300", "Víceřádkový\npopis položky", "0,99", "řádek 1\r\nřádek 2"],
    ["8590000000012", "Čárový kód jako text", "5", "tab\turčitě"],
    ["D-400", "ĚŠČŘŽÝÁÍÉÚŮ ďťň", "", "poslední"],
    ["  E-500 ", "mezery na okrajích ", "1", " "],
]

def write(name, encoding, delimiter):
    with open(name, "w", encoding=encoding, newline="") as f:
        w = csv.writer(f, delimiter=delimiter)
        w.writerow(header)
        w.writerows(rows)

write("utf8.csv", "utf-8", ";")
write("utf8-bom.csv", "utf-8-sig", ";")
write("tab.txt", "utf-8", "\t")
write("comma.csv", "utf-8", ",")

with open("expected.json", "w", encoding="utf-8") as f:
    json.dump({"header": header, "rows": rows}, f, ensure_ascii=False, indent=1)
