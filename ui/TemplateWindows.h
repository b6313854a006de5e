#pragma once

// Offer templates: the list "Šablony", the detail "Detail šablony" and the
// rich-text editor "Editor" of the template texts.

#include "core/Session.h"
#include "core/db/Query.h"
#include "offers/Templates.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;

namespace orv::ui {

class QueryModel;

// The toolbar of bold, italic, underline and "Písmo" over a rich-text area.
QWidget* RichTextToolbar(QTextEdit* edit, QWidget* parent);

// "Editor": one rich text, edited on a copy; true on OK with the new RTF.
class TfrmEditTRtf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditTRtf(QWidget* parent = nullptr);
    bool run(QString& rtf);

private:
    QTextEdit* m_edit;
};

class TfrmSablonyDetail : public QDialog, public offers::TemplateDetailView {
    Q_OBJECT
public:
    explicit TfrmSablonyDetail(QWidget* parent = nullptr);
    bool exec(offers::TemplateCopy& copy, bool readOnly) override;
    void accept() override;

private:
    offers::TemplateCopy* m_copy = nullptr;
    QLineEdit* m_zkratka;
    QLineEdit* m_nazev;
    QLineEdit* m_nadpis;
    QPushButton* m_ok;
};

// "Šablony": the template list; in pick mode OK takes the current one.
class TfrmSablony : public QDialog {
    Q_OBJECT
public:
    TfrmSablony(Session& session, offers::TemplateListMode mode, QWidget* parent = nullptr);
    ~TfrmSablony() override;
    db::Query& templates() { return m_query; }

private:
    void refreshButtons();
    void afterChange();

    Session& m_session;
    db::Query m_query;
    QueryModel* m_model;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_edit;
    QPushButton* m_delete;
};

// The chosen template: its code beside its texts.
struct ChosenTemplate {
    QString code;
    offers::TemplateTexts texts;
};
// Opens the template list for choosing; nullopt when nothing was chosen.
std::optional<ChosenTemplate> SelectTemplate(Session& session, QWidget* parent);

} // namespace orv::ui
