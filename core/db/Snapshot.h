#pragma once

#include "core/db/Connection.h"

#include <QString>

#include <functional>

namespace orv::db {

// Called between the copy's steps with the pages copied so far and the
// file's page count; false stops the copy.
using SnapshotProgress = std::function<bool(int done, int total)>;

enum class SnapshotResult { Written, Stopped, Failed };

// Writes a consistent image of the open database `source` to the new file
// `target`, through the engine's online copy, while other workstations keep
// reading and writing: the copy runs inside one read transaction of the
// source, so every page comes from the same committed state (writers wait
// for it as for any reader).  A file mid-write is never copied byte by byte.
// On anything but Written the target is removed; *error tells why a copy
// failed.
SnapshotResult SnapshotDatabase(Connection& source, const QString& target, const SnapshotProgress& progress,
                                QString* error);

} // namespace orv::db
