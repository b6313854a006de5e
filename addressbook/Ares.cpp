#include "addressbook/Ares.h"

#include "addressbook/AddressCard.h"
#include "core/Messages.h"
#include "core/Session.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>
#include <vector>

namespace orv::addressbook {

namespace {

QString unreadableText(const QString& ico) {
    return QStringLiteral("IČ %1 se v registru ARES nepodařilo ověřit/načíst.").arg(ico);
}

QString notFoundText(const QString& ico) {
    return QStringLiteral("v registru ARES nebyl nalezen žádný záznam pro IČ %1").arg(ico);
}

// --- JSON ---

// A field of an unexpected type makes the whole answer unreadable: a
// register that changed its types must not fill cards with guesses.
struct TypeError {};

QString jsonText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw TypeError{};
    return v.toString().trimmed();
}

// A whole non-negative number, sent as a JSON number or as digits.
std::optional<qint64> jsonNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d < 0 || d > 1e12 || std::floor(d) != d)
            throw TypeError{};
        return static_cast<qint64>(d);
    }
    if (v.isString()) {
        QString t = v.toString();
        t.remove(QLatin1Char(' '));
        if (t.isEmpty())
            return std::nullopt;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok || n < 0)
            throw TypeError{};
        return n;
    }
    throw TypeError{};
}

// The house number as Czech addresses write it: the descriptive number,
// then "/" and the orientation number with its letter.
QString houseNumber(const QJsonObject& sidlo) {
    const auto domovni = jsonNumber(sidlo, "cisloDomovni");
    const auto evidencni = jsonNumber(sidlo, "cisloEvidencni");
    const auto orientacni = jsonNumber(sidlo, "cisloOrientacni");
    const QString pismeno = jsonText(sidlo, "cisloOrientacniPismeno");
    QString number;
    if (domovni)
        number = QString::number(*domovni);
    else if (evidencni)
        number = QStringLiteral("č. ev. ") + QString::number(*evidencni);
    if (orientacni) {
        const QString o = QString::number(*orientacni) + pismeno;
        number = number.isEmpty() ? o : number + QLatin1Char('/') + o;
    }
    return number;
}

void takeSeat(const QJsonObject& sidlo, RegisterValues& v) {
    const QString ulice = jsonText(sidlo, "nazevUlice");
    const QString cast = jsonText(sidlo, "nazevCastiObce");
    const QString obec = jsonText(sidlo, "nazevObce");
    const QString text = jsonText(sidlo, "textovaAdresa");
    const QString number = houseNumber(sidlo);
    const auto joined = [](const QString& name, const QString& num) {
        return num.isEmpty() ? name : name + QLatin1Char(' ') + num;
    };
    if (!ulice.isEmpty())
        v.ulice = joined(ulice, number);
    else if (!number.isEmpty())
        // A village without streets: its part (or the village) and the number.
        v.ulice = joined(cast.isEmpty() ? obec : cast, number);
    if (const auto psc = jsonNumber(sidlo, "psc"))
        v.psc = QStringLiteral("%1").arg(*psc, 5, 10, QLatin1Char('0'));
    v.misto = obec;
    if (v.ulice.isEmpty() && v.misto.isEmpty() && v.psc.isEmpty())
        v.ulice = text;
}

// Some subjects carry their seat only among the further records of a
// source register: dalsiUdaje[].sidlo[].sidlo, the primary record first.
std::optional<QJsonObject> furtherSeat(const QJsonObject& subject) {
    const QJsonValue further = subject.value(QLatin1String("dalsiUdaje"));
    if (!further.isArray())
        return std::nullopt;
    std::optional<QJsonObject> first;
    for (const QJsonValue& record : further.toArray()) {
        const QJsonValue seats = record.toObject().value(QLatin1String("sidlo"));
        if (!seats.isArray())
            continue;
        for (const QJsonValue& entry : seats.toArray()) {
            const QJsonValue seat = entry.toObject().value(QLatin1String("sidlo"));
            if (!seat.isObject())
                continue;
            if (entry.toObject().value(QLatin1String("primarniZaznam")).toBool())
                return seat.toObject();
            if (!first)
                first = seat.toObject();
        }
    }
    return first;
}

// --- XML ---

// A small element tree: the lookups below go by fixed paths of direct
// children, so no recursion over what the server sent.
struct XmlTree {
    struct Node {
        QString name;
        QString text;
        std::vector<int> children;
    };
    std::vector<Node> nodes; // nodes[0] is the document element

    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxNodes = 50000;

    bool read(const QByteArray& body) {
        QXmlStreamReader xml(body);
        // Prefixes are compared as written; an answer need not declare them.
        xml.setNamespaceProcessing(false);
        std::vector<int> open;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (open.size() >= kMaxDepth || nodes.size() >= kMaxNodes)
                    return false;
                if (open.empty() && !nodes.empty())
                    return false;
                nodes.push_back({xml.qualifiedName().toString(), {}, {}});
                const int index = static_cast<int>(nodes.size()) - 1;
                if (!open.empty())
                    nodes[static_cast<std::size_t>(open.back())].children.push_back(index);
                open.push_back(index);
                break;
            }
            case QXmlStreamReader::EndElement:
                open.pop_back();
                break;
            case QXmlStreamReader::Characters:
                if (!open.empty())
                    nodes[static_cast<std::size_t>(open.back())].text += xml.text();
                break;
            default:
                break;
            }
        }
        return !xml.hasError() && !nodes.empty();
    }

    // The first direct child of that name, or -1.
    int child(int parent, const QString& name) const {
        if (parent < 0)
            return -1;
        for (const int c : nodes[static_cast<std::size_t>(parent)].children)
            if (nodes[static_cast<std::size_t>(c)].name == name)
                return c;
        return -1;
    }
    QString text(int node) const { return node < 0 ? QString() : nodes[static_cast<std::size_t>(node)].text; }
};

// The answer is UTF-8 whatever its declaration says.
QByteArray asUtf8Document(const QByteArray& body) {
    const QByteArray trimmed = body.trimmed();
    if (!trimmed.startsWith("<?xml"))
        return trimmed;
    const qsizetype end = trimmed.indexOf('>');
    if (end < 0)
        return trimmed;
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + trimmed.mid(end + 1);
}

int clampedTimeoutMs(const RegisterService& service) {
    return qBound(1, service.timeoutSeconds, 300) * 1000;
}

} // namespace

// --- The IČ ---------------------------------------------------------------

QString NormaliseIco(const QString& typed) {
    QString digits;
    for (const QChar c : typed) {
        if (c.isSpace())
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        digits += c;
    }
    if (digits.isEmpty() || digits.size() > 8)
        return {};
    return digits.rightJustified(8, QLatin1Char('0'));
}

bool IcoCheckDigitValid(const QString& ico) {
    if (ico.size() != 8)
        return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        const int d = ico.at(i).digitValue();
        if (d < 0)
            return false;
        sum += d * (8 - i);
    }
    const int check = (11 - sum % 11) % 10;
    return ico.at(7).digitValue() == check;
}

// --- Answers -----------------------------------------------------------------

ParsedAnswer ParseRegisterJson(int httpStatus, const QByteArray& body) {
    ParsedAnswer out;
    if (httpStatus == 404) {
        // Only the register's own error object means "unknown IČ"; any other
        // 404 comes from a wrong service address.
        if (QJsonDocument::fromJson(body).isObject())
            out.outcome = ParsedAnswer::Outcome::NotFound;
        return out;
    }
    if (httpStatus != 200)
        return out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return out;
    const QJsonObject subject = doc.object();
    try {
        RegisterValues& v = out.values;
        v.nazev = jsonText(subject, "obchodniJmeno");
        const QJsonValue ico = subject.value(QLatin1String("ico"));
        if (ico.isDouble())
            v.ico = QStringLiteral("%1").arg(*jsonNumber(subject, "ico"), 8, 10, QLatin1Char('0'));
        else
            v.ico = jsonText(subject, "ico");
        v.dic = jsonText(subject, "dic");
        const QJsonValue seat = subject.value(QLatin1String("sidlo"));
        if (seat.isObject())
            takeSeat(seat.toObject(), v);
        else if (!seat.isUndefined() && !seat.isNull())
            throw TypeError{};
        else if (const auto further = furtherSeat(subject))
            takeSeat(*further, v);
        // An object that names no subject is an error answer, not a subject.
        if (v.nazev.isEmpty() && v.ico.isEmpty())
            return out;
    } catch (const TypeError&) {
        out.values = {};
        return out;
    }
    out.outcome = ParsedAnswer::Outcome::Found;
    return out;
}

ParsedAnswer ParseRegisterXml(const QByteArray& body) {
    ParsedAnswer out;
    XmlTree tree;
    if (!tree.read(asUtf8Document(body)))
        return out;
    const int odpoved = tree.child(0, QStringLiteral("are:Odpoved"));
    const int pocet = tree.child(odpoved, QStringLiteral("are:Pocet_zaznamu"));
    if (odpoved < 0 || pocet < 0)
        return out;
    if (tree.text(pocet).trimmed() == QLatin1String("0")) {
        out.outcome = ParsedAnswer::Outcome::NotFound;
        return out;
    }
    const int zaznam = tree.child(odpoved, QStringLiteral("are:Zaznam"));
    if (zaznam < 0)
        return out;
    RegisterValues& v = out.values;
    v.nazev = tree.text(tree.child(zaznam, QStringLiteral("are:Obchodni_firma")));
    v.ico = tree.text(tree.child(zaznam, QStringLiteral("are:ICO")));
    const int adresa =
        tree.child(tree.child(zaznam, QStringLiteral("are:Identifikace")), QStringLiteral("are:Adresa_ARES"));
    v.ulice = tree.text(tree.child(adresa, QStringLiteral("dtt:Nazev_ulice")));
    const int domovni = tree.child(adresa, QStringLiteral("dtt:Cislo_domovni"));
    const int doAdresy = tree.child(adresa, QStringLiteral("dtt:Cislo_do_adresy"));
    if (domovni >= 0)
        v.ulice += QLatin1Char(' ') + tree.text(domovni);
    else if (doAdresy >= 0)
        v.ulice += QLatin1Char(' ') + tree.text(doAdresy);
    v.psc = tree.text(tree.child(adresa, QStringLiteral("dtt:PSC")));
    v.misto = tree.text(tree.child(adresa, QStringLiteral("dtt:Nazev_obce")));
    out.outcome = ParsedAnswer::Outcome::Found;
    return out;
}

QString RegisterRequestUrl(const RegisterService& service, const QString& ico) {
    QString base = service.baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (service.format == RegisterFormat::Xml)
        return base + QStringLiteral("/cgi-bin/ares/darv_std.cgi?ico=") + ico;
    return base + QStringLiteral("/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/") + ico;
}

// --- The request ----------------------------------------------------------

HttpAnswer HttpGet(const QString& url, int timeoutMs, qint64 maxBytes) {
    HttpAnswer answer;
    // The address is a setting: nothing but a web request may come of it.
    const QUrl target(url);
    if (!target.isValid() ||
        (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
        return answer;
    QNetworkAccessManager manager;
    QNetworkRequest request{target};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Orvelan"));
    request.setRawHeader("Accept", "application/json, application/xml;q=0.9, */*;q=0.5");
    QNetworkReply* reply = manager.get(request);

    bool timedOut = false;
    bool tooLarge = false;
    bool aborted = false;
    QByteArray body;
    const auto take = [&] {
        if (tooLarge)
            return;
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes || reply->bytesAvailable() > 0) {
            tooLarge = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (abort_request::isSet()) {
            aborted = true;
            reply->abort();
        }
    });
    timeout.start(timeoutMs);
    poll.start(50);
    if (!reply->isFinished())
        loop.exec();
    timeout.stop();
    poll.stop();
    if (!tooLarge && !aborted && !timedOut)
        take();

    // Any HTTP status is an answer; without one nothing arrived.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (aborted)
        answer.status = HttpAnswer::Status::Aborted;
    else if (tooLarge)
        answer.status = HttpAnswer::Status::TooLarge;
    else if (timedOut || !status.isValid() || status.toInt() <= 0)
        answer.status = HttpAnswer::Status::NoAnswer;
    else
        answer.status = HttpAnswer::Status::Answered;
    answer.httpStatus = status.toInt();
    if (answer.status == HttpAnswer::Status::Answered)
        answer.body = std::move(body);
    return answer;
}

// --- TAres ------------------------------------------------------------------

QString RegisterConnectionFailedText() {
    return QStringLiteral("přístup k registru ARES selhal, ověřte připojení k internetu.");
}

QString RegisterInvalidIcoText(const QString& typed) {
    return QStringLiteral("„%1“ není platné IČ (nejvýše osm číslic, poslední je kontrolní).")
        .arg(typed.trimmed());
}

TAres::TAres(RegisterService service) : m_service(std::move(service)) {}

bool TAres::lookup(const QString& typedIco) {
    Nazev.clear();
    Ulice.clear();
    Psc.clear();
    Misto.clear();
    ICO.clear();
    DIC.clear();
    Error.clear();
    m_aborted = false;
    m_asked = NormaliseIco(typedIco);
    // A mistyped IČ is told at once, without bothering the register.
    if (m_asked.isEmpty() || !IcoCheckDigitValid(m_asked)) {
        m_asked.clear();
        Error = RegisterInvalidIcoText(typedIco);
        return false;
    }
    const HttpAnswer http =
        HttpGet(RegisterRequestUrl(m_service, m_asked), clampedTimeoutMs(m_service), kMaxAnswerBytes);
    switch (http.status) {
    case HttpAnswer::Status::NoAnswer:
        Error = RegisterConnectionFailedText();
        return false;
    case HttpAnswer::Status::Aborted:
        m_aborted = true;
        Error = QStringLiteral("dotaz do registru ARES byl zrušen.");
        return false;
    case HttpAnswer::Status::TooLarge:
        Error = unreadableText(m_asked);
        return false;
    case HttpAnswer::Status::Answered:
        break;
    }
    const ParsedAnswer parsed = m_service.format == RegisterFormat::Xml
                                    ? ParseRegisterXml(http.body)
                                    : ParseRegisterJson(http.httpStatus, http.body);
    switch (parsed.outcome) {
    case ParsedAnswer::Outcome::NotFound:
        Error = notFoundText(m_asked);
        return false;
    case ParsedAnswer::Outcome::Unreadable:
        Error = unreadableText(m_asked);
        return false;
    case ParsedAnswer::Outcome::Found:
        break;
    }
    Nazev = parsed.values.nazev;
    Ulice = parsed.values.ulice;
    Psc = parsed.values.psc;
    Misto = parsed.values.misto;
    ICO = parsed.values.ico;
    DIC = parsed.values.dic;
    return true;
}

// --- Verification and the card -------------------------------------------------

QString AddressLine::at(int i) const {
    switch (i) {
    case 0:
        return nazev;
    case 1:
        return ulice;
    case 2:
        return psc;
    default:
        return misto;
    }
}

namespace {

const char* const kLineFields[TAresOvereni::kFields] = {"Nazev", "Ulice", "Psc", "Misto"};

int maxLengthOf(const char* field) {
    for (const FieldDef& f : AddressFieldSpecs())
        if (qstrcmp(f.name, field) == 0)
            return f.maxLength;
    return 0;
}

// The register's values as the card's fields can hold them; what had to be
// shortened is named in *shortened.
AddressLine registerLine(const TAres& ares, QStringList* shortened) {
    AddressLine line{ares.Nazev, ares.Ulice, ares.Psc, ares.Misto};
    QString* values[] = {&line.nazev, &line.ulice, &line.psc, &line.misto};
    const QString captions[] = {QStringLiteral("Název"), QStringLiteral("Ulice"), QStringLiteral("PSČ"),
                                QStringLiteral("Místo")};
    for (int i = 0; i < TAresOvereni::kFields; ++i) {
        const int max = maxLengthOf(kLineFields[i]);
        if (max > 0 && values[i]->size() > max) {
            if (shortened)
                *shortened << captions[i] + QStringLiteral(": ") + *values[i];
            values[i]->truncate(max);
        }
    }
    return line;
}

AddressLine cardLine(const AddressCard& card) {
    return {card.field("Nazev"), card.field("Ulice"), card.field("Psc"), card.field("Misto")};
}

void takeLine(AddressCard& card, const AddressLine& line) {
    for (int i = 0; i < TAresOvereni::kFields; ++i)
        card.setField(kLineFields[i], line.at(i));
}

void tellShortened(MessagePort& port, const QStringList& shortened) {
    if (!shortened.isEmpty())
        port.informationWindow(
            QStringLiteral(
                "Některé údaje z registru ARES jsou delší, než dovolují pole adresní karty, a byly "
                "zkráceny. Plné znění:"),
            shortened);
}

// The lookup behind the busy window; a failure's message (none after the
// user's own "<zrušit>").
bool lookUp(AddressCard& card, TAres& ares, const QString& typedIco) {
    MessagePort& port = *card.session().port;
    bool found = false;
    if (NormaliseIco(typedIco).isEmpty() || !IcoCheckDigitValid(NormaliseIco(typedIco))) {
        found = ares.lookup(typedIco); // refuses at once, without a request
    } else {
        abort_request::clear();
        BusyScope busy(port, QStringLiteral("Načítání adresy z registru ARES\nprosím čekejte..."), true);
        found = ares.lookup(typedIco);
        busy.hide();
        abort_request::clear();
    }
    if (!found && !ares.aborted())
        port.information(QStringLiteral("Adresu z internetu nelze načíst: ") + ares.Error);
    return found;
}

} // namespace

bool FetchIntoCard(AddressCard& card, const QString& typedIco) {
    TAres ares(RegisterServiceOf(card.session()));
    if (!lookUp(card, ares, typedIco)) {
        card.setField("ICO", typedIco.trimmed());
        return false;
    }
    QStringList shortened;
    takeLine(card, registerLine(ares, &shortened));
    card.setField("ICO", ares.ICO.isEmpty() ? ares.askedIco() : ares.ICO);
    if (card.field("DIC").trimmed().isEmpty() && ares.DIC.size() <= maxLengthOf("DIC"))
        card.setField("DIC", ares.DIC);
    tellShortened(*card.session().port, shortened);
    return true;
}

bool VerifyCard(AddressCard& card, const QString& typedIco) {
    TAres ares(RegisterServiceOf(card.session()));
    if (!lookUp(card, ares, typedIco))
        return false;
    MessagePort& port = *card.session().port;
    TAresOvereni verification;
    verification.ico = typedIco.trimmed();
    verification.card = cardLine(card);
    QStringList shortened;
    verification.registry = registerLine(ares, &shortened);
    if (verification.card == verification.registry) {
        port.information(QStringLiteral("Adresní údaje na kartě odpovídají registru ARES."));
        return false;
    }
    if (!card.aresView || !card.aresView->exec(verification))
        return false;
    takeLine(card, verification.registry);
    tellShortened(port, shortened);
    return true;
}

} // namespace orv::addressbook
