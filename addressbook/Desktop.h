#pragma once

#include "core/DocumentLinks.h"
#include "core/Messages.h"

#include <QString>

namespace orv::addressbook {

// What the desktop does for the address book: open a web or mail address
// and open a file with the program associated with it.  The program answers
// with the desktop's services; tests script it.
class Desktop {
public:
    virtual ~Desktop() = default;
    // False when nothing could open the address.
    virtual bool openUrl(const QString& url) = 0;
    // False when no program is associated with the file.
    virtual bool openFile(const QString& path) = 0;
};

// The address as it is handed to the desktop: "http://" goes in front only
// of a text with no scheme at all, so "https://…" and "mailto:…" stay as
// typed.  Surrounding spaces are dropped; an empty text stays empty.
QString UrlToOpen(const QString& text);

// Opens a web address (nothing for an empty one).
void OpenUrl(Desktop& desktop, const QString& text);
// Starts a new message to the address in the user's mail program.
void SendMailTo(Desktop& desktop, const QString& address);
// Opens the file of a resolved link with its program, or tells why not (a
// shared link leading out of its owner's folder is refused).
void OpenDocumentFile(Desktop& desktop, MessagePort& port, const DocumentLinkTarget& target);

} // namespace orv::addressbook
