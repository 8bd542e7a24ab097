/*
 * Shows and edits one repair card with its spare-part lines. Buffer holds the card and Righe the
 * parts; Mostra copies them to the widgets and Leggi copies the editable widgets back, finding
 * each widget by its column name in m_campi, m_codici and m_spunte. The service object m_schede
 * does the loading, posting, pricing and registering. While widgets are being filled m_caricamento
 * is on, so that change handlers ignore the program's own writes, and m_modificato records what
 * the user changed since the last posting. The caller sets Serieprima and the callbacks before the
 * first show, which loads the card.
 */
#include "service/FSchede.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/Articoli.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RClienti.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/NumberFields.h"
#include "platform/ui/NumericKeys.h"
#include "platform/ui/PickList.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/Stampa.h"
#include "service/RProdotti.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The form last created. The constructor sets it and the destructor clears it only if it still
// points to the form being destroyed, so it is null when that form has gone.
TFSchede *FSchede = nullptr;

using service::kInOrdine;
using service::kSostituito;

namespace {

// The order is shared with the header labels in BuildIntervento and with the values listed in
// MostraRiga, so a column added or moved here must be changed in both. cColonne stays last because
// it is the number of columns, 14.
enum Colonna {
    cRicambio,
    cDescrizione,
    cStato,
    cCondizione,
    cSintomo,
    cSchema,
    cSezione,
    cBoard,
    cGuasto,
    cRiparazione,
    cQuantita,
    cCosto,
    cFlag,
    cMagazzino,
    cColonne
};

// The position of a state decides the colour of its icon, so inserting or reordering entries
// recolours the others. MostraStato shows no icon for a state that is not listed.
const QStringList kStati = {QStringLiteral("AC"), QStringLiteral("AP"), QStringLiteral("AR"),
                            QStringLiteral("IR"), QStringLiteral("NO"), QStringLiteral("US"),
                            QStringLiteral("RI"), QStringLiteral("SO"), QStringLiteral("PC"),
                            QStringLiteral("NR"), QStringLiteral("AN")};

// Columns shown with two decimals and read back with LeggiNumero; BuildIntervento also gives their
// fields the decimal rule. Whole-number columns such as NUMERO are handled apart in Leggi.
const QStringList kNumeri = {QStringLiteral("PREV_VAL"), QStringLiteral("SPESE_VAL"),
                             QStringLiteral("COMPENSO")};
// Columns whose fields carry the date mask. They need their own branch in Mostra and Leggi,
// because an empty masked field still returns its two slashes as text.
const QStringList kDate = {QStringLiteral("ENTRATA"),  QStringLiteral("INTERVENTO"),
                           QStringLiteral("USCITA"),   QStringLiteral("ACQUISTO"),
                           QStringLiteral("RMA_DATA"), QStringLiteral("PREV_RIP"),
                           QStringLiteral("ULT_VAR")};

QString Importo(double valore)
{
    return ItalianLocale().toString(valore, 'f', 2);
}

// As its field or column read it: a refused text never gets this far.
double LeggiNumero(const QString &testo)
{
    return ReadTypedNumber(testo, NumberLimits::Decimal(), QString()).value;
}

// One icon per work state: a disc of its own colour with the code.
QPixmap IconaDi(const QString &stato)
{
    QPixmap icona(33, 33);
    icona.fill(Qt::transparent);
    QPainter p(&icona);
    p.setRenderHint(QPainter::Antialiasing);
    // Spreads the hues evenly round the circle of 360 by position in kStati: with 11 states the
    // second gets 1 * 360 / 11 = 32 and the sixth 5 * 360 / 11 = 163. The state must be in the
    // list, since indexOf would otherwise give -1; MostraStato checks that first.
    p.setBrush(QColor::fromHsv(int(kStati.indexOf(stato)) * 360 / int(kStati.size()), 160, 220));
    p.setPen(Qt::darkGray);
    p.drawEllipse(1, 1, 31, 31);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 33, 33), Qt::AlignCenter, stato);
    return icona;
}

// The manufacturer code table of a grid column, its title, and whether an empty code is checked.
struct TabellaCodici {
    const char *tabella;
    const char *titolo;
};
// A column without a code table gives null pointers, which ControllaCodice takes as "nothing to
// check". A new coded column only needs a case here, plus a decision there on whether an empty
// cell is checked.
TabellaCodici CodiciDi(int colonna)
{
    switch (colonna) {
    case cCondizione:
        return {"Condiz", "Codice Condizione"};
    case cSintomo:
        return {"Symptom", "Codice Sintomo"};
    case cSezione:
        return {"Section", "Codice Sezione"};
    case cRiparazione:
        return {"Riparaz", "Codice Riparazione"};
    case cGuasto:
        return {"Guasto", "Codice Guasto"};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

// The service object and the code folder must be ready before BuildUi, which reads the code tables
// to fill the combo boxes. The tab order is set last because it depends on the finished layout.
TFSchede::TFSchede(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    ui::CentredOnScreen(*this);
    // Closing the window also destroys it, so a pointer kept by a caller dangles afterwards; the
    // global FSchede is reset by the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FSchede"));
    FSchede = this;
    m_schede = std::make_unique<service::Schede>(*Dati);
    m_cartellaCodici = service::CartellaCodiciPronta(*Dati);
    Regola = m_schede->RegolaIniziale();
    BuildUi();
    resize(708, 500);
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFSchede::~TFSchede()
{
    // A second form takes over the global pointer, so the first one to close must not clear it.
    if (FSchede == this) FSchede = nullptr;
}

// Creates a text field and registers it under its column, which is all Mostra and Leggi need to
// fill it and read it. A length of 0 means no limit. textEdited fires for typing but not for
// setText, so filling the form does not mark the card as changed.
QLineEdit *TFSchede::Testo(const QString &colonna, int lunghezza, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    if (lunghezza > 0) edit->setMaxLength(lunghezza);
    m_campi.insert(colonna, edit);
    connect(edit, &QLineEdit::textEdited, this, [this] { Modifica(); });
    return edit;
}

// The event filter lets eventFilter catch Delete on the dates it knows, clear the whole field and
// move on; on the other dates Delete keeps its normal effect.
QLineEdit *TFSchede::DataEdit(const QString &colonna, QWidget *parent)
{
    QLineEdit *edit = Testo(colonna, 0, parent);
    edit->setInputMask(QStringLiteral("99/99/9999;_"));
    edit->installEventFilter(this);
    return edit;
}

// Builds a box of codes whose item data is the bare code, which is what goes into the card. The
// empty first entry lets a column without a code be shown and chosen, and eventFilter relies on it
// being at index 0. A code A described as "Esempio" is listed as "Esempio (A)"; without a
// description the code stands alone. activated fires only for a choice by the user.
QComboBox *TFSchede::Lookup(const QString &colonna, const QList<service::Codice> &codici, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItem(QString(), QString());
    for (const service::Codice &c : codici)
        box->addItem(c.tipo.isEmpty() ? c.cod : c.tipo + QStringLiteral(" (") + c.cod + QStringLiteral(")"),
                     c.cod);
    m_codici.insert(colonna, box);
    connect(box, &QComboBox::activated, this, [this] { Modifica(); });
    return box;
}

void TFSchede::BuildUi()
{
    setWindowTitle(QStringLiteral("Schede Assistenza"));
    QStringList avvisi;
    // Reads a code table and gathers any warning, so that the user gets them in a single message
    // once the form is built rather than one box for each table.
    auto codici = [this, &avvisi](const char *tabella) {
        QString avviso;
        QList<service::Codice> c =
            service::LeggiCodici(m_cartellaCodici, QString::fromLatin1(tabella), &avviso);
        if (!avviso.isEmpty()) avvisi << avviso;
        return c;
    };
    m_tipiIntervento = codici("TIPOINT");

    // Header.
    auto *testata = new QWidget(this);
    DBLookupComboBox1 = new QComboBox(testata);
    // If the query fails the box stays empty and the form is still built. The items carry the
    // centre's code as data, and NuovaScheda takes the first of them as the default for a new
    // card.
    ui::Guarded([this] {
        QSqlQuery q =
            Dati->Database2->Run(QStringLiteral("SELECT CODICE, NOME FROM ASSISTENZE ORDER BY NOME"));
        while (db::Avanti(q))
            DBLookupComboBox1->addItem(q.value(1).toString(), q.value(0).toString());
    });
    // This box is made without Lookup, so it has no empty entry, and it must be registered by hand
    // to be filled by Mostra and read by Leggi. The same holds for the currency box below.
    m_codici.insert(QStringLiteral("COD_ASS"), DBLookupComboBox1);
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { Modifica(); });
    // Bounded by the number rule, never cut: a number cut to fit is another number.
    DBEditNumero = Testo(QStringLiteral("NUMERO"), 0, testata);
    connect(DBEditNumero, &QLineEdit::editingFinished, this, &TFSchede::NumeroCambiato);
    DBEditEntrata = DataEdit(QStringLiteral("ENTRATA"), testata);
    // The card's year follows its entry date. It is set as soon as the field is left because
    // NumeroCambiato looks for a duplicate number within that year.
    connect(DBEditEntrata, &QLineEdit::editingFinished, this, [this] {
        const QDate entrata = ParseDate(DBEditEntrata->text());
        if (entrata.isValid()) Buffer.Imposta(QStringLiteral("ANNO"), entrata.year());
    });
    DBLookupComboBox2 = new QComboBox(testata);
    ui::Guarded([this] {
        QSqlQuery q = Dati->Database2->Run(QStringLiteral("SELECT DIV FROM DIVISE ORDER BY DIV"));
        while (db::Avanti(q))
            DBLookupComboBox2->addItem(q.value(0).toString(), q.value(0).toString());
    });
    m_codici.insert(QStringLiteral("DIVISA"), DBLookupComboBox2);
    // A new currency is posted at once, because Aggiorna is what then works out the amount to pay
    // again.
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this] {
        Modifica();
        Aggiorna();
    });
    DBLookupComboBox3 = Lookup(QStringLiteral("STATO_LAV"), codici("STATOLAV"), testata);
    // currentIndexChanged also fires when the program selects an entry, so the icon follows the
    // state of a loaded card as well as the user's choice.
    connect(DBLookupComboBox3, &QComboBox::currentIndexChanged, this, &TFSchede::MostraStato);
    DBEditUltVar = DataEdit(QStringLiteral("ULT_VAR"), testata);
    // Filled from what the service puts in ULT_VAR. Being disabled, it is skipped by Leggi, so the
    // form does not overwrite that date.
    DBEditUltVar->setEnabled(false);
    IconaStato = new QLabel(testata);
    IconaStato->setFixedSize(33, 33);
    auto *gt = new QGridLayout(testata);
    ui::AddLabelled(gt, 0, 0, QStringLiteral("Assistenza"), DBLookupComboBox1);
    ui::AddLabelled(gt, 0, 2, QStringLiteral("Numero"), DBEditNumero);
    ui::AddLabelled(gt, 0, 4, QStringLiteral("Data Entrata"), DBEditEntrata);
    ui::AddLabelled(gt, 1, 0, QStringLiteral("Stato Lavorazione"), DBLookupComboBox3);
    ui::AddLabelled(gt, 1, 2, QStringLiteral("Divisa"), DBLookupComboBox2);
    ui::AddLabelled(gt, 1, 4, QStringLiteral("Data Variazione"), DBEditUltVar);
    gt->addWidget(IconaStato, 0, 6, 2, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(BuildAccettazione(), QStringLiteral("  Accettazione "));
    PageControl1->addTab(BuildIntervento(), QStringLiteral("  Intervento  "));
    PageControl1->addTab(BuildConsegna(), QStringLiteral("  Consegna  "));
    // Created without being added to the tabs: Mostra adds the page when the card names an image
    // and removes it when it does not. The number of pages therefore varies between three and
    // four.
    PaginaImmagine = new QWidget;
    Immagine = new QLabel(PaginaImmagine);
    auto *li = new QVBoxLayout(PaginaImmagine);
    li->addWidget(Immagine, 1, Qt::AlignCenter);
    // Turning the page posts pending changes and refreshes the amount to pay. The old photo is
    // hidden first, so that if the new one cannot be read no earlier picture remains on view.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        Aggiorna();
        Immagine->setVisible(false);
        if (PageControl1->currentWidget() == PaginaImmagine) VisualizzaFoto();
    });

    SpeedButton2 = new QPushButton(QStringLiteral("Precedente"), this);
    SpeedButton3 = new QPushButton(QStringLiteral("Successiva"), this);
    Button2 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button3 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button4 = new QPushButton(QStringLiteral("A&vanti"), this);
    Button5 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button1 = new QPushButton(QStringLiteral("&Esci"), this);
    auto *basso = new QHBoxLayout;
    basso->addWidget(SpeedButton2);
    basso->addWidget(SpeedButton3);
    basso->addStretch(1);
    for (QPushButton *b : {Button2, Button3, Button4, Button5, Button1})
        basso->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(testata);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(basso);

    connect(Button2, &QPushButton::clicked, this, &TFSchede::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFSchede::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFSchede::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFSchede::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { Naviga1(-1); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { Naviga1(1); });

    // Context menu of the form.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each entry serves both the context menu and its shortcut. The shortcut covers the form and
    // its children, so the key works whichever field has the focus.
    auto voce = [this](const QString &testo, const QKeySequence &tasto, auto azione) {
        auto *a = new QAction(testo, this);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, azione);
        addAction(a);
        return a;
    };
    voce(QStringLiteral("Registra"), QKeySequence(Qt::Key_F10), [this] { Button2Click(); });
    voce(QStringLiteral("Trova Cliente"), QKeySequence(Qt::Key_F5), [this] { SpeedButton1Click(); });
    voce(QStringLiteral("Trova Modello"), QKeySequence(Qt::Key_F7), [this] { SpeedButton5Click(); });
    voce(QStringLiteral("Scheda Precedente"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Naviga1(-1); });
    voce(QStringLiteral("Scheda Successiva"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Naviga1(1); });
    voce(QStringLiteral("Stampa Referto"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        // StampaReferto is a callback; when none has been set the command does nothing.
        if (StampaReferto) ui::Guarded([this] { StampaReferto(); });
    });
    voce(QStringLiteral("Foto prodotto in riparazione"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        // The folder name is the setting followed by year and number, so year 2024 and number 15
        // add "2024-15". No separator is inserted, so the setting must end with one if it names a
        // parent folder.
        QString path = app::Setting(QStringLiteral("FotoSchede")) +
                       QString::number(Buffer.Intero(QStringLiteral("ANNO"))) + QStringLiteral("-") +
                       QString::number(Buffer.Intero(QStringLiteral("NUMERO")));
        if (!QDir(path).exists()) {
            ui::MessageDlg(QStringLiteral("Foto prodotto in riparazione non presente."),
                           ui::DialogType::Information, ui::mbOk);
            return;
        }
        // The dialog only lets the user look through the pictures: the chosen file is not used.
        ui::OpenFileName(QStringLiteral("Foto prodotto in riparazione"),
                         QStringLiteral("Immagini (*.jpg *.jpeg *.bmp *.png)"), path);
    });
    Button5->setEnabled(app::IsRegistered(94));

    if (!avvisi.isEmpty()) ui::MessageDlg(avvisi.join(QLatin1Char('\n')), ui::DialogType::Warning, ui::mbOk);
}

// Builds the acceptance page. The customer and model fields are read-only or disabled because
// their values come from the search windows through the service; Leggi skips such fields, so
// Buffer keeps the values the service put there.
QWidget *TFSchede::BuildAccettazione()
{
    auto *pagina = new QWidget;
    auto *g = new QGridLayout(pagina);
    DBEditModello = Testo(QStringLiteral("COD_ART"), 12, pagina);
    DBEditModello->setReadOnly(true);
    DBEditModello->installEventFilter(this);
    SpeedButton5 = new QPushButton(QStringLiteral("Rubrica"), pagina);
    connect(SpeedButton5, &QPushButton::clicked, this, &TFSchede::SpeedButton5Click);
    DBEditMarca = Testo(QStringLiteral("MARCA"), 20, pagina);
    DBEditMarca->setReadOnly(true);
    DBEditCategoria = Testo(QStringLiteral("CATEGORIA"), 25, pagina);
    DBEditCategoria->setReadOnly(true);
    DBLookupComboBox5 = Lookup(QStringLiteral("TIPO_INT"), m_tipiIntervento, pagina);
    // Added after the connection made in Lookup, so the card is already marked as changed when the
    // labour charge is worked out for the new intervention type.
    connect(DBLookupComboBox5, &QComboBox::activated, this, [this] { CompensoDaModello(); });
    DBLookupComboBox6 = Lookup(QStringLiteral("GAR_COD"),
                               service::LeggiCodici(m_cartellaCodici, QStringLiteral("CODGAR")), pagina);
    DBLookupComboBox6->installEventFilter(this);
    DBLookupComboBox7 = Lookup(QStringLiteral("GAR_TIPO"),
                               service::LeggiCodici(m_cartellaCodici, QStringLiteral("TIPOGAR")), pagina);
    DBLookupComboBox8 = Lookup(QStringLiteral("TIPO_CLI"),
                               service::LeggiCodici(m_cartellaCodici, QStringLiteral("TIPOCLI")), pagina);
    DBEditNominativo = Testo(QStringLiteral("NOMINATIVO"), 40, pagina);
    DBEditNominativo->setReadOnly(true);
    DBEditNominativo->installEventFilter(this);
    SpeedButton1 = new QPushButton(QStringLiteral("Rubrica"), pagina);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFSchede::SpeedButton1Click);
    CheckFuoriSede = new QCheckBox(QStringLiteral("Intervento fuori sede"), pagina);
    CheckPreventivo = new QCheckBox(QStringLiteral("Preventivo"), pagina);
    m_spunte.insert(QStringLiteral("FUORISEDE"), CheckFuoriSede);
    m_spunte.insert(QStringLiteral("PREV_RICH"), CheckPreventivo);
    for (QCheckBox *c : {CheckFuoriSede, CheckPreventivo})
        connect(c, &QCheckBox::clicked, this, [this] { Modifica(); });
    // Worked out from the card, never typed.
    DBEditDaPagare = new QLineEdit(pagina);
    DBEditDaPagare->setReadOnly(true);
    DBEditDaPagare->setEnabled(false);
    QFont grassetto = DBEditDaPagare->font();
    grassetto.setBold(true);
    DBEditDaPagare->setFont(grassetto);

    int r = 0;
    ui::AddLabelled(g, r, 0, QStringLiteral("Modello"), DBEditModello);
    g->addWidget(SpeedButton5, r, 2);
    ui::AddLabelled(g, r, 3, QStringLiteral("Marca"), DBEditMarca);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Categoria"), DBEditCategoria);
    ui::AddLabelled(g, r, 3, QStringLiteral("Schema"), Testo(QStringLiteral("POSIZIONE"), 6, pagina));
    m_campi.value(QStringLiteral("POSIZIONE"))->setReadOnly(true);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Matricola"), Testo(QStringLiteral("MATRICOLA"), 20, pagina));
    ui::AddLabelled(g, r, 3, QStringLiteral("Tipo Intervento"), DBLookupComboBox5);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Garanzia"), Testo(QStringLiteral("GARANZIA"), 12, pagina));
    ui::AddLabelled(g, r, 3, QStringLiteral("Cod. Garanzia"), DBLookupComboBox6);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Tipo Garanzia"), DBLookupComboBox7);
    ui::AddLabelled(g, r, 3, QStringLiteral("Tipo Cliente"), DBLookupComboBox8);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Nominativo"), DBEditNominativo);
    g->addWidget(SpeedButton1, r, 2);
    ui::AddLabelled(g, r, 3, QStringLiteral("Telefono"), Testo(QStringLiteral("TELEFONO"), 20, pagina));
    for (const QString &c : {QStringLiteral("AGGIUNTIVA"), QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"),
                             QStringLiteral("CITTA"), QStringLiteral("PROV")}) {
        // Created ahead of the rows that place them, and therefore looked up in m_campi below.
        // They are disabled since the address belongs to the customer, chosen through the search.
        QLineEdit *e = Testo(c, 50, pagina);
        e->setEnabled(false);
    }
    // Every address line has its place: one left out of the grid would sit over "Modello".
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Aggiuntiva"), m_campi.value(QStringLiteral("AGGIUNTIVA")));
    ui::AddLabelled(g, r, 3, QStringLiteral("Cellulare"), Testo(QStringLiteral("CELLULARE"), 20, pagina));
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Indirizzo"), m_campi.value(QStringLiteral("INDIRIZZO")));
    ui::AddLabelled(g, r, 3, QStringLiteral("Cap"), m_campi.value(QStringLiteral("CAP")));
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Città"), m_campi.value(QStringLiteral("CITTA")));
    ui::AddLabelled(g, r, 3, QStringLiteral("Prov"), m_campi.value(QStringLiteral("PROV")));
    for (const QString &c : {QStringLiteral("TELEFONO"), QStringLiteral("CELLULARE")})
        m_campi.value(c)->setReadOnly(true);
    g->addWidget(CheckFuoriSede, ++r, 1);
    g->addWidget(CheckPreventivo, r, 4);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Importo Prev."), Testo(QStringLiteral("PREV_VAL"), 0, pagina));
    ui::AddLabelled(g, r, 3, QStringLiteral("Costo Intervento"), DBEditDaPagare);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Rivenditore"),
                    Testo(QStringLiteral("RIVENDITORE"), 30, pagina));
    ui::AddLabelled(g, r, 3, QStringLiteral("Data Acquisto"), DataEdit(QStringLiteral("ACQUISTO"), pagina));
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Nr. Doc. Entrata"),
                    Testo(QStringLiteral("FLAG_TX"), 8, pagina));
    ui::AddLabelled(g, r, 3, QStringLiteral("Prev.Lavoraz."), DataEdit(QStringLiteral("PREV_RIP"), pagina));
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Difetto Dichiarato"),
                    Testo(QStringLiteral("DIF_DICH"), 56, pagina));
    return pagina;
}

// Builds the repair page: the intervention fields, the grid of parts and, beside it, the hidden
// list of codes. It must run after BuildAccettazione, because it attaches number rules to fields
// created there.
QWidget *TFSchede::BuildIntervento()
{
    auto *pagina = new QWidget;
    // Made without a parent widget because the page's own layout is the vertical one below, which
    // takes this grid as its first part.
    auto *g = new QGridLayout;
    DBLookupComboBox9 = Lookup(QStringLiteral("FLAG_T"),
                               service::LeggiCodici(m_cartellaCodici, QStringLiteral("CODINT")), pagina);
    DBLookupComboBox10 = Lookup(QStringLiteral("SPESE_TIPO"),
                                service::LeggiCodici(m_cartellaCodici, QStringLiteral("CODSPESA")), pagina);
    DBEdit23 = Testo(QStringLiteral("COMPENSO"), 0, pagina);
    // Leaving the labour field asks the service for the charge again, so the amount that remains
    // is the one DeterminaCompenso gives for the card as typed.
    connect(DBEdit23, &QLineEdit::editingFinished, this, &TFSchede::CompensoDaModello);
    int r = 0;
    ui::AddLabelled(g, r, 0, QStringLiteral("Data Intervento"),
                    DataEdit(QStringLiteral("INTERVENTO"), pagina));
    ui::AddLabelled(g, r, 2, QStringLiteral("Codice Intervento"), DBLookupComboBox9);
    ui::AddLabelled(g, r, 4, QStringLiteral("Codice Spesa"), DBLookupComboBox10);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Importo"), Testo(QStringLiteral("SPESE_VAL"), 0, pagina));
    ui::AddLabelled(g, r, 2, QStringLiteral("Nr. RMA"), Testo(QStringLiteral("RMA_NR"), 7, pagina));
    ui::AddLabelled(g, r, 4, QStringLiteral("Data RMA"), DataEdit(QStringLiteral("RMA_DATA"), pagina));
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Tecnico"), Testo(QStringLiteral("TECNICO"), 6, pagina));
    ui::AddLabelled(g, r, 2, QStringLiteral("Unità Lav."), Testo(QStringLiteral("UNITA_LAV"), 5, pagina));
    ui::AddLabelled(g, r, 4, QStringLiteral("Manodopera"), DBEdit23);
    ui::AddLabelled(g, ++r, 0, QStringLiteral("Difetto Riscontrato"),
                    Testo(QStringLiteral("DIF_RISC"), 56, pagina));
    ui::AddLabelled(g, r, 2, QStringLiteral("Annotazioni"), Testo(QStringLiteral("NOTE"), 56, pagina));
    // PREV_VAL belongs to the acceptance page and NUMERO to the header, so both must already be in
    // m_campi here: a missing key would give a null field.
    for (const QString &c : kNumeri)
        ui::NumberField(m_campi.value(c), NumberLimits::Decimal());
    ui::NumberField(m_campi.value(QStringLiteral("NUMERO")), NumberLimits::Integer());
    // Kept as text of six characters, read as a whole number.
    ui::NumberField(m_campi.value(QStringLiteral("UNITA_LAV")),
                    NumberLimits::Integer().Between(-99999, 999999));

    DBGrid1 = new QTableWidget(0, cColonne, pagina);
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Ricambio"), QStringLiteral("Descrizione"), QStringLiteral("Stato"),
         QStringLiteral("Cn."), QStringLiteral("Sint."), QStringLiteral("Schema"), QStringLiteral("Sez."),
         QStringLiteral("Board"), QStringLiteral("Gst"), QStringLiteral("Rip"), QStringLiteral("Qt."),
         QStringLiteral("Costo"), QStringLiteral("Fg."), QStringLiteral("Mg")});
    DBGrid1->verticalHeader()->hide();
    // Both take only their texts: a key that starts neither is refused as it is typed.
    ui::SetPickList(*DBGrid1, cStato, {kSostituito, kInOrdine}, true);
    ui::SetPickList(*DBGrid1, cFlag, {QStringLiteral("Y"), QStringLiteral("N")}, true);
    ui::SetEllipsis(*DBGrid1, cRicambio, [this](const QString &testo) { CercaRicambio(testo); });
    DBGrid1->installEventFilter(this);
    ui::InstallDecimalKey(DBGrid1);
    ui::NumberColumn(DBGrid1, cQuantita, NumberLimits::Integer());
    ui::NumberColumn(DBGrid1, cCosto, NumberLimits::Decimal());
    // itemChanged fires for every new or altered item, including those MostraRiga places, which is
    // why CellaCambiata returns at once while m_caricamento is on.
    connect(DBGrid1, &QTableWidget::itemChanged, this, &TFSchede::CellaCambiata);
    // Entering the condition or the symptom of a fitted part asks for its code at once.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int r, int colonna, int, int) {
        if (m_caricamento || (colonna != cCondizione && colonna != cSintomo)) return;
        // Deferred until the grid has finished changing cell, because opening the list takes the
        // focus away from it. By then the user may have moved on, so the check runs only if the
        // same cell is still current.
        QMetaObject::invokeMethod(
            this,
            [this, r, colonna] {
                if (DBGrid1->currentRow() == r && DBGrid1->currentColumn() == colonna)
                    ControllaCodice(r, colonna);
            },
            Qt::QueuedConnection);
    });
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *cancella = new QAction(QStringLiteral("Cancella Rigo"), DBGrid1);
    cancella->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Limited to the grid itself, so the key does not delete a line while the focus is in another
    // field. Plain Delete on the grid is handled in eventFilter.
    cancella->setShortcutContext(Qt::WidgetShortcut);
    connect(cancella, &QAction::triggered, this, &TFSchede::CancellaRigo);
    DBGrid1->addAction(cancella);
    auto *anagrafica = new QAction(QStringLiteral("Anagrafica Articolo"), DBGrid1);
    anagrafica->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    anagrafica->setShortcutContext(Qt::WidgetShortcut);
    connect(anagrafica, &QAction::triggered, this, [this] {
        const int i = IndiceRiga(DBGrid1->currentRow());
        // A line whose part was typed but not chosen from the archive has no article code, and
        // there is no record to open for it.
        if (i < 0 || Righe[i].codiceArticolo <= 0) return;
        ui::Guarded([this, i] {
            auto *form = new TFArticoli(this);
            form->Posiziona(Righe[i].codiceArticolo);
            form->show();
        });
    });
    DBGrid1->addAction(anagrafica);

    PanelCodici = new QWidget(pagina);
    TitoloCodici = new QLabel(PanelCodici);
    QFont grassetto = TitoloCodici->font();
    grassetto.setBold(true);
    TitoloCodici->setFont(grassetto);
    DBGrid2 = new QTableWidget(0, 2, PanelCodici);
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("Cod."), QStringLiteral("Descrizione")});
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->verticalHeader()->hide();
    // The filter watches the list for Enter, which takes the current code, and for the loss of
    // focus, which closes the list.
    DBGrid2->installEventFilter(this);
    auto *lc = new QVBoxLayout(PanelCodici);
    lc->addWidget(TitoloCodici);
    lc->addWidget(DBGrid2);
    PanelCodici->setVisible(false);

    auto *layout = new QVBoxLayout(pagina);
    layout->addLayout(g);
    auto *griglie = new QHBoxLayout;
    griglie->addWidget(DBGrid1, 3);
    griglie->addWidget(PanelCodici, 1);
    layout->addLayout(griglie, 1);
    return pagina;
}

QWidget *TFSchede::BuildConsegna()
{
    auto *pagina = new QWidget;
    auto *g = new QGridLayout(pagina);
    ui::AddLabelled(g, 0, 0, QStringLiteral("Nr. Referto"), Testo(QStringLiteral("RIF_SCHEDA"), 8, pagina));
    ui::AddLabelled(g, 0, 2, QStringLiteral("Data Uscita"), DataEdit(QStringLiteral("USCITA"), pagina));
    ui::AddLabelled(g, 0, 4, QStringLiteral("Nr. Docum."), Testo(QStringLiteral("NUM_DOC"), 8, pagina));
    auto *rimborso = new QLineEdit(pagina);
    rimborso->setEnabled(false);
    auto *dataFattura = new QLineEdit(pagina);
    dataFattura->setEnabled(false);
    ui::AddLabelled(g, 1, 0, QStringLiteral("Nr. Fatt.Rimborso"), rimborso);
    ui::AddLabelled(g, 1, 2, QStringLiteral("Data Fattura"), dataFattura);
    DBMemo1 = new QPlainTextEdit(pagina);
    // Unlike textEdited on the line fields, textChanged also fires when Mostra sets the text, so
    // the loading flag has to be tested.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_caricamento) Modifica();
    });
    g->addWidget(new QLabel(QStringLiteral("Relazione"), pagina), 2, 0);
    g->addWidget(DBMemo1, 3, 0, 1, 6);
    return pagina;
}

// --- The card on the form ----------------------------------------------------------------------------

void TFSchede::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_mostrata) return;
    m_mostrata = true;
    // Without a Naviga callback there is no list to move through, so the two buttons are hidden;
    // Naviga1 checks the callback too because its shortcuts stay active.
    const bool navigazione = bool(Naviga);
    SpeedButton2->setVisible(navigazione);
    SpeedButton3->setVisible(navigazione);
    if (Serieprima > 0) {
        RiprendiScheda();
    } else {
        NuovaScheda();
    }
    PageControl1->setCurrentIndex(0);
    DBLookupComboBox1->setFocus();
}

void TFSchede::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
}

// Starts a blank card with the first service centre in the box as default, or an empty code when
// there is none. The flag is cleared because values supplied by the service are not changes by the
// user.
void TFSchede::NuovaScheda()
{
    ui::Guarded([this] {
        Buffer = m_schede->NuovaScheda(
            DBLookupComboBox1->count() > 0 ? DBLookupComboBox1->itemData(0).toString() : QString());
    });
    Righe.clear();
    m_modificato = false;
    Mostra();
}

// Reads card Serieprima and its lines again, dropping whatever was on the form.
void TFSchede::RiprendiScheda()
{
    bool trovata = false;
    ui::Guarded([this, &trovata] {
        trovata = m_schede->Riprendi(Serieprima, Buffer);
        if (trovata) Righe = m_schede->RiprendiDettagli(Serieprima);
    });
    // Reached both when the card does not exist and when reading it failed, since trovata is then
    // still false. Serieprima goes back to 0, so a later "&Annulla" starts a new card instead of
    // looking for this one again.
    if (!trovata) {
        ui::MessageDlg(QStringLiteral("Riferimento scheda non presente."), ui::DialogType::Warning, ui::mbOk);
        Serieprima = 0;
        Buffer = service::Scheda();
        Righe.clear();
    }
    m_modificato = false;
    Mostra();
}

// Fills every registered widget from Buffer, then the icon, the part lines and the amount to pay.
// It overwrites what is on the form, so a caller that wants to keep typed text must call Leggi
// first.
void TFSchede::Mostra()
{
    m_caricamento = true;
    for (auto it = m_campi.cbegin(); it != m_campi.cend(); ++it) {
        const QString &colonna = it.key();
        const QVariant v = Buffer.Valore(colonna);
        if (kDate.contains(colonna))
            it.value()->setText(FormatDate(Buffer.Data(colonna)));
        else if (kNumeri.contains(colonna))
            it.value()->setText(v.isNull() ? QString() : Importo(v.toDouble()));
        else
            it.value()->setText(Buffer.Testo(colonna));
    }
    for (auto it = m_codici.cbegin(); it != m_codici.cend(); ++it) {
        // The stored code is trimmed because a fixed-width column can return it padded with
        // blanks. A code that is not in the box gives -1, which shows no selection.
        const int i = it.value()->findData(Buffer.Testo(it.key()).trimmed());
        it.value()->setCurrentIndex(i);
    }
    for (auto it = m_spunte.cbegin(); it != m_spunte.cend(); ++it)
        it.value()->setChecked(Buffer.Testo(it.key()) == QLatin1String("S"));
    DBMemo1->setPlainText(Buffer.Testo(QStringLiteral("POSTIT")));
    // The model is shown in red when the card has a model code but no TELAIO. An empty model code
    // is not marked.
    const bool modelloNoto = !Buffer.Testo(QStringLiteral("TELAIO")).isEmpty() ||
                             Buffer.Testo(QStringLiteral("COD_ART")).isEmpty();
    for (QLineEdit *e : {DBEditModello, DBEditMarca, DBEditCategoria})
        e->setStyleSheet(modelloNoto ? QString() : QStringLiteral("color: red"));
    const bool immagine = !Buffer.Testo(QStringLiteral("IMMAGINE")).isEmpty();
    // indexOf gives -1 while the page is out of the tabs, so it is added or removed only when its
    // presence has to change. removeTab does not destroy the page, which can be added again for
    // another card.
    const int pagina = PageControl1->indexOf(PaginaImmagine);
    if (immagine && pagina < 0)
        PageControl1->addTab(PaginaImmagine, QStringLiteral("  Immagine Prodotto "));
    else if (!immagine && pagina >= 0)
        PageControl1->removeTab(pagina);
    MostraStato();
    MostraRighe();
    m_caricamento = false;
    ui::Guarded([this] { DBEditDaPagare->setText(Importo(m_schede->DaPagare(Buffer, Righe))); });
}

// Copies the form into Buffer, each column according to its kind. Anything that is about to use or
// change Buffer calls this first, or the text typed since the last reading would be missed and
// then overwritten by Mostra.
void TFSchede::Leggi()
{
    for (auto it = m_campi.cbegin(); it != m_campi.cend(); ++it) {
        const QString &colonna = it.key();
        // Fields the user cannot type in hold values set by the service. Reading them back would
        // replace the stored value with its formatted text.
        if (it.value()->isReadOnly() || !it.value()->isEnabled()) continue;
        const QString testo = it.value()->text();
        if (kDate.contains(colonna)) {
            const QDate d = ParseDate(testo);
            // An incomplete or impossible date is stored as null, the same as an empty one.
            Buffer.Imposta(colonna, d.isValid() ? QVariant(d) : QVariant());
        } else if (kNumeri.contains(colonna)) {
            Buffer.Imposta(colonna, LeggiNumero(testo));
        } else if (colonna == QLatin1String("NUMERO") || colonna == QLatin1String("UNITA_LAV")) {
            Buffer.Imposta(colonna, int(LeggiNumero(testo)));
        } else {
            Buffer.Imposta(colonna, testo);
        }
    }
    for (auto it = m_codici.cbegin(); it != m_codici.cend(); ++it)
        Buffer.Imposta(it.key(), it.value()->currentData().toString());
    for (auto it = m_spunte.cbegin(); it != m_spunte.cend(); ++it)
        Buffer.Imposta(it.key(), it.value()->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    Buffer.Imposta(QStringLiteral("POSTIT"), DBMemo1->toPlainText());
    // Repeated here because the reading may be started by a shortcut while the entry date still
    // has the focus, before its editingFinished has updated the year.
    const QDate entrata = Buffer.Data(QStringLiteral("ENTRATA"));
    if (entrata.isValid()) Buffer.Imposta(QStringLiteral("ANNO"), entrata.year());
}

// The test on the loading flag lets handlers call this freely: changes made while the form is
// being filled do not count.
void TFSchede::Modifica()
{
    if (!m_caricamento) m_modificato = true;
}

void TFSchede::MostraStato()
{
    const QString stato = DBLookupComboBox3->currentData().toString();
    if (kStati.contains(stato)) {
        IconaStato->setPixmap(IconaDi(stato));
        IconaStato->setVisible(true);
    } else {
        IconaStato->clear();
        IconaStato->setVisible(false);
    }
}

// Brings Buffer and the amount to pay up to date with the form, posting the card only if something
// was changed. It runs when the page is turned, the grid loses the focus, the currency changes or
// a line is deleted, and does nothing while the form is being filled.
void TFSchede::Aggiorna()
{
    if (m_caricamento) return;
    if (m_modificato) {
        Leggi();
        ui::Guarded([this] { m_schede->Posta(Buffer); });
        m_modificato = false;
        // Number and variation date are shown again because posting may have set them. The loading
        // flag is on so that these writes are not taken for new changes.
        m_caricamento = true;
        DBEditNumero->setText(QString::number(Buffer.Intero(QStringLiteral("NUMERO"))));
        DBEditUltVar->setText(FormatDate(Buffer.Data(QStringLiteral("ULT_VAR"))));
        m_caricamento = false;
    }
    ui::Guarded([this] { DBEditDaPagare->setText(Importo(m_schede->DaPagare(Buffer, Righe))); });
}

// Checks the number when the field is left. Refused or empty text is ignored, and a number equal
// to the one in Buffer needs no query.
void TFSchede::NumeroCambiato()
{
    if (m_caricamento) return;
    // What the number rule refused it told the user already, keeping the text in the field.
    const TypedNumber letto = ReadTypedNumber(DBEditNumero->text(), NumberLimits::Integer(), QString());
    if (letto.Refused() || letto.empty) return;
    const int numero = int(letto.value);
    if (numero == Buffer.Intero(QStringLiteral("NUMERO"))) return;
    bool usato = false;
    // The number must be unique within the card's year. The card's own SERIEPRIMA is passed along
    // so that the search can tell this card from the others.
    ui::Guarded([&] {
        usato = m_schede->NumeroUsato(Buffer.Intero(QStringLiteral("ANNO")), numero,
                                      Buffer.Intero(QStringLiteral("SERIEPRIMA")));
    });
    if (usato) {
        ui::MessageDlg(QStringLiteral("Numero di scheda già utilizzato"), ui::DialogType::Error, ui::mbOk);
        m_caricamento = true;
        // The number already taken is replaced on the form by the last accepted one, which Buffer
        // still holds.
        DBEditNumero->setText(QString::number(Buffer.Intero(QStringLiteral("NUMERO"))));
        m_caricamento = false;
        return;
    }
    Buffer.Imposta(QStringLiteral("NUMERO"), numero);
}

// Asks the service for the labour charge of the card as it stands, so Leggi must come first: a
// newly chosen intervention type would otherwise not be seen. If the calculation fails the field
// is left alone, and an unchanged charge does not mark the card as modified.
void TFSchede::CompensoDaModello()
{
    if (m_caricamento) return;
    Leggi();
    double compenso = 0;
    if (!ui::Guarded([&] { compenso = m_schede->DeterminaCompenso(Buffer); })) return;
    if (compenso != Buffer.Numero(QStringLiteral("COMPENSO"))) {
        Buffer.Imposta(QStringLiteral("COMPENSO"), compenso);
        DBEdit23->setText(Importo(compenso));
        Modifica();
    }
}

// --- Commands ----------------------------------------------------------------------------------------

void TFSchede::Button2Click()
{
    // Where the clerk pressed F10: a refused registration gives the keys back there, on the page
    // it was on, rather than on the first page the checks below turn to.
    const int paginaPrima = PageControl1->currentIndex();
    // A guarded pointer, because the focused widget may be a cell editor that is destroyed before
    // the focus is given back; it then reads as null and is not used.
    const QPointer<QWidget> campoPrima = QApplication::focusWidget();
    // An open cell editor is a descendant of the grid. In that case the grid and its cell are
    // restored, not the editor, which may no longer exist.
    const bool nellaGriglia = campoPrima && (campoPrima == DBGrid1 || DBGrid1->isAncestorOf(campoPrima));
    const int rigaPrima = DBGrid1->currentRow(), colonnaPrima = DBGrid1->currentColumn();
    const auto tornaDove = [=, this] {
        PageControl1->setCurrentIndex(paginaPrima);
        if (nellaGriglia) {
            DBGrid1->setFocus();
            // The grid may be shorter by now, since RigheConRicambio removes empty lines; the old
            // row is selected only if it still exists.
            if (rigaPrima >= 0 && rigaPrima < DBGrid1->rowCount())
                DBGrid1->setCurrentCell(rigaPrima, colonnaPrima);
        } else if (campoPrima && campoPrima->isVisible()) {
            campoPrima->setFocus();
        }
    };
    Leggi();
    auto avvisa = [](const QString &testo, QWidget *campo) {
        ui::MessageDlg(testo, ui::DialogType::Warning, ui::mbOk);
        campo->setFocus();
    };
    // The fields checked next are all on the first page, which must be in front for setFocus to
    // take effect on them.
    PageControl1->setCurrentIndex(0);
    if (Buffer.Testo(QStringLiteral("COD_ART")).trimmed().isEmpty())
        return avvisa(QStringLiteral("Inserire il codice del modello in riparazione."), DBEditModello);
    if (Buffer.Testo(QStringLiteral("TIPO_INT")).trimmed().isEmpty())
        return avvisa(QStringLiteral("Inserire il tipo di intervento."), DBLookupComboBox5);
    // The warranty code is mandatory only for the intervention types that require it; eventFilter
    // applies the same test when the user tries to clear the code.
    if (service::RichiedeGaranzia(m_tipiIntervento, Buffer.Testo(QStringLiteral("TIPO_INT"))) &&
        Buffer.Testo(QStringLiteral("GAR_COD")).trimmed().isEmpty())
        return avvisa(QStringLiteral("Inserire il codice garanzia."), DBLookupComboBox6);
    if (Buffer.Intero(QStringLiteral("COD_CLI")) == 0)
        return avvisa(QStringLiteral("Inserire il Nominativo del Cliente."), DBEditNominativo);
    if (!RigheConRicambio()) return;
    // A card without a variation date is posted even when the user changed nothing, so that a new
    // card left at its defaults does not reach Registra unposted.
    if (m_modificato || Buffer.Valore(QStringLiteral("ULT_VAR")).isNull()) {
        if (!ui::Guarded([this] { m_schede->Posta(Buffer); })) return;
        m_modificato = false;
    }
    // Changed elsewhere since it was read (the card stays as typed until "&Annulla" reads it
    // again), or held by another workstation past the bound: nothing was written, and the clerk
    // reads which card.
    const auto rifiutata = [this, &tornaDove](const db::Error &motivo) {
        ui::MessageDlg(
            QStringLiteral("Errore durante la registrazione della scheda. Operazione Annullata\n") +
                motivo.Message(),
            ui::DialogType::Warning, ui::mbOk);
        Mostra();
        tornaDove();
    };
    // The first two exceptions carry a reason worth telling the user, so their message is
    // appended. They must be caught before the general handler, which would take them and show
    // only the generic text.
    try {
        m_schede->Registra(Buffer, Righe);
    } catch (const db::ItemTaken &presa) {
        return rifiutata(presa);
    } catch (const app::ContesaScaduta &tenuta) {
        return rifiutata(tenuta);
    } catch (const std::exception &) {
        // The card and its lines stay on the form as they were, to be corrected and registered
        // again; nothing of the attempt was kept.
        ui::MessageDlg(QStringLiteral("Errore durante la registrazione della scheda. Operazione Annullata"),
                       ui::DialogType::Warning, ui::mbOk);
        Mostra();
        tornaDove();
        return;
    }
    // Printing comes before Button3Click, which replaces the card on the form with a blank or
    // freshly read one.
    if (DalMenu && app::IsRegistered(94)) Button5Click();
    // The same path as "&Annulla": after a new card the form is empty for the next one, while a
    // card opened by its key is read again as registered.
    Button3Click();
    PageControl1->setCurrentIndex(0);
    DBLookupComboBox1->setFocus();
}

// Drops the lines left empty and looks for one that has data but no part. The service returns its
// index in Righe, or a negative number when there is none. On a line without a part the form turns
// to the grid, selects the cell to fill and tells the user, and the registration stops.
bool TFSchede::RigheConRicambio()
{
    const int senzaRicambio = service::TogliRigheVuote(Righe, Regola.magazzino);
    // Needed before m_visibili is used again: removing lines shifts the positions in Righe, and
    // the old map would point to the wrong ones.
    MostraRighe();
    if (senzaRicambio < 0) return true;
    for (int pagina = 0; pagina < PageControl1->count(); ++pagina)
        if (PageControl1->widget(pagina)->isAncestorOf(DBGrid1)) PageControl1->setCurrentIndex(pagina);
    DBGrid1->setFocus();
    // The service speaks of positions in Righe, the grid of visible rows. With the line at index 1
    // hidden, m_visibili is 0, 2, so index 2 is grid row 1.
    DBGrid1->setCurrentCell(int(m_visibili.indexOf(senzaRicambio)), cRicambio);
    ui::MessageDlg(service::kRicambioMancante, ui::DialogType::Warning, ui::mbOk);
    return false;
}

// Abandons what is on the form by loading again: a blank card when there is no key, otherwise the
// stored card. It asks for no confirmation, so a caller that must not lose changes has to ask
// first.
void TFSchede::Button3Click()
{
    m_rigaCodice = m_colonnaCodice = -1; // a list left open chooses nothing for the card that goes
    PanelCodici->setVisible(false);
    if (Serieprima <= 0)
        NuovaScheda();
    else
        RiprendiScheda();
}

void TFSchede::Button4Click()
{
    const int pagine = PageControl1->count();
    // Goes back to the first page after the last: with three pages, from index 2 the result is (2
    // + 1) % 3 = 0. The count is read each time because the image page comes and goes.
    PageControl1->setCurrentIndex((PageControl1->currentIndex() + 1) % pagine);
}

void TFSchede::Button5Click()
{
    if (!app::IsRegistered(94)) return;
    ui::Guarded([this] { printing::StampaReport(this, 94); });
}

// Lets the user choose the customer, then has the service fill in the customer's data.
void TFSchede::SpeedButton1Click()
{
    auto *ricerca = new TRClienti(this);
    ricerca->Archivio = QStringLiteral("Clienti");
    ui::ShowModal(ricerca);
    const int scelto = ricerca->CodCliScelto;
    delete ricerca;
    // 0 means the search was closed without a choice, and the card stays untouched. The value is
    // copied before the window is deleted.
    if (scelto == 0) return;
    // The typed text is saved into Buffer before the customer is changed, because Mostra below
    // rewrites every field from Buffer.
    Leggi();
    Buffer.Imposta(QStringLiteral("COD_CLI"), scelto);
    ui::Guarded([this] { m_schede->DatiCliente(Buffer); });
    m_modificato = true;
    const bool modificato = m_modificato;
    Mostra();
    m_modificato = modificato;
    CheckPreventivo->setFocus();
}

// Same sequence as the customer search, for the model: the result is taken before the window is
// deleted, the form is read, the service completes the model's data and the form is filled again.
// The focus goes to the serial number, the next thing to type.
void TFSchede::SpeedButton5Click()
{
    auto *picker = new TRicProd(this);
    ui::ShowModal(picker);
    const bool scelto = picker->Scelto;
    const QString modello = picker->ModelloScelto;
    delete picker;
    if (!scelto) return;
    Leggi();
    Buffer.Imposta(QStringLiteral("COD_ART"), modello);
    ui::Guarded([this] { m_schede->DatiModello(Buffer); });
    m_modificato = true;
    Mostra();
    m_modificato = true;
    Campo(QStringLiteral("MATRICOLA"))->setFocus();
}

// Moves to the card before (-1) or after (1) the current one, as decided by the Naviga callback.
// Cancel stays on the card; No goes on, and the unsaved changes are lost when the next card is
// read.
void TFSchede::Naviga1(int passo)
{
    if (!Naviga) return;
    // Leaving a card with changes asks first, as every editor does.
    if (m_modificato) {
        const int risposta =
            ui::MessageDlg(QStringLiteral("Confermo variazioni effettuate per il record corrente?"),
                           ui::DialogType::Warning, ui::mbYesNoCancel);
        if (risposta == ui::mrCancel) return;
        if (risposta == ui::mrYes) {
            Button2Click();
            if (m_modificato) return;
        }
    }
    const int serieprima = Naviga(passo);
    // No neighbour in that direction: the current card stays on the form.
    if (serieprima <= 0) return;
    Serieprima = serieprima;
    RiprendiScheda();
    PageControl1->setCurrentIndex(0);
    DBLookupComboBox1->setFocus();
}

// Loads the picture whose path is in IMMAGINE, reading the file each time the page is opened. When
// it cannot be decoded the label stays hidden, as the page-change handler left it.
void TFSchede::VisualizzaFoto()
{
    QImageReader lettore(Buffer.Testo(QStringLiteral("IMMAGINE")));
    const QImage foto = lettore.read();
    if (foto.isNull()) {
        ui::MessageDlg(QStringLiteral("Errore durante il caricamento dell'immagine."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // The size comes from DimensioneFoto with 600 and 230 as arguments. scaled without a mode
    // stretches to exactly that size, so keeping the proportions is up to that function.
    const QSize misura = service::DimensioneFoto(foto.size(), 600, 230);
    Immagine->setFixedSize(misura);
    Immagine->setPixmap(QPixmap::fromImage(foto.scaled(misura)));
    Immagine->setVisible(true);
}

// --- Parts -------------------------------------------------------------------------------------------

int TFSchede::IndiceRiga(int rigaGriglia) const
{
    return rigaGriglia >= 0 && rigaGriglia < m_visibili.size() ? m_visibili.at(rigaGriglia) : -1;
}

// Rebuilds the map of visible lines and redraws the grid. It must be called whenever a line is
// added to Righe, removed or hidden, because IndiceRiga depends on the map.
void TFSchede::MostraRighe()
{
    // The previous value is put back instead of false, because this also runs inside Mostra, which
    // has the flag on already. MostraRiga does the same for this method.
    const bool caricamento = m_caricamento;
    m_caricamento = true;
    m_visibili.clear();
    for (int i = 0; i < Righe.size(); ++i)
        if (Righe[i].visibile) m_visibili << i;
    DBGrid1->setRowCount(int(m_visibili.size()));
    for (int r = 0; r < m_visibili.size(); ++r)
        MostraRiga(r);
    m_caricamento = caricamento;
}

// Writes the line at grid row r from Righe, so a cell whose text was refused or cut goes back to
// the stored value. The row must be in m_visibili: it is not checked here.
void TFSchede::MostraRiga(int r)
{
    const bool caricamento = m_caricamento;
    m_caricamento = true;
    const service::Ricambio &riga = Righe[m_visibili[r]];
    const QStringList valori = {riga.codice,
                                riga.descrizione,
                                riga.tipoRec,
                                riga.condizione,
                                riga.sintomo,
                                riga.posizione,
                                riga.sezione,
                                riga.pcBoard,
                                riga.codGuasto,
                                riga.codRiparazione,
                                QString::number(riga.quantita),
                                Importo(riga.costo),
                                riga.flagGuasto,
                                QString::number(riga.magazzino)};
    for (int c = 0; c < cColonne; ++c) {
        // A cell being typed keeps what is typed: its editor writes it when it closes.
        if (DBGrid1->indexWidget(DBGrid1->model()->index(r, c)) != nullptr) continue;
        auto *item = new QTableWidgetItem(valori[c]);
        if (c == cDescrizione) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        DBGrid1->setItem(r, c, item);
    }
    m_caricamento = caricamento;
}

// Adds a line on the warehouse of the current rule, the same value RigheConRicambio passes when it
// looks for empty lines. The new line is last, and its part column becomes current for typing.
void TFSchede::NuovaRiga()
{
    service::Ricambio riga;
    riga.magazzino = Regola.magazzino;
    Righe << riga;
    MostraRighe();
    DBGrid1->setCurrentCell(DBGrid1->rowCount() - 1, cRicambio);
}

// Runs each time the grid receives the focus. Service centre and intervention type may have
// changed on the other parts of the form, and the rule for the lines depends on both, so the form
// is read before the rule is looked up.
void TFSchede::EntraGriglia()
{
    Leggi();
    ui::Guarded([this] {
        m_schede->RegolaDi(Buffer.Testo(QStringLiteral("COD_ASS")), Buffer.Testo(QStringLiteral("TIPO_INT")),
                           Regola);
    });
}

void TFSchede::CancellaRigo()
{
    const int r = DBGrid1->currentRow();
    const int i = IndiceRiga(r);
    if (i < 0) return;
    if (ui::MessageDlg(QStringLiteral("Confermi cancellazione rigo?"), ui::DialogType::Confirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    // The line is hidden, not removed: it stays in Righe, so the positions of the others do not
    // move and the service still receives it at registration.
    Righe[i].visibile = false;
    MostraRighe();
    Aggiorna();
}

// Searches with whatever is in the part cell of the current row; without a row or an item the text
// is empty.
void TFSchede::CercaRicambio()
{
    const int r = DBGrid1->currentRow();
    CercaRicambio(r >= 0 && DBGrid1->item(r, cRicambio) ? DBGrid1->item(r, cRicambio)->text() : QString());
}

// Searches the article archive for the text and puts the chosen part on the current line.
void TFSchede::CercaRicambio(const QString &testo)
{
    const int r = DBGrid1->currentRow();
    const int i = IndiceRiga(r);
    if (i < 0) return;
    int articolo = 0, codAlt = 0;
    ui::Guarded([&] {
        auto ricerca = std::make_unique<TRArticoli>(this);
        ricerca->Edit1->setText(testo);
        ricerca->Ricerca();
        // The search window is shown only when the user has to choose. Otherwise the result is
        // already settled, and calling the double-click handler of the grid that holds it picks it
        // without opening the window.
        if (ricerca->SceltaManuale()) {
            ui::ShowModal(ricerca.get());
        } else {
            switch (ricerca->GrigliaRisultato()) {
            case 1:
                ricerca->DBGrid1DblClick();
                break;
            case 2:
                ricerca->DBGrid2DblClick();
                break;
            case 3:
                ricerca->DBGrid3DblClick();
                break;
            default:
                break;
            }
        }
        articolo = ricerca->CodArtScelto();
        codAlt = ricerca->CodAltScelto();
    });
    DBGrid1->setFocus();
    // Nothing chosen, or the search failed: the line is only redrawn from Righe.
    if (articolo <= 0) {
        MostraRiga(r);
        return;
    }
    QString avviso;
    ui::Guarded([&] { m_schede->ScegliArticolo(Righe[i], articolo, codAlt, Buffer, Regola, &avviso); });
    MostraRiga(r);
    if (!avviso.isEmpty()) ui::MessageDlg(avviso, ui::DialogType::Warning, ui::mbOk);
    // A fitted part needs its condition next, so the cell moves there and the codes are offered
    // directly. The deferred check started by the change of cell then finds that list already open
    // and does nothing.
    DBGrid1->setCurrentCell(r, Righe[i].tipoRec == kSostituito ? cCondizione : cDescrizione);
    if (Righe[i].tipoRec == kSostituito) ControllaCodice(r, cCondizione);
}

// Carries an edited cell into its line in Righe. Texts are cut to the length kept for their
// column, so "AB12" typed as symptom becomes "AB1", and the redraw at the end shows what was
// really stored.
void TFSchede::CellaCambiata(QTableWidgetItem *item)
{
    if (m_caricamento || !item) return;
    const int r = item->row();
    const int i = IndiceRiga(r);
    if (i < 0) return;
    service::Ricambio &riga = Righe[i];
    const QString testo = item->text().trimmed();
    switch (item->column()) {
    case cRicambio:
        // A typed code is searched at once; the search's choice replaces it.
        riga.codice = testo;
        if (!testo.isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this, r] {
                    if (r < DBGrid1->rowCount()) {
                        DBGrid1->setCurrentCell(r, cRicambio);
                        CercaRicambio();
                    }
                },
                Qt::QueuedConnection);
        return;
    case cStato:
        // Only the two known states reach the service, which adjusts the line accordingly; with
        // any other text the line keeps its state and the redraw shows it again.
        if (testo == kSostituito || testo == kInOrdine) {
            ui::Guarded([&] { m_schede->CambiaStato(riga, testo, Buffer, Regola); });
        }
        break;
    case cCondizione:
        riga.condizione = testo.left(1);
        break;
    case cSintomo:
        riga.sintomo = testo.left(3);
        break;
    case cSchema:
        riga.posizione = testo.left(15);
        break;
    case cSezione:
        riga.sezione = testo.left(3);
        break;
    case cBoard:
        riga.pcBoard = testo.left(15);
        break;
    case cGuasto:
        riga.codGuasto = testo.left(2);
        break;
    case cRiparazione:
        riga.codRiparazione = testo.left(2);
        break;
    case cQuantita:
        riga.quantita = int(LeggiNumero(testo));
        break;
    case cCosto:
        riga.costo = LeggiNumero(testo);
        break;
    case cFlag:
        riga.flagGuasto =
            (testo == QLatin1String("Y") || testo == QLatin1String("N")) ? testo : QStringLiteral("N");
        break;
    case cMagazzino: {
        // A deposit of this company: another number (0, one no list offers, one past the column)
        // would move stock nowhere.
        bool numero = false;
        // toInt reports text that is no number, or too large for an int, through the flag. Zero
        // and negatives are refused before the query, and a refused number leaves the line's
        // warehouse as it was.
        const int magazzino = testo.toInt(&numero);
        if (!numero || magazzino <= 0 ||
            Dati->Database2
                    ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM DEPOSITI WHERE NUM_MAG = ?"),
                                  {magazzino})
                    .toInt() == 0) {
            ui::MessageDlg(QStringLiteral("Codice magazzino non valido"), ui::DialogType::Error, ui::mbOk);
            // The keys go back to the refused cell.
            DBGrid1->setFocus();
            DBGrid1->setCurrentCell(r, cMagazzino);
        } else
            riga.magazzino = magazzino;
        break;
    }
    default:
        break;
    }
    // The redraw replaces the items of the row, so it cannot happen while this item's own change
    // is being handled. The column is copied for the same reason: the item may be gone by the time
    // this runs. The code check follows, on the stored text.
    QMetaObject::invokeMethod(
        this,
        [this, r, colonna = item->column()] {
            if (r < DBGrid1->rowCount()) MostraRiga(r);
            ControllaCodice(r, colonna);
        },
        Qt::QueuedConnection);
    Modifica();
}

// Opens the list of codes beside the grid when the cell needs a valid code and does not have one.
void TFSchede::ControllaCodice(int r, int colonna)
{
    const TabellaCodici t = CodiciDi(colonna);
    const int i = IndiceRiga(r);
    if (!t.tabella || i < 0) return;
    // Two callers can ask for the same cell, the change of cell and the edit; a list already open
    // for it is not rebuilt, which would lose the row the user has reached.
    if (PanelCodici->isVisible() && m_rigaCodice == r && m_colonnaCodice == colonna) return;
    const service::Ricambio &riga = Righe[i];
    const QString valore =
        DBGrid1->item(r, colonna) ? DBGrid1->item(r, colonna)->text().trimmed() : QString();
    // Condition and symptom are checked on fitted parts even when empty, and not at all on others.
    // The remaining coded columns are checked only once something has been typed, so an empty
    // section opens nothing while an unknown one does.
    const bool sempre = colonna == cCondizione || colonna == cSintomo;
    if (sempre ? riga.tipoRec != kSostituito : valore.isEmpty()) return;
    QString avviso;
    const QList<service::Codice> codici =
        service::LeggiCodiciOrdinati(m_cartellaCodici, QString::fromLatin1(t.tabella), &avviso);
    // An installation without that manufacturer's codes has nothing to choose from: an empty list
    // would only take the keys, and the arrows could never cross the column.
    if (codici.isEmpty() || (!valore.isEmpty() && service::Trova(codici, valore))) return;
    TitoloCodici->setText(QString::fromLatin1(t.titolo));
    DBGrid2->setRowCount(int(codici.size()));
    for (int k = 0; k < codici.size(); ++k) {
        DBGrid2->setItem(k, 0, new QTableWidgetItem(codici[k].cod));
        DBGrid2->setItem(k, 1, new QTableWidgetItem(codici[k].tipo));
    }
    // Remembers which cell the list serves. ScegliCodice writes there, and a value of 0 or more
    // tells eventFilter that the list is open. It is set before the list takes the focus.
    m_rigaCodice = r;
    m_colonnaCodice = colonna;
    PanelCodici->setVisible(true);
    if (DBGrid2->rowCount() > 0) DBGrid2->setCurrentCell(0, 0);
    DBGrid2->setFocus();
}

// Enter in the list gives the keys back to the line (`allaGriglia`); leaving the list any other way
// leaves the focus where the user took it. Either way the list closes, its current code goes into
// the column it was opened for, and the line moves one column right.
void TFSchede::ScegliCodice(bool allaGriglia)
{
    const int r = m_rigaCodice, c = m_colonnaCodice;
    // Done first, so that the list losing the focus below finds the choice already taken.
    m_rigaCodice = m_colonnaCodice = -1;
    // The keys go back to the line also when the list has nothing to choose (an installation
    // without that manufacturer's codes); the grid takes them before the list is hidden, so that
    // the focus does not wander to whatever follows the list.
    if (allaGriglia) DBGrid1->setFocus();
    PanelCodici->setVisible(false);
    // The row can be -1 when no list is pending, or beyond the grid if lines were removed while
    // the list was open.
    if (r < 0 || r >= DBGrid1->rowCount()) return;
    const int k = DBGrid2->currentRow();
    // Setting the text fires itemChanged, so CellaCambiata stores the code in Righe just as if it
    // had been typed.
    if (k >= 0 && DBGrid2->item(k, 0) != nullptr) DBGrid1->item(r, c)->setText(DBGrid2->item(k, 0)->text());
    // One column right, stopping at the last: from the symptom, 4, to the schema, 5, and never
    // past 13.
    DBGrid1->setCurrentCell(r, std::min(c + 1, int(cColonne) - 1));
}

// Handles the keys and focus changes of the grid, the code list and the fields it was installed
// on. Returning true consumes the key; what is not handled goes on to the base class.
bool TFSchede::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the grid refreshes the rule for the lines, and leaving it posts pending changes.
    // Opening a cell editor also takes the focus from the grid, so both happen often and must stay
    // cheap.
    if (event->type() == QEvent::FocusIn && watched == DBGrid1) EntraGriglia();
    if (event->type() == QEvent::FocusOut && watched == DBGrid1) Aggiorna();
    if (event->type() == QEvent::FocusOut && watched == DBGrid2 && m_rigaCodice >= 0) {
        // Another window or a pop-up taking the keys for a while is not leaving the list.
        const Qt::FocusReason perche = static_cast<QFocusEvent *>(event)->reason();
        if (perche != Qt::ActiveWindowFocusReason && perche != Qt::PopupFocusReason) ScegliCodice(false);
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool invio = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    QWidget *fuoco = QApplication::focusWidget();
    // Keys that an open cell editor does not use pass on to the grid, its ancestor. They must not
    // be taken as commands there, or Delete and Down while typing could remove or add a line.
    const bool editore = fuoco && fuoco != DBGrid1 && DBGrid1->isAncestorOf(fuoco);
    if (watched == DBGrid1 && !editore) {
        if (invio && DBGrid1->currentColumn() == cRicambio && DBGrid1->rowCount() > 0) {
            CercaRicambio();
            return true;
        }
        // Insert, Down on the last row and Enter on an empty grid add a line. On an empty grid
        // Down works too: the current row is -1 and rowCount() - 1 is also -1.
        if (key->key() == Qt::Key_Insert ||
            (key->key() == Qt::Key_Down && DBGrid1->currentRow() == DBGrid1->rowCount() - 1) ||
            (invio && DBGrid1->rowCount() == 0)) {
            NuovaRiga();
            return true;
        }
        // Only the plain key: with Ctrl held the action on the grid does the work, and handling
        // both would ask twice.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            CancellaRigo();
            return true;
        }
    }
    if (watched == DBGrid2 && invio) {
        ScegliCodice(true);
        return true;
    }
    if (invio && watched == DBEditModello) {
        SpeedButton5Click();
        return true;
    }
    if (invio && watched == DBEditNominativo) {
        SpeedButton1Click();
        return true;
    }
    // Delete empties the warranty code unless the chosen intervention type requires one. Index 0
    // is the empty entry that Lookup puts first, and Modifica is called by hand because
    // setCurrentIndex does not fire activated.
    if (key->key() == Qt::Key_Delete && watched == DBLookupComboBox6) {
        if (service::RichiedeGaranzia(m_tipiIntervento, DBLookupComboBox5->currentData().toString())) {
            ui::MessageDlg(QStringLiteral("Inserire il codice garanzia"), ui::DialogType::Error, ui::mbOk);
        } else {
            DBLookupComboBox6->setCurrentIndex(0);
            Modifica();
        }
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        // For each date that Delete clears, the column whose field takes the focus next. The
        // intervention date has an empty entry because the box that follows it is kept in
        // m_codici, not in m_campi, and is reached directly.
        static const QHash<QString, QString> prossimo = {
            {QStringLiteral("ACQUISTO"), QStringLiteral("FLAG_TX")},
            {QStringLiteral("INTERVENTO"), QString()},
            {QStringLiteral("RMA_DATA"), QStringLiteral("TECNICO")},
            {QStringLiteral("USCITA"), QStringLiteral("NUM_DOC")}};
        for (auto it = prossimo.cbegin(); it != prossimo.cend(); ++it) {
            if (watched != m_campi.value(it.key())) continue;
            // clear does not fire textEdited, so the change has to be marked explicitly.
            m_campi.value(it.key())->clear();
            Modifica();
            if (it.value().isEmpty())
                DBLookupComboBox9->setFocus();
            else
                m_campi.value(it.value())->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
