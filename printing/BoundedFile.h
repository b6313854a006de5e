#pragma once

// Reading a file that shared data name (a report definition in the shared
// print folder, an item picture, a data file) so that whoever can write
// there cannot hang or exhaust the workstation: only a regular file is read
// (a FIFO or a device would block or never end), it is opened without
// waiting and without following a link as its last component, and its size
// is checked before anything is read.

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv::printing {

struct BoundedRead {
    std::optional<QByteArray> bytes;
    QString error; // Czech, naming the file; empty on success
};

BoundedRead ReadBoundedFile(const QString& path, qint64 maxBytes);

} // namespace orv::printing
