#include "ui/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace orv::ui {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QPushButton* commandButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    QPushButton* b = makeButton(parent, name, caption, hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* smallButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    QPushButton* b = makeButton(parent, name, caption, hint);
    fitSmallButton(b);
    return b;
}

void fitSmallButton(QPushButton* button) {
    const QFontMetrics metrics = button->fontMetrics();
    button->setFixedWidth(std::max(metrics.horizontalAdvance(button->text()),
                                   metrics.horizontalAdvance(QStringLiteral("..."))) +
                          16);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok) {
    return okCancelRow(dialog, QStringLiteral("OK"), ok);
}

QHBoxLayout* okCancelRow(QDialog* dialog, const QString& okCaption, QPushButton** okOut) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* ok = makeButton(dialog, "btnOK", okCaption);
    ok->setDefault(true);
    QPushButton* cancel = makeButton(dialog, "btnStorno", QStringLiteral("Storno"));
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    if (okOut)
        *okOut = ok;
    return row;
}

QAction* keyAction(QWidget* owner, const QKeySequence& key, std::function<void()> action) {
    auto* a = new QAction(owner);
    a->setShortcut(key);
    owner->addAction(a);
    QObject::connect(a, &QAction::triggered, owner, std::move(action));
    return a;
}

QAction* keyAction(QWidget* owner, const char* name, const QKeySequence& key) {
    auto* a = new QAction(owner);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    owner->addAction(a);
    return a;
}

QTableView* makeListGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

} // namespace orv::ui
