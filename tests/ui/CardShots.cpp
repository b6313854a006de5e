// Screenshots of the offer card on the richest DEMO offer: the items with the
// header page, the text page, and the item dialog over the first item.  A
// developer's program, not a test; run it under Xvfb:
//   xvfb-run -a build/tests/card_shots build/bin/Res/0003.res OUTPUT_FOLDER
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/UserSettings.h"
#include "core/schema/CompanyDatabase.h"
#include "offers/EditOffer.h"
#include "ui/CzechLocale.h"
#include "ui/QtMessagePort.h"
#include "ui/TfrmNabidkaKart.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace orv;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: card_shots DEMO_TEMPLATE OUTPUT_FOLDER\n");
        return 2;
    }
    ui::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    ui::UseCzech(app);
    const QString out = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    QDir().mkpath(out);
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    QFile::copy(QString::fromLocal8Bit(argv[1]), data + QStringLiteral("DEMO.MDB"));

    ui::QtMessagePort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("DEMO");
    QDir().mkpath(session.lockFolder());
    InstallTableStamps(session);
    auto user = InstallUserSettings(session);
    session.userSettings = user;
    session.programSettings = InstallProgramSettings(session, user);
    if (OpenCompanyDatabase(session) != Outcome::Done)
        return 1;
    session.currentUser.uzivId = 1;

    const db::ResultSet best = session.agenda.select(QStringLiteral(
        "SELECT CisloNab, COUNT(*) AS N FROM NabPolozky GROUP BY CisloNab ORDER BY COUNT(*) DESC"));
    if (best.rowCount == 0)
        return 1;
    offers::OfferWorkingCopy copy;
    offers::LoadOffer(session, best.at(0, 0).toInt(), false, copy);
    copy.recalculateTotals();

    ui::QtOfferCard card(session, {}, nullptr);
    card.opened = [&](ui::TfrmNabidkaKart& w) {
        QTimer::singleShot(300, &w, [&] {
            w.grab().save(out + QStringLiteral("card_items.png"));
            {
                // Two priced rows marked, their sums in the footer.
                auto* grid = w.findChild<QTableView*>(QStringLiteral("grPolozky"));
                int marked = 0;
                for (int r = 0; r < static_cast<int>(copy.items.size()) && marked < 2; ++r)
                    if (!copy.items[r].isHeadingOrText()) {
                        Q_EMIT grid->verticalHeader()->sectionClicked(r);
                        ++marked;
                    }
                w.findChild<QCheckBox*>(QStringLiteral("chkSoucetOzn"))->click();
                w.grab().save(out + QStringLiteral("card_sums.png"));
                w.findChild<QCheckBox*>(QStringLiteral("chkSoucetOzn"))->click();
            }
            auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pcNabidka"));
            pages->setCurrentIndex(1);
            QTimer::singleShot(200, &w, [&, pages] {
                w.grab().save(out + QStringLiteral("card_texts.png"));
                pages->setCurrentIndex(0);
                auto* grid = w.findChild<QTableView*>(QStringLiteral("grPolozky"));
                // The first priced row.
                int row = 0;
                for (int r = 0; r < static_cast<int>(copy.items.size()); ++r)
                    if (!copy.items[r].isHeadingOrText()) {
                        row = r;
                        break;
                    }
                grid->setCurrentIndex(grid->model()->index(row, 3));
                grid->setFocus();
                QTimer::singleShot(300, &w, [&] {
                    QWidget* dialog = QApplication::activeModalWidget();
                    if (dialog && dialog != &w) {
                        dialog->grab().save(out + QStringLiteral("item_dialog.png"));
                        static_cast<QDialog*>(dialog)->reject();
                    }
                    QTimer::singleShot(100, &w, [&] { w.done(0); });
                });
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(grid, &enter);
            });
        });
    };
    card.exec(copy);
    std::printf("%s\n", qPrintable(out));
    return 0;
}
