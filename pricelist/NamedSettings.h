#pragma once

// Named settings (table Filtry): blocks of text lines a module keeps under a name the user chose, per
// module number (1: the price list print and export). Names need not be unique, rows of every profile
// are listed, and the rows have no record locks.

#include "core/Outcome.h"
#include "core/Session.h"
#include "core/db/Query.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orv::pricelist {

inline constexpr int kPriceListPrintModule = 1;
inline constexpr int kMaxSettingName = 50;

// Writes a new row (id 0) or the row id: module, name, the current user's profile and the lines, each
// ended by CR LF. The row's ID, -1 after the failure message.
qint64 SaveNamedSetting(Session& session, int module, qint64 id, const QString& name,
                        const QStringList& lines);
// The row's lines, nullopt when the row no longer exists.
std::optional<QStringList> LoadNamedSetting(Session& session, qint64 id);

// "Nastavení": the name field. OK calls check(name) and closes only when it returns true.
class SettingNameView {
public:
    virtual ~SettingNameView() = default;
    virtual bool exec(QString& name, const std::function<bool(const QString&)>& check) = 0;
};

class NamedSettingChooser;
// "Výběr nastavení": true when a row was chosen (OK, Enter or a double click while buttons().okEnabled).
class NamedSettingChooserView {
public:
    virtual ~NamedSettingChooserView() = default;
    virtual bool exec(NamedSettingChooser& chooser) = 0;
};

struct NamedSettingViews {
    NamedSettingChooserView* chooser = nullptr;
    SettingNameView* name = nullptr;
};

QString settingNameMissingText(); // "Musíte zadat název."

// Asks a name. In rename mode the field starts with the name of list's current row, and OK renames that
// row. Saved on OK (*name receives the text), Cancelled on Storno.
Outcome AskSettingName(Session& session, SettingNameView& view, bool rename, db::Query* list, QString* name);

// The logic of "Výběr nastavení".
class NamedSettingChooser {
public:
    NamedSettingChooser(Session& session, const NamedSettingViews& views, int module);

    db::Query& settings() { return m_list; }
    struct Buttons {
        bool okEnabled = false;
        bool renameEnabled = false; // "Opravit název"
        bool deleteEnabled = false; // "Vyjmout"
    };
    Buttons buttons() const;
    void rename();
    void remove();

private:
    Session& m_session;
    NamedSettingViews m_views;
    db::Query m_list;
};

struct ChosenSetting {
    qint64 id = 0;
    QString name;
};
// Chosen and *chosen on OK, Closed otherwise.
Outcome ChooseNamedSetting(Session& session, const NamedSettingViews& views, int module,
                           ChosenSetting* chosen);

} // namespace orv::pricelist
