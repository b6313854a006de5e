#pragma once

#include <QDialog>

namespace orv::ui {

// "O aplikaci": product name and version.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(const QString& version, QWidget* parent = nullptr);
};

} // namespace orv::ui
