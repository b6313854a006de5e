#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QToolButton;

namespace orv {
class MessagePort;
}

namespace orv::ui {

// "Umístění datové složky": the program folder's DATA/ or an existing shared
// folder.
class TfrmVyberLocNet : public QDialog {
    Q_OBJECT
public:
    TfrmVyberLocNet(const QString& localFolder, MessagePort& port, QWidget* parent = nullptr);

    bool localChosen() const;
    QString networkFolder() const;

    void accept() override;

private:
    void updateEnabled();

    MessagePort& m_port;
    QRadioButton* m_local;
    QRadioButton* m_network;
    QLineEdit* m_localFolder;
    QLineEdit* m_networkFolder;
    QToolButton* m_browse;
};

} // namespace orv::ui
