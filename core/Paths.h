#pragma once

#include <QString>

namespace orv {

// Trims spaces; an empty result stays empty; otherwise one final "/" is
// ensured.  Windows separators in stored folders become "/".
QString NormaliseFolder(const QString& text);

// The path of an existing file or folder named like `path` when its
// components differ only in letter case ("Global.mdb" for "Global.MDB",
// "res/0002.res" for "Res/0002.res").  Components that do not exist in any
// case are kept as written, so the result can be used to create them.
QString resolveCaseInsensitive(const QString& path);

// The file `name` inside `folder`, resolved without regard to letter case.
QString fileInFolder(const QString& folder, const QString& name);

// A name that can only mean a file directly inside some folder: not empty,
// not ".", no folder separator ("/" or "\\"), no "..", no control
// character.  Names read from shared data (report files, linked documents,
// pictures) pass this before they are joined to their folder.
bool IsPlainFileName(const QString& name);

// True when `path`, after resolving "." and ".." and following links, lies
// inside `folder`: a link planted in the folder that leads elsewhere (or
// nowhere) is outside.
bool isInsideFolder(const QString& folder, const QString& path);

} // namespace orv
