#pragma once

// Report data of the sample company for the definition editor's tests: one
// offer, the offer list and the address list, read back from the DataSet
// files the program would hand over, and those files on disk.

#include "printing/DataSetReader.h"
#include "report/Definition.h"

#include <QString>

#include <memory>

namespace orv::test {

class ReportFixture;

class EditorData {
public:
    EditorData();
    ~EditorData();

    static QString definitionFolder();
    static QString definitionFile(const QString& name); // a built-in .FRX

    // The data set a definition runs over, chosen by the tables of its data bands.
    const printing::DataSet& dataFor(const report::ReportDefinition& definition) const;
    const printing::DataSet& offer() const { return m_offer; }
    // The offer's report data file, as the print dialog writes it.
    QString offerFile() const { return m_offerFile; }
    QString folder() const;

private:
    std::unique_ptr<ReportFixture> m_fixture;
    printing::DataSet m_offer, m_offerList, m_addresses;
    QString m_offerFile;
};

} // namespace orv::test
