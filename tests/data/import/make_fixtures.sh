#!/bin/sh
# Rebuilds the import fixtures; each line is the command that made its file.
set -e
cd "$(dirname "$0")"
python3 write_csv.py                                      # utf8.csv utf8-bom.csv tab.txt comma.csv expected.json
python3 write_dbf.py                                      # *.dbf cpg852.cpg dbf-expected.json (incl. foxpro.dbf)
iconv -f UTF-8 -t WINDOWS-1250 utf8.csv > cp1250.csv
iconv -f UTF-8 -t CP852 utf8.csv > cp852.csv
printf 'Katalog;Popis\r\nT-12;Trubka 1/2" pozink\r\nT-34;Koleno 3/4"\r\n' > inch.csv
