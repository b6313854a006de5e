#pragma once

#include "core/Messages.h"

#include <QString>

#include <optional>

namespace orv {

struct Session;

// Who owns a linked document; each owner kind has its own shared folder.
enum class DocumentOwner { Address = 1, Offer = 2 };

// The placeholder a stored link starts with when the file lies in the
// owner's shared document folder.
inline constexpr char16_t kSharedFolderPlaceholder[] = u"%SDILENA_SLOZKA%";

// True when `link` starts with the placeholder, in any letter case.
bool IsSharedFolderLink(const QString& link);

// The link stored for a file copied into the owner's shared folder.
QString SharedFolderLink(const QString& fileName);

// The owner's shared document folder, ending with "/": data folder +
// "Dokumenty/" + company + "/" + ID for an address, + "/Nabidky/" + ID for
// an offer.  Existing components are matched without regard to letter case,
// so folders made on another system keep working.
QString DocumentFolder(const Session& session, DocumentOwner owner, int ownerId);

// A placeholder link becomes the file in the owner's shared folder; any
// other link is returned unchanged.
QString ExpandDocumentLink(const Session& session, const QString& link, DocumentOwner owner, int ownerId);

// Copies `source` into `folder` (created when missing) under its own file
// name and returns the link to store, or nullopt after telling the user why
// not.  May ask whether to overwrite a file already there, so the caller
// must not hold a transaction open.
std::optional<QString> CopyDocumentToSharedFolder(MessagePort& port, const QString& source,
                                                  const QString& folder);

} // namespace orv
