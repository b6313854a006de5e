#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orv::rtf::test {

inline const QString kCzech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");

inline QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(ORV_RTF_TEST_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return file.readAll();
}

inline QStringList blocks(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Character format of the first character of `text` in the document.
inline QTextCharFormat formatOf(const QTextDocument& doc, const QString& text) {
    const QTextCursor found = doc.find(text);
    if (found.isNull()) {
        ADD_FAILURE() << "text not found: " << text.toStdString();
        return {};
    }
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

inline QString family(const QTextCharFormat& f) {
    return f.fontFamilies().toStringList().value(0);
}

} // namespace orv::rtf::test
