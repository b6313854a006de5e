#pragma once

// The properties of what is selected: an object's place, text or field with
// a picker of the data's tables and fields, font, alignment, number or date
// format, frame, visibility condition and stretch; or a band's name, height,
// table and condition.  Each field changes the model when the user has
// finished with it (text as it is typed); number fields read a decimal comma
// or point and refuse anything else with a message.

#include "report/editor/EditorModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace orv {
class MessagePort;
}

namespace orv::report {

class PropertyPanel : public QWidget {
public:
    PropertyPanel(EditorModel& model, MessagePort& port, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fillFields();
    QLineEdit* numberField(const char* name, std::function<void(double)> apply, double minimum = 0);
    QCheckBox* objectCheck(const char* name, const QString& text, ObjectProperty property);
    void insertField();

    EditorModel& m_model;
    MessagePort& m_port;
    bool m_filling = false;
    QWidget* m_lastExpression = nullptr; // where the picker inserts

    QStackedWidget* m_pages = nullptr;
    // object
    QLabel* m_kind = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr;
    QLabel* m_textLabel = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_table = nullptr;
    QComboBox* m_field = nullptr;
    QPushButton* m_insert = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_font = nullptr;
    QLineEdit* m_size = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QComboBox* m_align = nullptr;
    QComboBox* m_valign = nullptr;
    QCheckBox *m_borderLeft = nullptr, *m_borderTop = nullptr, *m_borderRight = nullptr,
              *m_borderBottom = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QLineEdit* m_visible = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_wrap = nullptr;
    QCheckBox* m_shrink = nullptr;
    QCheckBox* m_fromFile = nullptr;
    // band
    QLabel* m_bandType = nullptr;
    QLineEdit* m_bandName = nullptr;
    QLineEdit* m_bandHeight = nullptr;
    QComboBox* m_bandTable = nullptr;
    QLineEdit* m_bandVisible = nullptr;
    QLineEdit* m_bandGroup = nullptr;
    QCheckBox* m_keepWithNext = nullptr;
    QCheckBox* m_pageBreak = nullptr;
};

} // namespace orv::report
