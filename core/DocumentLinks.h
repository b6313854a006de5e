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
// other link is returned unchanged.  For showing a link; a file is opened
// or copied only through ResolveDocumentLink's checks.
QString ExpandDocumentLink(const Session& session, const QString& link, DocumentOwner owner, int ownerId);

// Why a shared link's name cannot be used ("" when it can): whoever writes
// into the shared database must not reach a workstation's files through a
// name such as "../../home/…".  Other links give "".
QString SharedLinkNameRefusal(const QString& link);

// A stored link resolved for opening or copying its file.
struct DocumentLinkTarget {
    QString path;        // the expanded link
    bool shared = false; // named through the placeholder
    // The real path the owner's folder must have (the data folder's real
    // path followed by the folder's own components, without the final "/");
    // empty when the data folder does not exist.
    QString ownerFolder;
    // Why the file may not be used: a shared link whose name is not a plain
    // file name, or whose file (really, after following links) lies outside
    // the owner's folder.  Empty otherwise, also when the file is missing.
    QString refusal;
};
DocumentLinkTarget ResolveDocumentLink(const Session& session, const QString& link, DocumentOwner owner,
                                       int ownerId);

// True when the file at `path` exists and its real parent folder is
// `realFolder` (a path as DocumentLinkTarget::ownerFolder gives it).
bool LiesDirectlyIn(const QString& realFolder, const QString& path);

// A file to copy into an owner's shared folder: one the user chose
// (anywhere), or one of the shared folder of another owner of the same kind
// (a card being copied), which must really lie there.
struct DocumentSource {
    QString path;
    int sharedOwnerId = 0; // that owner; 0 for a file the user chose
};

// Copies the source into the owner's shared folder (created when missing)
// under its own file name and returns the link to store, or nullopt after
// telling the user why not.  The folder must be what it claims to be (no
// link below the data folder leads elsewhere); the target is replaced whole
// or not at all and never written through a link.  May ask whether to
// overwrite a file already there, so the caller must not hold a transaction
// open.
std::optional<QString> CopyDocumentToSharedFolder(const Session& session, const DocumentSource& source,
                                                  DocumentOwner owner, int ownerId);

} // namespace orv
