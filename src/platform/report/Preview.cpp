/*
 * Draws prepared report pages into images and shows them in a modal dialog that can also print
 * them. The buttons, the shortcuts, the spin box and the thumbnail list all end in ShowPage, which
 * sets the current page, draws it and then brings the controls into line. The resolution of the
 * drawing comes from the zoom mode, so in the two fitting modes a resize of the viewport draws the
 * page again. Thumbnails are drawn in small batches from the event loop while the dialog is
 * already usable. The report is held by reference and must outlive the dialog.
 */
#include "platform/report/Preview.h"

#include "platform/report/Error.h"
#include "platform/report/Paint.h"
#include "platform/report/Prepared.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace rep {

namespace {
// Matches the icon size set in BuildUi: an A4 page of 210 x 297 mm becomes 116 x 164 pixels, which
// fits in 120 x 170.
constexpr double ThumbnailDpi = 14;
// A larger batch fills the list sooner but holds up mouse and keyboard for longer between two
// ticks.
constexpr int ThumbnailsPerTick = 8;
constexpr int FrameAllowance = 32; // pixels: a title bar and borders
} // namespace

QImage RenderPage(const PreparedReport &report, int page, double dpi)
{
    const PreparedPage &p = report.pages.at(size_t(page));
    // Page sizes are in millimetres: A4 at 96 dpi gives 794 x 1123 pixels. The minimum of 1 avoids
    // a null image, on which a painter cannot be opened.
    QImage image(qMax(1, qRound(p.width * dpi / 25.4)), qMax(1, qRound(p.height * dpi / 25.4)),
                 QImage::Format_RGB32);
    // The painter reads the image's resolution to convert physical units such as font points, so
    // it is set before the painter is opened. 96 dpi gives 3780 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined contents; without the fill, the parts of the page left unpainted
    // would show garbage.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintPage(painter, report, p);
    return image;
}

Preview::Preview(const PreparedReport &report, bool thumbnails, QWidget *parent)
    : QDialog(parent), m_report(report)
{
    // The widgets must exist first, since ShowPage writes to the page label and to the navigation
    // controls.
    BuildUi(thumbnails);
    ShowPage(0);
}

// The spin box and the zoom list are filled before their signals are connected. Both emit a change
// while being filled, and a slot run at that moment would draw into widgets not yet created.
void Preview::BuildUi(bool thumbnails)
{
    setWindowTitle(m_report.title.isEmpty() ? QStringLiteral("Anteprima di stampa")
                                            : QStringLiteral("Anteprima di stampa - ") + m_report.title);
    setModal(true);
    FitInScreen(QSize(900, 1000));

    auto makeButton = [this](const QString &text, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setToolTip(tip);
        return button;
    };
    m_first = makeButton(QStringLiteral("|<"), QStringLiteral("Prima pagina"));
    m_prior = makeButton(QStringLiteral("<"), QStringLiteral("Pagina precedente"));
    m_next = makeButton(QStringLiteral(">"), QStringLiteral("Pagina successiva"));
    m_last = makeButton(QStringLiteral(">|"), QStringLiteral("Ultima pagina"));
    m_pageNumber = new QSpinBox(this);
    // Keeps the range valid for a report without pages, where the upper end would otherwise be 0.
    m_pageNumber->setRange(1, qMax(1, PageCount()));
    m_pageCount = new QLabel(QStringLiteral("di %1").arg(PageCount()), this);
    m_zoom = new QComboBox(this);
    // The order of these entries is tied to the index tests and the factor table in the slot
    // connected below; change them together.
    m_zoom->addItems({QStringLiteral("Pagina intera"), QStringLiteral("Larghezza pagina"),
                      QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                      QStringLiteral("150%"), QStringLiteral("200%")});
    m_print = new QPushButton(QStringLiteral("&Stampa"), this);
    m_close = new QPushButton(QStringLiteral("&Chiudi"), this);

    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_prior)})
        bar->addWidget(w);
    bar->addWidget(new QLabel(QStringLiteral("Pagina"), this));
    bar->addWidget(m_pageNumber);
    bar->addWidget(m_pageCount);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    bar->addWidget(m_zoom);
    bar->addStretch();
    bar->addWidget(m_print);
    bar->addWidget(m_close);

    m_page = new QLabel(this);
    m_page->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_page);
    // The label grows to fill the viewport, so a page smaller than it is centred, while a larger
    // one makes the scroll bars appear.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The fitting zooms need the room the layout gives the page, known only once the viewport
    // has its size: after the first layout and after every resize.
    m_scroll->viewport()->installEventFilter(this);

    auto *body = new QHBoxLayout;
    if (thumbnails) {
        m_thumbnails = new QListWidget(this);
        m_thumbnails->setViewMode(QListView::IconMode);
        m_thumbnails->setFlow(QListView::TopToBottom);
        m_thumbnails->setWrapping(false);
        m_thumbnails->setMovement(QListView::Static);
        m_thumbnails->setIconSize(QSize(120, 170));
        m_thumbnails->setFixedWidth(160);
        // Row and page share the same 0-based index, which the row slot, UpdateControls and
        // RenderSomeThumbnails rely on; only the label counts from 1.
        for (int i = 0; i < PageCount(); ++i)
            m_thumbnails->addItem(new QListWidgetItem(QString::number(i + 1)));
        body->addWidget(m_thumbnails);
        // The list reports row -1 when nothing is current; ShowPage would clamp that to the first
        // page.
        connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0) ShowPage(row);
        });
        m_thumbnailTimer = new QTimer(this);
        // A zero interval fires each time the event loop has handled its pending events, so
        // drawing gives way to user input.
        m_thumbnailTimer->setInterval(0);
        connect(m_thumbnailTimer, &QTimer::timeout, this, &Preview::RenderSomeThumbnails);
        m_thumbnailTimer->start();
    }
    body->addWidget(m_scroll, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    connect(m_first, &QToolButton::clicked, this, &Preview::First);
    connect(m_prior, &QToolButton::clicked, this, &Preview::Prior);
    connect(m_next, &QToolButton::clicked, this, &Preview::Next);
    connect(m_last, &QToolButton::clicked, this, &Preview::Last);
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int value) { ShowPage(value - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The two leading zeros stand for the fitting modes and are not used as factors; they let
        // the list index address the table directly, so index 3 gives 0.75.
        static const double factors[] = {0, 0, 0.5, 0.75, 1.0, 1.5, 2.0};
        if (index == 0)
            SetZoom(ZoomMode::WholePage);
        else if (index == 1)
            SetZoom(ZoomMode::PageWidth);
        else
            SetZoom(ZoomMode::Factor, factors[index]);
    });
    connect(m_print, &QPushButton::clicked, this, &Preview::Print);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // The shortcuts still work at the first and last page, where the buttons are disabled; the
    // clamp in ShowPage makes them harmless there.
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, this, &Preview::Next);
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, this, &Preview::Prior);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), this, this, &Preview::First);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_End), this, this, &Preview::Last);
}

int Preview::PageCount() const
{
    return m_report.PageCount();
}

bool Preview::ThumbnailsShown() const
{
    return m_thumbnails != nullptr;
}

int Preview::ThumbnailCount() const
{
    return m_thumbnails ? m_thumbnails->count() : 0;
}

void Preview::ShowPage(int index)
{
    // Handled apart because the clamp below would get an upper bound of -1, lower than its lower
    // bound, which is undefined for std::clamp.
    if (PageCount() == 0) {
        m_current = 0;
        m_page->setText(QStringLiteral("Il report non contiene pagine."));
        UpdateControls();
        return;
    }
    // With 5 pages, Next on index 4 asks for 5 and stays on 4; Prior on index 0 asks for -1 and
    // stays on 0.
    m_current = std::clamp(index, 0, PageCount() - 1);
    Render();
    UpdateControls();
}

void Preview::SetZoom(ZoomMode mode, double factor)
{
    m_zoomMode = mode;
    // Kept in every mode, but with pages present ZoomFactor uses it only in Factor mode.
    m_factor = factor;
    if (PageCount() > 0) Render();
}

// Pages may differ in size, so a fitting factor holds only for the current page. For A4 at 96 dpi
// (794 x 1123 pixels) in a viewport of 816 x 800, the room is 800 x 784: the width allows 1.01 and
// the height 0.70. WholePage takes the smaller, PageWidth the first.
double Preview::ZoomFactor() const
{
    if (PageCount() == 0) return m_factor;
    const PreparedPage &page = m_report.pages[size_t(m_current)];
    const double screenDpi = logicalDpiX();
    // A border of 8 pixels on each side keeps a fitted page smaller than the viewport, so that it
    // does not itself call up scroll bars.
    const QSize room = m_scroll->viewport()->size() - QSize(16, 16);
    const double pageWidthPx = page.width * screenDpi / 25.4;
    const double pageHeightPx = page.height * screenDpi / 25.4;
    switch (m_zoomMode) {
    case ZoomMode::WholePage:
        // The floor keeps the factor positive when the viewport is smaller than the border and the
        // room turns negative.
        return std::max(0.05, std::min(room.width() / pageWidthPx, room.height() / pageHeightPx));
    case ZoomMode::PageWidth:
        return std::max(0.05, room.width() / pageWidthPx);
    case ZoomMode::Factor:
        break;
    }
    return m_factor;
}

// Draws the page anew at the final resolution instead of scaling an image, so text stays sharp: 96
// dpi at 200% is drawn at 192. Needs at least one page; callers check that first.
void Preview::Render()
{
    const double dpi = logicalDpiX() * ZoomFactor();
    m_page->setPixmap(QPixmap::fromImage(RenderPage(m_report, m_current, dpi)));
}

void Preview::UpdateControls()
{
    const int count = PageCount();
    m_first->setEnabled(m_current > 0);
    m_prior->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < count);
    m_last->setEnabled(m_current + 1 < count);
    m_print->setEnabled(count > 0);
    // With signals on, setting the value would call ShowPage again and draw the same page twice;
    // the same goes for the thumbnail row below.
    const QSignalBlocker block(m_pageNumber);
    m_pageNumber->setValue(m_current + 1);
    if (m_thumbnails) {
        const QSignalBlocker blockList(m_thumbnails);
        m_thumbnails->setCurrentRow(m_current);
    }
}

// Resumes where the last tick stopped. With 20 pages the ticks draw 8, 8 and 4, and the third
// stops the timer; with no pages the first tick stops it.
void Preview::RenderSomeThumbnails()
{
    for (int i = 0; i < ThumbnailsPerTick && m_thumbnailsDone < PageCount(); ++i, ++m_thumbnailsDone)
        m_thumbnails->item(m_thumbnailsDone)
            ->setIcon(QIcon(QPixmap::fromImage(RenderPage(m_report, m_thumbnailsDone, ThumbnailDpi))));
    if (m_thumbnailsDone >= PageCount()) m_thumbnailTimer->stop();
}

bool Preview::eventFilter(QObject *watched, QEvent *event)
{
    // Only the fitting modes depend on the viewport size; a fixed factor would give the same image
    // again.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        m_zoomMode != ZoomMode::Factor && PageCount() > 0)
        Render();
    // The event is passed on, so that the scroll area still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void Preview::FitInScreen(const QSize &wanted)
{
    // The parent's screen is preferred, so that on several monitors the preview opens where the
    // user is working.
    const QScreen *screen =
        parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(wanted);
        return;
    }
    // Room is left for the frame the window manager adds.
    const QRect room = screen->availableGeometry();
    // On an available area of 1920 x 1040 the limit is 1888 x 976, so a wanted 900 x 1000 becomes
    // 900 x 976, moved to 510, 16 from the area's corner.
    const QSize size = wanted.boundedTo(room.size() - QSize(FrameAllowance, 2 * FrameAllowance));
    resize(size);
    move(room.x() + (room.width() - size.width()) / 2,
         room.y() + (room.height() - size.height() - FrameAllowance) / 2);
}

void Preview::Print()
{
    try {
        // The result is ignored: when the user cancels the PDF file dialog, the preview simply
        // stays open without a message.
        PrintReport(m_report, printOptions);
    } catch (const Error &error) {
        ui::MessageDlg(error.Message(), ui::DialogType::Error, ui::mbOk);
    }
}

void ShowPreview(const PreparedReport &report, QWidget *parent, bool thumbnails, const PrintOptions &options)
{
    Preview preview(report, thumbnails, parent);
    // Set before the dialog runs, because Print reads the options when the button is pressed.
    preview.printOptions = options;
    ui::ShowModal(&preview);
}

} // namespace rep
