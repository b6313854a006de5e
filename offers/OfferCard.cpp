#include "offers/OfferCard.h"

#include "core/Users.h"
#include "core/db/Connection.h"
#include "pricelist/ItemCard.h"
#include "pricing/ItemCalc.h"
#include "pricing/PriceListItem.h"

#include <QCollator>
#include <QLocale>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orv::offers {

namespace {

const QCollator& czechCollator() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

QString allItemsLine() {
    return QStringLiteral(
        "• změna se dotkne VŠECH ceníkových položek (mimo uzamčených), bez ohledu na označení");
}

QString repriceLead() {
    return QStringLiteral(
        "• tato funkce zaktualizuje prodejní cenu na všech ceníkových položkách podle zadané "
        "cenové hladiny (vychází se ze současných cen v ceníku)\r\r");
}

double columnValue(const OfferItemRow& row, const QString& column) {
    const pricing::OfferItem& p = row.price;
    if (column == QLatin1String("NakCenaPol"))
        return p.NakCenaPol;
    if (column == QLatin1String("PCBDPHPOL"))
        return p.PCBDPHPOL;
    if (column == QLatin1String("PCSDPHPOL"))
        return p.PCSDPHPOL;
    if (column == QLatin1String("ZiskPol"))
        return p.ZiskPol;
    return 0;
}

} // namespace

QString BasicLevelText() {
    return QStringLiteral("<základní prodejní>");
}

QString LevelLine(const QString& level) {
    if (level.isEmpty())
        return QStringLiteral("• protože není zadána cenová hladina, bude na všechny ceníkové položky "
                              "dosazena zákl. prod. cena");
    return QStringLiteral("• na všechny ceníkové položky bude hromadně dosazena hladina \"") + level +
           QLatin1Char('"');
}

QString ItemKeyColumn(ItemKeyField field) {
    switch (field) {
    case ItemKeyField::BarCode:
        return QStringLiteral("BarCode");
    case ItemKeyField::PLU:
        return QStringLiteral("PLU");
    case ItemKeyField::Zkratka:
        return QStringLiteral("Zkratka");
    case ItemKeyField::Popis:
        return QStringLiteral("Popis");
    case ItemKeyField::Katalog:
        break;
    }
    return QStringLiteral("Katalog");
}

QString MarksLine(int marked) {
    if (marked > 0)
        return QStringLiteral("• funkce ovlivní pouze označené ceníkové položky v nabídce (aktuální počet "
                              "označených položek: ") +
               QString::number(marked) + QStringLiteral("), mimo uzamčených");
    return QStringLiteral(
        "• není označena žádná položka (označení je viditelné na levé straně seznamu), funkce "
        "tedy ovlivní všechny ceníkové položky v nabídce, mimo uzamčených");
}

OfferCard::OfferCard(OfferWorkingCopy& copy, OfferCardPanels& panels, MessagePort& port,
                     int programRoundingFlag)
    : m_copy(copy), m_panels(panels), m_port(port), m_roundingFlag(programRoundingFlag) {
    m_current = m_copy.items.empty() ? -1 : 0;
}

void OfferCard::setCurrent(int row) {
    const int n = static_cast<int>(m_copy.items.size());
    m_current = n == 0 ? -1 : std::clamp(row, 0, n - 1);
}

bool OfferCard::lessThan(const OfferItemRow& a, const OfferItemRow& b) const {
    switch (m_sort) {
    case ItemSortColumn::Popis:
        return czechCollator().compare(a.Popis, b.Popis) < 0;
    case ItemSortColumn::Katalog:
        return czechCollator().compare(a.Katalog, b.Katalog) < 0;
    case ItemSortColumn::Poradi:
        break;
    }
    return a.Poradi < b.Poradi;
}

bool OfferCard::equalValue(const OfferItemRow& a, const OfferItemRow& b) const {
    return !lessThan(a, b) && !lessThan(b, a);
}

void OfferCard::sortRows() {
    std::stable_sort(m_copy.items.begin(), m_copy.items.end(),
                     [this](const OfferItemRow& a, const OfferItemRow& b) { return lessThan(a, b); });
}

int OfferCard::placeRow(OfferItemRow row, int fromIndex) {
    auto& items = m_copy.items;
    if (fromIndex >= 0 && fromIndex < static_cast<int>(items.size()))
        items.erase(items.begin() + fromIndex);
    // Before every row with the same value: lower_bound finds the first of them.
    const auto at =
        std::lower_bound(items.begin(), items.end(), row,
                         [this](const OfferItemRow& a, const OfferItemRow& b) { return lessThan(a, b); });
    const int index = static_cast<int>(at - items.begin());
    items.insert(at, std::move(row));
    m_copy.renumber();
    return index;
}

void OfferCard::afterItemChange(int row) {
    m_copy.modified = true;
    m_copy.recalculateTotals();
    setCurrent(row);
}

bool OfferCard::addFreeItem() {
    ItemDialogData data;
    data.isNew = true;
    data.row = NewFreeItem(QString(), m_copy.rates.SazDPHZakl);
    data.row.Poradi = m_current >= 0 ? m_copy.items[m_current].Poradi + 1 : 1;
    data.levels.push_back({});
    if (!m_panels.editItem(data))
        return false;
    m_copy.rates.NabZaok = m_roundingFlag;
    afterItemChange(placeRow(std::move(data.row), -1));
    return true;
}

bool OfferCard::addPriceListItem(ItemDialogData data, bool showDialog) {
    data.isNew = true;
    data.row.Poradi = m_current >= 0 ? m_copy.items[m_current].Poradi + 1 : 1;
    if (showDialog && !m_panels.editItem(data))
        return false;
    const ItemLevelChoice& level = data.levels.empty() ? ItemLevelChoice{} : data.levels[data.level];
    data.row.CenHladina = level.code;
    m_copy.rates.NabZaok = m_roundingFlag;
    afterItemChange(placeRow(std::move(data.row), -1));
    return true;
}

bool OfferCard::addHeading(bool heading) {
    OfferItemRow row;
    row.Poradi = m_current >= 0 ? m_copy.items[m_current].Poradi + 1 : 1;
    row.price = pricing::OfferItem{};
    row.price.PocetMJ = 0;
    row.price.Nadpisova = heading;
    row.price.Textova = !heading;
    if (!m_panels.editHeading(row, heading))
        return false;
    if (heading)
        ++m_copy.headingCount;
    afterItemChange(placeRow(std::move(row), -1));
    return true;
}

namespace {

QString recordPrefix(int record) {
    return QStringLiteral("záznam č. ") + QString::number(record) + QStringLiteral(" - ");
}

} // namespace

bool OfferCard::addItemsByKeys(db::Connection& agenda, const TUser& user,
                               const std::vector<KeyedQuantity>& rows, ItemKeyField keyField) {
    if (!CheckAccess(user, Module::PriceList, Operation::OpenList, m_port))
        return false;

    // One pass over the key column instead of a query per record: the keys
    // wanted, then every stored key that is one of them with its item IDs.
    QSet<QString> wanted;
    for (const KeyedQuantity& r : rows) {
        const QString key = r.key.trimmed();
        if (!key.isEmpty())
            wanted.insert(key.toUpper());
    }
    QHash<QString, std::vector<qint64>> found;
    if (!wanted.isEmpty()) {
        const db::ResultSet rs = agenda.select(QStringLiteral("SELECT ID, ") + ItemKeyColumn(keyField) +
                                               QStringLiteral(" FROM Zasoby ORDER BY ID"));
        for (int i = 0; i < rs.rowCount; ++i) {
            const db::Field f = rs.at(i, 1);
            if (f.isNull())
                continue;
            const QString key = f.toString().toUpper();
            if (wanted.contains(key))
                found[key].push_back(rs.at(i, 0).toInt());
        }
    }

    QStringList problems;
    int added = 0;
    for (const KeyedQuantity& r : rows) {
        const QString key = r.key.trimmed();
        if (key.isEmpty()) {
            problems << recordPrefix(r.record) + QStringLiteral("spojovací klíč je prázdný");
            continue;
        }
        if (r.quantity <= 0) {
            problems << recordPrefix(r.record) + QStringLiteral("počet m.j. je nulový nebo záporný");
            continue;
        }
        const auto ids = found.constFind(key.toUpper());
        const std::size_t n = ids == found.constEnd() ? 0 : ids->size();
        std::optional<ItemDialogData> data;
        if (n == 1)
            data = PriceListItemDialogData(agenda, ids->front(), m_copy.currentLevel());
        if (n > 1) {
            problems << recordPrefix(r.record) + QStringLiteral("podle spojovacího klíče \"") + key +
                            QStringLiteral("\" bylo v ceníku nalezeno více položek");
            continue;
        }
        // An item deleted since the key column was read counts as not found.
        if (!data) {
            problems << recordPrefix(r.record) + QStringLiteral("podle spojovacího klíče \"") + key +
                            QStringLiteral("\" nebyla nalezena žádná položka v ceníku");
            continue;
        }
        addPriceListItem(std::move(*data), false);
        pricing::OfferItem& p = m_copy.items[m_current].price;
        p.PocetMJ = r.quantity;
        pricing::RecalculateItem(p, pricing::ItemCalcMode::FromSalePrice);
        ++added;
    }
    if (added > 0)
        m_copy.recalculateTotals();
    if (!problems.isEmpty()) {
        m_panels.showChanges();
        m_port.informationWindow(QStringLiteral("Upozornění - nebylo možné přidat tyto položky:"), problems);
    }
    return true;
}

bool OfferCard::editCurrent() {
    if (m_current < 0)
        return false;
    const OfferItemRow& old = m_copy.items[m_current];
    if (old.isHeadingOrText()) {
        OfferItemRow row = old;
        if (!m_panels.editHeading(row, old.price.Nadpisova))
            return false;
        // A heading carries no price, whatever the row held before.
        const bool heading = row.price.Nadpisova, text = row.price.Textova;
        row.price = pricing::OfferItem{};
        row.price.PocetMJ = 0;
        row.price.Nadpisova = heading;
        row.price.Textova = text;
        const int from = m_current;
        const int at = equalValue(row, old) ? (m_copy.items[from] = std::move(row), m_copy.renumber(), from)
                                            : placeRow(std::move(row), from);
        afterItemChange(at);
        return true;
    }
    ItemDialogData data;
    if (dialogDataFor) {
        data = dialogDataFor(old);
    } else {
        data.row = old;
        data.levels.push_back({});
    }
    data.isNew = false;
    pricing::OpenItemValues(data.row.price);
    if (!m_panels.editItem(data))
        return false;
    OfferItemRow row = std::move(data.row);
    const ItemLevelChoice& level = data.levels.empty() ? ItemLevelChoice{} : data.levels[data.level];
    row.CenHladina = level.code;
    m_copy.rates.NabZaok = m_roundingFlag;
    const int from = m_current;
    int at = from;
    if (equalValue(row, m_copy.items[from])) {
        // Unchanged sort value: the row keeps its place.
        m_copy.items[from] = std::move(row);
        m_copy.renumber();
    } else {
        at = placeRow(std::move(row), from);
    }
    afterItemChange(at);
    return true;
}

void OfferCard::removeCurrent() {
    if (m_current < 0)
        return;
    if (m_copy.items[m_current].price.Nadpisova)
        --m_copy.headingCount;
    m_copy.items.erase(m_copy.items.begin() + m_current);
    afterItemChange(m_current);
}

bool OfferCard::moveCurrent(int delta) {
    const int p = m_current;
    const int target = p + delta;
    if (p < 0 || target < 0 || target >= static_cast<int>(m_copy.items.size()))
        return false;
    m_copy.renumber();
    std::swap(m_copy.items[p].Poradi, m_copy.items[target].Poradi);
    std::swap(m_copy.items[p], m_copy.items[target]);
    m_sort = ItemSortColumn::Poradi;
    afterItemChange(target);
    return true;
}

bool OfferCard::sortBy(ItemSortColumn column) {
    if (m_copy.headingCount > 0 &&
        !m_port.question(QStringLiteral(
            "Doklad obsahuje tzv. nadpisové položky, novým setříděním sloupce pravděpodobně dojde ke ztátě "
            "pozic "
            "pořadí těchto položek. Opravdu chcete položky setřídit podle zvoleného sloupce?")))
        return false;
    const OfferItemRow* cur = m_current >= 0 ? &m_copy.items[m_current] : nullptr;
    const int curPoradi = cur ? cur->Poradi : 0;
    m_sort = column;
    sortRows();
    // The current row stays current: find it by the number it had.
    int at = -1;
    for (int i = 0; cur && i < static_cast<int>(m_copy.items.size()); ++i)
        if (m_copy.items[i].Poradi == curPoradi) {
            at = i;
            break;
        }
    const bool changed = [&] {
        for (int i = 0; i < static_cast<int>(m_copy.items.size()); ++i)
            if (m_copy.items[i].Poradi != i + 1)
                return true;
        return false;
    }();
    m_copy.renumber();
    if (changed)
        m_copy.modified = true;
    setCurrent(at);
    return true;
}

void OfferCard::toggleMark(int row) {
    if (row >= 0 && row < static_cast<int>(m_copy.items.size()))
        m_copy.items[row].marked = !m_copy.items[row].marked;
}

void OfferCard::markAll(bool on) {
    for (OfferItemRow& row : m_copy.items)
        row.marked = on;
}

std::vector<pricelist::BreakdownItem> OfferCard::breakdownItems() const {
    std::vector<pricelist::BreakdownItem> out;
    out.reserve(m_copy.items.size());
    for (const OfferItemRow& row : m_copy.items)
        out.push_back({row.Identif, row.price.PCBDPHPOL, row.price.PCSDPHPOL, row.price.NakCena,
                       row.price.PocetMJ, row.price.ZiskPol});
    return out;
}

void OfferCard::setMarks(const std::vector<bool>& flags) {
    for (std::size_t i = 0; i < m_copy.items.size(); ++i)
        m_copy.items[i].marked = i < flags.size() && flags[i];
}

int OfferCard::markedCount() const {
    return static_cast<int>(std::count_if(m_copy.items.begin(), m_copy.items.end(),
                                          [](const OfferItemRow& r) { return r.marked; }));
}

QString OfferCard::markedText() const {
    const int n = markedCount();
    if (n == 0)
        return QString();
    return QStringLiteral(" Označeno ") + QString::number(n) + QStringLiteral(" z ") +
           QString::number(m_copy.items.size()) + QLatin1Char(' ');
}

QString OfferCard::markedSum(const QString& column) const {
    if (!m_copy.sumMarked)
        return QString();
    // Summed as shown: each figure is already quantised to its decimals.
    long double sum = 0;
    for (const OfferItemRow& row : m_copy.items)
        if (row.marked)
            sum += columnValue(row, column);
    return FormatMoney(static_cast<double>(sum)) + QLatin1Char(' ');
}

void OfferCard::setItemLocks(bool value, bool allWhenNone) {
    const bool any = m_copy.anyMarked();
    if (!any && !allWhenNone) {
        if (m_current < 0)
            return;
        m_copy.items[m_current].IgnorHr = value;
    } else {
        for (OfferItemRow& row : m_copy.items)
            if (!any || row.marked)
                row.IgnorHr = value;
    }
    m_copy.modified = true;
}

void OfferCard::chooseAddress() {
    OfferHeader& h = m_copy.header;
    if (h.AdrCislo != 0) {
        if (!m_port.question(
                QStringLiteral("Opravdu chcete zrušit stávající adresu na dokladu a vybrat jinou ?")))
            return;
        h.AdrCislo = 0;
        h.AdrNazev.clear();
        h.AdrUlice.clear();
        h.AdrPsc.clear();
        h.AdrMisto.clear();
        h.AdrICO.clear();
        h.AdrDIC.clear();
        h.AdrKontakt.clear();
        m_copy.addressLevel.clear();
        m_copy.modified = true;
    }
    const std::optional<CardAddress> a = m_panels.pickAddress();
    if (!a)
        return;
    h.AdrCislo = a->id;
    h.AdrNazev = a->Nazev;
    h.AdrUlice = a->Ulice;
    h.AdrPsc = a->Psc;
    h.AdrMisto = a->Misto;
    h.AdrICO = a->ICO;
    h.AdrDIC = a->DIC;
    h.AdrKontakt = a->Kontakt;
    m_copy.addressLevel = a->CenHladina;
    m_copy.modified = true;
    m_panels.showChanges();
    if (!a->Zprava.trimmed().isEmpty())
        m_port.information(a->Nazev + QStringLiteral("\r\r") + a->Zprava.trimmed());
    if (h.CenHladAdr && !m_copy.items.empty() &&
        m_port.question(
            QStringLiteral("Došlo ke změně adresy, mohla se tedy změnit i cenová hladina dokladu - "
                           "chcete promítnout nastavenou cenovou hladinu do položek ?\r\r") +
            repriceLead() + LevelLine(m_copy.currentLevel()) + QStringLiteral("\r\r") + allItemsLine() +
            QStringLiteral("\r\r\rChcete tyto změny nyní provést ?")))
        m_panels.reprice(m_copy, false, true);
}

bool OfferCard::askRepriceAll(const QString& lead, const QString& tail) {
    return m_port.question(lead + repriceLead() + LevelLine(m_copy.currentLevel()) + QStringLiteral("\r\r") +
                           allItemsLine() + tail);
}

void OfferCard::setLevelFromAddress(bool on) {
    if (m_copy.header.CenHladAdr == on)
        return;
    const QString before = m_copy.currentLevel();
    m_copy.header.CenHladAdr = on;
    m_copy.modified = true;
    if (m_copy.currentLevel() != before &&
        askRepriceAll(QStringLiteral("Chcete promítnout změnu cenové hladiny do položek ?\r\r"),
                      QStringLiteral("\r\r\rPokračovat ?")))
        m_panels.reprice(m_copy, false, true);
}

void OfferCard::chooseLevel() {
    if (m_copy.header.CenHladAdr)
        return;
    const std::optional<QString> level = m_panels.pickLevel(m_copy.header.CenHladina);
    if (!level)
        return;
    m_copy.header.CenHladina = *level;
    m_copy.modified = true;
    if (askRepriceAll(QStringLiteral("Chcete promítnout změnu cenové hladiny do položek ?\r\r"),
                      QStringLiteral("\r\r\rPokračovat ?")))
        m_panels.reprice(m_copy, false, true);
}

void OfferCard::clearLevel() {
    if (m_copy.header.CenHladAdr)
        return;
    m_copy.header.CenHladina.clear();
    m_copy.modified = true;
    if (m_port.question(
            QStringLiteral("Chcete na všechny ceníkové položky dosadit základní prodejní cenu z ceníku "
                           "? Změna se dotkne VŠECH ceníkových položek (mimo uzamčených), bez ohledu na "
                           "označení.\r\r\rPokračovat ?")))
        m_panels.reprice(m_copy, false, true);
}

void OfferCard::applyTemplate(OfferWorkingCopy& copy, const TemplateTexts& t) {
    copy.header.Nadpis = t.Nadpis;
    copy.header.TextPred = t.TextPred;
    copy.header.TextZa = t.TextZa;
}

void OfferCard::chooseTemplate() {
    const std::optional<TemplateTexts> t = m_panels.pickTemplate();
    if (!t)
        return;
    const bool empty = m_copy.header.TextPred.isEmpty() && m_copy.header.TextZa.isEmpty();
    if (!empty && !m_templateWarned) {
        // Asked once per card, whatever the answer.
        m_templateWarned = true;
        if (!m_port.question(QStringLiteral("Změna šablony způsobí přepsání polí \"Text před položkami\" a "
                                            "\"Text za položkami\". Pokračovat ?")))
            return;
    }
    applyTemplate(m_copy, *t);
    m_copy.modified = true;
}

bool OfferCard::releaseNumber() {
    if (m_copy.automaticNumber) {
        if (!m_port.question(QStringLiteral("Opravdu chcete zrušit automatické číslo dokladu ?")))
            return false;
        m_copy.automaticNumber = false;
        m_copy.header.Doklad.clear();
        m_copy.modified = true;
        return true;
    }
    return m_port.question(QStringLiteral("Opravdu chcete přepsat číslo dokladu ?"));
}

void OfferCard::repriceAtOfferLevel() {
    if (m_port.question(
            QStringLiteral("• tato funkce zaktualizuje prodejní cenu na ceníkových položkách podle "
                           "zadané cenové hladiny (vychází se ze současných cen v ceníku)\r\r") +
            LevelLine(m_copy.currentLevel()) + QStringLiteral("\r\r") + MarksLine(markedCount()) +
            QStringLiteral("\r\r\rPokračovat ?")))
        m_panels.reprice(m_copy, false, false);
}

void OfferCard::repriceAtItemLevels() {
    if (m_port.question(
            QStringLiteral("• tato funkce zaktualizuje všechny ceny (vč. nákupní) na ceníkových "
                           "položkách podle současného ceníku\r\r• budou zachovány stávající zkratky "
                           "cenových hladin na jednotlivých položkách a podle nich dopočítána prodejní "
                           "cena\r\r") +
            MarksLine(markedCount()) + QStringLiteral("\r\r\rPokračovat ?")))
        m_panels.reprice(m_copy, true, false);
}

// The item dialog's data from the price list.

namespace {

struct ZasobyRow {
    db::ResultSet rs;
    QVariant f(const char* name) const {
        const int c = rs.indexOf(QLatin1String(name));
        return c < 0 ? QVariant() : rs.at(0, c).toVariant();
    }
};

pricing::PriceListItem priceItemOf(const ZasobyRow& z) {
    pricing::PriceListItem item;
    item.NakCena = z.f("NakCena").toDouble();
    item.PrCenaBDPH = z.f("PrCenaBDPH").toDouble();
    item.PrCenaSDPH = z.f("PrCenaSDPH").toDouble();
    item.SDPH = z.f("SDPH").toBool();
    item.SazbaDPH = z.f("SazbaDPH").toDouble();
    item.Zaok = z.f("Zaok").toInt();
    for (int k = 0; k < 3; ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        item.Slots[k].CenHlad = z.f(("CenHlad" + n).constData()).toString().toStdString();
        item.Slots[k].PrCenaBDPH = z.f(("PrCenaBDPH" + n).constData()).toDouble();
        item.Slots[k].PrCenaSDPH = z.f(("PrCenaSDPH" + n).constData()).toDouble();
        item.Slots[k].SDPH = z.f(("SDPH" + n).constData()).toBool();
    }
    return item;
}

std::vector<ItemLevelChoice> levelsOf(db::Connection& agenda, const ZasobyRow& z,
                                      const pricing::PriceListItem& item) {
    std::vector<ItemLevelChoice> out;
    out.push_back({QString(), item.PrCenaBDPH, item.PrCenaSDPH, item.SDPH, item.Zaok, false});
    const QString groupCode = z.f("CenSkupina").toString();
    if (groupCode.isEmpty())
        return out;
    const std::optional<pricelist::ItemPriceGroup> group = pricelist::FindPriceGroupByCode(agenda, groupCode);
    if (!group)
        return out;
    const std::vector<pricing::PriceGroupLevel> levels = pricelist::ReadPriceGroupLevels(agenda, group->id);
    for (const pricing::PriceGroupLevel& l : levels) {
        const std::optional<pricing::LevelPrices> p = pricing::LevelPrice(levels, l.Zkratka, item);
        if (!p)
            continue;
        out.push_back({QString::fromStdString(l.Zkratka), p->PrCenaBDPH, p->PrCenaSDPH, l.SDPH,
                       l.Prepocitat ? l.Zaok : item.Zaok, false});
    }
    return out;
}

int findLevel(const std::vector<ItemLevelChoice>& levels, const QString& code) {
    if (code.isEmpty())
        return 0;
    for (int i = 1; i < static_cast<int>(levels.size()); ++i)
        if (pricing::SameCode(levels[i].code.toStdString(), code.toStdString()))
            return i;
    return -1;
}

std::optional<ZasobyRow> readZasoby(db::Connection& agenda, qint64 id) {
    ZasobyRow z{
        agenda.select(QStringLiteral("SELECT * FROM Zasoby WHERE ID = :ID"), {{QStringLiteral("ID"), id}})};
    if (z.rs.rowCount == 0)
        return std::nullopt;
    return z;
}

} // namespace

std::optional<CardAddress> ReadCardAddress(db::Connection& agenda, qint64 id) {
    const db::ResultSet a = agenda.select(
        QStringLiteral("SELECT Nazev, Ulice, Psc, Misto, ICO, DIC, CenHladina, Zprava FROM Adresar "
                       "WHERE ID = :ID"),
        {{QStringLiteral("ID"), id}});
    if (a.rowCount == 0)
        return std::nullopt;
    CardAddress out;
    out.id = id;
    out.Nazev = a.at(0, 0).toString();
    out.Ulice = a.at(0, 1).toString();
    out.Psc = a.at(0, 2).toString();
    out.Misto = a.at(0, 3).toString();
    out.ICO = a.at(0, 4).toString();
    out.DIC = a.at(0, 5).toString();
    out.CenHladina = a.at(0, 6).toString();
    out.Zprava = a.at(0, 7).toString();
    const db::ResultSet k = agenda.select(
        QStringLiteral("SELECT TitulPred, Prijmeni, Jmeno, TitulZa FROM Kontakty WHERE CisloAdr = :ID AND "
                       "Zobrazit = True ORDER BY ID"),
        {{QStringLiteral("ID"), id}});
    if (k.rowCount > 0) {
        // Inner double blanks of empty parts stay, as the stored texts have them.
        const QString text = k.at(0, 0).toString() + QLatin1Char(' ') + k.at(0, 1).toString() +
                             QLatin1Char(' ') + k.at(0, 2).toString() + QLatin1Char(' ') +
                             k.at(0, 3).toString();
        out.Kontakt = text.trimmed().left(85);
    }
    return out;
}

void ApplyDialogLevel(ItemDialogData& data, int index) {
    if (index < 0 || index >= static_cast<int>(data.levels.size()))
        return;
    data.level = index;
    const ItemLevelChoice& l = data.levels[index];
    pricing::ApplyItemPriceLevel(data.row.price, l.net, l.gross, l.withVat, l.zaok);
}

std::optional<ItemDialogData> PriceListItemDialogData(db::Connection& agenda, qint64 itemId,
                                                      const QString& level) {
    const std::optional<ZasobyRow> z = readZasoby(agenda, itemId);
    if (!z)
        return std::nullopt;
    const pricing::PriceListItem item = priceItemOf(*z);
    ItemDialogData data;
    data.fromPriceList = true;
    data.isNew = true;
    OfferItemRow& r = data.row;
    r.CisloKarty = itemId;
    r.CisloSkladu = z->f("Sklad").toLongLong();
    r.CisloSkup = z->f("Skupina").toLongLong();
    r.Popis = z->f("Popis").toString();
    r.Katalog = z->f("Katalog").toString();
    r.BarCode = z->f("BarCode").toString();
    r.PLU = z->f("PLU").toString();
    r.Zkratka = z->f("Zkratka").toString();
    r.Poznamka = z->f("Poznamka").toString();
    r.MJ = z->f("TextMJ").toString();
    r.Identif = z->f("Identif").toString();
    r.Nakladova = z->f("Nakladova").toBool();
    r.IgnorHr = r.Nakladova;
    data.picture = z->f("Obrazek").toString();
    r.price.NakCena = item.NakCena;
    r.price.SazbaDPH = item.SazbaDPH;
    r.price.PocetMJ = 1;
    r.price.Zaok = item.Zaok;
    data.levels = levelsOf(agenda, *z, item);
    const int chosen = findLevel(data.levels, level);
    ApplyDialogLevel(data, chosen < 0 ? 0 : chosen);
    return data;
}

ItemDialogData ItemDialogDataFor(db::Connection& agenda, const OfferItemRow& row) {
    ItemDialogData data;
    data.row = row;
    data.levels.push_back({});
    if (row.CisloKarty <= 0)
        return data;
    const std::optional<ZasobyRow> z = readZasoby(agenda, row.CisloKarty);
    data.fromPriceList = true;
    if (z) {
        data.levels = levelsOf(agenda, *z, priceItemOf(*z));
        data.picture = z->f("Obrazek").toString();
    }
    int chosen = findLevel(data.levels, row.CenHladina);
    if (chosen < 0) {
        const pricing::OfferItem& p = row.price;
        data.levels.push_back({row.CenHladina, p.ProdCena, p.ProdCena, p.SDPH, p.Zaok, true});
        chosen = static_cast<int>(data.levels.size()) - 1;
    }
    // Opening keeps the row's own prices; the level only preselects.
    data.level = chosen;
    return data;
}

} // namespace orv::offers
