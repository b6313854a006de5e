#pragma once

#include <QImage>
#include <QMainWindow>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;

namespace orv::ui {

// The main window "Orvelan": the large buttons of the subsystems, the
// "Ostatní" menu, the desktop and the status bar with company, version and
// user.  What the buttons do is wired by the program; closing the window and
// "Konec" run the same shut-down.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

    QToolButton* button(const QString& objectName) const;
    QMenu* otherMenu() const { return m_otherMenu; }

    // Shown beside the buttons and in the title ("Orvelan - <name>").
    void setCompanyName(const QString& name);
    void setProgramVersion(const QString& version);
    void setUserName(const QString& name);
    // The company logo on the desktop; a null image hides it.
    void setLogo(const QImage& logo);

    // Called once when the window closes, by "Konec" or by the window's own close.
    std::function<void()> onShutDown;
    // Closes the window and ends the program without onShutDown: after the
    // data folder was redirected (its new path must not be overwritten) or
    // after maintenance, which has saved and closed everything already.
    void quitWithoutShutDown();
    std::function<void()> onCompanyLabelDoubleClick;
    std::function<void()> onVersionLabelDoubleClick;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addMenuButton(const QString& objectName, const QString& caption, const QString& hint,
                               int icon);

    QWidget* m_buttonBar;
    QMenu* m_otherMenu;
    QLabel* m_companyHeading;
    QLabel* m_logo;
    QLabel* m_agendaName;
    QLabel* m_programVer;
    QLabel* m_userName;
    bool m_shutDown = false;
};

} // namespace orv::ui
