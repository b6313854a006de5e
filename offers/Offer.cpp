/*
 * Supplies the offer's fixed texts, state colours and number formats, and moves item rows between
 * NabPolozky results, the working copy and statement parameters. Reading goes through
 * ItemColumnIndex, which looks each column up by name once per result, so the result's column
 * order does not matter and a negative position gives an empty db::Field instead of a read.
 * ItemParams gives values by name for the columns ItemColumns lists, plus CisloNab for an insert
 * or ID for an update. The working copy's own helpers recount its totals from its items through
 * pricing::TotalsAccumulator and renumber Poradi from the vector order.
 */
#include "offers/Offer.h"

#include "core/db/Connection.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orv::offers {

QString OfferStateText(int state) {
    switch (state) {
    case 0:
        return QStringLiteral("rozpracovaná (zatím neodeslaná)");
    case 1:
        return QStringLiteral("odeslaná (čekáme na vyjádření odběratele)");
    case 2:
        return QStringLiteral("korekce (dodatečná úprava)");
    case 3:
        return QStringLiteral("uzavřená (odběratel nabídku akceptoval)");
    case 4:
        return QStringLiteral("bez reakce (vyhrála konkurence ?)");
    case 5:
        return QStringLiteral("zamítnutá (nechceme pokračovat, jiný důvod)");
    case 6:
        return QStringLiteral("stornovaná");
    default:
        return {};
    }
}

// True for Accepted, NoResponse, Rejected and Cancelled; 2 (Correction) and anything outside 0-6
// give false.
bool IsSettledState(int state) {
    return state >= 3 && state <= 6;
}

// The default arm makes NoResponse, Rejected, Cancelled and any value outside 0-3, negative ones
// included, red.
unsigned OfferStateColour(int state) {
    switch (state) {
    case 0:
        return 0x0000FFu; // blue
    case 1:
        return 0x000000u; // black
    case 2:
        return 0x800080u; // purple
    case 3:
        return 0x008000u; // green
    default:
        return 0xFF0000u; // red
    }
}

// State 5 gives maroon 0x800000 here while the selector draws red; 3 stays green, and a negative
// state falls through to red.
unsigned OfferStateMarkerColour(int state) {
    return state >= 4 ? 0x800000u : OfferStateColour(state);
}

namespace {

// Digits grouped by three with blanks, `decimals` decimals, the locale's
// decimal separator.
QString groupedNumber(double value, int decimals) {
    // QString::number always writes '.' and no grouping, so the text is split at '.' below and the
    // locale's separator goes in only at the end; the sign is stripped here and put back after
    // grouping, and -0.004 at two decimals rounds to 0.00 and gets no minus.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    // -0.00 is shown without its sign.
    const bool negative = value < 0 && std::any_of(digits.begin(), digits.end(),
                                                   [](QChar c) { return c >= u'1' && c <= u'9'; });
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // Blanks go in from the right every three digits: 1234567 gets one at position 4, then at 1,
    // giving 1 234 567; three or fewer digits get none.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    QString out = negative ? QStringLiteral("-") + whole : whole;
    // With zero decimals neither the separator nor a fraction is added.
    if (decimals > 0)
        out += QLocale().decimalPoint() + fraction;
    return out;
}

} // namespace

// Two decimals: -1234.5 gives -1 234, then the locale's separator and 50.
QString FormatMoney(double amount) {
    return groupedNumber(amount, 2);
}

QString FormatQuantity(double quantity) {
    return groupedNumber(quantity, 4);
}

// Resetting the number options clears any OmitGroupSeparator the default locale carries, so the
// amount is grouped in the locale's own way, unlike the fixed blanks of FormatMoney; one blank and
// the currency text follow.
QString FormatTotal(double amount, const QString& currency) {
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(amount, 'f', 2) + QLatin1Char(' ') + currency;
}

QStringList PaymentMethods() {
    return {QStringLiteral("hotově"),   QStringLiteral("převodem"),        QStringLiteral("složenkou"),
            QStringLiteral("dobírkou"), QStringLiteral("platební kartou"), QStringLiteral("šekem")};
}

QStringList DeliveryMethods() {
    return {QStringLiteral("poštou"),
            QStringLiteral("vlastní"),
            QStringLiteral("odběr u dodavatele"),
            QStringLiteral("přepravní službou"),
            QStringLiteral("spěšninou"),
            QStringLiteral("dodavatelem")};
}

QString DefaultOfferHeading() {
    return QStringLiteral("Nabídka");
}
QString AutomaticNumberText() {
    return QStringLiteral("<automaticky>");
}

// False for an empty item list.
bool OfferWorkingCopy::anyMarked() const {
    return std::any_of(items.begin(), items.end(), [](const OfferItemRow& r) { return r.marked; });
}

// Every row goes to the accumulator, marked or not, with the working copy's current rates;
// sumMarked is not consulted here, and the totals reflect only the items and rates as they were at
// the call.
void OfferWorkingCopy::recalculateTotals() {
    pricing::TotalsAccumulator acc(rates);
    for (const OfferItemRow& row : items)
        acc.Add(row.price);
    totals = acc.Result();
}

// Numbering follows vector position only: after a move the rows read 1, 2, 3 from top to bottom
// whatever Poradi they held, and ItemParams writes these values.
void OfferWorkingCopy::renumber() {
    int n = 1;
    for (OfferItemRow& row : items)
        row.Poradi = n++;
}

// 36 names built once on first use; CisloNab is the one column with no OfferItemRow field, and
// ItemParams takes it from its offerId argument.
const QStringList& ItemColumns() {
    static const QStringList columns = {
        QStringLiteral("Popis"),       QStringLiteral("Katalog"),   QStringLiteral("BarCode"),
        QStringLiteral("Poznamka"),    QStringLiteral("Zaok"),      QStringLiteral("CisloKarty"),
        QStringLiteral("CisloSkladu"), QStringLiteral("CisloSkup"), QStringLiteral("ProdCena"),
        QStringLiteral("SDPH"),        QStringLiteral("SazbaDPH"),  QStringLiteral("Sleva"),
        QStringLiteral("NakCena"),     QStringLiteral("PocetMJ"),   QStringLiteral("MJ"),
        QStringLiteral("PCSDPHMJ"),    QStringLiteral("PCBDPHMJ"),  QStringLiteral("PCSDPHPOL"),
        QStringLiteral("PCBDPHPOL"),   QStringLiteral("ZiskMJ"),    QStringLiteral("ZiskPol"),
        QStringLiteral("ProdCenaPo"),  QStringLiteral("VyseDPHMJ"), QStringLiteral("VyseDPHPol"),
        QStringLiteral("Poradi"),      QStringLiteral("Nakladova"), QStringLiteral("PLU"),
        QStringLiteral("Zkratka"),     QStringLiteral("Marze"),     QStringLiteral("CenHladina"),
        QStringLiteral("Rabat"),       QStringLiteral("CisloNab"),  QStringLiteral("IgnorHr"),
        QStringLiteral("Identif"),     QStringLiteral("Nadpisova"), QStringLiteral("Textova"),
    };
    return columns;
}

// 33 names; the totals, the rates and the VytvorID, UpravID, Vytvoril and Zamek columns have no
// field in OfferHeader.
const QStringList& HeaderInsertColumns() {
    static const QStringList columns = {
        QStringLiteral("Doklad"),       QStringLiteral("Popis"),        QStringLiteral("ZpPlatby"),
        QStringLiteral("Doprava"),      QStringLiteral("DatVystaveni"), QStringLiteral("DatVyrizeni"),
        QStringLiteral("DatPlatnosti"), QStringLiteral("AdrCislo"),     QStringLiteral("AdrNazev"),
        QStringLiteral("AdrUlice"),     QStringLiteral("AdrPsc"),       QStringLiteral("AdrMisto"),
        QStringLiteral("AdrICO"),       QStringLiteral("AdrDIC"),       QStringLiteral("Nadpis"),
        QStringLiteral("TextPred"),     QStringLiteral("TextZa"),       QStringLiteral("Poznamka"),
        QStringLiteral("AdrKontakt"),   QStringLiteral("IDStav"),       QStringLiteral("SazDPHZakl"),
        QStringLiteral("SazDPHSniz"),   QStringLiteral("NabZaok"),      QStringLiteral("Celkem"),
        QStringLiteral("CelkemBDPH"),   QStringLiteral("Zisk"),         QStringLiteral("CelkemNC"),
        QStringLiteral("CenHladAdr"),   QStringLiteral("CenHladina"),   QStringLiteral("VytvorID"),
        QStringLiteral("UpravID"),      QStringLiteral("Vytvoril"),     QStringLiteral("Zamek"),
    };
    return columns;
}

const QStringList& HeaderUpdateColumns() {
    // Derived from the insert list by a lambda run once, so the update keeps the insert's order
    // with 33 - 3 = 30 names, and the stored VytvorID and Vytvoril are left as they are.
    static const QStringList columns = [] {
        QStringList c = HeaderInsertColumns();
        c.removeAll(QStringLiteral("VytvorID"));
        c.removeAll(QStringLiteral("Vytvoril"));
        // The card does not edit the lock flag; writing back the value it loaded
        // would undo a lock set from the list meanwhile.
        c.removeAll(QStringLiteral("Zamek"));
        return c;
    }();
    return columns;
}

namespace {

// Column positions of a NabPolozky result, looked up once per result rather than per field.
struct ItemColumnIndex {
    // indexOf runs once per name here; itemFromRow then reads every row through these stored
    // positions.
    explicit ItemColumnIndex(const db::ResultSet& rs) {
        auto at = [&](const char* name) { return rs.indexOf(QString::fromLatin1(name)); };
        ID = at("ID"), Poradi = at("Poradi"), CisloKarty = at("CisloKarty"), CisloSkladu = at("CisloSkladu");
        CisloSkup = at("CisloSkup"), Popis = at("Popis"), Katalog = at("Katalog"), BarCode = at("BarCode");
        PLU = at("PLU"), Zkratka = at("Zkratka"), Poznamka = at("Poznamka"), MJ = at("MJ");
        CenHladina = at("CenHladina"), Identif = at("Identif"), Nakladova = at("Nakladova");
        IgnorHr = at("IgnorHr"), NakCena = at("NakCena"), ProdCena = at("ProdCena"),
        ProdCenaPo = at("ProdCenaPo");
        PocetMJ = at("PocetMJ"), SazbaDPH = at("SazbaDPH"), Sleva = at("Sleva"), Marze = at("Marze");
        Rabat = at("Rabat"), Zaok = at("Zaok"), SDPH = at("SDPH"), PCBDPHMJ = at("PCBDPHMJ");
        PCSDPHMJ = at("PCSDPHMJ"), VyseDPHMJ = at("VyseDPHMJ"), ZiskMJ = at("ZiskMJ"),
        ZiskPol = at("ZiskPol");
        PCBDPHPOL = at("PCBDPHPOL"), PCSDPHPOL = at("PCSDPHPOL"), VyseDPHPol = at("VyseDPHPol");
        Nadpisova = at("Nadpisova"), Textova = at("Textova");
    }
    int ID, Poradi, CisloKarty, CisloSkladu, CisloSkup, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ,
        CenHladina, Identif, Nakladova, IgnorHr, NakCena, ProdCena, ProdCenaPo, PocetMJ, SazbaDPH, Sleva,
        Marze, Rabat, Zaok, SDPH, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, ZiskMJ, ZiskPol, PCBDPHPOL, PCSDPHPOL,
        VyseDPHPol, Nadpisova, Textova;
};

OfferItemRow itemFromRow(const db::ResultSet& rs, const ItemColumnIndex& c, int row) {
    // A negative position yields a default db::Field rather than reading the result, so that field
    // gets whatever an empty Field converts to.
    auto f = [&](int column) { return column < 0 ? db::Field() : rs.at(row, column); };
    OfferItemRow r;
    // The stored row's ID goes to LockID, which ItemParams uses as the UPDATE key.
    r.LockID = f(c.ID).toInt();
    r.Poradi = static_cast<int>(f(c.Poradi).toInt());
    r.CisloKarty = f(c.CisloKarty).toInt();
    r.CisloSkladu = f(c.CisloSkladu).toInt();
    r.CisloSkup = f(c.CisloSkup).toInt();
    r.Popis = f(c.Popis).toString();
    r.Katalog = f(c.Katalog).toString();
    r.BarCode = f(c.BarCode).toString();
    r.PLU = f(c.PLU).toString();
    r.Zkratka = f(c.Zkratka).toString();
    r.Poznamka = f(c.Poznamka).toString();
    r.MJ = f(c.MJ).toString();
    r.CenHladina = f(c.CenHladina).toString();
    r.Identif = f(c.Identif).toString();
    r.Nakladova = f(c.Nakladova).toBool();
    r.IgnorHr = f(c.IgnorHr).toBool();
    // Everything from here to Textova lands in the pricing::OfferItem, the part the totals and
    // RecalculateItem work on.
    pricing::OfferItem& p = r.price;
    p.NakCena = f(c.NakCena).toDouble();
    p.ProdCena = f(c.ProdCena).toDouble();
    p.ProdCenaPo = f(c.ProdCenaPo).toDouble();
    p.PocetMJ = f(c.PocetMJ).toDouble();
    p.SazbaDPH = f(c.SazbaDPH).toDouble();
    p.Sleva = f(c.Sleva).toDouble();
    p.Marze = f(c.Marze).toDouble();
    p.Rabat = f(c.Rabat).toDouble();
    p.Zaok = static_cast<int>(f(c.Zaok).toInt());
    p.SDPH = f(c.SDPH).toBool();
    p.PCBDPHMJ = f(c.PCBDPHMJ).toDouble();
    p.PCSDPHMJ = f(c.PCSDPHMJ).toDouble();
    p.VyseDPHMJ = f(c.VyseDPHMJ).toDouble();
    p.ZiskMJ = f(c.ZiskMJ).toDouble();
    p.ZiskPol = f(c.ZiskPol).toDouble();
    p.PCBDPHPOL = f(c.PCBDPHPOL).toDouble();
    p.PCSDPHPOL = f(c.PCSDPHPOL).toDouble();
    p.VyseDPHPol = f(c.VyseDPHPol).toDouble();
    p.Nadpisova = f(c.Nadpisova).toBool();
    p.Textova = f(c.Textova).toBool();
    // Not stored: derived again from the two stored fields.
    p.NakCenaPol = static_cast<double>(static_cast<long double>(p.PocetMJ) * p.NakCena);
    return r;
}

} // namespace

// Builds a fresh column index on each call, whereas ItemsFromRows builds one for a whole result
// and reuses it.
OfferItemRow ItemFromRow(const db::ResultSet& rs, int row) {
    return itemFromRow(rs, ItemColumnIndex(rs), row);
}

std::vector<OfferItemRow> ItemsFromRows(const db::ResultSet& rs) {
    const ItemColumnIndex columns(rs);
    std::vector<OfferItemRow> out;
    // An empty result gives an empty vector; the items keep the result's row order.
    out.reserve(static_cast<std::size_t>(rs.rowCount));
    for (int r = 0; r < rs.rowCount; ++r)
        out.push_back(itemFromRow(rs, columns, r));
    return out;
}

// Writes every stored item field except NakCenaPol, which the load derives again, and marked,
// which is not stored.
db::Params ItemParams(const OfferItemRow& r, qint64 offerId, bool insert) {
    const pricing::OfferItem& p = r.price;
    // Names are listed once each and in statement order, so the engine binds
    // them by the positions it worked out for the first row.
    db::Params params{
        {QStringLiteral("Popis"), r.Popis},
        {QStringLiteral("Katalog"), r.Katalog},
        {QStringLiteral("BarCode"), r.BarCode},
        {QStringLiteral("Poznamka"), r.Poznamka},
        {QStringLiteral("Zaok"), p.Zaok},
        {QStringLiteral("CisloKarty"), r.CisloKarty},
        {QStringLiteral("CisloSkladu"), r.CisloSkladu},
        {QStringLiteral("CisloSkup"), r.CisloSkup},
        {QStringLiteral("ProdCena"), p.ProdCena},
        {QStringLiteral("SDPH"), p.SDPH},
        {QStringLiteral("SazbaDPH"), p.SazbaDPH},
        {QStringLiteral("Sleva"), p.Sleva},
        {QStringLiteral("NakCena"), p.NakCena},
        {QStringLiteral("PocetMJ"), p.PocetMJ},
        {QStringLiteral("MJ"), r.MJ},
        {QStringLiteral("PCSDPHMJ"), p.PCSDPHMJ},
        {QStringLiteral("PCBDPHMJ"), p.PCBDPHMJ},
        {QStringLiteral("PCSDPHPOL"), p.PCSDPHPOL},
        {QStringLiteral("PCBDPHPOL"), p.PCBDPHPOL},
        {QStringLiteral("ZiskMJ"), p.ZiskMJ},
        {QStringLiteral("ZiskPol"), p.ZiskPol},
        {QStringLiteral("ProdCenaPo"), p.ProdCenaPo},
        {QStringLiteral("VyseDPHMJ"), p.VyseDPHMJ},
        {QStringLiteral("VyseDPHPol"), p.VyseDPHPol},
        {QStringLiteral("Poradi"), r.Poradi},
        {QStringLiteral("Nakladova"), r.Nakladova},
        {QStringLiteral("PLU"), r.PLU},
        {QStringLiteral("Zkratka"), r.Zkratka},
        {QStringLiteral("Marze"), p.Marze},
        {QStringLiteral("CenHladina"), r.CenHladina},
        {QStringLiteral("Rabat"), p.Rabat},
        {QStringLiteral("IgnorHr"), r.IgnorHr},
        {QStringLiteral("Identif"), r.Identif},
        {QStringLiteral("Nadpisova"), p.Nadpisova},
        {QStringLiteral("Textova"), p.Textova},
    };
    // Either way there are 36 parameters: for an insert the last is CisloNab = offerId, otherwise
    // it is ID = item.LockID and offerId is not used.
    if (insert)
        params.append(QStringLiteral("CisloNab"), offerId);
    else
        params.append(QStringLiteral("ID"), r.LockID);
    return params;
}

// Only the description, the rate and quantity 1 are set; RecalculateItem in FromSalePrice mode
// then derives the other price fields from the sale price the new row starts with.
OfferItemRow NewFreeItem(const QString& popis, double basicRate) {
    OfferItemRow r;
    r.Popis = popis;
    r.price.SazbaDPH = basicRate;
    r.price.PocetMJ = 1;
    pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
    return r;
}

} // namespace orv::offers
