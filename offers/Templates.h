#pragma once

// Offer templates: a code, a name, a heading and the two texts an offer can
// take over with one choice.  The list, its deletion and the detail with its
// record lock; the windows only edit fields.

#include "core/Session.h"
#include "core/db/Query.h"
#include "offers/OfferCard.h"

#include <functional>
#include <optional>

namespace orv::offers {

// The template list's statement.
QString TemplatesSql(); // "SELECT * FROM NabSablony"

// The template whose Zkratka equals code, read without showing the list;
// nullopt when there is none (an empty code finds nothing).  Raises
// db::DbError.
std::optional<TemplateTexts> FindTemplate(db::Connection& agenda, const QString& code);
// The texts of the list's current row.
TemplateTexts TemplateOf(const db::Query& list);

// The detail "Detail šablony" as its window edits it.
struct TemplateCopy {
    QString Zkratka;
    QString Nazev;
    QString Nadpis;
    QString TextPred; // RTF
    QString TextZa;   // RTF
    // OK: false after its message keeps the detail open.
    std::function<bool(TemplateCopy&)> check;
};

class TemplateDetailView {
public:
    virtual ~TemplateDetailView() = default;
    // Shows the detail modally (OK disabled when readOnly); true on OK.  On
    // OK the window runs copy.check and stays open while it refuses.
    virtual bool exec(TemplateCopy& copy, bool readOnly) = 0;
};

// The template list picks a template (OK, Enter and a double click take
// it) or only maintains the templates.
enum class TemplateListMode { Browse, Pick };

// The code as it is stored: trimmed, upper case, at most 10 characters.
QString NormalTemplateCode(const QString& code);

// "Přidat" / "Opravit" of the template list: the detail with load, lock,
// checks and save; the list is moved to the saved row.  True when saved.
bool EditTemplate(Session& session, db::Query& list, bool isNew, TemplateDetailView& detail);

// "Vyjmout": deletes the current template without asking unless another
// workstation holds it open; the list moves to the neighbour.  True when
// deleted.
bool DeleteTemplate(Session& session, db::Query& list);

} // namespace orv::offers
