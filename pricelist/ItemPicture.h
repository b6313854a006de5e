#pragma once

// The picture store: one folder per company holding copies of item pictures. An item keeps only the
// file name (Zasoby.Obrazek, at most 30 characters); the card copies chosen files into the store.

#include "core/Messages.h"

#include <QString>

#include <optional>

namespace orv::pricelist {

inline constexpr int kPictureNameLength = 30;

// The file of a stored name inside the store, resolved without regard to letter case. Empty when the
// name is empty or is not a plain file name (a separator, "." or ".."), so a stored name can never
// reach outside the store.
QString PicturePath(const QString& folder, const QString& name);

// A file name as the store keeps it: names longer than 30 characters are cut to their first
// (30 - extension length) characters plus the extension.
QString StoredPictureName(const QString& fileName);

// "..." on the picture page: copies `source` into the store and returns the name to store on the
// item, or nullopt when nothing changes (the folder cannot be created, the user keeps an existing
// file, the copy fails; each after its message). An existing file is replaced whole or not at all.
// The store is written only inside `dataFolder` and is walked there one real folder at a time: a
// store elsewhere, a folder on the way or a file under the name that is a link planted in the share
// (or no plain file) is refused with a message naming it, and nothing is written through it.
std::optional<QString> StorePicture(const QString& folder, const QString& dataFolder, const QString& source,
                                    MessagePort& port);

// "x" on the picture page: after the question, the name is cleared. True when cleared.
bool ClearPicture(QString& obrazek, MessagePort& port);

enum class PictureState {
    None,    // no picture named
    Missing, // named, but the file is not in the store
    Present,
};
PictureState PictureStateOf(const QString& folder, const QString& name);

QString pictureMissingText(); // "Soubor s obrázkem nebyl na disku nalezen!"
// The text behind the label "Úložiště obrázků...".
QString pictureStoreText(const QString& folder);

} // namespace orv::pricelist
