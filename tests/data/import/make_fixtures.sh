#!/bin/sh
# Rebuilds the import fixtures; each line is the command that made its file.
set -e
cd "$(dirname "$0")"
python3 write_csv.py                                      # utf8.csv utf8-bom.csv tab.txt comma.csv expected.json
python3 write_dbf.py                                      # *.dbf cpg852.cpg dbf-expected.json (incl. foxpro.dbf)
iconv -f UTF-8 -t WINDOWS-1250 utf8.csv > cp1250.csv
iconv -f UTF-8 -t CP852 utf8.csv > cp852.csv
printf 'Katalog;Popis\r\nT-12;Trubka 1/2" pozink\r\nT-34;Koleno 3/4"\r\n' > inch.csv
python3 write_xlsx.py                                     # every *.xlsx but the three below
head -c 700 workbook.xlsx > truncated.xlsx
: > empty.xlsx
printf 'Kód;Název\n1;Šroub\n' > notzip.xlsx
python3 write_ods.py                                      # sheets.ods entities.ods columns.ods text.odt
python3 mdb_expected.py                                   # mdb-expected.json (needs mdbtools; the .mdb/.accdb files are copied, not made)
