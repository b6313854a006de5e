#pragma once

#include "core/ProgramSettings.h"

#include <QByteArray>
#include <QString>

namespace orv::addressbook {

class AddressCard;

// --- The IČ ---------------------------------------------------------------

// The IČ as the register knows it: every space removed and left-padded with
// zeros to eight digits; empty when what remains is not one to eight digits.
QString NormaliseIco(const QString& typed);
// The eighth digit checks the first seven (weights 8..2, modulo 11).
bool IcoCheckDigitValid(const QString& eightDigits);

// --- The register's answer ------------------------------------------------

struct RegisterValues {
    QString nazev;
    QString ulice; // street line: street name and house number
    QString psc;
    QString misto;
    QString ico;
    QString dic;
};

struct ParsedAnswer {
    enum class Outcome { Found, NotFound, Unreadable };
    Outcome outcome = Outcome::Unreadable;
    RegisterValues values;
};

// The current interface: the subject as a JSON object (404 when unknown).
ParsedAnswer ParseRegisterJson(int httpStatus, const QByteArray& body);
// The older standard-data query: an XML document in UTF-8.
ParsedAnswer ParseRegisterXml(const QByteArray& body);

// The request for an eight-digit IČ.
QString RegisterRequestUrl(const RegisterService& service, const QString& ico);

// --- The request ----------------------------------------------------------

struct HttpAnswer {
    enum class Status { Answered, NoAnswer, TooLarge, Aborted };
    Status status = Status::NoAnswer;
    int httpStatus = 0;
    QByteArray body;
};

// One GET that waits for its answer at most timeoutMs, reads at most
// maxBytes and stops as soon as the process-wide abort request is set.
// The request needs the event loop to progress, so it runs a local one;
// the busy window shown meanwhile is modal, so the user can only reach its
// "<zrušit>".
HttpAnswer HttpGet(const QString& url, int timeoutMs, qint64 maxBytes);

// The register lookup of one IČ.
class TAres {
public:
    explicit TAres(RegisterService service = {});

    // True with the values filled; false with Error set.
    bool lookup(const QString& typedIco);

    QString Nazev;
    QString Ulice;
    QString Psc;
    QString Misto;
    QString ICO; // as the register returns it
    QString DIC;
    QString Error;

    bool aborted() const { return m_aborted; }
    // The IČ the last lookup asked for (eight digits); empty when refused.
    const QString& askedIco() const { return m_asked; }

    // A real answer is a few kilobytes; anything far larger is not one.
    static constexpr qint64 kMaxAnswerBytes = 1 << 20;

private:
    RegisterService m_service;
    QString m_asked;
    bool m_aborted = false;
};

QString RegisterConnectionFailedText();
QString RegisterInvalidIcoText(const QString& typed);

// --- Verification ---------------------------------------------------------

struct AddressLine {
    QString nazev;
    QString ulice;
    QString psc;
    QString misto;
    bool operator==(const AddressLine&) const = default;
    QString at(int i) const;
};

// The card's values beside the register's, for the verification dialog.
struct TAresOvereni {
    static constexpr int kFields = 4; // name, street line, postal code, town

    QString ico;
    AddressLine card;
    AddressLine registry;

    // Exact text comparison: case and spaces count.
    bool differs(int field) const { return card.at(field) != registry.at(field); }
};

// The dialog "Ověření dle registru ARES"; true for "Ano".
class AresVerificationView {
public:
    virtual ~AresVerificationView() = default;
    virtual bool exec(const TAresOvereni& verification) = 0;
};

// --- The card's commands ---------------------------------------------------

// Fills the card from the register: name, street, postal code, town, IČ and
// an empty DIČ.  A failure shows its message and leaves the typed IČ in the
// card.  True when the register answered.
bool FetchIntoCard(AddressCard& card, const QString& typedIco);
// Compares the card with the register and, after "Ano", takes the
// register's name, street, postal code and town.  True when the card changed.
bool VerifyCard(AddressCard& card, const QString& typedIco);

} // namespace orv::addressbook
