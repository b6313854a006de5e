/*
 * Builds the benchmark's sample company data. fillCompany opens an existing database file and,
 * inside one immediate transaction, inserts the stock items first and then each offer header
 * followed by its lines. Every varying text and price comes from one seeded generator, so the same
 * seed yields the same rows. A failing open, prepare, step or commit ends the process through
 * check, so no benchmark runs on a half-filled file.
 */
#pragma once
// A company database filled as a business would have it after years of
// work: price list items and offers with their items, Czech texts.  Written
// with bare sqlite3 in one transaction; only the setup of the benchmarks.
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace backupbench {

// SQLITE_DONE and SQLITE_ROW count as success, so the same check serves sqlite3_step; anything
// else prints the connection's message and exits with status 1.
inline void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The file must already hold the tables, since it is opened read-write without create. The row
// counts follow the arguments: 10 offers with 5 items each add 10 headers and 50 offer lines.
inline void fillCompany(const QString& file, int items, int offers, int itemsPerOffer, unsigned seed = 1) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    // A single transaction for all inserts avoids a commit per row, which would dominate the setup
    // time.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    static const char* const words[] = {"kabel",   "šroub",   "hmoždinka", "vypínač", "zásuvka",
                                        "trubka",  "žárovka", "čerpadlo",  "ventil",  "řemen",
                                        "těsnění", "příruba", "objímka",   "svorka"};
    static const char* const units[] = {"ks", "m", "bal", "kg"};
    sqlite3_stmt* st = nullptr;
    check(
        sqlite3_prepare_v2(db,
                           "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, TextMJ, NakCena, PrCenaBDPH, "
                           "PrCenaSDPH, SDPH, SazbaDPH, Zaok, Dostupnost, Identif, Poznamka) VALUES "
                           "(1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 21, 0, 'S', ?8, ?9)",
                           -1, &st, nullptr),
        db);
    unsigned r = seed;
    // A linear congruential step in unsigned arithmetic, where wrapping modulo 2^32 is well
    // defined; callers take it modulo 14, 1000 and so on.
    auto next = [&r] { return r = r * 1103515245u + 12345u; };
    for (int i = 0; i < items; ++i) {
        const std::string popis = std::string(words[next() % 14]) + ' ' + words[next() % 14] + " " +
                                  std::to_string(next() % 1000) + " mm, provedení " + std::to_string(i % 37);
        const std::string katalog = "K" + std::to_string(100000 + (next() % 900000));
        const double buy = (next() % 100000) / 100.0;
        sqlite3_bind_int(st, 1, 1 + i % 50);
        sqlite3_bind_text(st, 2, popis.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, katalog.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, units[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 5, buy);
        sqlite3_bind_double(st, 6, buy * 1.3);
        sqlite3_bind_double(st, 7, buy * 1.3 * 1.21);
        // Every fifth item (i = 0, 5, 10…) gets the identifier text and every seventh gets a note;
        // the rest get empty strings, not NULL.
        sqlite3_bind_text(st, 8, (i % 5) ? "" : "_AKCE_NOVINKA_", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, (i % 7) ? "" : "dodání do 14 dnů", -1, SQLITE_STATIC);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_stmt* head = nullptr;
    sqlite3_stmt* line = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO Nabidky (Doklad, Popis, AdrNazev, AdrCislo, IDStav, DatVystaveni, "
                             "DatPlatnosti, CelkemBDPH, Celkem, Zisk, VytvorID, Vytvoril, Zamek) VALUES "
                             "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, 'Jana Dvořáková', 0)",
                             -1, &head, nullptr),
          db);
    check(sqlite3_prepare_v2(
              db,
              "INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, MJ, PocetMJ, ProdCena, "
              "NakCena, PCBDPHMJ, PCSDPHMJ, PCBDPHPOL, PCSDPHPOL, SazbaDPH, SDPH, Sleva, Zaok, "
              "Nadpisova, Textova) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 21, 0, "
              "?13, 0, 0, 0)",
              -1, &line, nullptr),
          db);
    for (int o = 0; o < offers; ++o) {
        const std::string doklad = "NB" + std::to_string(10000 + o);
        const std::string firma =
            std::string("Stavebniny ") + words[next() % 14] + " s.r.o. č. " + std::to_string(o % 800);
        const double total = (next() % 10000000) / 100.0;
        sqlite3_bind_text(head, 1, doklad.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 2, "Nabídka materiálu na stavbu", -1, SQLITE_STATIC);
        sqlite3_bind_text(head, 3, firma.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(head, 4, 1 + o % 800);
        sqlite3_bind_int(head, 5, 1 + o % 7);
        // Issue and validity values stay 30 apart and cycle through 2000 consecutive numbers by
        // offer index.
        sqlite3_bind_double(head, 6, 43831.0 + o % 2000);
        sqlite3_bind_double(head, 7, 43861.0 + o % 2000);
        sqlite3_bind_double(head, 8, total);
        sqlite3_bind_double(head, 9, total * 1.21);
        sqlite3_bind_double(head, 10, total * 0.2);
        check(sqlite3_step(head), db);
        sqlite3_reset(head);
        // The rowid is read right after the header's step and before any line insert, so each
        // offer's lines point to their own header.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int k = 0; k < itemsPerOffer; ++k) {
            const std::string popis = std::string(words[next() % 14]) + ' ' + words[next() % 14] + " " +
                                      std::to_string(next() % 1000) + " mm";
            const std::string katalog = "K" + std::to_string(100000 + (next() % 900000));
            const double price = (next() % 100000) / 100.0;
            const double qty = 1 + next() % 50;
            sqlite3_bind_int64(line, 1, id);
            sqlite3_bind_int(line, 2, k + 1);
            sqlite3_bind_text(line, 3, popis.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 4, katalog.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 5, units[k % 4], -1, SQLITE_STATIC);
            sqlite3_bind_double(line, 6, qty);
            sqlite3_bind_double(line, 7, price);
            sqlite3_bind_double(line, 8, price * 0.8);
            sqlite3_bind_double(line, 9, price);
            sqlite3_bind_double(line, 10, price * 1.21);
            sqlite3_bind_double(line, 11, price * qty);
            sqlite3_bind_double(line, 12, price * qty * 1.21);
            // The discount cycles 0, 5, 10 by line position.
            sqlite3_bind_double(line, 13, (k % 3) * 5.0);
            check(sqlite3_step(line), db);
            sqlite3_reset(line);
        }
    }
    // Both statements are finalized before the connection closes, as sqlite3_close refuses while
    // prepared statements remain.
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace backupbench
