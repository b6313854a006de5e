#pragma once

// "Hromadné přidání položek z ceníku": where the list of keys is and which
// of its columns hold the key and the quantity.

#include "import/ItemsImportFileParser.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {
class MessagePort;
}

namespace orv::ui {

class TfrmItemsImportFileParser : public QDialog, public importing::ItemsImportFileParserView {
    Q_OBJECT
public:
    TfrmItemsImportFileParser(MessagePort& port, QWidget* parent = nullptr);

    bool exec(importing::TItemsImportFileParser& parser) override;

    // The file chosen through "..."; empty when cancelled.  Tests answer it.
    std::function<QString(importing::ItemsSourceKind kind, const QString& current)> chooseFile;

    void accept() override;

private:
    importing::ItemsImportSettings typed() const;
    void showSettings(const importing::ItemsImportSettings& s);
    // Hides what does not apply to the source, the key field and the default quantity.
    void applyRules();
    void fillColumnLists();

    MessagePort& m_port;
    importing::TItemsImportFileParser* m_parser = nullptr;
    importing::ItemsSourceKind m_kind = importing::ItemsSourceKind::Workbook;
    QComboBox* m_fileFormat = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    QLineEdit* m_fileName = nullptr;
    QPushButton* m_browse = nullptr;
    QCheckBox* m_firstRowIsHeader = nullptr;
    QComboBox* m_keyField = nullptr;
    QLabel* m_keyLabel = nullptr;
    QComboBox* m_dataFieldKey = nullptr;
    QLabel* m_pocetLabel = nullptr;
    QComboBox* m_dataFieldPocetMJ = nullptr;
    QCheckBox* m_useDefaultPocetMJ = nullptr;
};

} // namespace orv::ui
