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

bool IsSettledState(int state) {
    return state >= 3 && state <= 6;
}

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

unsigned OfferStateMarkerColour(int state) {
    return state >= 4 ? 0x800000u : OfferStateColour(state);
}

namespace {

// Digits grouped by three with blanks, `decimals` decimals, the locale's
// decimal separator.
QString groupedNumber(double value, int decimals) {
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    // -0.00 is shown without its sign.
    const bool negative = value < 0 && std::any_of(digits.begin(), digits.end(),
                                                   [](QChar c) { return c >= u'1' && c <= u'9'; });
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (decimals > 0)
        out += QLocale::system().decimalPoint() + fraction;
    return out;
}

} // namespace

QString FormatMoney(double amount) {
    return groupedNumber(amount, 2);
}

QString FormatQuantity(double quantity) {
    return groupedNumber(quantity, 4);
}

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

bool OfferWorkingCopy::anyMarked() const {
    return std::any_of(items.begin(), items.end(), [](const OfferItemRow& r) { return r.marked; });
}

void OfferWorkingCopy::recalculateTotals() {
    pricing::TotalsAccumulator acc(rates);
    for (const OfferItemRow& row : items)
        acc.Add(row.price);
    totals = acc.Result();
}

void OfferWorkingCopy::renumber() {
    int n = 1;
    for (OfferItemRow& row : items)
        row.Poradi = n++;
}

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
    static const QStringList columns = [] {
        QStringList c = HeaderInsertColumns();
        c.removeAll(QStringLiteral("VytvorID"));
        c.removeAll(QStringLiteral("Vytvoril"));
        return c;
    }();
    return columns;
}

OfferItemRow ItemFromRow(const db::ResultSet& rs, int row) {
    auto f = [&](const char* name) { return rs.at(row, rs.indexOf(QString::fromLatin1(name))); };
    OfferItemRow r;
    r.LockID = f("ID").toInt();
    r.Poradi = static_cast<int>(f("Poradi").toInt());
    r.CisloKarty = f("CisloKarty").toInt();
    r.CisloSkladu = f("CisloSkladu").toInt();
    r.CisloSkup = f("CisloSkup").toInt();
    r.Popis = f("Popis").toString();
    r.Katalog = f("Katalog").toString();
    r.BarCode = f("BarCode").toString();
    r.PLU = f("PLU").toString();
    r.Zkratka = f("Zkratka").toString();
    r.Poznamka = f("Poznamka").toString();
    r.MJ = f("MJ").toString();
    r.CenHladina = f("CenHladina").toString();
    r.Identif = f("Identif").toString();
    r.Nakladova = f("Nakladova").toBool();
    r.IgnorHr = f("IgnorHr").toBool();
    pricing::OfferItem& p = r.price;
    p.NakCena = f("NakCena").toDouble();
    p.ProdCena = f("ProdCena").toDouble();
    p.ProdCenaPo = f("ProdCenaPo").toDouble();
    p.PocetMJ = f("PocetMJ").toDouble();
    p.SazbaDPH = f("SazbaDPH").toDouble();
    p.Sleva = f("Sleva").toDouble();
    p.Marze = f("Marze").toDouble();
    p.Rabat = f("Rabat").toDouble();
    p.Zaok = static_cast<int>(f("Zaok").toInt());
    p.SDPH = f("SDPH").toBool();
    p.PCBDPHMJ = f("PCBDPHMJ").toDouble();
    p.PCSDPHMJ = f("PCSDPHMJ").toDouble();
    p.VyseDPHMJ = f("VyseDPHMJ").toDouble();
    p.ZiskMJ = f("ZiskMJ").toDouble();
    p.ZiskPol = f("ZiskPol").toDouble();
    p.PCBDPHPOL = f("PCBDPHPOL").toDouble();
    p.PCSDPHPOL = f("PCSDPHPOL").toDouble();
    p.VyseDPHPol = f("VyseDPHPol").toDouble();
    p.Nadpisova = f("Nadpisova").toBool();
    p.Textova = f("Textova").toBool();
    // Not stored: derived again from the two stored fields.
    p.NakCenaPol = static_cast<double>(static_cast<long double>(p.PocetMJ) * p.NakCena);
    return r;
}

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
    if (insert)
        params.set(QStringLiteral("CisloNab"), offerId);
    else
        params.set(QStringLiteral("ID"), r.LockID);
    return params;
}

OfferItemRow NewFreeItem(const QString& popis, double basicRate) {
    OfferItemRow r;
    r.Popis = popis;
    r.price.SazbaDPH = basicRate;
    r.price.PocetMJ = 1;
    pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
    return r;
}

} // namespace orv::offers
