#include "pricelist/NamedSettings.h"

#include "core/Locks.h"
#include "core/db/Statements.h"
#include "pricelist/Items.h"

namespace orv::pricelist {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

qint64 currentId(const db::Query& q) {
    return q.isOpen() && !q.eof() ? q.field(QStringLiteral("ID")).toInt() : 0;
}

} // namespace

qint64 SaveNamedSetting(Session& session, int module, qint64 id, const QString& name,
                        const QStringList& lines) {
    QString content;
    for (const QString& line : lines)
        content += line + kCrLf;
    db::Params params;
    params.set(QStringLiteral("IDModulu"), module);
    params.set(QStringLiteral("Nazev"), name.left(kMaxSettingName));
    params.set(QStringLiteral("Konfigurace"), session.currentUser.konfigurace);
    params.set(QStringLiteral("Hodnota"), content);
    if (id > 0) {
        if (db::ExecuteStatement(
                session.agenda,
                QStringLiteral("UPDATE Filtry SET IDModulu = :IDModulu, Nazev = :Nazev, "
                               "Konfigurace = :Konfigurace, Hodnota = :Hodnota WHERE ID = ") +
                    QString::number(id),
                params, *session.port) <= 0)
            return -1;
        return id;
    }
    // The insert and the read of its key in one transaction: no other insert on this connection between.
    qint64 newId = -1;
    {
        db::Transaction tx(session.agenda);
        if (db::ExecuteStatement(session.agenda,
                                 QStringLiteral("INSERT INTO Filtry (IDModulu, Nazev, Konfigurace, Hodnota) "
                                                "VALUES (:IDModulu, :Nazev, :Konfigurace, :Hodnota)"),
                                 params, *session.port) > 0) {
            const db::ResultSet rs = session.agenda.select(QStringLiteral("SELECT @@IDENTITY"));
            newId = rs.rowCount ? rs.at(0, 0).toInt() : -1;
            if (newId > 0)
                tx.commit();
        }
    }
    return newId;
}

std::optional<QStringList> LoadNamedSetting(Session& session, qint64 id) {
    const db::ResultSet rs =
        session.agenda.select(QStringLiteral("SELECT * FROM Filtry WHERE ID = ") + QString::number(id));
    if (rs.rowCount == 0)
        return std::nullopt;
    QString content = rs.at(0, rs.indexOf(QStringLiteral("Hodnota"))).toString();
    // Every line ends with CR LF; the last one leaves no empty line behind.
    if (content.endsWith(kCrLf))
        content.chop(kCrLf.size());
    if (content.isEmpty())
        return QStringList();
    return content.split(kCrLf);
}

QString settingNameMissingText() {
    return QStringLiteral("Musíte zadat název.");
}

Outcome AskSettingName(Session& session, SettingNameView& view, bool rename, db::Query* list, QString* name) {
    MessagePort& port = *session.port;
    QString text;
    qint64 id = 0;
    if (rename) {
        if (!list || list->eof())
            return Outcome::Cancelled;
        text = list->field(QStringLiteral("Nazev")).toString();
        id = currentId(*list);
    }
    const auto check = [&port](const QString& typed) {
        if (typed.isEmpty()) {
            port.information(settingNameMissingText());
            return false;
        }
        return true;
    };
    for (;;) {
        if (!view.exec(text, check))
            return Outcome::Cancelled;
        if (check(text))
            break;
    }
    text = text.left(kMaxSettingName);
    if (name)
        *name = text;
    if (rename)
        db::ExecuteStatement(session.agenda,
                             QStringLiteral("UPDATE Filtry SET Nazev = :Nazev WHERE ID = ") +
                                 QString::number(id),
                             {{QStringLiteral("Nazev"), text}}, port);
    return Outcome::Saved;
}

NamedSettingChooser::NamedSettingChooser(Session& session, const NamedSettingViews& views, int module)
    : m_session(session), m_views(views),
      m_list(session.agenda,
             QStringLiteral("SELECT * FROM Filtry WHERE IDModulu = ") + QString::number(module)) {
    m_list.open();
    m_list.first();
}

NamedSettingChooser::Buttons NamedSettingChooser::buttons() const {
    const bool any = !m_list.isEmpty();
    return {any, any, any};
}

void NamedSettingChooser::rename() {
    if (!buttons().renameEnabled || !m_views.name)
        return;
    if (AskSettingName(m_session, *m_views.name, true, &m_list, nullptr) == Outcome::Saved)
        RefreshCurrentRecord(m_list);
}

void NamedSettingChooser::remove() {
    MessagePort& port = *m_session.port;
    if (!buttons().deleteEnabled)
        return;
    if (!port.question(QStringLiteral("Opravdu chcete vyjmout tento záznam ?")))
        return;
    if (RefreshCurrentRecord(m_list, port) != Outcome::Done)
        return;
    const qint64 neighbour = NeighbourId(m_list);
    db::ExecuteStatement(
        m_session.agenda,
        QStringLiteral("DELETE FROM Filtry WHERE ID = ") + QString::number(currentId(m_list)), {}, port);
    m_list.requery();
    if (!m_list.locate(neighbour))
        m_list.first();
}

Outcome ChooseNamedSetting(Session& session, const NamedSettingViews& views, int module,
                           ChosenSetting* chosen) {
    if (!views.chooser)
        return Outcome::Closed;
    NamedSettingChooser chooser(session, views, module);
    if (!views.chooser->exec(chooser) || chooser.settings().eof())
        return Outcome::Closed;
    if (chosen) {
        chosen->id = currentId(chooser.settings());
        chosen->name = chooser.settings().field(QStringLiteral("Nazev")).toString();
    }
    return Outcome::Chosen;
}

} // namespace orv::pricelist
