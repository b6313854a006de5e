#pragma once

// The temporary files of a process (the data files handed to the report
// program) live in a folder of that process alone.  A fixed folder shared
// by every user of the machine would let another local user create it
// first, then read or replace what is printed.

#include <QByteArray>
#include <QString>

namespace orv {

// The process's own temporary folder, ending with "/": made on first use
// with a unique name, mode 0700, owned by the user, under $XDG_RUNTIME_DIR
// when that is the user's private folder, otherwise under the system's
// temporary folder; removed with everything in it when the process ends.
// Empty when it cannot be made.
QString PrivateTempFolder();

// Writes `bytes` into a new file `path`, mode 0600.  The file must not exist
// yet: a file or link already there is an error, never written through.
// False with the reason (Czech) in `error`; a partly written file is removed.
bool WriteNewPrivateFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace orv
