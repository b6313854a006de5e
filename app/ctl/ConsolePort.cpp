/*
 * Writes the logic's messages as prefixed UTF-8 lines, flushing after each so they show at once.
 * Warnings, errors and unanswered questions raise the problem count. A question succeeds only when
 * the port assumes Yes, and busy texts are shown once per distinct first line.
 */
#include "app/ctl/ConsolePort.h"

namespace orv::ctl {

void ConsolePort::write(const char* prefix, const QString& text) {
    std::fprintf(m_out, "%s%s\n", prefix, text.toUtf8().constData());
    std::fflush(m_out);
}

void ConsolePort::information(const QString& text) {
    write("", text);
}

void ConsolePort::warning(const QString& text) {
    ++m_problems;
    write("Upozornění: ", text);
}

void ConsolePort::error(const QString& text) {
    ++m_problems;
    write("Chyba: ", text);
}

bool ConsolePort::question(const QString& text) {
    if (m_assumeYes) {
        write("Otázka (odpověď Ano podle --yes): ", text);
        return true;
    }
    // Without --yes a question is both a refusal and a counted problem, so problems() rises along
    // with the false answer.
    ++m_problems;
    write("Chyba: program se nyní ptá a bez volby --yes nemůže odpovědět: ", text);
    return false;
}

void ConsolePort::informationWindow(const QString& heading, const QStringList& lines) {
    write("", heading);
    for (const QString& line : lines)
        write("  • ", line);
}

void ConsolePort::showBusy(const QString& text, bool) {
    // The busy text's first line says what is being done; show each once.
    const QString what = text.section(QLatin1Char('\n'), 0, 0);
    if (what != m_lastBusy) {
        m_lastBusy = what;
        write("", what + QStringLiteral("…"));
    }
}

} // namespace orv::ctl
