/*
 * Runs the document search window. A search gathers the filters into one structure, hands it to
 * Elenco, which works on the three queries of the form, and then restores the row, the lines below
 * and the total. Changing a filter closes the queries, so the lists do not show results for
 * conditions no longer on screen. Query1 is also published in a register shared with the
 * printouts, so the form has to withdraw it before it goes away. SerieprimaCorrente carries the
 * chosen document across a new search, and actions on a document start from the current row of
 * Query1.
 */
#include "orders/RicDocFat.h"

#include "app/Aggancio.h"
#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/Incassi.h"
#include "bookkeeping/PrimanotaForm.h"
#include "documents/Riferimenti.h"
#include "masterdata/Articoli.h"
#include "masterdata/RecordEditorSession.h"
#include "orders/Collegamenti.h"
#include "orders/Icone.h"
#include "orders/RicercaDocumenti.h"
#include "orders/StampeRicerca.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/RepDocFat.h"
#include "printing/Stampa.h"
#include "warehouse/ApriDocumento.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kNonAutorizzato =
    QStringLiteral("Non si dispone delle necessarie autorizzazioni per effettuare questa operazione.");
const QString kErroreRegistrazione = QStringLiteral("Errore durante la registrazione. Operazione Annullata");

// The fallback has two decimals and grouped thousands, so the amounts here are formatted even when
// the session has no pattern of its own.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

// A memo column may come back as raw bytes, which are read as UTF-8; other types go through
// QVariant, where a null gives an empty text.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

// The order matters: the shared tables are opened before the boxes that list them are built,
// Elenco is made once its three queries exist, and the menu comes after the widgets because it
// attaches itself to both grids and to the notes.
TRicDoc::TRicDoc(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // Closing destroys the form, so it must be created with new and not used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RicDoc"));
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Clienti), static_cast<db::Dataset *>(Dati->Fornitori),
          static_cast<db::Dataset *>(Dati->Divise)})
        TDati::OpenShared(shared);
    Query1 = new db::Query(Dati->Database2, this);
    Query2 = new db::Query(Dati->Database2, this);
    Query4 = new db::Query(Dati->Database2, this);
    // The queries go in as documents, Query4, lines: the order of the arguments is not the order
    // of the numbers.
    Elenco = std::make_unique<orders::ElencoDocumenti>(*Dati, *Query1, *Query4, *Query2);
    BuildUi();
    BuildMenu();

    // Creation: customers, any channel, no subject, the whole archive, the company currency.
    Canale->setVisible(app::Setting(QStringLiteral("GestioneCommercio")) == QLatin1String("S"));
    // Zero means that there is no document to return to; Riposiziona acts on positive values.
    SerieprimaCorrente = 0;
    ComboBox1->setCurrentIndex(0);
    ComboBox4->setCurrentText(QStringLiteral("Qualsiasi"));
    DBLookupComboBox2->SetKeyValue(0);
    // Both dates are filled although the whole archive is chosen at the start; Filtri passes them
    // on together with a flag that tells whether they count.
    MaskEdit1->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
    MaskEdit2->setText(FormatDate(QDate::currentDate()));
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    DBLookupComboBox1->SetKeyValue(divisa);
    // Elenco needs the currency before it works out amounts, and the register is filled last
    // because it copies the fields set just above.
    Elenco->divisa = divisa;
    PubblicaElenco();
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

// A form destroyed along with its owner gets no close event, so the register is cleared here as
// well. Query1 is a child object and still exists at this point, and the comparison leaves alone a
// list that another window has published since.
TRicDoc::~TRicDoc()
{
    printing::RegistroDocumenti &registro = printing::RicercaDocumenti();
    if (registro.documenti == Query1) registro.documenti = nullptr;
}

// The subject type comes first because CambiaSoggetto swaps the list behind the code box and sets
// the code to 0; a code set earlier would be lost. A source other than "Fornitori" means
// customers. The form is shown before the search, so the list and not the first filter ends up
// with the keyboard.
TRicDoc *TRicDoc::ApriPerSoggetto(QWidget *owner, const QString &fonte, int codice)
{
    auto *form = new TRicDoc(owner);
    form->ComboBox1->setCurrentIndex(fonte == QLatin1String("Fornitori") ? 1 : 0);
    form->CambiaSoggetto();
    form->DBLookupComboBox2->SetKeyValue(codice);
    form->show();
    form->BitBtn1Click();
    return form;
}

// Widgets are made and filled first and connected last: adding the entries of ComboBox2 changes
// its text, which with the connection already in place would call ChiudiTutto before Edit2 exists.
void TRicDoc::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Documenti"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("Clienti"), QStringLiteral("Fornitori")});
    DBLookupComboBox2 = new printing::CodeBox(this);
    DBLookupComboBox2->SetList(Dati->Clienti, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DESCRIZIONE"));
    ComboBox2 = new QComboBox(this);
    // Editable, with a blank first entry: the type can be picked, typed freely or left empty.
    ComboBox2->setEditable(true);
    ComboBox2->addItem(QString());
    ComboBox2->addItems({QStringLiteral("AutoFattura"), QStringLiteral("Buono di Consegna"),
                         QStringLiteral("Commessa"), QStringLiteral("Documento Trasporto"),
                         QStringLiteral("Fattura"), QStringLiteral("Fattura Promozionale"),
                         QStringLiteral("Finanziamento"), QStringLiteral("Impegnativo"),
                         QStringLiteral("Nota di Addebito"), QStringLiteral("Nota di Credito"),
                         QStringLiteral("Ordine"), QStringLiteral("Premio Fine Anno"),
                         QStringLiteral("Preventivo"), QStringLiteral("Reso"), QStringLiteral("Scontrino")});
    // Typed text serves as a filter and is not added to the list when Enter is pressed.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    MaskEdit3 = new QLineEdit(this);
    ComboBox3 = new QComboBox(this);
    ComboBox3->addItems({QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                         QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("Z")});
    Edit1 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    RadioButton1 = new QRadioButton(QStringLiteral("Tutti i movimenti"), this);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Solo periodo selezionato"), this);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit2 = new QLineEdit(this);
    MaskEdit2->setInputMask(QStringLiteral("99/99/9999;_"));
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    ComboBox4 = new QComboBox(this);
    ComboBox4->addItems(
        {QStringLiteral("Tradizionale"), QStringLiteral("Internet"), QStringLiteral("Qualsiasi")});
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Anteprima Distinta"), this);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Visualizza Descrizione"), this);

    auto *filtri = new QGridLayout;
    ui::AddLabelled(filtri, 0, 0, QStringLiteral("Soggetto"), ComboBox1);
    ui::AddLabelled(filtri, 0, 2, QStringLiteral("Nominativo"), DBLookupComboBox2);
    ui::AddLabelled(filtri, 0, 4, QStringLiteral("Divisa"), DBLookupComboBox1);
    ui::AddLabelled(filtri, 1, 0, QStringLiteral("Tipo Documento"), ComboBox2);
    ui::AddLabelled(filtri, 1, 2, QStringLiteral("Numero"), MaskEdit3);
    ui::AddLabelled(filtri, 1, 4, QStringLiteral("Serie"), ComboBox3);
    ui::AddLabelled(filtri, 2, 0, QStringLiteral("Importo"), Edit1);
    ui::AddLabelled(filtri, 2, 2, QStringLiteral("Mag."), Edit3);
    filtri->addWidget(RadioButton1, 3, 0);
    filtri->addWidget(RadioButton2, 3, 1);
    ui::AddLabelled(filtri, 3, 2, QStringLiteral("dal"), MaskEdit1);
    ui::AddLabelled(filtri, 3, 4, QStringLiteral("al"), MaskEdit2);
    // Label and box share one container, so hiding it takes both away and Filtri can ask it
    // whether the channel counts.
    Canale = new QWidget(this);
    auto *canale = new QHBoxLayout(Canale);
    canale->setContentsMargins(0, 0, 0, 0);
    canale->addWidget(new QLabel(QStringLiteral("Canale di Vendita"), Canale));
    canale->addWidget(ComboBox4);
    filtri->addWidget(Canale, 4, 0, 1, 2);
    ui::AddLabelled(filtri, 4, 2, QStringLiteral("Totale Selezione"), Edit2);
    filtri->addWidget(CheckBox1, 4, 4);
    filtri->addWidget(CheckBox2, 4, 5);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetOptions({false, false, false, true});
    QList<ui::GridColumn> colonne{{QStringLiteral("Icone0"), QStringLiteral(" ")},
                                  {QStringLiteral("Icone1"), QStringLiteral(" ")},
                                  {QStringLiteral("Descrizione"), QStringLiteral("Descrizione")},
                                  {QStringLiteral("Numero"), QStringLiteral("Numero")},
                                  {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                                  {QStringLiteral("Nominativo"), QStringLiteral("Nominativo")},
                                  {QStringLiteral("NDare"), QStringLiteral("Dare")},
                                  {QStringLiteral("NAvere"), QStringLiteral("Avere")},
                                  {QStringLiteral("NImponibile"), QStringLiteral("Imponibile")},
                                  {QStringLiteral("NImposta"), QStringLiteral("Imposta")},
                                  {QStringLiteral("NEsenti"), QStringLiteral("Altri Importi")},
                                  {QStringLiteral("NContrassegno"), QStringLiteral("Contrassegno")},
                                  {QStringLiteral("Destinazione"), QStringLiteral("Destinazione")}};
    // The operator column is appended at the end, so the icon columns keep positions 0 and 1, to
    // which the delegate is tied below.
    if (app::Setting(QStringLiteral("Operatore")) == QLatin1String("S"))
        colonne << ui::GridColumn{QStringLiteral("OPERATORE"), QStringLiteral("Op.")};
    DBGrid1->SetColumns(colonne);
    // One delegate serves both grids. A view does not take ownership of a column delegate, hence
    // the form as its parent.
    auto *icone = new orders::DelegatoIcone(this);
    DBGrid1->setItemDelegateForColumn(0, icone);
    DBGrid1->setItemDelegateForColumn(1, icone);
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->SetDataset(Query2);
    // Column 2 of the lines holds an icon in both layouts of ColonneRighe, so its delegate is set
    // once here; those of columns 0 and 1 change with the layout.
    DBGrid2->setItemDelegateForColumn(2, icone);
    // The notes take the place of DBGrid2 in the lower part of the window: NoteClick shows one and
    // hides the other.
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setReadOnly(true);
    DBMemo1->setVisible(false);

    BitBtn1 = new QPushButton(QStringLiteral("&Trova"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Esci"), this);
    ui::SetCancelButton(this, BitBtn2);
    Contabilita = new QPushButton(QStringLiteral("&Contabilità"), this);
    Note = new QPushButton(QStringLiteral("&Note"), this);
    Elimina = new QPushButton(QStringLiteral("E&limina"), this);
    Dettagli = new QPushButton(QStringLiteral("&Dettagli"), this);
    Collegamenti = new QPushButton(QStringLiteral("Collega&menti"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Unisci = new QPushButton(QStringLiteral("&Unisci"), this);
    auto *pulsanti = new QVBoxLayout;
    for (QPushButton *b : {Contabilita, Note, Elimina, Dettagli, Collegamenti, Stampa, Unisci})
        pulsanti->addWidget(b);
    pulsanti->addStretch(1);

    auto *elenco = new QHBoxLayout;
    elenco->addWidget(DBGrid1, 1);
    elenco->addLayout(pulsanti);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtri);
    layout->addLayout(elenco, 3);
    layout->addWidget(DBGrid2, 2);
    layout->addWidget(DBMemo1, 2);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2}));
    resize(900, 450);

    // The signal activated comes from the user's choice and not from setCurrentIndex, so code that
    // changes the subject, as ApriPerSoggetto does, has to call CambiaSoggetto itself.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        CambiaSoggetto();
        ChiudiTutto();
    });
    // Another subject, or none when the code is emptied, closes what was found for the old one.
    connect(DBLookupComboBox2, &ui::DBCodeField::ValueChanged, this, &TRicDoc::ChiudiTutto);
    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, &TRicDoc::CambiaDivisa);
    connect(ComboBox2, &QComboBox::currentTextChanged, this, &TRicDoc::ChiudiTutto);
    connect(MaskEdit3, &QLineEdit::textEdited, this, &TRicDoc::ChiudiTutto);
    connect(ComboBox3, &QComboBox::activated, this, &TRicDoc::ChiudiTutto);
    connect(Edit1, &QLineEdit::textEdited, this, &TRicDoc::ChiudiQuery);
    connect(Edit3, &QLineEdit::textEdited, this, &TRicDoc::ChiudiQuery);
    // On leaving the field the text is rewritten with setText, which does not emit textEdited;
    // tidying the amount or the warehouse number therefore does not close the list just found.
    connect(Edit1, &QLineEdit::editingFinished, this, &TRicDoc::LasciaImporto);
    connect(Edit3, &QLineEdit::editingFinished, this, &TRicDoc::LasciaMagazzino);
    connect(MaskEdit1, &QLineEdit::textEdited, this, &TRicDoc::ChiudiTutto);
    connect(MaskEdit2, &QLineEdit::textEdited, this, &TRicDoc::ChiudiTutto);
    connect(RadioButton1, &QRadioButton::clicked, this, [this] {
        MaskEdit1->setEnabled(false);
        MaskEdit2->setEnabled(false);
        ChiudiTutto();
    });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        MaskEdit1->setEnabled(true);
        MaskEdit2->setEnabled(true);
        printing::EntraInData(MaskEdit1);
        ChiudiTutto();
    });
    connect(ComboBox4, &QComboBox::activated, this, &TRicDoc::ChiudiTutto);
    connect(CheckBox1, &QCheckBox::toggled, this, &TRicDoc::AggiornaRighe);
    connect(CheckBox2, &QCheckBox::toggled, this, &TRicDoc::ColonneRighe);
    // A visible memo belongs to the row just left, so NoteClick, which works as a toggle, first
    // puts the lines back. Then the lines and the hint follow the new row.
    connect(Query1, &db::Dataset::CurrentChanged, this, [this] {
        if (DBMemo1->isVisible()) NoteClick();
        AggiornaRighe();
        AggiornaSuggerimento();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TRicDoc::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(Contabilita, &QPushButton::clicked, this, &TRicDoc::ContabilitaClick);
    connect(Note, &QPushButton::clicked, this, &TRicDoc::NoteClick);
    connect(Elimina, &QPushButton::clicked, this, &TRicDoc::EliminaClick);
    connect(Dettagli, &QPushButton::clicked, this, &TRicDoc::Documento1Click);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRicDoc::Documento1Click);
    connect(DBGrid2, &ui::DBGrid::Chosen, this, &TRicDoc::AnagraficaClick);
    connect(Collegamenti, &QPushButton::clicked, this, &TRicDoc::CollegamentiClick);
    connect(Stampa, &QPushButton::clicked, this, &TRicDoc::StampaClick);
    connect(Unisci, &QPushButton::clicked, this, &TRicDoc::UnisciClick);
    // These three are watched by eventFilter: the grids for Tab, the document type for Delete.
    for (QObject *watched : {static_cast<QObject *>(DBGrid1), static_cast<QObject *>(DBGrid2),
                             static_cast<QObject *>(ComboBox2)})
        watched->installEventFilter(this);
}

// Each table row makes one action and stores it through the address of the member that keeps it.
// The connections and CollegaStampe come after the tables, since until then those members do not
// point to their actions.
void TRicDoc::BuildMenu()
{
    PopupMenu1 = new QMenu(this);
    struct Voce {
        const char *testo;
        QKeySequence tasto;
        // Address of the member that receives the action. Null leaves the entry disabled until its
        // own code wires it.
        QAction **azione;
    };
    // Entries without an action here are wired by the printouts (CollegaStampe); the article
    // information and the export through their folders' hooks.
    const Voce voci[] = {
        {"Confronta", QKeySequence(Qt::CTRL | Qt::Key_C), &Confronta1},
        {"Inoltra", QKeySequence(Qt::CTRL | Qt::Key_I), &Inoltra1},
        {"Riproponi", QKeySequence(Qt::CTRL | Qt::Key_R), &Respinto1},
        {"Disdetta", QKeySequence(Qt::CTRL | Qt::Key_D), &Disdetta1},
        {"Taglia", QKeySequence(Qt::CTRL | Qt::Key_T), &Taglia1},
        {"Storia Ordine...", QKeySequence(Qt::CTRL | Qt::Key_S), &StoriaOrdine1},
        {"Info...", QKeySequence(Qt::Key_F12), &Info1},
        {"Crea Messaggio", QKeySequence(Qt::CTRL | Qt::Key_M), &Stampa1},
        {"Stampa Annotazioni", QKeySequence(Qt::CTRL | Qt::Key_N), nullptr},
        {"Documento", QKeySequence(Qt::Key_F1), &Documento1},
        {"Collegamenti", QKeySequence(Qt::Key_F2), &Collegamenti1},
        {"Modulo Inventario", QKeySequence(Qt::CTRL | Qt::Key_V), nullptr},
        {"Articoli Disponibili", QKeySequence(Qt::CTRL | Qt::Key_P), nullptr},
        {"Controllo Merce in Arrivo", QKeySequence(Qt::CTRL | Qt::Key_O), &ControlloMerce1},
    };
    auto aggiungi = [this](QMenu *menu, const Voce &v) {
        // The texts are UTF-8 literals, with accents in words such as "Unità".
        QAction *a = menu->addAction(QString::fromUtf8(v.testo));
        a->setShortcut(v.tasto);
        // The shortcut answers while the form or one of its children has the focus, not in the
        // other windows of the program.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Added to the form too, because a shortcut known to the popup menu alone would not work
        // while the menu is closed.
        addAction(a);
        if (v.azione != nullptr)
            *v.azione = a;
        else
            a->setEnabled(false);
    };
    for (const Voce &v : voci)
        aggiungi(PopupMenu1, v);
    QMenu *invia = PopupMenu1->addMenu(QStringLiteral("Invia a"));
    const Voce inviaVoci[] = {
        {"Stampa Frontalini ed Etichette", QKeySequence(Qt::CTRL | Qt::Key_B), nullptr},
        {"Stampa Lista di Carico", QKeySequence(Qt::CTRL | Qt::Key_L), nullptr},
        {"Stampa Listino Agenti", QKeySequence(Qt::CTRL | Qt::Key_G), nullptr},
        {"Stampa Estratto Conto Cantiere", QKeySequence(), nullptr},
        {"Stampa Informazioni Unità Logistica", QKeySequence(), nullptr},
        {"Destinatario di Posta", QKeySequence(), &DestinatariodiPOsta1},
    };
    for (const Voce &v : inviaVoci)
        aggiungi(invia, v);
    const Voce altre[] = {
        {"Anagrafica Articolo", QKeySequence(Qt::CTRL | Qt::Key_A), &AnagraficaArticolo1},
        {"Contrassegna 'Da Fatturare'", QKeySequence(Qt::CTRL | Qt::Key_F), &DaFatturare1},
        {"Redditività Documento", QKeySequence(Qt::Key_F3), nullptr},
        {"Esporta Documento", QKeySequence(Qt::CTRL | Qt::Key_E), &EsportaDocumento1},
        {"Listino Vendita", QKeySequence(Qt::Key_F6), nullptr},
        {"Visualizza solo questa destinazione", QKeySequence(Qt::CTRL | Qt::Key_Z), &SoloDestinazione1},
        {"Visualizza Dettagli Movimento", QKeySequence(Qt::CTRL | Qt::Key_W), &DettagliMovimento1},
    };
    for (const Voce &v : altre)
        aggiungi(PopupMenu1, v);
    connect(Documento1, &QAction::triggered, this, &TRicDoc::Documento1Click);
    connect(Collegamenti1, &QAction::triggered, this, &TRicDoc::CollegamentiClick);
    connect(AnagraficaArticolo1, &QAction::triggered, this, &TRicDoc::AnagraficaClick);
    connect(DaFatturare1, &QAction::triggered, this, &TRicDoc::DaFatturareClick);
    connect(SoloDestinazione1, &QAction::triggered, this, &TRicDoc::DestinazioneClick);
    connect(DettagliMovimento1, &QAction::triggered, this, &TRicDoc::DettagliMovimentoClick);
    connect(Inoltra1, &QAction::triggered, this, &TRicDoc::Inoltra1Click);
    connect(Respinto1, &QAction::triggered, this, &TRicDoc::Respinto1Click);
    connect(Disdetta1, &QAction::triggered, this, &TRicDoc::Disdetta1Click);
    connect(Taglia1, &QAction::triggered, this, &TRicDoc::Taglia1Click);
    connect(Stampa1, &QAction::triggered, this, &TRicDoc::Stampa1Click);
    connect(DestinatariodiPOsta1, &QAction::triggered, this, &TRicDoc::DestinatariodiPOsta1Click);
    connect(StoriaOrdine1, &QAction::triggered, this, &TRicDoc::StoriaOrdine1Click);
    connect(Confronta1, &QAction::triggered, this, &TRicDoc::Confronta1Click);
    // The entry needs both the opener offered by its folder and a session without the warehouse
    // block; Info1Click tests the two again when it runs.
    app::Aggancia(Info1, bool(app::ApertureArticolo::InfoArticolo) && !app::CurrentSession().flags.bloccoMag,
                  this, [this] { Info1Click(); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TRicDoc::PopupMenu1Popup);
    CollegaStampe();
    // The export belongs to the exchange folder: enabled while it offers it.
    app::Aggancia(EsportaDocumento1, bool(app::Esportazioni::EsportaDocumento), this, [this] {
        // Tested again at the moment of the click, because the list may have been closed or the
        // export withdrawn since the menu was built.
        if (!Query1->Active() || Query1->IsEmpty() || !app::Esportazioni::EsportaDocumento) return;
        app::Esportazioni::EsportaDocumento(this, Soggetto(),
                                            Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger());
    });
    // The same menu over both lists and over the notes that take the lines' place.
    for (QAbstractScrollArea *area :
         std::initializer_list<QAbstractScrollArea *>{DBGrid1, DBGrid2, DBMemo1}) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        // The key of the current document is noted before the menu opens, so that an action that
        // searches again can come back to it. With no rows the previous key stays.
        connect(area, &QWidget::customContextMenuRequested, this, [this, area](const QPoint &pos) {
            if (Query1->Active() && !Query1->IsEmpty())
                SerieprimaCorrente = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
            // A scroll area reports the position in the coordinates of its viewport; mapping from
            // the area itself would shift the menu by its frame and headers.
            PopupMenu1->popup(area->viewport()->mapToGlobal(pos));
        });
    }
}

// Runs at each showing, so the window comes back with the lines in view, the button reading "Note"
// and the dates enabled only when the period is chosen.
void TRicDoc::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred at the first showing only; afterwards the window stays where the user moved it.
    if (!m_centrata && screen() != nullptr) {
        m_centrata = true;
        QRect area = frameGeometry();
        area.moveCenter(screen()->availableGeometry().center());
        move(area.topLeft());
    }
    DBGrid2->setVisible(true);
    DBMemo1->setVisible(false);
    Note->setText(QStringLiteral("&Note"));
    MaskEdit1->setEnabled(RadioButton2->isChecked());
    MaskEdit2->setEnabled(RadioButton2->isChecked());
    ComboBox1->setFocus();
}

// With deletion on close the object outlives this event for a while, so the register lets go of
// Query1 now and does not wait for the destructor.
void TRicDoc::closeEvent(QCloseEvent *event)
{
    printing::RegistroDocumenti &registro = printing::RicercaDocumenti();
    if (registro.documenti == Query1) registro.documenti = nullptr;
    QWidget::closeEvent(event);
}

// Tab jumps from one grid to the other instead of walking the cells or leaving the lists, and
// Delete empties the document type. Returning true stops the widget from handling the key a second
// time.
bool TRicDoc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab && (watched == DBGrid1 || watched == DBGrid2)) {
            (watched == DBGrid1 ? static_cast<QWidget *>(DBGrid2) : DBGrid1)->setFocus();
            return true;
        }
        if (key == Qt::Key_Delete && watched == ComboBox2) {
            // Index and text are both reset, so that a word typed off the list disappears as well
            // as a picked entry.
            ComboBox2->setCurrentIndex(0);
            ComboBox2->setEditText(QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The visible text doubles as the key: it is compared with "Fornitori" in this file and passed on
// to the search, so rewording the entries of ComboBox1 would change the behaviour.
QString TRicDoc::Soggetto() const
{
    return ComboBox1->currentText();
}

// Takes the fields as they stand at the moment of the search. Amount, number and warehouse go on
// as text, so reading them is left to the search.
orders::FiltriDocumenti TRicDoc::Filtri() const
{
    orders::FiltriDocumenti f;
    f.soggetto = Soggetto();
    // A box without a value converts to 0, the same code that stands for no subject.
    f.codice = DBLookupComboBox2->KeyValue().toInt();
    f.tipoDoc = ComboBox2->currentText().trimmed();
    f.numero = MaskEdit3->text();
    f.serie = ComboBox3->currentText();
    f.importo = Edit1->text();
    f.magazzino = Edit3->text();
    // The dates below are passed in both cases; this flag tells the search whether to apply them.
    f.periodo = RadioButton2->isChecked();
    f.dal = ParseDate(MaskEdit1->text());
    f.al = ParseDate(MaskEdit2->text());
    // With the channel hidden the box must not narrow the search, whatever it holds. isVisibleTo
    // looks at the container's own state, so the answer is right even before the window is on
    // screen.
    f.canale = Canale->isVisibleTo(this) ? ComboBox4->currentText() : QStringLiteral("Qualsiasi");
    f.soloModelli = app::Setting(QStringLiteral("SoloModelli")) == QLatin1String("S");
    f.bloccoMag = app::CurrentSession().flags.bloccoMag;
    return f;
}

// The register holds a live pointer to Query1 but copies of the texts, so it must be filled again
// when a date, the type or the currency changes. It is shared: the last window to publish is the
// one the printouts see.
void TRicDoc::PubblicaElenco()
{
    printing::RegistroDocumenti &registro = printing::RicercaDocumenti();
    registro.documenti = Query1;
    registro.soggetto = Soggetto();
    registro.tipoDocumento = ComboBox2->currentText().trimmed();
    registro.dal = printing::DataStampata(*MaskEdit1);
    registro.al = printing::DataStampata(*MaskEdit2);
    registro.divisa = DBLookupComboBox1->Text();
}

// The lines are closed before the documents they belong to.
void TRicDoc::ChiudiQuery()
{
    Query2->Close();
    Query1->Close();
    Query4->Close();
}

void TRicDoc::ChiudiTutto()
{
    ChiudiQuery();
    Edit2->clear();
}

// The list is read again before the box is tied to it. The code goes back to 0 because the same
// number can be a customer in one table and an unrelated supplier in the other.
void TRicDoc::CambiaSoggetto()
{
    db::Query *lista = Soggetto() == QLatin1String("Fornitori") ? Dati->Fornitori : Dati->Clienti;
    ui::Guarded([lista] { TDati::RefreshQuery(lista); });
    DBLookupComboBox2->SetListSource(lista);
    DBLookupComboBox2->SetKeyValue(0);
}

// The amounts depend on the currency held by Elenco, so that is changed first and the queries are
// reopened to work them out again. With no list open, the new currency simply waits for the next
// search.
void TRicDoc::CambiaDivisa()
{
    Elenco->divisa = DBLookupComboBox1->KeyValue().toString();
    PubblicaElenco();
    if (!Query1->Active()) return;
    ui::Guarded([this] {
        // The bookmark is taken while the query is open and used after the reopening, so the user
        // stays on the same document.
        const db::Bookmark posizione = Query1->GetBookmark();
        Query1->Close();
        Query1->Open();
        Query1->GotoBookmark(posizione);
        // Query4 is reopened before the total is asked for, so the total follows the new currency.
        Query4->Close();
        Query4->Open();
        Edit2->setText(Elenco->TotaleSelezione());
    });
}

// Rewrites a readable amount in the display format, so 1234.5 gains its second decimal. Text that
// is no amount empties the field, and the search then has no amount to filter on.
void TRicDoc::LasciaImporto()
{
    if (Edit1->text().trimmed().isEmpty()) return;
    const std::optional<double> importo = orders::LeggiImporto(Edit1->text());
    Edit1->setText(importo ? FormatFloat(FormatoDisplay(), *importo) : QString());
}

// Warehouse numbers are whole: a value read as 12.7 becomes 12 by truncation, not 13. Unreadable
// text gives 0, unlike the amount, which is emptied; a blank field stays blank.
void TRicDoc::LasciaMagazzino()
{
    if (Edit3->text().trimmed().isEmpty()) return;
    const std::optional<double> numero = orders::LeggiImporto(Edit3->text());
    Edit3->setText(FormatFloat(QStringLiteral("#####0"), numero ? std::trunc(*numero) : 0.0));
}

// The grids are disabled while the queries change under them. Guarded keeps an error from leaving
// the method, so they are enabled again even when the search fails.
void TRicDoc::BitBtn1Click()
{
    ui::BusyCursor busy;
    DBGrid1->setEnabled(false);
    DBGrid2->setEnabled(false);
    ui::Guarded([this] {
        // The price column follows the workstation's choice for purchases or sales.
        ColonneRighe();
        // The currency is set before the search, because the amounts are worked out with it.
        Elenco->divisa = DBLookupComboBox1->KeyValue().toString();
        Elenco->Cerca(Filtri());
        PubblicaElenco();
        // The row is restored before the lines are read, so the lines are those of the document
        // the user had chosen. They are read explicitly since the row may not have moved at all.
        Riposiziona();
        AggiornaRighe();
        Edit2->setText(Elenco->TotaleSelezione());
    });
    DBGrid1->setEnabled(true);
    DBGrid2->setEnabled(true);
    // The list takes the keyboard once it is enabled again: a disabled grid takes no focus, and
    // disabling the grid the user was in (a state change from the list searches again) had handed
    // the keyboard on to the first filter.
    DBGrid1->setFocus();
}

// Both layouts have ten columns, with an icon at 2 and the code at 3; only columns 0 and 1 change.
// With the description asked for, text and price also appear at the left, where they can be read
// without scrolling, and still keep their usual place further on.
void TRicDoc::ColonneRighe()
{
    const bool fornitori = Soggetto() == QLatin1String("Fornitori");
    // Purchases and sales have separate preferences for prices with or without VAT, so the column
    // depends on the subject as well.
    const bool conIva =
        Dati->Preferiti->FieldByName(fornitori ? QStringLiteral("AcqConIva") : QStringLiteral("VendConIva"))
            .AsBoolean();
    const ui::GridColumn prezzo{conIva ? QStringLiteral("NUnitarioIC") : QStringLiteral("NUnitarioIE"),
                                conIva ? QStringLiteral("Prezzo Iva C.") : QStringLiteral("Prezzo Iva E.")};
    // "Visualizza Descrizione": the first two icon columns show the description and the price.
    const bool descrizione = CheckBox2->isChecked();
    QList<ui::GridColumn> colonne;
    if (descrizione)
        colonne << ui::GridColumn{QStringLiteral("Descrizione"), QStringLiteral("Descrizione")} << prezzo;
    else
        colonne << ui::GridColumn{QStringLiteral("Icone0"), QStringLiteral(" ")}
                << ui::GridColumn{QStringLiteral("Icone1"), QStringLiteral(" ")};
    colonne << ui::GridColumn{QStringLiteral("Icone2"), QStringLiteral(" ")}
            << ui::GridColumn{QStringLiteral("Codice"), QStringLiteral("Codice")}
            << ui::GridColumn{QStringLiteral("PAGA"), QStringLiteral("Quant.")}
            << ui::GridColumn{QStringLiteral("OMAGGIO"), QStringLiteral("Omag.")}
            << ui::GridColumn{QStringLiteral("EVASO"), QStringLiteral("Evaso")}
            << ui::GridColumn{QStringLiteral("Descrizione"), QStringLiteral("Descrizione")} << prezzo
            << ui::GridColumn{QStringLiteral("NOTE"), QStringLiteral("Note")};
    DBGrid2->SetColumns(colonne);
    // The delegate is borrowed from the first grid. A null delegate gives the column back its
    // normal painting, which the text and the price need.
    QAbstractItemDelegate *icone = DBGrid1->itemDelegateForColumn(0);
    DBGrid2->setItemDelegateForColumn(0, descrizione ? nullptr : icone);
    DBGrid2->setItemDelegateForColumn(1, descrizione ? nullptr : icone);
    // Widths follow the content: 200 and 73 for description and price, 17 for an icon.
    DBGrid2->setColumnWidth(0, descrizione ? 200 : 17);
    DBGrid2->setColumnWidth(1, descrizione ? 73 : 17);
    DBGrid2->setColumnWidth(2, 17);
}

void TRicDoc::Riposiziona()
{
    if (SerieprimaCorrente > 0 && Query1->Active())
        Query1->Locate(QStringLiteral("SERIEPRIMA"), SerieprimaCorrente);
}

// Closing Query2 also turns off the actions on a line, such as AnagraficaClick, which do nothing
// without an open query.
void TRicDoc::AggiornaRighe()
{
    if (!CheckBox1->isChecked()) {
        Query2->Close();
    } else {
        ui::Guarded([this] { Elenco->ApriRighe(); });
    }
    // The state items' shortcuts follow the current document.
    PopupMenu1Popup();
}

// Builds the hint for the current row: the transmission date for a sent document of the configured
// group, or the credits still to be counted for a commitment with a positive balance. In the other
// cases the text stays empty, which removes the hint of the previous row.
void TRicDoc::AggiornaSuggerimento()
{
    QString hint;
    if (Query1->Active() && !Query1->IsEmpty()) {
        auto campo = [this](const char *nome) -> db::Field & {
            return Query1->FieldByName(QLatin1String(nome));
        };
        const QString documento = campo("DOCUMENTO").AsString();
        const QString gruppo = app::Setting(QStringLiteral("GruppoDocumento"));
        const QString impegno = app::Setting(QStringLiteral("ModelloImp"));
        // The setting is tested for being empty first, otherwise a blank setting would match a
        // document whose DOCUMENTO is blank.
        if (!gruppo.isEmpty() && documento == gruppo && campo("INOLTRATO").AsString() == QLatin1String("T"))
            hint = QStringLiteral("Data trasmissione ") + campo("TIPODOC").AsString() + QStringLiteral(": ") +
                   FormatDate(campo("DATARIT").AsDate());
        else if (!impegno.isEmpty() && documento == impegno && campo("Saldo").AsFloat() > 0)
            hint = campo("Nominativo").AsString() + QStringLiteral(": crediti da conteggiare ") +
                   app::Setting(QStringLiteral("Divisa")) + QLatin1Char(' ') +
                   FormatFloat(FormatoDisplay(), campo("Saldo").AsFloat());
    }
    DBGrid1->setToolTip(hint);
}

// Returns true when the current document may be changed; otherwise it shows the reason and returns
// false. With conModello the decision, which also weighs the document's model, comes from
// bookkeeping::ControllaApertura; without it the session flags for the closing date and for sent
// documents are tested here. Query1 must be open and on a row.
bool TRicDoc::Controlli(bool conModello)
{
    auto campo = [this](const char *nome) -> db::Field & { return Query1->FieldByName(QLatin1String(nome)); };
    QString rifiuto;
    if (conModello) {
        rifiuto = bookkeeping::ControllaApertura(*Dati, campo("DOCUMENTO").AsString(),
                                                 campo("DATADOC").AsDate(), campo("INOLTRATO").AsString());
    } else {
        const app::PermissionFlags &flags = app::CurrentSession().flags;
        const QDate chiusura = app::SettingValue(QStringLiteral("DataChiusura")).toDate();
        const QDate data = campo("DATADOC").AsDate();
        // A document dated on the closing day itself is refused, one dated the day after passes. A
        // missing closing date or document date blocks nothing. Sent documents, marked "T", are
        // stopped by their own flag whatever their date.
        if ((flags.bloccoChiusura && chiusura.isValid() && data.isValid() && chiusura >= data) ||
            (flags.bloccoTx && campo("INOLTRATO").AsString() == QLatin1String("T")))
            rifiuto = kNonAutorizzato;
    }
    if (rifiuto.isEmpty()) return true;
    ui::MessageDlg(rifiuto, ui::DialogType::Warning, ui::mbOk);
    return false;
}

void TRicDoc::Documento1Click()
{
    ui::Guarded([this] { warehouse::ApriDocumento(this, *Dati, warehouse::DocumentoDellaRiga(*Query1)); });
}

// The steps run from cheap to final: an open row, the permission, a registration to delete, the
// user's consent, and then the deletion. Whether it succeeds or fails, the search runs again, so
// the list shows what is really stored.
void TRicDoc::EliminaClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    if (!Controlli(true)) return;
    auto campo = [this](const char *nome) -> db::Field & { return Query1->FieldByName(QLatin1String(nome)); };
    // Without a registration number there is nothing to delete, and the method leaves without
    // asking.
    if (campo("GENERALE").IsNull()) return;
    QString domanda = QStringLiteral("Confermi cancellazione ") + campo("TIPODOC").AsString() +
                      QStringLiteral(" nr.") + campo("NUMDOC").AsString() + QStringLiteral(" del ") +
                      FormatDate(campo("DATADOC").AsDate());
    if (!campo("Nominativo").AsString().isEmpty())
        domanda += QStringLiteral(" di ") + campo("Nominativo").AsString();
    domanda += QLatin1Char('?');
    if (ui::MessageDlg(domanda, ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    {
        ui::BusyCursor busy;
        try {
            // The row goes along as it was listed, so that a document changed in the meantime can
            // be told apart; that case arrives as ItemTaken with its own message.
            orders::EliminaDocumento(*Dati, campo("PROTOCOLLO").AsInteger(), campo("GENERALE").AsInteger(),
                                     orders::Elencato(*Query1));
        } catch (const db::ItemTaken &cambiato) {
            // The normal cursor comes back before the dialog, which would otherwise wait for an
            // answer under the hourglass.
            busy.Restore();
            ui::MessageDlg(cambiato.Message(), ui::DialogType::Warning, ui::mbOk);
        } catch (const std::exception &errore) {
            busy.Restore();
            // The reason goes with the message: a clerk told only that it failed cannot act on it.
            const auto *dbErrore = dynamic_cast<const db::Error *>(&errore);
            ui::MessageDlg(QStringLiteral("Errore nella cancellazione del movimento\n") +
                               (dbErrore ? dbErrore->Message() : QString::fromUtf8(errore.what())),
                           ui::DialogType::Error, ui::mbOk);
        }
    }
    BitBtn1Click();
}

// Merges the rows selected in the grid. One row is refused with a message, two or more are merged,
// and with none selected the method goes straight to the new search at the end.
void TRicDoc::UnisciClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    if (!Controlli(false)) return;
    const QList<db::Bookmark> scelte = DBGrid1->SelectedBookmarks();
    if (scelte.size() == 1) {
        ui::MessageDlg(QStringLiteral("Selezionare almeno due righe per questa operazione."),
                       ui::DialogType::Information, ui::mbOk);
        return;
    }
    if (scelte.size() > 1) {
        QList<orders::DaUnire> documenti;
        // Collecting the rows moves the cursor of Query1, so the position is saved before the loop
        // and restored after it.
        const db::Bookmark corrente = Query1->GetBookmark();
        for (const db::Bookmark &b : scelte) {
            Query1->GotoBookmark(b);
            // Each document is copied out while the cursor stands on it, because the merge works
            // from these copies and not from the query.
            documenti << orders::Elencato(*Query1);
        }
        Query1->GotoBookmark(corrente);
        ui::BusyCursor busy;
        try {
            orders::UnisciDocumenti(*Dati, documenti);
        } catch (const db::ItemTaken &cambiato) {
            busy.Restore();
            ui::MessageDlg(cambiato.Message(), ui::DialogType::Warning, ui::mbOk);
        } catch (const std::exception &) {
            busy.Restore();
            ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::mbOk);
        }
    }
    BitBtn1Click();
}

// Marks the selected documents for later invoicing. The keys are collected first, so the
// transaction covers nothing but the updates and is not held open while the cursor moves.
void TRicDoc::DaFatturareClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    QList<int> serie;
    const db::Bookmark corrente = Query1->GetBookmark();
    for (const db::Bookmark &b : DBGrid1->SelectedBookmarks()) {
        Query1->GotoBookmark(b);
        serie << Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    }
    Query1->GotoBookmark(corrente);
    db::Database &main = *Dati->Database2;
    try {
        // One transaction for the whole selection: Commit is reached only if no update has thrown,
        // so a failure on the third of five documents does not leave the first two marked.
        db::OwnTransaction transazione(main);
        for (int s : serie)
            main.ExecSQL(QStringLiteral("UPDATE FATTURE SET DIFFERITA = 'S' WHERE SERIEPRIMA = ?"), {s});
        transazione.Commit();
    } catch (const std::exception &) {
        ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::mbOk);
    }
}

// The list is closed while the accounting entry is opened and then read again, so changes made
// there can show up in it.
void TRicDoc::ContabilitaClick()
{
    if (!Query1->Active() || Query1->IsEmpty() || Query1->FieldByName(QStringLiteral("GENERALE")).IsNull())
        return;
    ui::BusyCursor busy;
    // Both keys are read before Query1 is closed, since its fields hold no row afterwards. The
    // first one is what Riposiziona looks for after the reopening.
    SerieprimaCorrente = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    const int generale = Query1->FieldByName(QStringLiteral("GENERALE")).AsInteger();
    Query1->Close();
    ui::Guarded([this, generale] { bookkeeping::ApriRegistrazione(this, generale); });
    // A guard of its own: if the entry cannot be opened, the list is still reopened.
    ui::Guarded([this] {
        Query1->Open();
        Riposiziona();
    });
}

// Works as a toggle between the lines and the notes. Going back needs no data; going to the notes
// reads the memo first and swaps the panels only once it has been read, so a failure leaves the
// lines in view.
void TRicDoc::NoteClick()
{
    if (DBMemo1->isVisible()) {
        DBMemo1->setVisible(false);
        DBGrid2->setVisible(true);
        Note->setText(QStringLiteral("&Note"));
        return;
    }
    if (!Query1->Active() || Query1->IsEmpty() || Query1->FieldByName(QStringLiteral("GENERALE")).IsNull())
        return;
    const int serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    const bool letto = ui::Guarded([this, serieprima] {
        auto leggi = [serieprima](QVariant &memo) {
            // The memo is read from FATTURE by key and not from the list, so it is the text stored
            // at this moment.
            QSqlQuery q = Dati->Database2->Run(
                QStringLiteral("SELECT MEMO FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima});
            const bool trovato = db::Avanti(q);
            if (trovato) memo = q.value(0);
            q.finish();
            return trovato;
        };
        QVariant memo;
        bool trovato = false;
        // The repair is tried once: if the second reading fails too, the error goes out to Guarded
        // and letto becomes false.
        try {
            trovato = leggi(memo);
        } catch (const db::Error &) {
            // A memo the driver cannot read is repaired once and read again.
            Dati->CorreggiMemo(serieprima);
            trovato = leggi(memo);
        }
        if (!trovato) {
            ui::MessageDlg(QStringLiteral("Informazioni documento non disponibili."), ui::DialogType::Warning,
                           ui::mbOk);
            // The user has already been told, so Abort serves to leave the guarded block and make
            // letto false.
            throw db::Abort();
        }
        DBMemo1->setPlainText(Testo(memo));
    });
    if (!letto) return;
    Note->setText(QStringLiteral("&Lista"));
    DBGrid2->setVisible(false);
    DBMemo1->setVisible(true);
}

void TRicDoc::CollegamentiClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    ui::Guarded([this] {
        auto *form =
            new TFCollegamenti(this, Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger(),
                               Query1->FieldByName(QStringLiteral("RIFERIMENTOFATTURA")).AsInteger());
        form->show();
    });
}

// The register is filled again just before printing, because the dates or the type may have
// changed since the last search, or another window may have published its own list.
void TRicDoc::StampaClick()
{
    PubblicaElenco();
    ui::Guarded([this] { printing::StampaReport(this, 19); });
}

// A line without an article has a code of 0 or less once converted, and nothing is opened for it.
void TRicDoc::AnagraficaClick()
{
    if (!Query2->Active() || Query2->IsEmpty()) return;
    const int codArt = Query2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger();
    if (codArt <= 0) return;
    ui::Guarded([this, codArt] { masterdata::ApriArticolo(this, codArt); });
}

void TRicDoc::Info1Click()
{
    if (app::CurrentSession().flags.bloccoMag || !app::ApertureArticolo::InfoArticolo) return;
    if (!Query2->Active() || Query2->IsEmpty()) return;
    const int codArt = Query2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger();
    if (codArt <= 0) return;
    const QString descrizione = Query2->FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
    // The captures by reference hold because Guarded runs the function before returning, while the
    // local variables are still alive.
    ui::Guarded([&] { app::ApertureArticolo::InfoArticolo(this, codArt, descrizione); });
}

// Narrows the list already found to the destination of the current row, without a new search. Both
// fields must match: the same PUNTOVENDITA with another COD_SUB is left out.
void TRicDoc::DestinazioneClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    const QString puntoVendita = Query1->FieldByName(QStringLiteral("PUNTOVENDITA")).AsString();
    const int codSub = Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    // The two values are captured by copy, because the filter stays with the query and runs after
    // this method has returned.
    Query1->Filter = [puntoVendita, codSub](db::Dataset &ds) {
        return ds.FieldByName(QStringLiteral("PUNTOVENDITA")).AsString() == puntoVendita &&
               ds.FieldByName(QStringLiteral("COD_SUB")).AsInteger() == codSub;
    };
    ui::Guarded([this] { Query1->SetFiltered(true); });
}

void TRicDoc::DettagliMovimentoClick()
{
    if (!Query2->Active() || Query2->IsEmpty()) return;
    const int seriemag = Query2->FieldByName(QStringLiteral("SERIEMAG")).AsInteger();
    const QString descrizione = Query2->FieldByName(QStringLiteral("Descrizione")).AsString();
    ui::Guarded([this, seriemag, &descrizione] {
        // The dialog can live on the stack because ShowModal returns when it is closed; the
        // description captured by reference stays valid for the same reason.
        TFRiferimenti dettagli(this, seriemag, descrizione);
        ui::ShowModal(&dettagli);
    });
}
