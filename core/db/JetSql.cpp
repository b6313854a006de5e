/*
 * Rewrites a statement by first splitting it into tokens and then gluing them back together,
 * replacing only word tokens. A token is a run of letters, digits, '_' and '@', a quoted literal,
 * a bracketed name, or any other single character, blanks included. Literals and bracketed names
 * pass through untouched, so a word inside them is never translated. Type names are replaced only
 * when the first two non-blank tokens are CREATE or ALTER followed by TABLE. @@IDENTITY and
 * True/False are replaced in every statement.
 */
#include "core/db/JetSql.h"

#include <QStringList>

namespace orv::db {

namespace {

enum class TokKind { Word, Literal, Other };

struct Token {
    TokKind kind;
    QString text;
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@'); }

QString singleQuoted(const QString& body) {
    QString out = body;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Both quote kinds come out as one single-quoted literal: "it's" has the body it's and
        // becomes 'it''s', and "a""b" becomes 'a"b'.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote inside is written twice.
            QString body;
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        body += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                body += sql[j++];
            }
            tokens.push_back({TokKind::Literal, singleQuoted(body)});
            // An unclosed quote runs to the end of the text. j is then n, so i passes n and the
            // loop stops, while the literal is still written closed.
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            // A bracketed name is one token up to its ']', or to the end of the text when none
            // follows, so its contents are never matched as words.
            int j = sql.indexOf(QLatin1Char(']'), i);
            if (j < 0)
                j = n - 1;
            tokens.push_back({TokKind::Other, sql.mid(i, j - i + 1)});
            i = j + 1;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            tokens.push_back({TokKind::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            tokens.push_back({TokKind::Other, QString(c)});
            ++i;
        }
    }
    return tokens;
}

bool is(const Token& t, const char* word) {
    return t.kind == TokKind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Index of the next token that is not white space, or tokens.size().
std::size_t nextSolid(const std::vector<Token>& tokens, std::size_t i) {
    // Blanks are one-character Other tokens, so at(0) always exists here; literals and bracketed
    // names count as solid.
    while (i < tokens.size() && tokens[i].kind == TokKind::Other && tokens[i].text.at(0).isSpace())
        ++i;
    return i;
}

} // namespace

QString translateJetSql(const QString& sql) {
    std::vector<Token> tokens = tokenize(sql);
    const std::size_t first = nextSolid(tokens, 0);
    const std::size_t second = nextSolid(tokens, first + 1);
    const bool ddl = first < tokens.size() && second < tokens.size() &&
                     (is(tokens[first], "CREATE") || is(tokens[first], "ALTER")) && is(tokens[second], "TABLE");

    QString out;
    out.reserve(sql.size() + 16);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind != TokKind::Word) {
            out += t.text;
            continue;
        }
        if (is(t, "@@IDENTITY")) {
            out += QLatin1String("last_insert_rowid()");
        } else if (is(t, "True")) {
            out += QLatin1Char('1');
        } else if (is(t, "False")) {
            out += QLatin1Char('0');
        } else if (ddl && is(t, "AUTOINCREMENT") && !out.trimmed().endsWith(QLatin1String("KEY"), Qt::CaseInsensitive)) {
            // "AUTOINCREMENT CONSTRAINT name PRIMARY KEY" or a bare AUTOINCREMENT/COUNTER.
            std::size_t j = nextSolid(tokens, i + 1);
            // Reached only when the output so far does not already end in KEY, so "x INTEGER
            // PRIMARY KEY AUTOINCREMENT" passes through unchanged. Otherwise "ID AUTOINCREMENT
            // CONSTRAINT pk PRIMARY KEY" becomes "ID INTEGER PRIMARY KEY AUTOINCREMENT", and i
            // jumps to the KEY token so the constraint is not written a second time. A CONSTRAINT
            // that is not followed by PRIMARY KEY is kept.
            if (j < tokens.size() && is(tokens[j], "CONSTRAINT")) {
                const std::size_t name = nextSolid(tokens, j + 1);
                const std::size_t primary = nextSolid(tokens, name + 1);
                const std::size_t key = nextSolid(tokens, primary + 1);
                // nextSolid never moves backward, so when key is inside the list, name and primary
                // are inside it too.
                if (key < tokens.size() && is(tokens[primary], "PRIMARY") && is(tokens[key], "KEY"))
                    i = key;
            }
            out += QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else if (ddl && is(t, "COUNTER")) {
            out += QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else if (ddl && (is(t, "STRING") || is(t, "VARCHAR") || is(t, "CHAR"))) {
            out += QLatin1String("TEXT");
        } else if (ddl && (is(t, "MEMO") || is(t, "LONGCHAR"))) {
            out += QLatin1String("LONGTEXT");
        } else if (ddl && (is(t, "YESNO") || is(t, "LOGICAL") || is(t, "BOOLEAN"))) {
            out += QLatin1String("BIT");
        } else if (ddl && (is(t, "LONG") || is(t, "INT"))) {
            out += QLatin1String("INTEGER");
        } else if (ddl && (is(t, "FLOAT") || is(t, "DOUBLE"))) {
            out += QLatin1String("DOUBLE");
        } else if (ddl && (is(t, "OLEOBJECT") || is(t, "LONGBINARY"))) {
            out += QLatin1String("BLOB");
        } else if (ddl && is(t, "WITH")) {
            const std::size_t j = nextSolid(tokens, i + 1);
            // "TEXT(50) WITH COMPRESSION," becomes "TEXT(50),": the blanks already written are
            // chopped, and i moves to the COMPRESSION token, which the loop's increment then steps
            // over.
            if (j < tokens.size() && (is(tokens[j], "COMPRESSION") || is(tokens[j], "COMP"))) {
                // Drop the clause together with the blank before it.
                while (!out.isEmpty() && out.back().isSpace())
                    out.chop(1);
                i = j;
            } else {
                out += t.text;
            }
        } else {
            out += t.text;
        }
    }
    return out;
}

} // namespace orv::db
