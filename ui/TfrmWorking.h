#pragma once

#include <QWidget>

class QLabel;

namespace orv::ui {

// The busy window "Pracuji...": what is being done, "prosím čekejte...", and
// when the work allows it the link "<zrušit>" that requests an abort.
class TfrmWorking : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWorking(QWidget* parent = nullptr);
    void showText(const QString& text, bool abortable);

private:
    QLabel* m_info;
    QLabel* m_abort;
};

} // namespace orv::ui
