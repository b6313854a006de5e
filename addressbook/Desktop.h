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

// The web address opened for a text typed as "Internet": "http://" goes in
// front of a bare host ("www.firma.cz", "firma.cz:8080/eshop"); a text with
// a scheme keeps it only when it is http or https.  Surrounding spaces are
// dropped.  Empty for an empty text and for anything that is no web page:
// another scheme ("file:", "smb:", "mailto:"), spaces or control characters
// inside, no host.  An address in the shared database must not open files
// or programs of the workstation.
QString UrlToOpen(const QString& text);

// True when `address` is one plain e-mail address ("jmeno@firma.cz"): one
// "@" with text on both sides, no spaces or control characters, no leading
// "-", and none of the characters that would add recipients, headers or
// attachments to the message ("?", "&", ",", ";", "%", "#", "<", ">", …).
bool IsPlainMailAddress(const QString& address);

// Opens a web address (nothing for an empty one); anything else is refused
// with a message.
void OpenUrl(Desktop& desktop, MessagePort& port, const QString& text);
// Starts a new message to the address in the user's mail program; an
// address that is not one plain address is refused with a message.
void SendMailTo(Desktop& desktop, MessagePort& port, const QString& address);
// Opens the file of a resolved link with its program, or tells why not: a
// shared link leading out of its owner's folder and anything that is not a
// regular file are refused; a file outside the owner's folder, or one that
// may start a program (an executable bit, a desktop entry, a script), is
// shown with its real path and opened only when the user agrees.
void OpenDocumentFile(Desktop& desktop, MessagePort& port, const DocumentLinkTarget& target);

// True when opening the file may run a program rather than show a document.
bool MayRunAProgram(const QString& path);

} // namespace orv::addressbook
