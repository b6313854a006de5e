/*
 * Builds the data sets that the editor tests render definitions against, and puts the matching
 * files on disk. The constructor does all the work. It turns offer 1 into a DataSet document,
 * parses that document back into m_offer and writes the same bytes into the fixture folder. It
 * then builds the offer list and the address list from ordered queries over the fixture's session.
 * dataFor picks one of the three sets by the tables of a definition's bands. An environment
 * variable can also copy the files out so the editor can be opened on them by hand.
 */
#include "tests/report/editor/EditorFixture.h"

#include "core/db/Query.h"
#include "printing/PrintTables.h"
#include "printing/SystemInfo.h"
#include "tests/report/Fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orv::test {

namespace {

// Parses a DataSet document. If parsing fails, the reader's error is recorded as a nonfatal test
// failure and an empty DataSet is returned, so the constructor still finishes and the remaining
// data sets are built.
printing::DataSet read(const QByteArray& xml) {
    printing::DataSetReadResult r = printing::ReadDataSet(xml);
    EXPECT_TRUE(r.dataSet.has_value()) << r.error.toStdString();
    return r.dataSet ? std::move(*r.dataSet) : printing::DataSet{};
}

} // namespace

EditorData::EditorData() : m_fixture(std::make_unique<ReportFixture>()) {
    // Offer 1 has headings, text items and notes.
    const QByteArray offer = printing::OfferDataSet(m_fixture->offer(1)).content();
    m_offer = read(offer);
    m_offerFile = m_fixture->folder() + QStringLiteral("{E0D1-7C1F} report");
    // The file gets exactly the bytes that were parsed into m_offer, so a test that opens
    // offerFile() sees the same data that dataFor returns.
    QFile f(m_offerFile);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(offer);
    f.close();
    // For a look at the editor by hand: ORVELAN_KEEP_EDITOR_DATA=folder gets the
    // offer's data, a copy of the standard offer and a system file that edits it.
    if (const QString keep = qEnvironmentVariable("ORVELAN_KEEP_EDITOR_DATA"); !keep.isEmpty()) {
        const QString definition = keep + QStringLiteral("/_NABKSP.FRX");
        // Each existing target is removed first because QFile::copy does not overwrite an existing
        // file.
        QFile::remove(definition);
        QFile::copy(definitionFile(QStringLiteral("_NABKSP")), definition);
        QFile::remove(keep + QStringLiteral("/report"));
        QFile::copy(m_offerFile, keep + QStringLiteral("/report"));
        printing::SystemInfo info;
        info.operationType = QStringLiteral("EDIT");
        info.reportFileName = definition;
        printing::SystemDataSet(info).SaveToFile(keep + QStringLiteral("/system"));
    }

    // Ordering by ID keeps the list's rows, and so the rendered pages, the same from run to run.
    db::Query offers(m_fixture->session().agenda, QStringLiteral("SELECT * FROM Nabidky ORDER BY ID"));
    offers.open();
    m_offerList =
        read(printing::OfferListDataSet(
                 printing::BuildOfferListTables(m_fixture->session(), m_fixture->settings(), offers, {}))
                 .content());
    // The address list is ordered by name for the same reason.
    db::Query addresses(m_fixture->session().agenda, QStringLiteral("SELECT * FROM Adresar ORDER BY Nazev"));
    addresses.open();
    m_addresses =
        read(printing::AddressListDataSet(printing::BuildAddressListTable(addresses, {})).content());
}

EditorData::~EditorData() = default;

QString EditorData::definitionFolder() {
    return QStringLiteral(ORVELAN_REPORT_DEFINITIONS);
}

QString EditorData::definitionFile(const QString& name) {
    return ReportFixture::definitionFile(name);
}

QString EditorData::folder() const {
    return m_fixture->folder();
}

// Returns the set for the first band whose table is one of the two list tables, compared without
// regard to case. For example, a definition with a band on "MTSEZNAMADRES" gets m_addresses. A
// definition with neither table, such as one whose bands use only offer tables, falls back to
// m_offer.
const printing::DataSet& EditorData::dataFor(const report::ReportDefinition& definition) const {
    for (const report::Band& b : definition.bands) {
        if (b.table.compare(QStringLiteral("mtSeznamNab"), Qt::CaseInsensitive) == 0)
            return m_offerList;
        if (b.table.compare(QStringLiteral("mtSeznamAdres"), Qt::CaseInsensitive) == 0)
            return m_addresses;
    }
    return m_offer;
}

} // namespace orv::test
