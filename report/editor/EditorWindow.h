#pragma once

// The definition editor's window: the page view in the middle, the
// properties on the right, the live preview with the data the program
// handed over below them, and a tool bar to add objects and bands, undo,
// copy, paste and save.

#include "report/Layout.h"
#include "report/editor/EditorModel.h"

#include "printing/DataSetReader.h"

#include <QMainWindow>
#include <QTimer>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace orv {
class MessagePort;
}

namespace orv::report {

class PageView;
class PropertyPanel;

class EditorWindow : public QMainWindow {
public:
    // The model must have its definition open; the data feed the preview and the pickers.
    EditorWindow(EditorModel& model, printing::DataSet data, MessagePort& port, QWidget* parent = nullptr);

    PageView* pageView() const { return m_view; }
    PropertyPanel* properties() const { return m_properties; }
    // The preview's pages as last laid out; refreshPreview() lays them out now.
    const LayoutResult& previewLayout() const { return m_preview; }
    void refreshPreview();

    bool save();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* action(const char* name, const QString& text, const QKeySequence& key,
                    std::function<void()> slot);
    void addObject(ObjectKind kind);
    void addBand();
    void copy();
    void paste();
    void updateActions();
    void updateTitle();
    void showPreviewPage();
    void applyZoom();

    EditorModel& m_model;
    printing::DataSet m_data;
    MessagePort& m_port;
    PageView* m_view = nullptr;
    PropertyPanel* m_properties = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_previewImage = nullptr;
    QSpinBox* m_previewPage = nullptr;
    QLabel* m_previewInfo = nullptr;
    QComboBox* m_bandTypes = nullptr;
    QComboBox* m_grid = nullptr;
    QComboBox* m_zoom = nullptr;
    QAction *m_save = nullptr, *m_undo = nullptr, *m_redo = nullptr, *m_copy = nullptr, *m_paste = nullptr,
            *m_delete = nullptr, *m_bandUp = nullptr, *m_bandDown = nullptr;
    std::vector<QAction*> m_addObject;
    LayoutResult m_preview;
    QTimer m_previewTimer;
};

} // namespace orv::report
