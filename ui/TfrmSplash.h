#pragma once

#include <QDialog>

namespace orv::ui {

// "Vítejte...": shown without a border while the program starts.
class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSplash(const QString& version, QWidget* parent = nullptr);
    // Shows the window and lets it paint before the start-up work begins.
    void showNow();
};

} // namespace orv::ui
