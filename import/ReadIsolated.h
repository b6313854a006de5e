#pragma once

#include "import/StagedSource.h"
#include "import/sources/CsvSource.h"
#include "import/sources/Limits.h"

#include <QStringList>

#include <memory>

namespace orv::importing {

struct IsolationOptions {
    // Tables to read; empty: every table of the file.
    QStringList tables;
    // Column names from the first row (see Source::openTable).
    bool header = true;
    // Code page and delimiter of a text file; the other kinds ignore them.
    CsvSource::Options text;
    // The reader program; empty: orvelan-reader beside the running program.
    QString program;
    std::size_t memoryBytes = limits::kReaderMemoryBytes;
    int cpuSeconds = limits::kReaderCpuSeconds;
    int wallSeconds = limits::kReaderWallSeconds;
    std::size_t outputBytes = limits::kReaderOutputBytes;
};

struct IsolatedRead {
    // The staged tables, or null with a Czech message naming the file and
    // the cause in `error`.
    std::unique_ptr<StagedSource> source;
    QString error;
};

// Reads `file` in the separate reader process under the limits of
// `options`, so that a format library failing on a damaged or hostile file
// cannot take the program down with it.  Blocks until the reader ends.
IsolatedRead ReadIsolated(const QString& file, const IsolationOptions& options = {});

} // namespace orv::importing
