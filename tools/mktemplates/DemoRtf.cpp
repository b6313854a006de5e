#include "tools/mktemplates/DemoRtf.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace orv::demo {

QString rtfEscape(const QString& text) {
    QStringEncoder encode("windows-1250");
    QStringDecoder decode("windows-1250");
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += QLatin1Char('\\');
            out += ch;
        } else if (u == u'\n') {
            out += QStringLiteral("\\par\n");
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u >= 0x20 && u < 0x7f) {
            out += ch;
        } else {
            // A character that survives the round trip through code page 1250
            // is written as that byte; the rest as a Unicode escape with "?"
            // for readers that do not know \u.
            const QByteArray bytes = encode(QStringView(&ch, 1));
            const QString back = decode(bytes);
            if (bytes.size() == 1 && back.size() == 1 && back.at(0) == ch) {
                out += QStringLiteral("\\'%1").arg(static_cast<unsigned char>(bytes.at(0)), 2, 16,
                                                   QLatin1Char('0'));
            } else {
                out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
            }
        }
    }
    return out;
}

QString rtfDocument(const std::vector<RtfParagraph>& paragraphs) {
    QString out =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\n"
                       "\\viewkind4\\uc1\\pard\\f0\\fs20 ");
    for (const RtfParagraph& p : paragraphs) {
        // \b0 closes bold right after the text so it does not carry into later paragraphs.
        if (p.bold)
            out += QStringLiteral("\\b ") + rtfEscape(p.text) + QStringLiteral("\\b0");
        else
            out += rtfEscape(p.text);
        out += QStringLiteral("\\par\n");
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace orv::demo
