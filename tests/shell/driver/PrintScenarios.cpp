// The driver's scenarios that print or watch the windows on the screen: a shop's week, the
// painted windows, the print manager and its preview over the forms, and windows minimised and
// brought back (see the scenario list in ProgramDriver.cpp).

#include "DriverSteps.h"
#include "WindowManager.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtEndian>

#include <bit>
#include <cstdio>

namespace driver::detail {

namespace {

// --- The "week" scenario ---------------------------------------------------------------------------
// A shop's first week by keys and mouse, from the menu bar. In "Registrazione Documenti": the
// supplier's delivery note of 10 pieces of 1001, an invoice of 4,5 to Bianchi printed to
// V2K_PDF_DIR/1.pdf, a customer order for 5, and the invoice that fulfils it, printed to 2.pdf:
// the ordered goods it offers are declined and the order's link kept. Then the shelf tag of 1001
// from "Frontalini ed Etichette" to 3.pdf, the day closed with "Chiusura Giornata" and its three
// reports to 4.pdf-6.pdf, the period sales report to 7.pdf; last a new supplier's warehouse list
// left with Return (see the supplier's steps). Each question answered is told as "answered <text>:
// <button>".

struct Documento {
    const char *modello;
    const char *soggetto;
    const char *numero; // empty when the model numbers it
    const char *colonna;
    const char *quantita;
    bool stampa;
    bool ordinato; // the customer's order waits for the goods: the form offers them, then the link
};
const Documento kSettimana[] = {{"Ddt fornitore", "Rossi", "77", "Colli", "10", false, false},
                                {"Fattura", "Bianchi", "", "Confez", "4,5", true, false},
                                {"Ordine cliente", "Bianchi", "", "Colli", "5", false, false},
                                {"Fattura", "Bianchi", "", "Colli", "5", true, true}};
int documento = 0;

QWidget *Buddy(QWidget *window, const QString &caption)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->text() == caption && label->buddy() != nullptr) return label->buddy();
    return nullptr;
}

// Keys go to the widget with the focus, as the user's keys do.
void Keys(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

bool TypeHeader()
{
    QWidget *form = VisibleWindow("TFDocumenti");
    const Documento &d = kSettimana[documento];
    QWidget *modello = form ? Buddy(form, QStringLiteral("&Documento")) : nullptr;
    QWidget *soggetto = form ? Buddy(form, QStringLiteral("&Nominativo")) : nullptr;
    if (modello == nullptr || soggetto == nullptr) return false;
    modello->setFocus(Qt::TabFocusReason);
    Keys(QString::fromUtf8(d.modello));
    QApplication::processEvents();
    QLineEdit *codice = soggetto->findChild<QLineEdit *>();
    if (codice == nullptr) return false;
    // Leaving "Documento" applies the model typed; the form takes it before the next keys, as it
    // does between a clerk's keystrokes.
    QTest::mouseClick(codice, Qt::LeftButton);
    QApplication::processEvents();
    codice->setFocus(Qt::MouseFocusReason);
    Keys(QString::fromUtf8(d.soggetto));
    Key(Qt::Key_Return);
    if (*d.numero != 0) {
        QWidget *numero = Buddy(form, QStringLiteral("Numero"));
        if (numero == nullptr) return false;
        QTest::mouseClick(numero, Qt::LeftButton);
        numero->setFocus(Qt::MouseFocusReason);
        Key(Qt::Key_A, Qt::ControlModifier);
        Keys(QString::fromUtf8(d.numero));
    }
    return true;
}

QTableView *LinesGrid(QWidget *form)
{
    for (QTabWidget *pages : form->findChildren<QTabWidget *>())
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Distinta")) {
                QTabBar *bar = pages->tabBar();
                if (pages->currentIndex() != i)
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return pages->widget(i)->findChild<QTableView *>();
            }
    return nullptr;
}

// The form with the keyboard and no question open: the step before has had its answer.
QTableView *ActiveLines()
{
    QWidget *form = VisibleWindow("TFDocumenti");
    if (form == nullptr || QApplication::activeModalWidget() != nullptr ||
        QApplication::activeWindow() != form)
        return nullptr;
    QTableView *grid = LinesGrid(form);
    return grid != nullptr && grid->isVisible() ? grid : nullptr;
}

// The subject left for the lines: the form looks for goods the customer ordered (a question of
// its own, run once this step is over).
bool LeaveSubject()
{
    QTableView *grid = ActiveLines();
    if (grid == nullptr) return false;
    grid->setFocus(Qt::MouseFocusReason);
    return true;
}

// Insert, the code where the cursor stands, Tab: the form looks the code up once this step is
// over, and may ask about an order's link.
bool TypeCode()
{
    QTableView *grid = ActiveLines();
    if (grid == nullptr) return false;
    grid->setFocus(Qt::MouseFocusReason);
    Key(Qt::Key_Insert);
    Keys(QStringLiteral("1001"));
    Key(Qt::Key_Tab);
    return true;
}

// Once the line shows the article, the quantity in its column and Enter.
bool TypeQuantity()
{
    QTableView *grid = ActiveLines();
    if (grid == nullptr) return false;
    const QAbstractItemModel *model = grid->model();
    const int row = grid->currentIndex().row();
    const Documento &d = kSettimana[documento];
    int colonna = -1;
    bool trovato = false;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString().startsWith(QString::fromUtf8(d.colonna)))
            colonna = c;
        trovato = trovato || model->index(row, c).data().toString() == QStringLiteral("Vite a legno");
    }
    if (colonna < 0 || !trovato) return false;
    const QRect cella = grid->visualRect(model->index(row, colonna));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cella.center());
    grid->setFocus(Qt::MouseFocusReason);
    Keys(QString::fromUtf8(d.quantita));
    Key(Qt::Key_Return);
    SaveScreen(qPrintable(QStringLiteral("documento%1").arg(documento + 1)));
    return true;
}

// The print manager takes the click once the window manager has shown it.
bool PrintIfAsked()
{
    if (!kSettimana[documento].stampa) return true;
    QWidget *shown = VisibleWindow("TQRDialog");
    if (shown == nullptr || QApplication::activeModalWidget() != shown || shown->windowHandle() == nullptr ||
        !shown->windowHandle()->isExposed() || !Settled())
        return false;
    return PrintOnPdf();
}

bool NameIfPrinted()
{
    return !kSettimana[documento].stampa || NameThePdf();
}

bool WrittenIfPrinted()
{
    return !kSettimana[documento].stampa || PdfWritten();
}

bool DocumentClosed()
{
    if (VisibleWindow("TFDocumenti") != nullptr || QApplication::activeModalWidget() != nullptr) return false;
    std::printf("registered %s\n", kSettimana[documento].modello);
    std::fflush(stdout);
    ++documento;
    return true;
}

QList<Step> Document(const Documento &d)
{
    QList<Step> steps{OpenPath("OpenDocuments", QStringLiteral("&Documenti/Registrazione Documenti")),
                      Active("DocumentActive", "TFDocumenti"), V2K_STEP(TypeHeader)};
    if (d.ordinato)
        steps << V2K_STEP(LeaveSubject)
              << Answer("DeclineOrderedGoods", QStringLiteral("Vuoi vedere la lista ora ?"),
                        QStringLiteral("&No"));
    steps << V2K_STEP(TypeCode);
    if (d.ordinato)
        steps << Answer("KeepOrderLink", QStringLiteral("Vuoi mantenere questo collegamento?"),
                        QStringLiteral("&Sì"));
    steps << V2K_STEP(TypeQuantity) << Press("PressRegister", "TFDocumenti", QStringLiteral("&Registra"))
          << Answer("ConfirmRegistration", QStringLiteral("Confermi la registrazione del documento?"),
                    QStringLiteral("&Sì"))
          << V2K_STEP(PrintIfAsked) << V2K_STEP(NameIfPrinted) << V2K_STEP(WrittenIfPrinted)
          << V2K_STEP(DocumentClosed);
    return steps;
}

// "&Aggiungi" finds the article by its code: the search's field set to "Codice Articolo" (the first),
// the code typed in the value and Return, which takes the only article found.
bool SearchArticle()
{
    QWidget *search = VisibleWindow("TRArticoli");
    if (search == nullptr || QApplication::activeModalWidget() != search) return false;
    auto *field = qobject_cast<QComboBox *>(Buddy(search, QStringLiteral("Campo di ricerca")));
    QLineEdit *value = nullptr;
    for (QFormLayout *form : search->findChildren<QFormLayout *>())
        for (int row = 0; row < form->rowCount(); ++row) {
            auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole) != nullptr
                                                     ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                                     : nullptr);
            QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole);
            if (label != nullptr && label->text() == QStringLiteral("Valore da cercare") && item != nullptr &&
                item->layout() != nullptr && item->layout()->count() > 0)
                value = qobject_cast<QLineEdit *>(item->layout()->itemAt(0)->widget());
        }
    if (field == nullptr || value == nullptr) return false;
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_Home);
    if (field->currentText() != QStringLiteral("Codice Articolo")) return false;
    value->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(value, QStringLiteral("1001"));
    QTimer::singleShot(0, value, [value] { QTest::keyClick(value, Qt::Key_Return); });
    return true;
}

bool ArticleTaken()
{
    return VisibleWindow("TRArticoli") == nullptr && QApplication::activeModalWidget() == nullptr;
}

// The print manager's PDF file: its name asked for, then written.
QList<Step> PdfSteps()
{
    return {V2K_STEP(PrintOnShownManager), V2K_STEP(NameThePdf), V2K_STEP(PdfDone)};
}

QList<Step> ShelfTags()
{
    return {OpenPath("OpenTags", QStringLiteral("&Magazzino/&Stampe/Frontalini ed Etichette")),
            Active("TagsActive", "pos::TFBattenti"),
            Press("PressAdd", "pos::TFBattenti", QStringLiteral("&Aggiungi")), V2K_STEP(SearchArticle),
            V2K_STEP(ArticleTaken),
            // Without a printer the tags go straight to a PDF file.
            Press("PressPrintTags", "pos::TFBattenti", QStringLiteral("&Stampa")), V2K_STEP(NameThePdf),
            V2K_STEP(PdfDone), Press("LeaveTags", "pos::TFBattenti", QStringLiteral("&Esci")),
            Closed("TagsClosed", "pos::TFBattenti")};
}

QList<Step> DayClose()
{
    QList<Step> steps{
        OpenPath("OpenDayClose", QStringLiteral("&Primanota/Chiusura Giornata")),
        Press("Calculate", "TFChiusuraG", QStringLiteral("Calcola")),
        Press("ConfirmClose", "TFChiusuraG", QStringLiteral("&Conferma")),
        Answer("AnswerClose", QStringLiteral("Confermi dati chiusura giornata"), QStringLiteral("&Sì"))};
    for (int report = 0; report < 3; ++report) // the till's register, the hours, the unbalanced
        steps << PdfSteps();
    steps << Closed("DayClosed", "TFChiusuraG");
    return steps;
}

QList<Step> PeriodSales()
{
    return QList<Step>{
               OpenPath("OpenSales", QStringLiteral("&Magazzino/Statistic&he/Rapporto Periodico Vendite")),
               Press("Continue", "TFSelezione", QStringLiteral("&Continua")),
               Press("PrintSales", "TFSelezione", QStringLiteral("&Stampa"))}
           << PdfSteps()
           << QList<Step>{Press("LeaveSales", "TFSelezione", QStringLiteral("&Annulla")),
                          Closed("SalesClosed", "TFSelezione")};
}

// Then a new supplier: its "Magazzino Riferimento" list opened with Alt+Down and left with Return;
// "supplier list open=<0|1>" tells whether the list is still open after the Return.
QComboBox *SupplierWarehouse()
{
    QWidget *form = VisibleWindow("TFFornitori");
    return form ? qobject_cast<QComboBox *>(Buddy(form, QStringLiteral("Magazzino Riferimento"))) : nullptr;
}

bool OpenWarehouseList()
{
    QWidget *form = VisibleWindow("TFFornitori");
    QComboBox *box = SupplierWarehouse();
    if (form == nullptr || box == nullptr) return false;
    if (QApplication::activeWindow() != form) {
        form->activateWindow();
        return false;
    }
    Key(Qt::Key_Insert);
    QTest::mouseClick(box, Qt::LeftButton);
    if (box->view()->isVisible()) return true; // a click on a box being edited opens its list
    box->setFocus(Qt::MouseFocusReason);
    Key(Qt::Key_Down, Qt::AltModifier);
    return true;
}

bool ReturnInWarehouseList()
{
    QComboBox *box = SupplierWarehouse();
    if (box == nullptr || !box->view()->isVisible() || !Settled()) return false;
    SaveScreen("fornitore");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box->view(), Qt::Key_Return);
    return true;
}

bool ReportWarehouseList()
{
    QComboBox *box = SupplierWarehouse();
    if (box == nullptr || !Settled()) return false;
    std::printf("supplier list open=%d chosen=%s\n", box->view()->isVisible() ? 1 : 0,
                qPrintable(box->currentText()));
    std::fflush(stdout);
    return true;
}

} // namespace

QList<Step> Week()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    for (const Documento &d : kSettimana)
        steps << Document(d);
    steps << ShelfTags() << DayClose() << PeriodSales()
          << OpenPath("OpenSuppliers", QStringLiteral("&Archivi/&Fornitori")) << V2K_STEP(OpenWarehouseList)
          << V2K_STEP(ReturnInWarehouseList) << V2K_STEP(ReportWarehouseList);
    return steps;
}

namespace {

// --- The "paint" scenario --------------------------------------------------------------------------
// In "Anagrafica Articoli": Insert and Alt+C, whose refusal is a message box; then one of its
// drop-down lists opened; then "Prodotti Finiti" and its "&Trova", the model picker "Ricerca
// Prodotti Finiti". Each window, once the window system shows it, is read back from the X server's
// screen memory and told as "painted <what>=<0|1> colours=<n>": painted when its pixels there are
// more than a plain fill. A window that shows nothing after 5 seconds is told unpainted.

// The number of colours of the image, counted up to 16.
int Colours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 16; ++y)
        for (int x = 0; x < image.width() && colours.size() < 16; ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFFu);
    return int(colours.size());
}

// The pixels of `area` as the X server's screen memory holds them (the file V2K_SCREEN_MEMORY,
// an X window dump the server draws into): what a monitor shows, read without asking any X
// client, this program included. A null image when the file cannot be read.
QImage ScreenMemory(const QRect &area)
{
    QFile file(qEnvironmentVariable("V2K_SCREEN_MEMORY"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    constexpr int fields = 25;
    if (data.size() < fields * 4) return {};
    auto field = [&data](int index) { return qFromBigEndian<quint32>(data.constData() + index * 4); };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const quint32 masks[3] = {field(14), field(15), field(16)};
    const int bytes = int(bitsPerPixel / 8);
    const QRect shown = area.intersected(QRect(0, 0, int(width), int(height)));
    const qint64 pixels = qint64(headerSize) + qint64(colours) * 12;
    if (bytes < 3 || bytes > 4 || shown.isEmpty() || pixels + qint64(bytesPerLine) * height > data.size())
        return {};
    auto component = [](quint32 value, quint32 mask) {
        return mask == 0 ? 0 : int((value & mask) >> std::countr_zero(mask)) & 0xFF;
    };
    QImage image(shown.size(), QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const auto *p = reinterpret_cast<const uchar *>(data.constData() + pixels +
                                                            qint64(shown.y() + y) * bytesPerLine +
                                                            qint64(shown.x() + x) * bytes);
            quint32 value = 0;
            for (int b = 0; b < bytes; ++b)
                value |= quint32(p[byteOrder == 0 ? b : bytes - 1 - b]) << (8 * b);
            image.setPixel(
                x, y,
                qRgb(component(value, masks[0]), component(value, masks[1]), component(value, masks[2])));
        }
    return image;
}

Step Painted(const char *what, const std::function<QWidget *()> &find)
{
    return {what, [what, find, ticks = 0]() mutable {
                QWidget *window = find();
                if (window == nullptr || window->windowHandle() == nullptr ||
                    !window->windowHandle()->isExposed())
                    return false;
                // What the screen shows where the window stands, whatever the widget would paint
                // for itself and whatever an X client reading the window back would be told.
                const QImage pixels = ScreenMemory(window->geometry());
                const int colours = Colours(pixels);
                const bool painted = colours > 2;
                if (!painted && ++ticks < 50) return false;
                std::printf("painted %s=%d colours=%d\n", what, painted ? 1 : 0, colours);
                std::fflush(stdout);
                const QString folder = qEnvironmentVariable("V2K_SHOTS");
                if (!folder.isEmpty())
                    pixels.save(QDir(folder).filePath(QString::fromLatin1(what) + QStringLiteral(".png")),
                                "PNG");
                return true;
            }};
}

// Keys to the widget with the focus, sent once the step is over: they may open a modal window.
Step KeysLater(const char *name, const char *windowClass, const QList<QKeyCombination> &keys)
{
    return {name, [windowClass, keys] {
                QWidget *window = VisibleWindow(windowClass);
                if (window == nullptr || QApplication::activeWindow() != window) return false;
                QTimer::singleShot(0, window, [keys] {
                    for (const QKeyCombination key : keys)
                        if (QWidget *focus = QApplication::focusWidget())
                            QTest::keyClick(focus, key.key(), key.keyboardModifiers());
                });
                return true;
            }};
}

QWidget *ModalMessage()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

bool CloseMessage()
{
    QWidget *box = ModalMessage();
    if (box == nullptr) return false;
    QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
    return true;
}

bool NothingModal()
{
    return QApplication::activeModalWidget() == nullptr;
}

// A drop-down list of the article form with entries to show.
QPointer<QComboBox> dropDown;

bool OpenDropDown()
{
    QWidget *form = VisibleWindow("TFArticoli");
    if (form == nullptr) return false;
    for (QComboBox *box : form->findChildren<QComboBox *>())
        if (box->isVisible() && box->isEnabled() && box->count() > 1) {
            dropDown = box;
            QTest::mouseClick(box, Qt::LeftButton);
            return true;
        }
    return false;
}

QWidget *DropDownList()
{
    return !dropDown.isNull() && dropDown->view()->isVisible() ? dropDown->view()->window() : nullptr;
}

bool CloseDropDown()
{
    if (DropDownList() == nullptr) return false;
    dropDown->hidePopup();
    return true;
}

} // namespace

QList<Step> PaintedWindows()
{
    return {
        V2K_STEP(ShowsMainWindow),
        V2K_STEP(Settled),
        OpenPath("OpenArticles", QStringLiteral("&Archivi/&Articoli")),
        Active("ArticlesActive", "TFArticoli"),
        KeysLater("InsertAndConfirm", "TFArticoli", {QKeyCombination(Qt::Key_Insert), Qt::ALT | Qt::Key_C}),
        Painted("message", ModalMessage),
        V2K_STEP(CloseMessage),
        V2K_STEP(NothingModal),
        V2K_STEP(OpenDropDown),
        Painted("list", DropDownList),
        V2K_STEP(CloseDropDown),
        OpenPath("OpenProducts", QStringLiteral("Assisten&za Tecnica/Prodotti Finiti")),
        Active("ProductsActive", "TFProdotti"),
        Press("PressFind", "TFProdotti", QStringLiteral("&Trova")),
        Painted("picker", [] { return VisibleWindow("TRicProd"); }),
        Press("LeavePicker", "TRicProd", QStringLiteral("&Esci")),
        Closed("PickerClosed", "TRicProd")};
}

namespace {

// The document being printed in the "docprint" scenario: how its print manager is left.
const char *stampaDocumento = "";

bool Iconic(QWidget *window)
{
    return window != nullptr && WindowManagerState(window).contains(QStringLiteral("window state: Iconic"));
}

// While the print manager is up, once the window manager has minimised the window that prints
// (everything it minimises along with it is minimised by then): "wmmain <label> manager
// iconic=<0|1>", the main window's state.
Step MainWhileManagerUp(const char *label, const char *windowClass)
{
    return {"MainWhileManagerUp", [label, windowClass] {
                if (VisibleWindow("TQRDialog") == nullptr || !Iconic(VisibleWindow(windowClass)))
                    return false;
                std::printf("wmmain %s manager iconic=%d\n", *label != 0 ? label : stampaDocumento,
                            Iconic(VisibleWindow("TMain")) ? 1 : 0);
                std::fflush(stdout);
                return true;
            }};
}

// While the preview is up, once the window manager has minimised the print manager:
// "wmmain <label> preview iconic=<0|1>".
Step MainWhilePreviewUp(const char *label)
{
    return {"MainWhilePreviewUp", [label] {
                QWidget *preview = VisibleWindow("rep::Preview");
                if (preview == nullptr || preview->windowHandle() == nullptr ||
                    !preview->windowHandle()->isExposed() || !Iconic(VisibleWindow("TQRDialog")))
                    return false;
                std::printf("wmmain %s preview iconic=%d\n", *label != 0 ? label : stampaDocumento,
                            Iconic(VisibleWindow("TMain")) ? 1 : 0);
                std::fflush(stdout);
                return true;
            }};
}

// --- The "comparison" scenario ---------------------------------------------------------------------

bool ClosePreview()
{
    QWidget *preview = VisibleWindow("rep::Preview");
    if (preview == nullptr || preview->windowHandle() == nullptr || !preview->windowHandle()->isExposed())
        return false;
    QTimer::singleShot(0, preview, [preview] { preview->close(); });
    return true;
}

} // namespace

QList<Step> PrintedComparison()
{
    return {V2K_STEP(ShowsMainWindow),
            V2K_STEP(Settled),
            OpenPath("OpenComparison", QStringLiteral("&Magazzino/Statistic&he/Confronto Venduto Mensile")),
            Press("ConfirmSelection", "TSListini", QStringLiteral("&Conferma")),
            Press("Compute", "TFConfronta", QStringLiteral("&Continua")),
            Press("Preview", "TQRDialog", QStringLiteral("Ante&prima")),
            V2K_STEP(ClosePreview),
            Press("CloseManager", "TQRDialog", QStringLiteral("&Annulla")),
            Closed("ManagerClosed", "TQRDialog"),
            V2K_STEP(Settled)};
}

namespace {

// --- The "articleprint" scenario ------------------------------------------------------------------
// The article form's print previewed and the print manager left with "&Annulla"; "wmmain article
// manager|preview iconic=<0|1>" tell the main window's state meanwhile, "wmarticle iconic=<0|1>" the
// form's once the manager has gone.

bool PressArticlePrint()
{
    QWidget *form = VisibleWindow("TFArticoli");
    if (form == nullptr) return false;
    for (QToolButton *button : form->findChildren<QToolButton *>())
        if (button->isVisible() && button->isEnabled() && button->text() == QStringLiteral("Stampa")) {
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        }
    return false;
}

bool ReportArticleFormState()
{
    QWidget *form = VisibleWindow("TFArticoli");
    if (form == nullptr || QApplication::activeWindow() != form) return false;
    std::printf("wmarticle iconic=%d\n", Iconic(form) ? 1 : 0);
    std::fflush(stdout);
    return true;
}

} // namespace

QList<Step> PrintedArticles()
{
    return {V2K_STEP(ShowsMainWindow),
            V2K_STEP(Settled),
            OpenPath("OpenArticles", QStringLiteral("&Archivi/&Articoli")),
            Active("ArticlesActive", "TFArticoli"),
            V2K_STEP(PressArticlePrint),
            MainWhileManagerUp("article", "TFArticoli"),
            Press("Preview", "TQRDialog", QStringLiteral("Ante&prima")),
            MainWhilePreviewUp("article"),
            V2K_STEP(ClosePreview),
            Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla")),
            Closed("ManagerClosed", "TQRDialog"),
            V2K_STEP(ReportArticleFormState)};
}

namespace {

// --- The "formprint" scenario ---------------------------------------------------------------------
// Forms opened from the menu bar that print from their own button: each prepares what it prints,
// brings up the print manager and leaves it with "&Annulla". "wmmain <label> manager iconic=<0|1>"
// tells the main window's state while the manager is up, "wmform <label> iconic=<0|1>" the form's
// once the manager has gone.

Step ReportPrintedFormState(const char *label, const char *windowClass)
{
    return {"ReportPrintedFormState", [label, windowClass] {
                QWidget *form = VisibleWindow(windowClass);
                // Once the form has the keyboard back: the window manager has shown it again by then.
                if (form == nullptr || VisibleWindow("TQRDialog") != nullptr ||
                    QApplication::activeModalWidget() != nullptr || QApplication::activeWindow() != form)
                    return false;
                std::printf("wmform %s iconic=%d\n", label, Iconic(form) ? 1 : 0);
                std::fflush(stdout);
                QTimer::singleShot(0, form, &QWidget::close);
                return true;
            }};
}

// A push button or a tool button of the window, clicked once the step is over.
Step PressAnyButton(const char *name, const char *windowClass, const QString &caption)
{
    return {name, [windowClass, caption] {
                QWidget *window = VisibleWindow(windowClass);
                if (window == nullptr) return false;
                for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                    if (button->isVisible() && button->isEnabled() && button->text() == caption) {
                        QTimer::singleShot(0, button,
                                           [button] { QTest::mouseClick(button, Qt::LeftButton); });
                        return true;
                    }
                return false;
            }};
}

struct PrintedForm {
    const char *label;
    const char *path;
    const char *windowClass;
    const char *prepare; // the button that prepares what is printed, nullptr for none
    const char *print;
};

const PrintedForm printedForms[] = {
    {"staff", "&Risorse/&Riepilogo/Presenze/&Personale", "TRPresenze", "&Esegui", "&Stampa"},
    {"ledgers", "&Archivi/&Mastri", "TFMastri", nullptr, "Stampa"},
};

} // namespace

QList<Step> PrintedForms()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    for (const PrintedForm &form : printedForms) {
        steps << OpenPath("OpenForm", QString::fromUtf8(form.path)) << Active("FormActive", form.windowClass);
        if (form.prepare != nullptr)
            steps << Press("Prepare", form.windowClass, QString::fromUtf8(form.prepare))
                  << V2K_STEP(NothingModal);
        steps << PressAnyButton("PressPrint", form.windowClass, QString::fromUtf8(form.print))
              << MainWhileManagerUp(form.label, form.windowClass)
              << Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla"))
              << Closed("ManagerClosed", "TQRDialog") << ReportPrintedFormState(form.label, form.windowClass)
              << Closed("FormClosed", form.windowClass);
    }
    return steps;
}

namespace {

// --- The "docprint" scenario -----------------------------------------------------------------------
// Three new invoices printed before they are registered, each from a form just opened: the print
// manager left with "&Annulla", left after a preview, and printed to a PDF file. Once the manager
// has gone, the form's state as the window manager keeps it (WM_STATE and _NET_WM_STATE, read as
// xprop reads them): "wmstate <how> iconic=<0|1> hidden=<0|1>"; then the form is closed unregistered.

Step NewInvoice(const char *how)
{
    return {"NewInvoice", [how] {
                documento = 1; // the invoice of the week
                stampaDocumento = how;
                return true;
            }};
}

bool ReportFormState()
{
    QWidget *form = VisibleWindow("TFDocumenti");
    if (form == nullptr || VisibleWindow("TQRDialog") != nullptr ||
        QApplication::activeModalWidget() != nullptr)
        return false;
    const QString state = WindowManagerState(form);
    std::printf("wmstate %s iconic=%d hidden=%d\n", stampaDocumento,
                state.contains(QStringLiteral("window state: Iconic")) ? 1 : 0,
                state.contains(QStringLiteral("_NET_WM_STATE_HIDDEN")) ? 1 : 0);
    std::fflush(stdout);
    return true;
}

bool CloseDocument()
{
    QWidget *form = VisibleWindow("TFDocumenti");
    if (form == nullptr) return false;
    QTimer::singleShot(0, form, &QWidget::close);
    return true;
}

} // namespace

QList<Step> PrintedInvoices()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    const auto invoice = [&steps](const char *how, const QList<Step> &manager) {
        steps << NewInvoice(how)
              << OpenPath("OpenDocuments", QStringLiteral("&Documenti/Registrazione Documenti"))
              << Active("DocumentActive", "TFDocumenti") << V2K_STEP(TypeHeader) << V2K_STEP(TypeCode)
              << V2K_STEP(TypeQuantity) << Press("PressPrint", "TFDocumenti", QStringLiteral("&Stampa"))
              << V2K_STEP(CloseMessage) << MainWhileManagerUp("", "TFDocumenti") << manager
              << Closed("ManagerClosed", "TQRDialog") << V2K_STEP(Settled) << V2K_STEP(ReportFormState)
              << V2K_STEP(CloseDocument) << Closed("DocumentClosed", "TFDocumenti");
    };
    invoice("cancel", {Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla"))});
    invoice("preview",
            {Press("Preview", "TQRDialog", QStringLiteral("Ante&prima")), MainWhilePreviewUp(""),
             V2K_STEP(ClosePreview), Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla"))});
    invoice("print", {V2K_STEP(PrintOnShownManager), V2K_STEP(NameThePdf), V2K_STEP(PdfDone)});
    return steps;
}

namespace {

// --- The "restore" scenario -------------------------------------------------------------------------
// "Ricerca Magazzino", below the main window's menu bar, is minimised and brought back through the
// window manager, as its title bar's button and a task bar do; the main window, near the top of the
// screen, steps aside for a report's print manager, left with "&Annulla", then goes the same way. "restored
// <what> before=<x>,<y> after=<x>,<y>": the window's frame as the X server holds it before and after, once
// the window manager has dealt with every request the program made meanwhile.

QRect frameBefore;

// On the screen, placed, with the keyboard, and nothing asked of the window manager pending.
bool AtRest(QWidget *window)
{
    return window != nullptr && QApplication::activeWindow() == window && !window->isMinimized() &&
           window->windowHandle()->isExposed() && !window->property("v2kPlacedOnceFramed").toBool() &&
           !Iconic(window) && driver::AllRequestsDealtWith(window) && driver::FrameWhole(window);
}

Step NoteFrame(const char *windowClass)
{
    return {"NoteFrame", [windowClass] {
                QWidget *window = VisibleWindow(windowClass);
                if (!AtRest(window)) return false;
                frameBefore = FrameOnScreen(QString::number(window->winId()));
                return !frameBefore.isEmpty();
            }};
}

// Minimised by the window manager (WM_CHANGE_STATE, IconicState), and once it is, brought back by
// it (_NET_ACTIVE_WINDOW from a pager).
Step MinimiseAndRestore(const char *windowClass)
{
    return {"MinimiseAndRestore", [windowClass, asked = false]() mutable {
                QWidget *window = VisibleWindow(windowClass);
                if (window == nullptr) return false;
                if (!asked) driver::AskWindowManager(window, "WM_CHANGE_STATE", 3);
                asked = true;
                if (!window->isMinimized() || !Iconic(window)) return false;
                driver::AskWindowManager(window, "_NET_ACTIVE_WINDOW", 2);
                asked = false;
                return true;
            }};
}

Step ReportRestored(const char *what, const char *windowClass)
{
    return {"ReportRestored", [what, windowClass] {
                QWidget *window = VisibleWindow(windowClass);
                if (!AtRest(window)) return false;
                const QRect after = FrameOnScreen(QString::number(window->winId()));
                std::printf("restored %s before=%d,%d after=%d,%d\n", what, frameBefore.x(), frameBefore.y(),
                            after.x(), after.y());
                std::fflush(stdout);
                return true;
            }};
}

} // namespace

QList<Step> RestoredWindows()
{
    return {V2K_STEP(ShowsMainWindow),
            NoteFrame("TMain"), // the search is placed below its menu bar where it stands
            OpenPath("OpenSearch", QStringLiteral("&Magazzino/Ricerca &Movimenti")),
            NoteFrame("TRMagazzino"),
            MinimiseAndRestore("TRMagazzino"),
            ReportRestored("search", "TRMagazzino"),
            Step{"CloseSearch", [] { return VisibleWindow("TRMagazzino")->close(); }},
            NoteFrame("TMain"),
            OpenPath("OpenReport", QStringLiteral("&Magazzino/&Stampe/Lista Articoli Inseriti")),
            V2K_STEP(ConfirmParameters),
            Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla")),
            Closed("ManagerClosed", "TQRDialog"),
            ReportRestored("print", "TMain"),
            NoteFrame("TMain"),
            MinimiseAndRestore("TMain"),
            ReportRestored("main", "TMain")};
}

} // namespace driver::detail

namespace driver::detail {

namespace {

// --- The "cardprint" scenario ----------------------------------------------------------------------
// "Ricerca Schede" finds every card, "&Dettagli" opens the first; in the card Ctrl+R prints its repair
// report to a PDF file, twice. Once each print manager has gone and the window manager has the card on
// screen again with nothing left to do about it:
// "cardback <n> active=<class> focus=<same|other>", the window with the keyboard and whether the
// field that had it before Ctrl+R has it again. A Ctrl+R is pressed only where the card has the
// keyboard back ("cardlost" ends the scenario otherwise). Last the card is closed and "search
// shown=<0|1>" tells whether the search stayed.

QPointer<QWidget> cardField; // the card's field with the keyboard when Ctrl+R was pressed
int cardPrints = 0;
bool cardLost = false;

bool SearchFoundCards()
{
    QWidget *search = VisibleWindow("TRicSche");
    if (search == nullptr) return false;
    for (const QTableView *grid : search->findChildren<QTableView *>())
        if (grid->isVisible() && grid->model() != nullptr && grid->model()->rowCount() > 0) return true;
    return false;
}

bool PressCtrlR()
{
    if (cardLost) return true;
    QWidget *card = VisibleWindow("TFSchede");
    if (card == nullptr || QApplication::activeWindow() != card || QApplication::focusWidget() == nullptr ||
        QApplication::activeModalWidget() != nullptr)
        return false;
    cardField = QApplication::focusWidget();
    QTimer::singleShot(0, cardField.data(), [field = cardField] {
        QTest::keyClick(field.data(), Qt::Key_R, Qt::ControlModifier);
    });
    return true;
}

bool CardPrintedOnPdf()
{
    return cardLost || PrintOnShownManager();
}

bool CardPdfNamed()
{
    return cardLost || NameThePdf();
}

bool CardPdfDone()
{
    return cardLost || PdfDone();
}

bool ReportCardBack()
{
    if (cardLost) return true;
    // Once the window manager has brought the card back and dealt with every request about it.
    QWidget *card = VisibleWindow("TFSchede");
    if (VisibleWindow("TQRDialog") != nullptr || QApplication::activeModalWidget() != nullptr ||
        card == nullptr || Iconic(card) || !driver::AllRequestsDealtWith(card) ||
        QApplication::activeWindow() == nullptr)
        return false;
    QWidget *active = QApplication::activeWindow();
    std::printf("cardback %d active=%s focus=%s\n", ++cardPrints, active->metaObject()->className(),
                !cardField.isNull() && QApplication::focusWidget() == cardField ? "same" : "other");
    std::fflush(stdout);
    if (!active->inherits("TFSchede")) {
        std::printf("cardlost\n");
        std::fflush(stdout);
        cardLost = true;
    }
    return true;
}

bool CloseCard()
{
    QWidget *card = VisibleWindow("TFSchede");
    if (card == nullptr) return false;
    QTimer::singleShot(0, card, &QWidget::close);
    return true;
}

bool ReportSearch()
{
    std::printf("search shown=%d\n", VisibleWindow("TRicSche") != nullptr ? 1 : 0);
    std::fflush(stdout);
    return true;
}

} // namespace

QList<Step> PrintedCards()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow),
                      V2K_STEP(Settled),
                      OpenPath("OpenSearch", QStringLiteral("Assisten&za Tecnica/Ricerca Schede")),
                      Active("SearchActive", "TRicSche"),
                      Press("Find", "TRicSche", QStringLiteral("&Trova")),
                      V2K_STEP(SearchFoundCards),
                      Press("Details", "TRicSche", QStringLiteral("&Dettagli")),
                      Active("CardActive", "TFSchede")};
    for (int print = 0; print < 2; ++print)
        steps << V2K_STEP(PressCtrlR) << V2K_STEP(CardPrintedOnPdf) << V2K_STEP(CardPdfNamed)
              << V2K_STEP(CardPdfDone) << V2K_STEP(Settled) << V2K_STEP(ReportCardBack);
    steps << V2K_STEP(CloseCard) << Closed("CardClosed", "TFSchede") << V2K_STEP(Settled)
          << V2K_STEP(ReportSearch);
    return steps;
}

} // namespace driver::detail
