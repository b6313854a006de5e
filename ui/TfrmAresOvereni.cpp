#include "ui/TfrmAresOvereni.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

// The banner: the register's name over a band in the program's colours,
// drawn rather than shipped as a picture.
class Banner : public QWidget {
public:
    explicit Banner(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("imgBanner"));
        setFixedHeight(54);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient band(0, 0, width(), 0);
        band.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
        band.setColorAt(1, QColor(0x6f, 0x9f, 0xd8));
        p.fillRect(rect(), band);
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 1.6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Registr ARES"));
        QFont small = font();
        p.setFont(small);
        p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignRight,
                   QStringLiteral("Administrativní registr ekonomických subjektů"));
    }
};

QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(220);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMargin(3);
    return l;
}

} // namespace

TfrmAresOvereni::TfrmAresOvereni(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmAresOvereni"));
    setWindowTitle(QStringLiteral("Ověření dle registru ARES"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblVysledek"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto* intro = new QLabel(
        QStringLiteral("Z databáze ARES byly získány údaje odlišné od současného vyplnění adresní karty:"),
        this);
    intro->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    auto* ours = new QLabel(QStringLiteral("Orvelan"), this);
    auto* theirs = new QLabel(QStringLiteral("Databáze ARES"), this);
    ours->setFont(bold);
    theirs->setFont(bold);
    grid->addWidget(ours, 0, 1);
    grid->addWidget(theirs, 0, 2);
    const QString captions[] = {QStringLiteral("Název"), QStringLiteral("Ulice"), QStringLiteral("PSČ"),
                                QStringLiteral("Místo")};
    const char* const names[] = {"Nazev", "Ulice", "Psc", "Misto"};
    for (int i = 0; i < TAresOvereni::kFields; ++i) {
        grid->addWidget(new QLabel(captions[i], this), i + 1, 0);
        m_card[i] = valueLabel(this, QStringLiteral("lblOrvelan") + QLatin1String(names[i]));
        m_registry[i] = valueLabel(this, QStringLiteral("lblAres") + QLatin1String(names[i]));
        grid->addWidget(m_card[i], i + 1, 1);
        grid->addWidget(m_registry[i], i + 1, 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* question =
        new QLabel(QStringLiteral("Chcete adresní kartu aktualizovat výše uvedenými hodnotami?"), this);
    auto* yes = new QPushButton(QStringLiteral("Ano"), this);
    yes->setObjectName(QStringLiteral("btnAno"));
    yes->setDefault(true);
    auto* no = new QPushButton(QStringLiteral("Ne"), this);
    no->setObjectName(QStringLiteral("btnNe"));
    no->setAutoDefault(false);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 12);
    body->addWidget(m_title);
    body->addWidget(intro);
    body->addSpacing(6);
    body->addLayout(grid);
    body->addSpacing(10);
    body->addWidget(question);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Banner(this));
    layout->addLayout(body);
}

void TfrmAresOvereni::fill(const TAresOvereni& v) {
    m_title->setText(QStringLiteral("Výsledek ověření IČ %1").arg(v.ico));
    for (int i = 0; i < TAresOvereni::kFields; ++i) {
        m_card[i]->setText(v.card.at(i));
        m_registry[i]->setText(v.registry.at(i));
        m_registry[i]->setStyleSheet(
            v.differs(i) ? QStringLiteral("QLabel { color: #d00000; font-weight: bold; }") : QString());
    }
}

bool TfrmAresOvereni::showVerification(const TAresOvereni& verification) {
    fill(verification);
    adjustSize();
    return exec() == QDialog::Accepted;
}

} // namespace orv::ui
