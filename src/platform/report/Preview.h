#pragma once

#include "platform/report/Printing.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace rep {

class PreparedReport;

// A prepared page drawn into an image at the given resolution (dots per inch).
QImage RenderPage(const PreparedReport &report, int page, double dpi);

// The modal print preview: page navigation, zoom, optional page thumbnails, print and close.
class Preview : public QDialog {
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, Factor };

    Preview(const PreparedReport &report, bool thumbnails, QWidget *parent = nullptr);

    int CurrentPage() const { return m_current; } // 0-based
    void ShowPage(int index);
    void First() { ShowPage(0); }
    void Prior() { ShowPage(m_current - 1); }
    void Next() { ShowPage(m_current + 1); }
    void Last() { ShowPage(PageCount() - 1); }
    int PageCount() const;
    void SetZoom(ZoomMode mode, double factor = 1.0);
    double ZoomFactor() const; // of the page shown (1 = real size on screen)
    bool ThumbnailsShown() const;
    int ThumbnailCount() const;

    // "Stampa" prints with these options; a failure is shown as an error message.
    PrintOptions printOptions;
    void Print();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi(bool thumbnails);
    // Takes the wanted size, or less on a smaller screen, in the middle of the available area.
    void FitInScreen(const QSize &wanted);
    void Render();
    void UpdateControls();
    void RenderSomeThumbnails();

    const PreparedReport &m_report;
    int m_current = 0;
    ZoomMode m_zoomMode = ZoomMode::WholePage;
    double m_factor = 1.0;

    QToolButton *m_first = nullptr, *m_prior = nullptr, *m_next = nullptr, *m_last = nullptr;
    QSpinBox *m_pageNumber = nullptr;
    QLabel *m_pageCount = nullptr;
    QComboBox *m_zoom = nullptr;
    QPushButton *m_print = nullptr, *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_page = nullptr;
    QListWidget *m_thumbnails = nullptr;
    QTimer *m_thumbnailTimer = nullptr;
    int m_thumbnailsDone = 0;
};

// Shows the preview modally (through ui::ShowModal; thumbnails when asked) and returns when it
// is closed.
void ShowPreview(const PreparedReport &report, QWidget *parent, bool thumbnails,
                 const PrintOptions &options = {});

} // namespace rep
