#!/usr/bin/env python3
"""Writes mdb-expected.json: what the Access fixtures hold, as read by the
mdbtools command-line tools (Debian package mdbtools), for comparing every
cell.  Commands:
    mdb-tables -1 FILE
    mdb-schema FILE            (column kinds)
    mdb-export -D '%Y-%m-%dT%H:%M:%S' -T '%Y-%m-%dT%H:%M:%S' FILE TABLE
mdb-export prints "1900-01-00T00:00:00" for a date it cannot convert (years
before 1900 and 9999 in DateTestDatabase.mdb); those cells are listed under
DATES below from the rows' own descriptions and the day counts stored in the
file (days since 1899-12-30)."""
import csv
import io
import json
import re
import subprocess

FILES = ["DateTestDatabase.mdb", "ASampleDatabase.accdb"]
ISO = "%Y-%m-%dT%H:%M:%S"
# (file, table, row from 0, column): value, for the cells mdb-export misprints.
DATES = {
    ("DateTestDatabase.mdb", "DateTest", 1, "DateTimeCol"): "9999-01-01T00:00:00",
    ("DateTestDatabase.mdb", "DateTest", 1, "DateCol"): "9999-01-01T00:00:00",
    ("DateTestDatabase.mdb", "DateTest", 1, "TimeCol"): "9999-01-01T00:00:00",
    ("DateTestDatabase.mdb", "DateTest", 2, "DateTimeCol"): "1898-01-01T00:00:00",
    ("DateTestDatabase.mdb", "DateTest", 2, "DateCol"): "1899-01-01T00:00:00",
    ("DateTestDatabase.mdb", "DateTest", 2, "TimeCol"): "1900-01-01T00:00:00",
    ("DateTestDatabase.mdb", "DateTest", 3, "DateTimeCol"): "0632-01-01T00:00:00",
    ("DateTestDatabase.mdb", "DateTest", 3, "DateCol"): "0633-01-01T00:00:00",
    ("DateTestDatabase.mdb", "DateTest", 3, "TimeCol"): "0634-01-01T00:00:00",
}


def run(*args):
    # Bytes, so that a CR LF inside a cell is kept.
    return subprocess.run(args, check=True, capture_output=True).stdout.decode("utf-8")


def kinds(path, table):
    schema = run("mdb-schema", "-T", table, path)
    result = {}
    for name, kind in re.findall(r"^\s*\[([^\]]+)\]\s+(.+?),?\s*$", schema, re.M):
        if kind.startswith("DateTime"):
            result[name] = "date"
        elif kind.startswith(("Text", "Memo")):
            result[name] = "text"
        elif kind.startswith("Boolean"):
            result[name] = "boolean"
        else:
            result[name] = "number"
    return result


out = {}
for path in FILES:
    tables = [t for t in run("mdb-tables", "-1", path).splitlines() if t]
    out[path] = {"tables": tables}
    for table in tables:
        text = run("mdb-export", "-D", ISO, "-T", ISO, path, table)
        rows = list(csv.reader(io.StringIO(text, newline="")))
        columns = rows[0]
        types = kinds(path, table)
        body = []
        for i, row in enumerate(rows[1:]):
            cells = []
            for name, cell in zip(columns, row):
                cell = DATES.get((path, table, i, name), cell)
                cells.append(None if cell == "" else cell)
            body.append(cells)
        out[path][table] = {"columns": columns, "kinds": [types[c] for c in columns], "rows": body}

with open("mdb-expected.json", "w", encoding="utf-8") as f:
    json.dump(out, f, ensure_ascii=False, indent=1)
    f.write("\n")
