#pragma once

#include "core/Messages.h"

#include <cstdio>

namespace orv::ctl {

// Messages of the logic written to standard error.  The tool never asks: a
// question is answered Yes only when --yes was given, otherwise it is
// reported and counted as a refusal.
class ConsolePort : public MessagePort {
public:
    explicit ConsolePort(bool assumeYes, std::FILE* out = stderr) : m_assumeYes(assumeYes), m_out(out) {}

    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;
    void informationWindow(const QString& heading, const QStringList& lines) override;
    void showBusy(const QString& text, bool abortable) override;
    void hideBusy() override {}

    int problems() const { return m_problems; }

private:
    void write(const char* prefix, const QString& text);
    bool m_assumeYes;
    std::FILE* m_out;
    int m_problems = 0;
    QString m_lastBusy;
};

} // namespace orv::ctl
