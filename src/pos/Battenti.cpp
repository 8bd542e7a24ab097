/*
 * Runs the window where articles are gathered on a work list of labels and then previewed,
 * printed, written to a file or sent to maintenance. The rows live in the Lista table on
 * Database3: m_lista fills it, a db::Table shows it in the grid, and ListaCalcFields adds the
 * prices and codes according to the layout held in m_layout. Choosing a layout in ComboTipo goes
 * through CambiaLayout, which updates m_layout and has AggiornaLista read the table again. The
 * searches and exports take their criteria from the controls at the moment they run.
 */
#include "pos/Battenti.h"

#include "app/Aggancio.h"
#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/ProcedureEsterne.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/Articoli.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/report/Engine.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"
#include "pos/ListaEtichette.h"
#include "pos/Manutenzione.h"
#include "pos/RepEtichette.h"
#include "pos/Trasmetti.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace pos {

namespace {

// The price cell with a small red corner on the rows priced from the price list being signalled.
class MarcaPrezzo : public QStyledItemDelegate {
public:
    MarcaPrezzo(const TFBattenti *form, QObject *parent) : QStyledItemDelegate(parent), m_form(form) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell is painted first, so that the corner lies on top of its text and background.
        QStyledItemDelegate::paint(painter, option, index);
        if (!m_form->Segnalato(index.row())) return;
        const QRect r = option.rect;
        // The corner is 8 pixels wide, less in a low row: a cell 9 pixels high gets one of 7.
        const int lato = qMin(8, r.height() - 2);
        const QPoint angolo[] = {r.topLeft(), r.topLeft() + QPoint(lato, 0), r.topLeft() + QPoint(0, lato)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(Qt::red));
        painter->drawPolygon(angolo, 3);
        painter->restore();
    }

private:
    // Not owned. The delegate is a child of the form's own grid, so it does not outlive the form
    // it asks.
    const TFBattenti *m_form;
};

// The display format of a price in the second currency, with that currency's decimals.
QString MascheraDivisa2()
{
    const QVariant decimali =
        Dati->Database2->SelectValue(QStringLiteral("SELECT DECIMALI FROM DIVISE WHERE div = ?"),
                                     {app::Setting(QStringLiteral("Divisa2"))});
    // A currency that is not in DIVISE, or has no decimals recorded, is shown with two. With 3 the
    // mask becomes "###,###,##0.000"; with 0 the decimal point goes as well.
    const int cifre = decimali.isNull() ? 2 : decimali.toInt();
    return cifre > 0 ? QStringLiteral("###,###,##0.") + QString(cifre, QLatin1Char('0'))
                     : QStringLiteral("###,###,##0");
}

} // namespace

TFBattenti::TFBattenti(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FBattenti"));
    // The window deletes itself when it is closed, so it has to be created with new, and a pointer
    // kept to it is dangling after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Gestione Etichette e Frontalini"));
    m_lista = std::make_unique<ListaEtichette>(*Dati);
    // One list per workstation: a new window starts from an empty one.
    m_lista->Svuota();
    Lista = new db::Table(Dati->Database3, QStringLiteral("Lista"), this);
    Lista->SetIndexFieldNames(QStringLiteral("Riga"));
    // Created before the table is opened, because ListaCalcFields dereferences it for the rows it
    // computes.
    m_layout = std::make_unique<LayoutEtichetta>();
    // These names are matched as text by ListaCalcFields, which fills them, and by the grid
    // columns in BuildUi. A field added, renamed or removed here has to be changed there too.
    for (const char *testo : {"Barcode", "Stile", "Anagrafica", "Riferimento", "Offerta", "TipoLis", "Plu",
                              "Limite", "Promozione", "Periodo", "Messaggio", "Messaggio2"})
        Lista->AddCalcField(QString::fromLatin1(testo), db::FieldType::String, 50);
    for (const char *prezzo : {"Prezzo1", "Prezzo2", "Prezzo3", "Raee"})
        Lista->AddCalcField(QString::fromLatin1(prezzo), db::FieldType::Float);
    Lista->AddCalcField(QStringLiteral("Risparmio"), db::FieldType::Integer);
    Lista->AddCalcField(QStringLiteral("Listino"), db::FieldType::Integer);
    // Each price shows the decimals of its own currency.
    Lista->FieldByName(QStringLiteral("Prezzo1")).SetDisplayFormat(m_lista->MascheraPrezzo());
    Lista->FieldByName(QStringLiteral("Prezzo2")).SetDisplayFormat(MascheraDivisa2());
    Lista->OnCalcFields = [this](db::Dataset &ds) { ListaCalcFields(ds); };
    // Comes before Lista is opened: ListaCalcFields reads CheckBox1, which is created here, and
    // leaves the calculated fields alone without it.
    BuildUi();
    Lista->Open();
    Formati->Open();
    // The layout editor works inside the editors' shared transaction.
    masterdata::EditingSession(*Dati->Database2).Begin();
    // Last, because it selects a layout and so refreshes the list that is already open: the rows
    // are computed again with that layout's price lists and code types.
    CaricaLayout();
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
TFBattenti::~TFBattenti() = default;

// Builds the pages and fills the department and promotion drop-downs before it connects the
// signals, so that filling them runs no handler. For the same reason AbilitaPos is called by hand
// at the end, to bring the enabled state into line with the initial choices.
void TFBattenti::BuildUi()
{
    auto *principale = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    principale->addWidget(PageControl1);

    // "Piano di Lavoro"
    auto *piano = new QWidget(PageControl1);
    auto *pianoLayout = new QVBoxLayout(piano);
    DBGrid1 = new ui::DBGrid(piano);
    DBGrid1->SetDataset(Lista);
    // The position of a column matters: the delegate that draws the red corner is set on column 4,
    // counted from 0, which is Prezzo1. A column inserted before it means changing that number
    // too.
    DBGrid1->SetColumns({{QStringLiteral("Interno"), QStringLiteral("Codice Interno")},
                         {QStringLiteral("Descrizione"), QStringLiteral("Descrizione")},
                         {QStringLiteral("Anagrafica"), QStringLiteral("Codice Alfanumerico")},
                         {QStringLiteral("Barcode"), QStringLiteral("Barcode")},
                         {QStringLiteral("Prezzo1"), QStringLiteral("Prezzo")},
                         {QStringLiteral("Offerta"), QStringLiteral("Prom.")},
                         {QStringLiteral("Riferimento"), QStringLiteral("Riferimento")},
                         {QStringLiteral("Quantita"), QStringLiteral("In Stampa")},
                         {QStringLiteral("Giacenza"), QStringLiteral("Giacenza")},
                         {QStringLiteral("Lotto"), QStringLiteral("Lotto")},
                         {QStringLiteral("Prodotto"), QStringLiteral("Prodotto")}});
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    pianoLayout->addWidget(DBGrid1);
    CheckBox1 = new QCheckBox(QStringLiteral("Prezzo e codice anagrafico"), piano);
    CheckBox1->setChecked(true);
    CheckBox8 = new QCheckBox(QStringLiteral("Mostra prezzo precedente nella stampa delle offerte"), piano);
    CheckBox10 =
        new QCheckBox(QStringLiteral("Non stampare i frontalini degli articoli in promozione"), piano);
    for (QCheckBox *box : {CheckBox1, CheckBox8, CheckBox10})
        pianoLayout->addWidget(box);
    PannelloAttesa = new QFrame(piano);
    static_cast<QFrame *>(PannelloAttesa)->setFrameShape(QFrame::StyledPanel);
    auto *attesa = new QHBoxLayout(PannelloAttesa);
    attesa->addWidget(new QLabel(QStringLiteral("Attendere......"), PannelloAttesa));
    CodiceLetto = new QLabel(PannelloAttesa);
    attesa->addWidget(CodiceLetto, 1);
    attesa->addWidget(new QLabel(QStringLiteral("Record analizzati"), PannelloAttesa));
    RecordAnalizzati = new QLabel(QStringLiteral("0"), PannelloAttesa);
    attesa->addWidget(RecordAnalizzati);
    PannelloAttesa->hide();
    pianoLayout->addWidget(PannelloAttesa);
    auto *pulsanti = new QHBoxLayout;
    Button11 = new QPushButton(QStringLiteral("&Aggiungi"), piano);
    Button5 = new QPushButton(QStringLiteral("&Cerca..."), piano);
    ButtonAnteprima = new QPushButton(QStringLiteral("Ante&prima"), piano);
    ButtonStampa = new QPushButton(QStringLiteral("&Stampa"), piano);
    ButtonEsci = new QPushButton(QStringLiteral("&Esci"), piano);
    for (QPushButton *b : {Button11, Button5, ButtonAnteprima, ButtonStampa, ButtonEsci})
        pulsanti->addWidget(b);
    pianoLayout->addLayout(pulsanti);
    PageControl1->addTab(piano, QStringLiteral("Piano di Lavoro"));

    PopupMenu1 = new QMenu(this);
    Aggiungi1 = PopupMenu1->addAction(QStringLiteral("Aggiungi"));
    Cerca1 = PopupMenu1->addAction(QStringLiteral("Cerca"));
    LettoreOttico1 = PopupMenu1->addAction(QStringLiteral("Lettore Ottico"));
    Cancella1 = PopupMenu1->addAction(QStringLiteral("Cancella"));
    PopupMenu1->addSeparator();
    Info1 = PopupMenu1->addAction(QStringLiteral("Info..."));
    Anagrafica1 = PopupMenu1->addAction(QStringLiteral("Anagrafica Articolo"));
    CreasuFile1 = PopupMenu1->addAction(QStringLiteral("Invia a File"));
    Manutenzione1 = PopupMenu1->addAction(QStringLiteral("Invia a Manutenzione"));
    Esporta1 = PopupMenu1->addAction(QStringLiteral("Esporta Anagrafica"));
    Manutenzione1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    Manutenzione1->setShortcutContext(Qt::WindowShortcut);
    // An action that sits only in a context menu does not answer its shortcut while the menu is
    // closed; adding it to the window as well makes Ctrl+M work from anywhere in it. The same goes
    // for Ctrl+E below.
    addAction(Manutenzione1);
    Esporta1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Esporta1->setShortcutContext(Qt::WindowShortcut);
    addAction(Esporta1);
    // The group exchange, a later folder, writes the listed articles as group files.
    app::Aggancia(Esporta1, bool(app::Esportazioni::EsportaAnagrafica), this, [this] {
        // The list is read at the click, in the order and with the department and stock limits
        // chosen at that moment, so the export follows what the user has set on the page.
        QList<int> articoli;
        for (const RigaLista &riga :
             m_lista->RigheLista({ComboOrdine->currentIndex(), ComboReparto->currentData().toInt(),
                                  CheckGiacenza->isChecked()}))
            articoli << riga.codice;
        app::Esportazioni::EsportaAnagrafica(this, articoli);
    });
    // Decided once, while the window is built: the entry needs a handler already registered and a
    // session without the bloccoMag flag.
    Info1->setEnabled(static_cast<bool>(app::ApertureArticolo::InfoArticolo) &&
                      !app::CurrentSession().flags.bloccoMag);

    // "Avanzate"
    auto *avanzate = new QWidget(PageControl1);
    auto *avanzateLayout = new QVBoxLayout(avanzate);
    GroupPos = new QGroupBox(QStringLiteral(" POS "), avanzate);
    auto *pos = new QVBoxLayout(GroupPos);
    RadioManutenzione = new QRadioButton(QStringLiteral("Manutenzione Articoli"), GroupPos);
    RadioManutenzione->setChecked(true);
    CheckData = new QCheckBox(QStringLiteral("Seleziona per data "), GroupPos);
    DataDalla = new QDateEdit(QDate::currentDate(), GroupPos);
    DataDalla->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DataDalla->setToolTip(QStringLiteral("Dalla data"));
    CheckEanPlu =
        new QCheckBox(QStringLiteral("Limita la manutenzione solamente ai codici EAN e PLU"), GroupPos);
    CheckEanPlu->setChecked(true);
    RadioArchivio = new QRadioButton(QStringLiteral("Archivio Completo"), GroupPos);
    ComboArchivio = new QComboBox(GroupPos);
    // These texts are data too: Ricerca passes the current one on as the archive to search, so
    // rewording them changes what the search is given.
    ComboArchivio->addItems({QStringLiteral("EAN"), QStringLiteral("PLU")});
    RadioOfferta = new QRadioButton(QStringLiteral("Articoli in Offerta"), GroupPos);
    ComboPromozione = new QComboBox(GroupPos);
    ComboPromozione->setToolTip(QStringLiteral("Promozione"));
    CheckInizio = new QCheckBox(QStringLiteral("Solo inizio promozione"), GroupPos);
    Gauge = new QProgressBar(GroupPos);
    Gauge->setValue(0);
    for (QWidget *w :
         std::initializer_list<QWidget *>{RadioManutenzione, CheckData, DataDalla, CheckEanPlu, RadioArchivio,
                                          ComboArchivio, RadioOfferta, ComboPromozione, CheckInizio, Gauge})
        pos->addWidget(w);
    avanzateLayout->addWidget(GroupPos);
    auto *filtri = new QHBoxLayout;
    filtri->addWidget(new QLabel(QStringLiteral("Reparto"), avanzate));
    ComboReparto = new QComboBox(avanzate);
    filtri->addWidget(ComboReparto);
    CheckGiacenza = new QCheckBox(QStringLiteral("Solo articoli con giacenza"), avanzate);
    filtri->addWidget(CheckGiacenza);
    avanzateLayout->addLayout(filtri);
    auto *ordine = new QGroupBox(QStringLiteral(" Ordinamento "), avanzate);
    auto *ordineLayout = new QHBoxLayout(ordine);
    ComboOrdine = new QComboBox(ordine);
    // The position of each entry is its meaning: it picks the sort key in the array used by the
    // ComboOrdine handler below, and it is passed as a number to the list, the file export and the
    // reports. New entries belong at the end, with their key added to that array.
    ComboOrdine->addItems({QStringLiteral("Automatico"), QStringLiteral("Codice Interno"),
                           QStringLiteral("Reparto"), QStringLiteral("Codice Prodotto")});
    ordineLayout->addWidget(ComboOrdine);
    avanzateLayout->addWidget(ordine);
    auto *referenze = new QGroupBox(QStringLiteral(" Referenze "), avanzate);
    Referenze = new QLabel(QStringLiteral("0"), referenze);
    (new QHBoxLayout(referenze))->addWidget(Referenze);
    avanzateLayout->addWidget(referenze);
    CheckPulisci = new QCheckBox(QStringLiteral("Pulisci quelle vecchie"), avanzate);
    avanzateLayout->addWidget(CheckPulisci);
    CheckPrincipale = new QCheckBox(QStringLiteral("Segnala quando utilizza listino principale"), avanzate);
    CheckSecondario = new QCheckBox(QStringLiteral("Segnala quando utilizza listino secondario"), avanzate);
    avanzateLayout->addWidget(CheckPrincipale);
    avanzateLayout->addWidget(CheckSecondario);
    auto *creazione = new QGroupBox(QStringLiteral(" Creazione File Manutenzione "), avanzate);
    GroupCreazione = creazione;
    // Shown by "Invia a Manutenzione" for its run only.
    creazione->hide();
    auto *griglia = new QGridLayout(creazione);
    const QStringList titoli{QString(), QStringLiteral("Inserimenti"), QStringLiteral("Variazioni"),
                             QStringLiteral("Cancellazioni")};
    // Lays out two blocks of four counters, EAN above PLU, each with a row of titles over a row of
    // numbers. Counter 5, for example, has its title in row 2, column 1 (5 / 4 * 2 and 5 % 4) and
    // its number in row 3, under "Inserimenti". InviaaManutenzione1Click fills Contatori by the
    // same positions.
    for (int i = 0; i < 8; ++i) {
        if (i % 4)
            griglia->addWidget(new QLabel(titoli[i % 4], creazione), i / 4 * 2, i % 4);
        else
            griglia->addWidget(new QLabel(i ? QStringLiteral("PLU") : QStringLiteral("EAN"), creazione),
                               i / 4 * 2, 0);
        Contatori << new QLabel(QStringLiteral("0"), creazione);
        griglia->addWidget(Contatori.last(), i / 4 * 2 + 1, i % 4);
    }
    avanzateLayout->addWidget(creazione);
    avanzateLayout->addStretch();
    PageControl1->addTab(avanzate, QStringLiteral("Avanzate"));

    // "Layout Disponibili"
    auto *layout = new QWidget(PageControl1);
    BuildFormati(layout);
    PageControl1->addTab(layout, QStringLiteral("Layout Disponibili"));

    auto *basso = new QHBoxLayout;
    auto *tipo = new QLabel(QStringLiteral("&Tipo"), this);
    ComboTipo = new QComboBox(this);
    tipo->setBuddy(ComboTipo);
    basso->addWidget(tipo);
    basso->addWidget(ComboTipo, 1);
    principale->addLayout(basso);

    QSqlQuery reparti =
        Dati->Database2->Run(QStringLiteral("SELECT COD_REP, DES_REP FROM REPARTI ORDER BY DES_REP"));
    // The blank first entry carries 0, which Filtra takes as no department chosen. It has to stay
    // at index 0, where the Delete key sends the drop-down.
    ComboReparto->addItem(QString(), 0);
    while (db::Avanti(reparti))
        ComboReparto->addItem(reparti.value(1).toString(), reparti.value(0));
    QSqlQuery promozioni = Dati->Database2->Run(
        QStringLiteral("SELECT Cod_Per, Promozione FROM CALENDARI ORDER BY Inizio DESC"));
    // The blank entry carries 0 here as well, and the promotions follow with the latest start
    // first.
    ComboPromozione->addItem(QString(), 0);
    while (db::Avanti(promozioni))
        ComboPromozione->addItem(promozioni.value(1).toString(), promozioni.value(0));

    connect(Button11, &QPushButton::clicked, this, &TFBattenti::Button11Click);
    connect(Button5, &QPushButton::clicked, this, &TFBattenti::Button5Click);
    connect(ButtonEsci, &QPushButton::clicked, this, &TFBattenti::EsciClick);
    connect(ButtonAnteprima, &QPushButton::clicked, this, [this] { Stampa(false); });
    connect(ButtonStampa, &QPushButton::clicked, this, [this] { Stampa(true); });
    connect(Aggiungi1, &QAction::triggered, this, &TFBattenti::Button11Click);
    connect(Cerca1, &QAction::triggered, this, &TFBattenti::Button5Click);
    connect(LettoreOttico1, &QAction::triggered, this, &TFBattenti::LettoreOttico1Click);
    connect(Cancella1, &QAction::triggered, this, &TFBattenti::CancellaClick);
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        const int codice = CodiceCorrente();
        // CodiceCorrente answers 0 when the list is closed or empty, and then nothing is opened.
        if (codice > 0) ui::Guarded([&] { masterdata::ApriArticolo(this, codice); });
    });
    connect(CreasuFile1, &QAction::triggered, this, &TFBattenti::CreasuFile1Click);
    connect(Manutenzione1, &QAction::triggered, this, &TFBattenti::InviaaManutenzione1Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFBattenti::AggiornaLista);
    connect(Info1, &QAction::triggered, this, [this] {
        const int codice = CodiceCorrente();
        if (codice > 0 && app::ApertureArticolo::InfoArticolo)
            app::ApertureArticolo::InfoArticolo(this, codice,
                                                Lista->FieldByName(QStringLiteral("Descrizione")).AsString());
    });
    // For a scroll area Qt gives the point in the coordinates of the viewport, not of the grid, so
    // it is the viewport that maps it to the screen; mapping it from the grid would shift the menu
    // by the height of the header.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &punto) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(punto)); });
    // Changing the choice in a radio group emits toggled twice, once for the button going off and
    // once for the one coming on. AbilitaPos works everything out from the current state, so
    // running it twice does no harm.
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{RadioManutenzione, RadioArchivio, RadioOfferta, CheckData})
        connect(b, &QAbstractButton::toggled, this, &TFBattenti::AbilitaPos);
    connect(ComboPromozione, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // A chosen promotion is labelled whole, not only on its first day.
        if (indice > 0) CheckInizio->setChecked(false);
    });
    connect(ComboReparto, &QComboBox::currentIndexChanged, this, &TFBattenti::Filtra);
    connect(CheckGiacenza, &QCheckBox::toggled, this, &TFBattenti::Filtra);
    connect(ComboOrdine, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // One sort key for each entry of ComboOrdine, in the same sequence. Riga comes second so
        // that rows with the same code or department keep their order in the list.
        static const char *ordini[] = {"Riga", "Interno;Riga", "Reparto;Riga", "Prodotto;Riga"};
        Lista->SetIndexFieldNames(QString::fromLatin1(ordini[indice]));
        Lista->Open();
        AggiornaLista();
    });
    connect(ComboTipo, &QComboBox::currentIndexChanged, this, &TFBattenti::CambiaLayout);
    // Changing page hides the maintenance counters, so code that wants them in view has to switch
    // the page first and show them afterwards.
    connect(PageControl1, &QTabWidget::currentChanged, GroupCreazione, &QWidget::hide);
    // The two markers exclude each other.
    connect(CheckPrincipale, &QCheckBox::toggled, this, [this](bool on) {
        // Clearing the other box fires its own handler with false, which merely repaints, so the
        // two do not call each other in a loop. Repainting is enough because MarcaPrezzo asks
        // Segnalato each time a cell is drawn.
        if (on) CheckSecondario->setChecked(false);
        DBGrid1->viewport()->update();
    });
    connect(CheckSecondario, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckPrincipale->setChecked(false);
        DBGrid1->viewport()->update();
    });
    // The view does not take ownership of a delegate; the grid given as its parent deletes it.
    DBGrid1->setItemDelegateForColumn(4, new MarcaPrezzo(this, DBGrid1));
    // Links the two by row number, which holds because CaricaLayout adds each layout to both in
    // the same pass.
    connect(ListaLayout, &QListWidget::currentRowChanged, ComboTipo, &QComboBox::setCurrentIndex);
    // The Delete key clears the department and the promotion.
    ComboReparto->installEventFilter(this);
    ComboPromozione->installEventFilter(this);
    AbilitaPos();
}

bool TFBattenti::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        (watched == ComboReparto || watched == ComboPromozione)) {
        // Going to the blank entry sends the usual change signal, so clearing the department also
        // lifts its filter from the list.
        static_cast<QComboBox *>(watched)->setCurrentIndex(0);
        // The key stops here and does not reach the drop-down.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Enables the options that belong to the selected kind of search; the date also needs its own box
// ticked. A disabled option keeps its value, and Ricerca still copies it.
void TFBattenti::AbilitaPos()
{
    const bool manutenzione = RadioManutenzione->isChecked();
    CheckData->setEnabled(manutenzione);
    DataDalla->setEnabled(manutenzione && CheckData->isChecked());
    CheckEanPlu->setEnabled(manutenzione);
    ComboArchivio->setEnabled(RadioArchivio->isChecked());
    ComboPromozione->setEnabled(RadioOfferta->isChecked());
    CheckInizio->setEnabled(RadioOfferta->isChecked());
    CheckPulisci->setEnabled(RadioOfferta->isChecked());
}

void TFBattenti::CaricaLayout()
{
    const QString predefinito = app::Setting(QStringLiteral("Etichetta"));
    // The first item added to an empty drop-down becomes the current one and would run
    // CambiaLayout halfway through. With the signals blocked it runs once, by the explicit call at
    // the end.
    QSignalBlocker blocco(ComboTipo);
    ComboTipo->clear();
    ListaLayout->clear();
    int corrente = -1;
    QSqlQuery formati = Dati->Database2->Run(QStringLiteral(
        "SELECT Tipo, FAMIGLIA, Listino1, LISTINO2, TIPOBARRE, TipoCodice FROM FORMATI ORDER BY Tipo"));
    while (db::Avanti(formati)) {
        const QString tipo = formati.value(0).toString();
        const QString etichetta = tipo == predefinito ? tipo + QStringLiteral(" (Predefinito)") : tipo;
        // The type is kept apart from the caption, which may carry "(Predefinito)". The six values
        // are read by position elsewhere: 0 type, 1 family, 2 and 3 the price lists, 4 the kind of
        // bars, 5 the kind of code.
        ComboTipo->addItem(etichetta, QVariantList{tipo, formati.value(1), formati.value(2), formati.value(3),
                                                   formati.value(4), formati.value(5)});
        ListaLayout->addItem(etichetta);
        if (tipo == predefinito) corrente = ComboTipo->count() - 1;
    }
    // The default layout if it is still among the formats, else the first one, else none. If the
    // default is the third row, corrente is 2.
    ComboTipo->setCurrentIndex(corrente >= 0 ? corrente : (ComboTipo->count() > 0 ? 0 : -1));
    CambiaLayout();
}

void TFBattenti::CambiaLayout()
{
    const QVariantList formato = ComboTipo->currentData().toList();
    // With no layout selected the data is an empty list; m_layout, the title and the rows then
    // stay as they are.
    if (formato.size() < 6) return;
    m_layout->listino1 = formato[2].toInt();
    m_layout->listino2 = formato[3].toInt();
    m_layout->tipoBarre = formato[4].toString();
    m_layout->tipoCodice = formato[5].toString();
    setWindowTitle(QStringLiteral("Stampa ") + formato[1].toString() + QStringLiteral(" ") +
                   ComboTipo->currentText());
    PosizionaFormato();
    // The price lists and code types just copied go into the calculated columns, so the rows have
    // to be read again.
    AggiornaLista();
}

void TFBattenti::PredefinitoClick()
{
    const QVariantList formato = ComboTipo->currentData().toList();
    if (formato.isEmpty()) return;
    const bool fatto = ui::Guarded([&] {
        // Settings are written on the System connection, apart from the editing transaction.
        db::Transaction transazione(*Dati->Database1);
        Dati->Database1->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET Etichetta = ?"), {formato[0]});
        transazione.Commit();
        // Refreshed after the commit and before CaricaLayout, which asks for the setting again in
        // order to mark the new default. If the update fails, the layouts are not reloaded and the
        // old mark stays.
        Dati->Puntatori->Refresh();
    });
    if (fatto) CaricaLayout();
}

// Reads the list again from its table, which also runs ListaCalcFields again, and updates the
// count of articles. Whatever changes the rows, or the options they are computed from, has to end
// here for the grid to show it.
void TFBattenti::AggiornaLista()
{
    if (Lista->Active()) Lista->Refresh();
    Referenze->setText(QString::number(Lista->Active() ? Lista->RecordCount() : 0));
}

void TFBattenti::Filtra()
{
    const int reparto = ComboReparto->currentData().toInt();
    const bool giacenza = CheckGiacenza->isChecked();
    // The filter holds copies of the two choices, not the controls, so a change in either has to
    // come through here to replace it.
    Lista->Filter = [reparto, giacenza](db::Dataset &d) {
        if (reparto != 0 && d.FieldByName(QStringLiteral("Reparto")).AsInteger() != reparto) return false;
        // The test is for a stock other than zero, so an article with -3 in stock stays in the
        // list.
        return !giacenza || d.FieldByName(QStringLiteral("Giacenza")).AsFloat() != 0;
    };
    Lista->SetFiltered(reparto != 0 || giacenza);
    AggiornaLista();
}

void TFBattenti::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at the first show alone: a window that is hidden and shown again keeps the page and the
    // options the user has chosen. The EAN and PLU limit starts as the opposite of the
    // GestioneBattenti setting, replacing the tick given in BuildUi.
    if (!m_mostrato) {
        m_mostrato = true;
        CheckEanPlu->setChecked(!app::SettingYes(QStringLiteral("GestioneBattenti")));
        PageControl1->setCurrentIndex(0);
    }
    AggiornaLista();
}

void TFBattenti::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Back from another window the list shows what has changed meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) AggiornaLista();
}

// Tells whether a row was priced from the price list being signalled. With "principale" ticked and
// listino1 equal to 1, a row whose Listino is 1 is marked and one with 2 is not. A layout with
// price list 0 marks nothing, and neither does a row number outside the list. Listino is a
// calculated field, which ListaCalcFields fills while CheckBox1 is ticked.
bool TFBattenti::Segnalato(int riga) const
{
    const int listino = CheckPrincipale->isChecked()   ? m_layout->listino1
                        : CheckSecondario->isChecked() ? m_layout->listino2
                                                       : 0;
    if (listino == 0 || !Lista->Active() || riga < 0 || riga >= Lista->RecordCount()) return false;
    return Lista->ValueAt(riga, Lista->FieldByName(QStringLiteral("Listino")).Index()).toInt() == listino;
}

// The article code of the current row, or 0 when there is none; the callers take 0 as nothing to
// do.
int TFBattenti::CodiceCorrente() const
{
    if (!Lista->Active() || Lista->RecordCount() == 0) return 0;
    return Lista->FieldByName(QStringLiteral("Codice")).AsInteger();
}

void TFBattenti::Elabora(int codArt, int etichette, const QString &lotto, const QString &prodotto)
{
    // Nothing is caught here: an exception goes to the caller, and the list is then not refreshed.
    // Button11Click calls it inside ui::Guarded.
    m_lista->Elabora(codArt, etichette, lotto, prodotto);
    AggiornaLista();
}

// Gathers the search criteria from the controls of "Avanzate". Maintenance is what remains when
// neither of the other two buttons is on, and a promotion of 0 means none was chosen. The price
// lists come from the current layout, so the same search can depend on what ComboTipo shows.
RicercaPos TFBattenti::Ricerca() const
{
    RicercaPos r;
    r.tipo = RadioArchivio->isChecked()  ? RicercaPos::Tipo::ArchivioCompleto
             : RadioOfferta->isChecked() ? RicercaPos::Tipo::Offerta
                                         : RicercaPos::Tipo::Manutenzione;
    r.perData = CheckData->isChecked();
    r.dallaData = DataDalla->date();
    r.soloEanPlu = CheckEanPlu->isChecked();
    r.archivio = ComboArchivio->currentText();
    r.soloInizio = CheckInizio->isChecked();
    r.promozione = ComboPromozione->currentData().toInt();
    r.listino1 = m_layout->listino1;
    r.listino2 = m_layout->listino2;
    return r;
}

void TFBattenti::Button5Click()
{
    // The progress bar is on this page, so it is brought forward for the search and the work list
    // comes back at the end.
    PageControl1->setCurrentIndex(1);
    {
        ui::BusyCursor busy;
        Gauge->setValue(0);
        ui::Guarded([&] {
            m_lista->Cerca(Ricerca(), [this](int fatti, int totale) {
                // The total comes from the search itself, with each report of progress, so the
                // maximum is set along with the value.
                Gauge->setMaximum(totale);
                Gauge->setValue(fatti);
            });
        });
    }
    // Also after a failure: the rows found so far stay in view.
    AggiornaLista();
    PageControl1->setCurrentIndex(0);
    DBGrid1->setFocus();
}

void TFBattenti::Button11Click()
{
    int codArt = 0;
    {
        TRArticoli picker(this);
        ui::ShowModal(&picker);
        // The choice is read while the picker still exists; the picker is gone before the article
        // is worked on.
        codArt = picker.CodArtScelto();
    }
    // A code of 0 means that nothing was picked. A picked article is put on the list with one
    // label.
    if (codArt > 0) ui::Guarded([&] { Elabora(codArt, 1); });
}

void TFBattenti::LettoreOttico1Click()
{
    // With PennaEsegui on and a handler registered, an outside procedure runs first, and the
    // reading is given up if it returns false. Without either, the file is read as it stands.
    if (app::SettingYes(QStringLiteral("PennaEsegui")) && app::ProcedureEsterne::Esegui &&
        !app::ProcedureEsterne::Esegui(this, QStringLiteral("Scarico Lettore Ottico"),
                                       app::Setting(QStringLiteral("PennaProcedura"))))
        return;
    ui::BusyCursor busy;
    CodiceLetto->clear();
    RecordAnalizzati->setText(QStringLiteral("0"));
    PannelloAttesa->show();
    // Hidden again however the reading ends.
    const std::unique_ptr<QWidget, void (*)(QWidget *)> nascondi(PannelloAttesa,
                                                                 [](QWidget *w) { w->hide(); });
    ui::Guarded([&] {
        const ListaEtichette::Lettura esito = m_lista->LeggiFile(
            app::Setting(QStringLiteral("PennaFile")),
            app::SettingInteger(QStringLiteral("PennaInizioCodice")),
            app::SettingInteger(QStringLiteral("PennaLunghezzaCodice")),
            app::SettingYes(QStringLiteral("PennaImporta")), [this](const QString &codice, int aggiunti) {
                CodiceLetto->setText(codice);
                RecordAnalizzati->setText(QString::number(aggiunti));
                // Lets the panel repaint while the reading holds the event loop. User input is
                // left out, so that a click cannot start another action in the middle of it.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        // Refreshed before the message, so that the articles already read are in view behind it.
        // The call after the guarded block covers a reading that ended in an error.
        AggiornaLista();
        // Unknown codes and lines too short to hold one are gathered during the reading and
        // reported together, one to a line.
        if (!esito.sconosciuti.isEmpty() || !esito.corte.isEmpty()) {
            QStringList righe;
            for (const QString &codice : esito.sconosciuti)
                righe << QStringLiteral("Codice non trovato: ") + codice.trimmed();
            for (const QString &riga : esito.corte)
                righe << QStringLiteral("Riga troppo corta: ") + riga;
            ui::ShowMessage(righe.join(QLatin1Char('\n')));
        }
    });
    AggiornaLista();
}

void TFBattenti::ListaCalcFields(db::Dataset &ds)
{
    // With "Prezzo e codice anagrafico" off, the calculated fields are left unset and no price is
    // looked up. Ticking or clearing the box refreshes the list, so that the change reaches the
    // rows at once.
    if (!CheckBox1 || !CheckBox1->isChecked()) return;
    // The return type is spelled out because a deduced one would be a plain value, and SetValue
    // would then write into a copy of the field.
    const auto campo = [&ds](const char *nome) -> db::Field & {
        return ds.FieldByName(QString::fromLatin1(nome));
    };
    RigaLista riga;
    riga.codice = campo("Codice").AsInteger();
    riga.interno = campo("Interno").AsString();
    riga.prodotto = campo("Prodotto").AsString();
    riga.rapporto = campo("Rapporto").AsFloat();
    riga.formato = campo("Formato").AsFloat();
    riga.divisa1 = campo("Divisa1").AsString();
    riga.codEcr = campo("Cod_Ecr").AsString();
    const ColonneEtichetta c = m_lista->Calcola(riga, *m_layout);
    campo("Barcode").SetValue(c.barcode);
    campo("Stile").SetValue(c.stile);
    campo("Anagrafica").SetValue(c.anagrafica);
    campo("Riferimento").SetValue(c.riferimento);
    campo("Offerta").SetValue(c.offerta);
    campo("TipoLis").SetValue(c.tipoLis);
    campo("Plu").SetValue(c.plu);
    campo("Limite").SetValue(c.limite);
    campo("Promozione").SetValue(c.promozione);
    campo("Periodo").SetValue(c.periodo);
    campo("Messaggio").SetValue(c.messaggio);
    campo("Messaggio2").SetValue(c.messaggio2);
    campo("Raee").SetValue(c.raee);
    campo("Prezzo1").SetValue(c.prezzo1);
    // A missing second price is written as null, so that it stays distinct from a price of zero.
    campo("Prezzo2").SetValue(c.prezzo2 ? QVariant(*c.prezzo2) : QVariant());
    campo("Prezzo3").SetValue(c.prezzo3);
    campo("Risparmio").SetValue(c.risparmio);
    campo("Listino").SetValue(c.listino);
}

// Writes the label file from the list in its current order and limits, then tells how many labels
// went into it. Stampa calls it too, for layouts of the "Etichetta" family. The busy cursor ends
// with its block, before the message waits for an answer.
void TFBattenti::CreasuFile1Click()
{
    int etichette = 0;
    {
        ui::BusyCursor busy;
        ui::Guarded([&] {
            etichette = m_lista->InviaAFile(*m_layout, CheckBox1->isChecked(),
                                            {ComboOrdine->currentIndex(), ComboReparto->currentData().toInt(),
                                             CheckGiacenza->isChecked()});
        });
    }
    ui::ShowMessage(QStringLiteral("Le informazioni sono state salvate per un totale di ") +
                    QString::number(etichette) + QStringLiteral(" etichette."));
}

void TFBattenti::CancellaClick()
{
    // Guards against deleting from an empty or closed list.
    if (CodiceCorrente() == 0) return;
    ui::Guarded([&] {
        Lista->Delete();
        AggiornaLista();
    });
}

} // namespace pos

namespace pos {

// Prints the list with the current layout, or previews it when `stampa` is false. The reasons not
// to go on are checked before the cursor or the windows are touched. After that the list is turned
// into pages once, and the same pages serve the printer or the preview.
void TFBattenti::Stampa(bool stampa)
{
    // Here the data of the drop-down tells whether a layout is selected and what family it has;
    // the format itself is read from the database further down.
    const QVariantList formato = ComboTipo->currentData().toList();
    if (formato.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Nessun formato di stampa disponibile in \"Tipo\": "
                                       "l'archivio dei formati (\"Layout Disponibili\") è vuoto."));
        return;
    }
    // Parcel markers have no printout, whatever the list holds.
    if (formato[1].toString() != QLatin1String("Segnacolli") && Lista->Active() &&
        Lista->RecordCount() == 0) {
        ui::ShowMessage(QStringLiteral("Il piano di lavoro non contiene articoli da stampare: "
                                       "aggiungerli con \"Aggiungi\" o \"Cerca...\"."));
        return;
    }
    {
        // Everything in this block is undone in reverse order at its end: the main window comes
        // back, then this one, then the cursor. The list is refreshed after that.
        ui::BusyCursor busy;
        // The tags and the main window step aside while the preview is up, and come back as they
        // were, also after a failure.
        std::optional<ui::Minimised> viaTag, viaPrincipale;
        if (!stampa) {
            viaTag.emplace(this);
            viaPrincipale.emplace(parentWidget());
        }
        PageControl1->setCurrentIndex(0);
        AggiornaLista();
        ui::Guarded([&] {
            // Read again by its type, so the print follows the format as it is stored now and not
            // the values loaded with the drop-down.
            const FormatoEtichetta f = LeggiFormatoEtichetta(*Dati->Database2, formato[0].toString());
            if (f.famiglia == QLatin1String("Segnacolli")) return;
            // Product labels print the label file, written afresh from the list.
            if (f.famiglia == QLatin1String("Etichetta")) CreasuFile1Click();
            OpzioniEtichette opzioni;
            opzioni.prezzoCodice = CheckBox1->isChecked();
            opzioni.prezzoPrecedente = CheckBox8->isChecked();
            opzioni.saltaPromozioni = CheckBox10->isChecked();
            // Takes the same order, department and stock limits as the work list, so that the
            // print holds the rows the user sees, in the same sequence.
            const VistaLista vista{ComboOrdine->currentIndex(), ComboReparto->currentData().toInt(),
                                   CheckGiacenza->isChecked()};
            const std::unique_ptr<printing::ReportForm> report =
                CreaReportEtichette(this, f, *m_lista, *m_layout, opzioni, vista);
            // No report was made for this format, so there is nothing to prepare and the method
            // ends without a message.
            if (!report) return;
            const rep::PreparedReport pagine = rep::Prepare(report->QuickRep1);
            if (stampa) {
                // When Stampante is set it receives the pages in place of the printer.
                if (Stampante)
                    Stampante(pagine);
                else
                    rep::PrintReport(pagine, rep::PrintOptions{});
                return;
            }
            // Thumbnails are shown for families other than "Catalogo", provided that the
            // preferences are open and their MenuDx field is on. The earlier tests keep the field
            // from being read on a missing or closed dataset.
            const bool miniature = f.famiglia != QLatin1String("Catalogo") && Dati->Preferiti &&
                                   Dati->Preferiti->Active() &&
                                   Dati->Preferiti->FieldByName(QStringLiteral("MenuDx")).AsBoolean();
            // The busy cursor of the enclosing block is still in force; it is lifted while the
            // user works in the preview.
            ui::SuspendBusyCursor libero;
            rep::ShowPreview(pagine, this, miniature);
        });
    }
    AggiornaLista();
}

// Computes a price for each listed article and passes them all to InviaAManutenzione, showing its
// counts as it goes. What follows depends on the outcome: with a queue to send, the transmission
// window opens and the counters stay in view; otherwise a message closes the run and the work list
// returns.
void TFBattenti::InviaaManutenzione1Click()
{
    // Serves twice: to reset the counters before the run and as the progress callback during it.
    // The values follow the order in which BuildUi created the labels, so valori[5], the PLU
    // insertions, goes to the second label of the lower block.
    const auto mostra = [this](const ContatoriManutenzione &k) {
        const int valori[] = {k.ean, k.eanInserimenti, k.eanVariazioni, k.eanCancellazioni,
                              k.plu, k.pluInserimenti, k.pluVariazioni, k.pluCancellazioni};
        for (int i = 0; i < 8; ++i)
            Contatori[i]->setText(QString::number(valori[i]));
    };
    mostra({});
    // The page is changed before the group is shown, because a change of page hides it.
    PageControl1->setCurrentIndex(1);
    GroupCreazione->show();
    EsitoManutenzione esito;
    try {
        ui::BusyCursor attesa;
        const QList<RigaLista> lista = m_lista->RigheLista(
            {ComboOrdine->currentIndex(), ComboReparto->currentData().toInt(), CheckGiacenza->isChecked()});
        QList<RigaManutenzione> righe;
        {
            // Lives for the loop of Calcola calls and is gone before InviaAManutenzione starts.
            ListaEtichette::Preparate preparate(*m_lista);
            for (const RigaLista &riga : lista) {
                // Calcola is called directly, not read back from the grid's calculated fields, so
                // the prices are there even when "Prezzo e codice anagrafico" is off.
                const ColonneEtichetta c = m_lista->Calcola(riga, *m_layout);
                righe << RigaManutenzione{riga.codice, c.listino, c.prezzo1, c.offerta};
            }
        }
        // The maximum is at least 1 because a range from 0 to 0 turns a progress bar into an
        // endless busy indicator, as an empty list would otherwise do.
        Gauge->setRange(0, qMax(1, int(righe.size())));
        OpzioniManutenzione opzioni;
        opzioni.soloEanPlu = CheckEanPlu->isChecked();
        opzioni.pulisci = CheckPulisci->isChecked();
        opzioni.listino1 = m_layout->listino1;
        esito = InviaAManutenzione(*Dati, righe, opzioni, mostra);
        Gauge->setValue(0);
    } catch (const std::exception &errore) {
        // Caught here and not through ui::Guarded: the user gets one fixed message and the detail
        // goes to the log. The method returns, so neither the transmission window nor the closing
        // message follows a failure.
        Gauge->setValue(0);
        qWarning("Invia a Manutenzione: %s", errore.what());
        ui::MessageDlg(QStringLiteral("Errore durante la preparazione delle informazioni."),
                       ui::DialogType::Error, ui::mbOk);
        return;
    }
    if (esito.coda) {
        TFTrasmetti trasmetti(this);
        ui::ShowModal(&trasmetti);
    } else {
        ui::ShowMessage(QStringLiteral("Aggiornamento archivio effettuato."));
        // Going back to the work list also hides the counters, through the page change connected
        // in BuildUi.
        PageControl1->setCurrentIndex(0);
    }
}

} // namespace pos
