#pragma once
#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>
#include <memory>

#include "view/doc_view.h"

class IPrintService;

// The one view of the document: the car's shown page of journeys in a
// scrolling window 700 pixels wide and as high as the table (at least 500).
// A left click selects a row, a right click shows the journey's record.
class CJizdopisView : public QAbstractScrollArea, public IDocView {
    Q_OBJECT
public:
    explicit CJizdopisView(IViewedDocument& doc, QWidget* parent = nullptr);
    ~CJizdopisView() override;

    int m_printLast = 0;  // number (from 1) of the last journey to print
    int m_printFirst = 0; // number (from 1) of the first journey to print
    QSize m_size{700, 500};

    // IDocView
    void OnInitialUpdate() override;
    void OnUpdate() override;

    // The view's commands: print, print without dialog, print preview.
    static bool HandlesCommand(int id);
    bool OnCommand(int id);

    // Where printing goes; the view owns it.
    void SetPrintService(std::unique_ptr<IPrintService> service);
    IPrintService* PrintService() const { return m_print.get(); }
    // The print preview's page count, kept with the settings.
    int m_previewPages = 0;

    // The document point shown at the top left of the window.
    QPoint GetScrollPosition() const;
    void ScrollToPosition(QPoint pos);
    // Shrinks the main window in each direction in which the view shows more
    // than the scroll area; never enlarges it.
    void ResizeParentToFit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QSize viewportSizeHint() const override;

private:
    void SetScrollSizes(QSize total);
    void UpdateScrollBars();
    void SettleScrollBars();
    QSize SettledViewportSize() const;

    IViewedDocument& m_doc;
    std::unique_ptr<IPrintService> m_print;
};
