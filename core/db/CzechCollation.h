#pragma once

#include <QString>

namespace orv::db {

// Czech alphabetical order, as a Czech user expects a list sorted by name:
// c < č < d, h < ch < i, r < ř < s, s < š < t, z < ž as letters of their own;
// á, é, ě, í, ó, ú, ů, ý, ď, ť, ň only break ties with the plain letter;
// letter case breaks the remaining ties (lower case first); spaces and
// punctuation before digits before letters.  Installed on every connection
// as the collation "CZ" ("ORDER BY Popis COLLATE CZ").  Works on UTF-8 bytes
// without building strings, so a sort of 100 000 rows stays fast.
int compareCzech(const char* a, int lengthA, const char* b, int lengthB);
int compareCzech(const QString& a, const QString& b);

} // namespace orv::db
