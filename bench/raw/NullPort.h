#pragma once

// The message port of the benchmarks: silent, errors to standard error,
// every question answered No.

#include "core/Messages.h"

#include <cstdio>

namespace orv::bench {

class NullPort : public MessagePort {
public:
    void information(const QString&) override {}
    void warning(const QString&) override {}
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    bool question(const QString&) override { return false; }
    void informationWindow(const QString&, const QStringList&) override {}
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}
};

} // namespace orv::bench
