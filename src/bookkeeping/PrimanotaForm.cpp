/*
 * Builds the journal window and turns the user's actions into calls on Movimento, whose five work
 * tables the controls edit directly. The constructor creates the tables, binds the controls to
 * them and only then connects the signals; a stored registration is read at the first show, so its
 * number must be set before that. Button1Click stores, Button2Click discards and reads again, and
 * Naviga first settles pending changes through ConfermaVariazioni. After loading, storing or a
 * change in the header, ApplicaLayout decides which pages, buttons and amounts the registration
 * kind gets. The two functions at the end open the window for a prepared payment or a given
 * registration.
 */
#include "bookkeeping/PrimanotaForm.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/ModPrima.h"
#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/RPrima.h"
#include "bookkeeping/RScadenze.h"
#include "bookkeeping/RicSot.h"
#include "bookkeeping/Scadenze.h"
#include "bookkeeping/VediScad.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/NumericKeys.h"
#include "platform/ui/TabOrder.h"
#include "printing/Periodo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using bookkeeping::Primanota;
using Verso = bookkeeping::Primanota::Verso;
namespace testi = bookkeeping::testi;

namespace {

// ui::Group takes a layout, so the single widget is put into one of its own first.
QGroupBox *Box(const QString &title, QWidget *content, QWidget *parent)
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(content);
    return ui::Group(title, layout, parent);
}

// An amount field: the keypad's decimal key types the decimal separator.
ui::DBEdit *Importo(db::Table *table, const QString &field, QWidget *parent)
{
    auto *edit = new ui::DBEdit(table, field, parent);
    ui::InstallDecimalKey(edit);
    return edit;
}

// The lines' columns: "Conto" always has its button, the sign only while the document page is
// there (`segno`); otherwise the sign proposes "A" and "D". A sign typed and then left through its
// button is the line's: the button writes it first.
void ColonneRighe(ui::DBGrid *grid, bool segno)
{
    // The order counts: the grid's handlers and eventFilter know "Conto" as column 0 and the sign
    // as column 4, and ContoEllipsis goes on to column 2, "Descrizione". A column added or moved
    // here has to be followed there.
    grid->SetColumns({{QStringLiteral("Conto"), QStringLiteral("Conto"), {}, true},
                      {QStringLiteral("Partita"), QStringLiteral("Partita")},
                      {QStringLiteral("Descrizione"), QStringLiteral("Descrizione")},
                      {QStringLiteral("Importo"), QStringLiteral("Importo")},
                      {.field = QStringLiteral("SEGNO"),
                       .title = QStringLiteral("AD"),
                       .pickList = {QStringLiteral("A"), QStringLiteral("D")},
                       .button = segno,
                       .buttonWritesText = true}});
}

// The commissions' columns: "Agente" has its button while the commissions can be changed.
void ColonneProvvigioni(ui::DBGrid *grid, bool agente)
{
    // "Agente" has to stay column 0 and "Base_Provv" column 1: the button handler and eventFilter
    // test for 0, and AgenteEllipsis moves on to 1 once an agent is chosen.
    grid->SetColumns({{QStringLiteral("Agente"), QStringLiteral("Agente"), {}, agente},
                      {QStringLiteral("Base_Provv"), QStringLiteral("Base Provvigionale")},
                      {QStringLiteral("Perc_Provv"), QStringLiteral("% Provvig.")},
                      {QStringLiteral("Provvig"), QStringLiteral("Provvigioni")},
                      {QStringLiteral("Extra"), QStringLiteral("Extra")}});
}

// "&Modelli": the templates window; the lines page is shown afterwards, also after a failure.
void ApriModelli(TFPrimanota &journal)
{
    // The templates window lives inside the guarded call, so it is already gone when the page is
    // changed and the focus goes to the lines.
    ui::Guarded([&journal] {
        TFModPrima modelli(&journal);
        ui::ShowModal(&modelli);
    });
    journal.PageControl1->setCurrentWidget(journal.TabMovimenti);
    journal.DBGrid1->setFocus();
}

// "Trova": the registration chosen in the search, or the most recent one when none was chosen.
void ApriRicerca(TFPrimanota &journal)
{
    // 0 matches no registration, so unless the search puts a number here the reading that follows
    // falls back on the most recent one. The number shown before is given up as soon as the search
    // opens.
    journal.Movimento->MovimentoCorrente = 0;
    ui::Guarded([&journal] {
        TRPrima ricerca(&journal);
        ui::ShowModal(&ricerca);
    });
    journal.Button2Click();
}

} // namespace

// Runs once, from the constructor, after Movimento->Crea. It also makes the controls that
// ApplicaLayout, CalcolaSaldo and the constructor's signal handlers use, so none of these can come
// before it.
void TFPrimanota::BuildUi()
{
    setWindowTitle(QStringLiteral("Movimenti Primanota"));
    setObjectName(QStringLiteral("FPrimanota"));
    db::Table *t1 = Movimento->Table1;

    // Header.
    DataReg = new ui::DBEdit(t1, QStringLiteral("DataReg"), this);
    TipoReg = new ui::DBComboBox(this);
    TipoReg->SetField(t1, QStringLiteral("TipoReg"));
    // The items are the list in which PosizioneTipo looks a kind up, so a kind picked here has a
    // position and ApplicaLayout can tell it from the others.
    TipoReg->SetItems(bookkeeping::TipiRegistrazione());
    Divisa = new ui::DBLookupCombo(this);
    Divisa->SetField(t1, QStringLiteral("Divisa"));
    Divisa->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DESCRIZIONE"));
    DataRif = new ui::DBEdit(t1, QStringLiteral("DataRif"), this);
    CentroCosto = new ui::DBLookupCombo(this);
    CentroCosto->SetField(t1, QStringLiteral("Num_Mag"));
    CentroCosto->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));
    connect(CentroCosto, &ui::DBLookupCombo::DeletePressed, this, [this] {
        ui::Guarded([this] {
            // A row that is only being browsed has to go into edit before its field is set; one
            // already in edit or insert keeps what was typed so far. Delete leaves 0 in Num_Mag,
            // not null.
            if (Movimento->Table1->State() == db::DataSetState::Browse) Movimento->Table1->Edit();
            Movimento->Table1->FieldByName(QStringLiteral("Num_Mag")).SetAsInteger(0);
        });
    });
    DataTx = new ui::DBEdit(t1, QStringLiteral("DataTx"), this);
    // DataTx is for reading only, which is why it is also missing from the loop below that lets
    // typing start an edit.
    DataTx->setReadOnly(true);
    // A loaded registration is corrected by typing, as its lines are.
    const auto testata = [this] { return Movimento->ModificaTestata(); };
    for (ui::DBEdit *edit : {DataReg, DataRif})
        edit->SetStartEdit(testata);
    // The casts give the braced list one element type; with the plain combo and the lookup combos
    // mixed, the loop could not deduce it.
    for (ui::DBComboBox *combo :
         {static_cast<ui::DBComboBox *>(TipoReg), static_cast<ui::DBComboBox *>(Divisa),
          static_cast<ui::DBComboBox *>(CentroCosto)})
        combo->SetStartEdit(testata);
    auto *header = new QGridLayout;
    ui::AddLabelled(header, 0, 0, QStringLiteral("Registrazione"), DataReg);
    ui::AddLabelled(header, 0, 2, QStringLiteral("Tipo Movimento"), TipoReg);
    ui::AddLabelled(header, 0, 4, QStringLiteral("Divisa"), Divisa);
    ui::AddLabelled(header, 1, 0, QStringLiteral("Data Valuta"), DataRif);
    ui::AddLabelled(header, 1, 2, QStringLiteral("Centro di Costo"), CentroCosto);
    ui::AddLabelled(header, 1, 4, QStringLiteral("Data Trasm."), DataTx);
    Protocollo = new ui::DBText(t1, QStringLiteral("Generale"), this);
    Saldo = new QLabel(this);
    Saldo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *top = new QHBoxLayout;
    top->addWidget(ui::Group(QStringLiteral(" Dati Generali Registro "), header, this), 1);
    top->addWidget(Box(QStringLiteral(" Protocollo "), Protocollo, this));
    top->addWidget(Box(QStringLiteral(" Saldo Movimenti "), Saldo, this));

    // Lines.
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Movimento->Table2);
    ColonneRighe(DBGrid1, false);
    // Tab leaving the sign column posts the line and goes on to the next line's "Conto".
    DBGrid1->SetOptions({.editing = true,
                         .autoEdit = true,
                         .appending = true,
                         .tab = ui::GridOptions::Tab::Rows,
                         .doubleClickButton = true});
    DBGrid1->installEventFilter(this);
    // Leaving a column posts the line typed so far once it has its ledger.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                // Only a move between two columns of the same row posts from here: from column 3
                // to column 4 of row 2 does, from row 2 to row 3 does not. PostaRiga itself
                // ignores a line that is not being edited or has no ledger yet. The connection is
                // to the selection model the grid has at this point; a view given another model
                // gets another selection model, and this step would then be lost.
                if (before.isValid() && now.row() == before.row() && now.column() != before.column())
                    PostaRiga();
            });
    // The buttons open their dialogs once the click that pressed them is over.
    connect(DBGrid1, &ui::DBGrid::ButtonClicked, this, [this](int, int column) {
        // The column is captured by value because the lambda runs later, from the event loop, when
        // the signal's arguments are gone. With `this` as context Qt drops the call if the window
        // has been destroyed meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, column] {
                if (column == 0)
                    ContoEllipsis();
                else if (column == 4)
                    SegnoEllipsis();
            },
            Qt::QueuedConnection);
    });
    // A double-click on a line (away from "Conto" and the sign, which press their buttons) opens
    // the line's ledger.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0 || index.column() == 4) return;
        ui::Guarded([this] {
            db::Table &lines = *Movimento->Table2;
            if (lines.IsEmpty()) return;
            TFPartitari::ApriPerConto(this, lines.FieldByName(QStringLiteral("COD_MAS")).AsInteger(),
                                      lines.FieldByName(QStringLiteral("COD_SUB")).AsInteger());
        });
    });
    PageControl1 = new QTabWidget(this);
    auto *movimenti = new QVBoxLayout;
    movimenti->addWidget(DBGrid1);
    TabMovimenti = ui::AddPage(PageControl1, QStringLiteral("Movimenti"), movimenti);
    TabDocumento = BuildDocumentPage();
    PageControl1->addTab(TabDocumento, QStringLiteral("Estremi Documento"));

    // Commissions.
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->SetDataset(Movimento->Table4);
    ColonneProvvigioni(DBGrid2, true);
    DBGrid2->SetOptions({.editing = true, .autoEdit = true, .appending = true, .doubleClickButton = true});
    connect(DBGrid2, &ui::DBGrid::ButtonClicked, this, [this](int, int column) {
        if (column == 0) QMetaObject::invokeMethod(this, &TFPrimanota::AgenteEllipsis, Qt::QueuedConnection);
    });
    auto *provvRipristina = new QPushButton(QStringLiteral("Ripristi&na"), this);
    auto *provvCancella = new QPushButton(QStringLiteral("&Cancella"), this);
    connect(provvRipristina, &QPushButton::clicked, this,
            [this] { ui::Guarded([this] { Movimento->Table4->Cancel(); }); });
    connect(provvCancella, &QPushButton::clicked, this,
            [this] { ui::Guarded([this] { Movimento->EliminaDettaglio(*Movimento->Table4); }); });
    // A double-click opens the agent's commissions (on "Agente" it presses the button); Enter on
    // "Agente" picks the agent by name.
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TFPrimanota::ProvvigioniClick);
    DBGrid2->installEventFilter(this);
    auto *provvigioni = new QVBoxLayout;
    provvigioni->addWidget(DBGrid2);
    provvigioni->addLayout(ui::ButtonRow({provvRipristina, provvCancella}));
    TabProvvigioni = ui::AddPage(PageControl1, QStringLiteral("Provvigioni"), provvigioni);

    // Due dates.
    DBGrid3 = new ui::DBGrid(this);
    DBGrid3->SetDataset(Movimento->Table5);
    // "Partita" is known by its position, 2, in the button and double-click handlers below and in
    // eventFilter's handling of Enter and Delete, so the order of these columns cannot change
    // alone.
    DBGrid3->SetColumns({{QStringLiteral("Scadenza"), QStringLiteral("Scadenza")},
                         {QStringLiteral("Rata"), QStringLiteral("Rata")},
                         {QStringLiteral("Partita"), QStringLiteral("Partita"), {}, true},
                         {QStringLiteral("Appunto"), QStringLiteral("Appunto")},
                         {QStringLiteral("Importo"), QStringLiteral("Importo")},
                         {QStringLiteral("Note"), QStringLiteral("Note")}});
    DBGrid3->SetOptions({.editing = true, .autoEdit = true, .appending = true, .doubleClickButton = true});
    DBGrid3->installEventFilter(this);
    connect(DBGrid3, &ui::DBGrid::ButtonClicked, this, [this](int, int column) {
        if (column == 2) QMetaObject::invokeMethod(this, &TFPrimanota::PartitaEllipsis, Qt::QueuedConnection);
    });
    // A double-click lists the open due dates of the current line's account (on "Partita" it
    // presses the button).
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == 2) return;
        ui::Guarded([this] {
            db::Table &lines = *Movimento->Table2;
            if (lines.IsEmpty()) return;
            TRScadenze::ApriPerConto(this, lines.FieldByName(QStringLiteral("COD_MAS")).AsInteger(),
                                     lines.FieldByName(QStringLiteral("COD_SUB")).AsInteger());
        });
    });
    PostIt = new ui::DBMemo(Movimento->Table5, QStringLiteral("POSTIT"), this);
    PostIt->setVisible(false);
    auto *postIt = new QPushButton(QStringLiteral("&Post-it®"), this);
    auto *scadRipristina = new QPushButton(QStringLiteral("Ripristi&na"), this);
    auto *scadCancella = new QPushButton(QStringLiteral("&Cancella"), this);
    connect(postIt, &QPushButton::clicked, this, &TFPrimanota::TogglePostIt);
    connect(scadRipristina, &QPushButton::clicked, this, [this] {
        ui::Guarded([this] {
            // The row thrown back may have had another amount or may disappear altogether, so the
            // total of the visible due dates has to be taken again after the cancel, not before.
            Movimento->Table5->Cancel();
            Movimento->CalcolaTotaleRate();
        });
    });
    connect(scadCancella, &QPushButton::clicked, this,
            [this] { ui::Guarded([this] { Movimento->EliminaDettaglio(*Movimento->Table5); }); });
    auto *scadGrid = new QHBoxLayout;
    scadGrid->addWidget(DBGrid3, 1);
    scadGrid->addWidget(PostIt);
    auto *scadenze = new QVBoxLayout;
    scadenze->addLayout(scadGrid);
    scadenze->addLayout(ui::ButtonRow({postIt, scadRipristina, scadCancella}));
    TabScadenze = ui::AddPage(PageControl1, QStringLiteral("Scadenze"), scadenze);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(BuildButtons());

    // The pop-up menu and its keys.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // With Qt::ActionsContextMenu the widget's own actions are the pop-up menu, so one addAction
    // gives both the menu entry and the key. The window context makes the keys work whichever
    // control has the focus; Ins and F2 are the exception, since eventFilter claims them for the
    // commissions and due-dates grids before the shortcut fires.
    auto action = [this](const QString &text, const QKeySequence &key, auto handler, bool enabled = true) {
        auto *item = new QAction(text, this);
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, handler);
        addAction(item);
    };
    action(QStringLiteral("Inserisci"), QKeySequence(Qt::Key_Insert), [this] { Naviga(Verso::Inserisci); });
    action(QStringLiteral("Precedente"), QKeySequence(Qt::CTRL | Qt::Key_P),
           [this] { Naviga(Verso::Precedente); });
    action(QStringLiteral("Successivo"), QKeySequence(Qt::CTRL | Qt::Key_S),
           [this] { Naviga(Verso::Successivo); });
    action(QStringLiteral("Modelli"), QKeySequence(Qt::Key_F2), [this] { ApriModelli(*this); });
    action(QStringLiteral("Post-it®"), QKeySequence(Qt::Key_F4), [this] {
        if (Movimento->Posizione() != bookkeeping::Documento) return;
        // The page has to come up before TogglePostIt, which asks whether the memo is visible on
        // screen. With the memo left open and another page in front, F4 therefore shows the due
        // dates and closes the memo; in the opposite order it would take the memo for closed.
        PageControl1->setCurrentWidget(TabScadenze);
        TogglePostIt();
    });
    action(QStringLiteral("Trova"), QKeySequence(Qt::Key_F5), [this] { ApriRicerca(*this); });
    action(QStringLiteral("Registra"), QKeySequence(Qt::Key_F10), [this] { Button1Click(); });
    resize(900, 560);
}

// Makes the document page and returns it for BuildUi to add as a tab. Most of its fields belong to
// the document data in Table3, but the subject (COD_SUB) and "Totale Documento" (Importo) are
// those of the current line in Table2, and the small grid shows the due dates of Table5. A new
// document therefore needs a line as well as document data before the page can be filled in, which
// PreparaDocumento sees to.
QWidget *TFPrimanota::BuildDocumentPage()
{
    db::Table *t3 = Movimento->Table3;
    auto *page = new QWidget(this);
    TipoDoc = new ui::DBComboBox(page);
    TipoDoc->SetField(t3, QStringLiteral("TipoDoc"));
    TipoDoc->SetItems({QStringLiteral("Buono di Consegna"), QStringLiteral("Commessa"),
                       QStringLiteral("Corrispettivi"), QStringLiteral("Documento Trasporto"),
                       QStringLiteral("Fattura"), QStringLiteral("Fattura Promozionale"),
                       QStringLiteral("Impegnativo"), QStringLiteral("Nota di Addebito"),
                       QStringLiteral("Nota di Credito"), QStringLiteral("Ordine"),
                       QStringLiteral("Premio Fine Anno")});
    connect(TipoDoc, &QComboBox::currentTextChanged, this, [this] { AggiornaDidascalie(); });
    Registro = new QComboBox(page);
    Registro->addItems({QStringLiteral("Clienti"), QStringLiteral("Fornitori")});
    RagioneSociale = new ui::DBCodeField(page);
    RagioneSociale->SetField(Movimento->Table2, QStringLiteral("COD_SUB"));
    RagioneSociale->SetLookup(Dati->Clienti, QStringLiteral("CLIENTI"), QStringLiteral("COD_CLI"),
                              QStringLiteral("NOMINATIVO"));
    // Connected after the items are added and RagioneSociale exists: adding the first item already
    // changes the text, and the slot uses that field. Nothing is missed, because the first item,
    // "Clienti", is also the starting value of Movimento->Registro. The same COD_SUB stands for
    // different subjects in the two archives, so the lookup has to change with the kind.
    // Movimento->Registro is set first because the captions depend on it.
    connect(Registro, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        Movimento->Registro = text;
        const bool fornitori = text == QLatin1String("Fornitori");
        RagioneSociale->SetLookup(fornitori ? Dati->Fornitori : Dati->Clienti,
                                  fornitori ? QStringLiteral("FORNITORI") : QStringLiteral("CLIENTI"),
                                  QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
        AggiornaDidascalie();
    });
    auto *rubrica = new QPushButton(QStringLiteral("Rubrica"), page);
    connect(rubrica, &QPushButton::clicked, this, &TFPrimanota::RubricaClick);
    auto *identificativi = new QGridLayout;
    ui::AddLabelled(identificativi, 0, 0, QStringLiteral("Data"),
                    new ui::DBEdit(t3, QStringLiteral("DataDoc"), page));
    ui::AddLabelled(identificativi, 0, 2, QStringLiteral("Numero"),
                    new ui::DBEdit(t3, QStringLiteral("NumDoc"), page));
    ui::AddLabelled(identificativi, 1, 0, QStringLiteral("Tipo Documento"), TipoDoc);
    auto *numReg = new QHBoxLayout;
    numReg->addWidget(new ui::DBEdit(t3, QStringLiteral("NumReg"), page));
    numReg->addWidget(new ui::DBEdit(t3, QStringLiteral("MeseReg"), page));
    auto *numRegBox = new QWidget(page);
    numRegBox->setLayout(numReg);
    ui::AddLabelled(identificativi, 1, 2, QStringLiteral("Nr.Reg./Mese"), numRegBox);
    ui::AddLabelled(identificativi, 2, 0, QStringLiteral("Registro"), Registro);
    ui::AddLabelled(identificativi, 2, 2, QStringLiteral("Ragione Sociale"), RagioneSociale);
    auto *prestazione = new ui::DBCheckBox(QStringLiteral("Registra come Prestazione"), page);
    prestazione->SetField(t3, QStringLiteral("PRESTAZIONE"));
    identificativi->addWidget(rubrica, 3, 0);
    identificativi->addWidget(prestazione, 3, 1, 1, 3);

    auto *contabili = new QFormLayout;
    auto *totale = new ui::DBText(Movimento->Table2, QStringLiteral("Importo"), page);
    LabelImponibile = ui::AddLabelled(contabili, QStringLiteral("Imponibile"),
                                      Importo(t3, QStringLiteral("Imponibile"), page));
    LabelIva =
        ui::AddLabelled(contabili, QStringLiteral("Iva"), Importo(t3, QStringLiteral("Imposta"), page));
    ui::DBEdit *esenti = Importo(t3, QStringLiteral("Esenti"), page);
    LabelAltri = ui::AddLabelled(contabili, QStringLiteral("Altri Importi"), esenti);
    BaseProvvigionale = Importo(t3, QStringLiteral("BaseProvv"), page);
    ui::AddLabelled(contabili, QStringLiteral("Base Provvigionale"), BaseProvvigionale);
    Contrassegno = Importo(t3, QStringLiteral("Contrassegno"), page);
    ui::AddLabelled(contabili, QStringLiteral("Contrassegno"), Contrassegno);
    // Kept because ApplicaLayout hides and shows two of these rows; QFormLayout finds a row by its
    // field widget and takes the label along with it.
    m_contabili = contabili;
    ui::AddLabelled(contabili, QStringLiteral("Totale Documento"), totale);
    auto *sospesa = new ui::DBCheckBox(QStringLiteral("sospensione d'imposta"), page);
    sospesa->SetField(t3, QStringLiteral("IVASOSPESA"));
    contabili->addRow(sospesa);
    DBGrid4 = new ui::DBGrid(page);
    DBGrid4->SetDataset(Movimento->Table5);
    DBGrid4->SetColumns({{QStringLiteral("Scadenza"), QStringLiteral("Scadenza")},
                         {QStringLiteral("Rata"), QStringLiteral("Rata")}});
    // Tab leaves the small grid for "Agente", Shift+Tab for "Altri Importi".
    DBGrid4->SetOptions({true, true, true, false, ui::GridOptions::Tab::Leave});
    contabili->addRow(DBGrid4);

    auto *altri = new QFormLayout;
    Agente = new ui::DBCodeField(page);
    Agente->SetField(t3, QStringLiteral("Vettore"));
    Agente->SetLookup(Dati->Agenti, QStringLiteral("AGENTI"), QStringLiteral("COD_CLI"),
                      QStringLiteral("NOMINATIVO"));
    // Delete gives the agent up (eventFilter); a chosen code is no longer being typed, even when it
    // reads as the text typed.
    Agente->CodeEdit()->installEventFilter(this);
    connect(Agente, &ui::DBCodeField::CodeChosen, this, [this] { Agente->CodeEdit()->setModified(false); });
    ui::AddLabelled(altri, QStringLiteral("Agente"), Agente);
    DBGrid4->SetTabNeighbours(esenti, Agente);
    ui::AddLabelled(altri, QStringLiteral("Data Ritiro"),
                    new ui::DBEdit(t3, QStringLiteral("DataRit"), page));
    ui::AddLabelled(altri, QStringLiteral("Colli"), new ui::DBEdit(t3, QStringLiteral("Colli"), page));
    ui::AddLabelled(altri, QStringLiteral("Lettera Vettura"),
                    new ui::DBEdit(t3, QStringLiteral("LETTERAVETTURA"), page));

    auto *cancella = new QPushButton(QStringLiteral("&Cancella"), page);
    auto *ripristina = new QPushButton(QStringLiteral("Ripristi&na"), page);
    auto *dettagli = new QPushButton(QStringLiteral("&Dettagli ..."), page);
    connect(cancella, &QPushButton::clicked, this, [this] {
        ui::Guarded([this] {
            db::Table &doc = *Movimento->Table3;
            // The empty test comes first because DocumentoAutorizzato reads fields of the document
            // row. That function shows its own warning, so a refusal simply returns here.
            if (doc.IsEmpty() || !DocumentoAutorizzato()) return;
            Movimento->EliminaDettaglio(doc);
        });
    });
    connect(ripristina, &QPushButton::clicked, this, [this] {
        ui::Guarded([this] { Movimento->Table3->Cancel(); });
        Registro->setCurrentIndex(Registro->currentIndex());
        // The cancel may have brought back another document type, and the names of the three
        // amounts depend on it.
        AggiornaDidascalie();
    });
    connect(dettagli, &QPushButton::clicked, this, [this] { ui::Guarded([this] { DettagliClick(); }); });

    // The document data of a loaded registration are corrected by typing too; a line without
    // them gets its row.
    const auto documento = [this] { return Movimento->ModificaDocumento(); };
    // The fields are found as children of the page, nested ones such as the "Nr.Reg./Mese" pair
    // included, so these loops have to stay below the last field made. One created later would not
    // put the document row in edit when typed into.
    for (ui::DBEdit *edit : page->findChildren<ui::DBEdit *>())
        edit->SetStartEdit(documento);
    for (ui::DBCheckBox *box : page->findChildren<ui::DBCheckBox *>())
        box->SetStartEdit(documento);
    TipoDoc->SetStartEdit(documento);
    Agente->SetAutoEdit(true);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(ui::Group(QStringLiteral(" Dati Identificativi "), identificativi, page));
    left->addWidget(ui::Group(QStringLiteral(" Altri Dati "), altri, page));
    columns->addLayout(left, 1);
    columns->addWidget(ui::Group(QStringLiteral(" Dati Contabili "), contabili, page), 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(columns);
    layout->addLayout(ui::ButtonRow({cancella, ripristina, dettagli}));
    return page;
}

// The returned row has no parent yet; it gets one when BuildUi adds it to the window's layout. The
// buttons themselves belong to the window from the start.
QLayout *TFPrimanota::BuildButtons()
{
    auto *row = new QHBoxLayout;
    auto nav = [this, row](const QString &hint, QStyle::StandardPixmap icon, Verso verso) {
        auto *button = new QToolButton(this);
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(hint);
        // A click on a button that takes no focus leaves it in the grid. The grid gets no
        // FocusOut, so eventFilter neither posts nor drops the line being typed, and
        // ConfermaVariazioni can still find it as a pending change. "Elimina" below is set up
        // alike.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, verso] { Naviga(verso); });
        row->addWidget(button);
    };
    nav(QStringLiteral("Primo"), QStyle::SP_MediaSkipBackward, Verso::Primo);
    nav(QStringLiteral("Precedente"), QStyle::SP_MediaSeekBackward, Verso::Precedente);
    nav(QStringLiteral("Successivo"), QStyle::SP_MediaSeekForward, Verso::Successivo);
    nav(QStringLiteral("Ultimo"), QStyle::SP_MediaSkipForward, Verso::Ultimo);
    nav(QStringLiteral("Inserisci"), QStyle::SP_FileDialogNewFolder, Verso::Inserisci);
    auto *elimina = new QToolButton(this);
    elimina->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    elimina->setToolTip(QStringLiteral("Elimina"));
    elimina->setFocusPolicy(Qt::NoFocus);
    connect(elimina, &QToolButton::clicked, this, &TFPrimanota::Elimina);
    row->addWidget(elimina);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);
    row->addWidget(ProgressBar1, 1);
    Button1 = new QPushButton(QStringLiteral("&Registra"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Modelli = new QPushButton(QStringLiteral("&Modelli"), this);
    Trova = new QPushButton(QStringLiteral("Trova"), this);
    Indietro = new QPushButton(QStringLiteral("&Indietro"), this);
    Avanti = new QPushButton(QStringLiteral("A&vanti"), this);
    Button5 = new QPushButton(QStringLiteral("&Esci"), this);
    for (QPushButton *button : {Button1, Button2, Modelli, Trova, Indietro, Avanti, Button5})
        row->addWidget(button);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &TFPrimanota::Button2Click);
    connect(Indietro, &QPushButton::clicked, this, [this] { CambiaPagina(-1); });
    connect(Avanti, &QPushButton::clicked, this, [this] { CambiaPagina(1); });
    connect(Button5, &QPushButton::clicked, this, &QWidget::close);
    connect(Modelli, &QPushButton::clicked, this, [this] { ApriModelli(*this); });
    connect(Trova, &QPushButton::clicked, this, [this] { ApriRicerca(*this); });
    return row;
}

// The steps depend on each other: Movimento brings the tables, the date fields get their masks
// before Crea, BuildUi binds the controls, and the signals are connected last because their
// handlers use those controls.
TFPrimanota::TFPrimanota(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // Closing destroys the window, so nobody has to delete it. Qt does this with a deferred
    // delete: a method here that calls close() may still run to its end, but a pointer kept
    // elsewhere does not outlive the close for long.
    setAttribute(Qt::WA_DeleteOnClose);
    Movimento = new Primanota(*Dati, this);
    for (const char *name : {"DataReg", "DataRif", "DataTx"})
        Movimento->Table1->AddField(QLatin1String(name)).SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    Movimento->Crea();
    // One search window serves both ContoEllipsis and PartitaEllipsis for as long as the journal
    // lives. It keeps its state between uses, so each of them sets MastroScelto before opening it.
    m_ricerca = new TRSot(this);
    BuildUi();
    connect(Movimento, &Primanota::SaldoCalcolato, this, &TFPrimanota::CalcolaSaldo);
    Movimento->Avanzamento = [this](int fatte, int totale) {
        // Loading ends with (0, 0), and a QProgressBar whose minimum and maximum are both 0 shows
        // a busy animation. Raising the maximum to 1 gives an empty bar: (0, 0) becomes 0 of 1,
        // while (3, 10) stays 3 of 10.
        ProgressBar1->setMaximum(std::max(totale, 1));
        ProgressBar1->setValue(fatte);
    };
    // ApplicaLayout runs directly inside the header's notification here, which is why it queues
    // PreparaDocumento instead of calling it.
    connect(Movimento->Table1, &db::Dataset::RowChanged, this, [this] { ApplicaLayout(); });
    connect(Movimento->Table2, &db::Dataset::CurrentChanged, this, [this] {
        const QString fonte = Movimento->Table2->IsEmpty()
                                  ? QString()
                                  : Movimento->Table2->FieldByName(QStringLiteral("Fonte")).AsString();
        // The indexes follow the order in which BuildDocumentPage fills Registro. A line with any
        // other source, or no line at all, leaves the subject kind as it was; the captions are
        // refreshed in either case.
        if (fonte == QLatin1String("Clienti"))
            Registro->setCurrentIndex(0);
        else if (fonte == QLatin1String("Fornitori"))
            Registro->setCurrentIndex(1);
        AggiornaDidascalie();
    });
    TabProvvigioni->setVisible(app::SettingYes(QStringLiteral("GestioneProvvigioni")));
    // Crea ran before the signals were connected, so the layout and the balance of the
    // registration it left are shown by hand this once.
    ApplicaLayout();
    CalcolaSaldo();
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFPrimanota::~TFPrimanota() = default;

// Reads the registration at the first show only; hiding and showing the window again must not
// throw away what was typed. The flag is set before reading, so a show event arriving meanwhile
// does not start a second load. With MovimentoCorrente at 0 nothing is read, and what was prepared
// in the work tables before the show stays.
void TFPrimanota::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_caricato) return;
    m_caricato = true;
    if (Movimento->MovimentoCorrente > 0) RiprendiMovimento();
}

// The close is always accepted: a failure to drop the work tables is shown but does not keep the
// window open. An owner that is a ledger or due-dates window is then told that the journal is
// finished; for any other owner, or none, qobject_cast gives null and the step is skipped.
void TFPrimanota::closeEvent(QCloseEvent *event)
{
    try {
        Movimento->EliminaTabelle();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
    if (auto *partitari = qobject_cast<TFPartitari *>(parentWidget())) partitari->RitornoDalGiornale();
    if (auto *scadenze = qobject_cast<TRScadenze *>(parentWidget())) scadenze->RitornoDalGiornale();
    event->accept();
}

void TFPrimanota::RiprendiMovimento()
{
    try {
        // The cursor object ends with the try block, so it is gone before a handler shows its
        // message. The other methods that wait on Movimento keep it inside their try blocks for
        // the same effect.
        ui::BusyCursor busy;
        Movimento->RiprendiMovimento();
        ApplicaLayout();
    } catch (const std::exception &) {
        ui::MessageDlg(testi::ErroreLettura, ui::DialogType::Information, ui::mbOk);
        // After a failed reading the work tables may not hold a whole registration, so the window
        // closes and cannot store them. The caller gets no sign of it.
        close();
    }
}

// Only shows the balance; Movimento->CalcolaSaldo computes it and its signal leads here. The
// figure is credit minus debit, so credits of 100 against debits of 120 give -20, in maroon, while
// a balanced entry shows zero in black.
void TFPrimanota::CalcolaSaldo()
{
    const Money saldo = Movimento->SaldoMovimento;
    Saldo->setText(FormatFloat(app::CurrentSession().formats.display, saldo.ToDouble()));
    Saldo->setStyleSheet(saldo < Money() ? QStringLiteral("color: maroon") : QStringLiteral("color: black"));
}

// Messages appear in the order of the list. For a warning each gets a warning box. For an error
// all but the last are plain error boxes and the last, the cause, goes to ui::ShowError: with
// three messages the loop shows 0 and 1, then ShowError takes 2. An empty list shows nothing in
// either case.
void TFPrimanota::MostraErrore(const bookkeeping::PrimanotaError &error)
{
    const QStringList &messages = error.Messages();
    if (error.Warning()) {
        for (const QString &message : messages)
            ui::MessageDlg(message, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    for (int i = 0; i + 1 < messages.size(); ++i)
        ui::MessageDlg(messages.at(i), ui::DialogType::Error, ui::mbOk);
    if (!messages.isEmpty()) ui::ShowError(db::Error(messages.last()));
}

// Returns true only when the registration was stored. ConfermaVariazioni passes this on, so a
// refused registration also stops the navigation that asked for it. A db::Abort counts as not
// stored and gives no message.
bool TFPrimanota::Button1Click()
{
    bool registrato = false;
    bool rifiutato = false;
    try {
        ui::BusyCursor busy;
        Movimento->Registra();
        registrato = true;
    } catch (const bookkeeping::PrimanotaError &error) {
        if (!Movimento->Table2->IsEmpty()) PageControl1->setCurrentWidget(TabMovimenti);
        MostraErrore(error);
        rifiutato = true;
    } catch (const db::Abort &) {
    }
    // Writing back moves the bar too, but only loading ends by emptying it, so it is put back
    // here, also after a failure halfway.
    ProgressBar1->setValue(0);
    ApplicaLayout();
    // Has to follow ApplicaLayout, which for a registration with a lines page ends by bringing
    // that page to the front and would undo the move to a refused commission.
    if (rifiutato) TornaAlRifiuto();
    // A payment handed over by another window is done only once it is stored: after a failure
    // the window stays, with what was typed.
    if (registrato && ChiudiDopoRegistrazione) close();
    return registrato;
}

void TFPrimanota::TornaAlRifiuto()
{
    // The messages are gone: the journal is the window the user goes on typing in.
    if (!isVisible()) return;
    raise();
    activateWindow();
    // A refused commission comes before a refused line, provided the commissions page is shown;
    // otherwise the search goes on with the lines.
    if (Movimento->ProvvigioneRifiutata &&
        PageControl1->isTabVisible(PageControl1->indexOf(TabProvvigioni))) {
        PageControl1->setCurrentWidget(TabProvvigioni);
        const int row = std::max(Movimento->Table4->CurrentRow(), 0);
        DBGrid2->setFocus(Qt::OtherFocusReason);
        DBGrid2->setCurrentIndex(DBGrid2->model()->index(row, 0));
        return;
    }
    // A new invoice or cash entry has no lines page, so the user simply stays on the document page
    // that ApplicaLayout chose.
    if (!PageControl1->isTabVisible(PageControl1->indexOf(TabMovimenti))) return;
    PageControl1->setCurrentWidget(TabMovimenti);
    // A refused line gives its own row, for example 2 for the third visible line. With -1 the
    // current row is taken, and a current row below 0 becomes the first.
    const int row = Movimento->RigaRifiutata >= 0 ? Movimento->RigaRifiutata
                                                  : std::max(Movimento->Table2->CurrentRow(), 0);
    // This focus reason does not set off eventFilter's own move to the first column, which is
    // meant for Tab and Shift+Tab. The cell is chosen explicitly on the next line: "Conto", where
    // a missing ledger is entered.
    DBGrid1->setFocus(Qt::OtherFocusReason);
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(row, 0));
}

// Gives up what was typed without asking; a caller that has to ask first goes through
// ConfermaVariazioni. MovimentoCorrente decides what is read afterwards, so giving up a new
// registration (0) brings up the most recent stored one.
void TFPrimanota::Button2Click()
{
    ui::Guarded([this] { Movimento->Riavvia(); });
    RiprendiMovimento();
}

// True means the caller may go on: nothing was pending, the changes were discarded, or they were
// stored. Cancel and a registration that could not be stored give false. `scartate` may be null
// and is written only when the user answers No, so the caller has to start it at false.
bool TFPrimanota::ConfermaVariazioni(bool *scartate)
{
    if (!Movimento->ModifichePendenti()) return true;
    const int answer =
        ui::MessageDlg(QStringLiteral("Confermo variazioni effettuate per il protocollo corrente?"),
                       ui::DialogType::Warning, ui::mbYesNoCancel);
    if (answer == ui::mrCancel) return false;
    if (answer == ui::mrNo) {
        Button2Click();
        if (scartate) *scartate = true;
        return true;
    }
    return Button1Click();
}

void TFPrimanota::Naviga(Verso verso)
{
    // Has to be read before the question, because both discarding and storing can change
    // MovimentoCorrente. Say the last protocol is 120 and a new entry is discarded on
    // "Precedente": the discard already shows 120, and going back from there would give 119.
    // DaNuovoMovimento puts the position after the last one again, so the clerk gets 120.
    const bool nuova = Movimento->MovimentoCorrente <= 0;
    bool scartate = false;
    if (!ConfermaVariazioni(&scartate)) return;
    // Discarding shows the most recent registration; the clerk left a new one, after the last.
    if (nuova && scartate) Movimento->DaNuovoMovimento();
    try {
        ui::BusyCursor busy;
        Movimento->Naviga(verso);
    } catch (const std::exception &) {
        ui::MessageDlg(testi::ErroreLettura, ui::DialogType::Information, ui::mbOk);
        close();
        return;
    }
    if (verso == Verso::Inserisci) {
        PageControl1->setCurrentWidget(TabMovimenti);
        printing::EntraInData(DataReg);
    }
    ApplicaLayout();
}

void TFPrimanota::Elimina()
{
    if (ui::MessageDlg(QStringLiteral("Eliminare il record?"), ui::DialogType::Confirmation,
                       ui::mbOkCancel) != ui::mrOk)
        return;
    try {
        ui::BusyCursor busy;
        // Owned by the main window it goes on to the registration that followed; otherwise to the
        // most recent one.
        Movimento->EliminaMovimento(parentWidget() == nullptr || parentWidget()->inherits("TMain"));
    } catch (const bookkeeping::PrimanotaError &error) {
        // PrimanotaError is itself a std::exception, so its handler has to come first. A refused
        // or failed deletion is explained and the window stays; any other failure ends in the
        // second handler, which closes it.
        MostraErrore(error);
    } catch (const std::exception &) {
        ui::MessageDlg(testi::ErroreLettura, ui::DialogType::Information, ui::mbOk);
        close();
        return;
    }
    ApplicaLayout();
}

void TFPrimanota::ContoEllipsis()
{
    ui::Guarded([this] {
        db::Table &lines = *Movimento->Table2;
        // MastroScelto works both ways: it hands the line's ledger to the search, 0 when there is
        // no line, and brings back the ledger chosen. A value of 0 or less afterwards leaves the
        // line untouched.
        m_ricerca->MastroScelto =
            lines.IsEmpty() ? 0 : lines.FieldByName(QStringLiteral("COD_MAS")).AsInteger();
        ui::ShowModal(m_ricerca);
        if (m_ricerca->MastroScelto > 0) {
            // A line already being typed takes the account together with what it holds. Only a
            // table at rest has to be opened for writing, with a first line when it is empty.
            if (lines.State() == db::DataSetState::Browse) {
                if (lines.IsEmpty())
                    lines.Append();
                else
                    lines.Edit();
            }
            lines.FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(m_ricerca->MastroScelto);
            lines.FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(m_ricerca->SottocontoScelto);
            // With its ledger set the line can be posted at once, as PostaRiga would do on leaving
            // the column.
            lines.Post();
        }
    });
    // Typing goes on in "Descrizione", whether an account was chosen or not.
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(DBGrid1->currentIndex().row(), 2));
    DBGrid1->setFocus();
}

void TFPrimanota::PartitaEllipsis()
{
    ui::Guarded([this] {
        // A due date's sub-account is looked up under one fixed ledger, taken from the settings,
        // so the ledger box is locked while the search is open.
        m_ricerca->MastroScelto = app::SettingInteger(QStringLiteral("Conto_Corrente"));
        m_ricerca->Mastro->setEnabled(false);
        ui::ShowModal(m_ricerca);
        // The search window is shared, and ContoEllipsis needs the ledger box free again.
        m_ricerca->Mastro->setEnabled(true);
        if (m_ricerca->MastroScelto <= 0) return;
        db::Table &due = *Movimento->Table5;
        if (due.IsEmpty()) return;
        if (due.State() == db::DataSetState::Browse) due.Edit();
        // The button stands in the "Partita" column, but the field written is Conto, the same one
        // that Delete clears in eventFilter. The row is left in edit, not posted.
        due.FieldByName(QStringLiteral("Conto")).SetAsInteger(m_ricerca->SottocontoScelto);
    });
}

// Does nothing for a line at rest or one without a ledger, so it can be called at every change of
// column or focus: a new line with COD_MAS still 0 just stays open for typing. The balance is
// computed again only when the post succeeded.
void TFPrimanota::PostaRiga()
{
    db::Table &lines = *Movimento->Table2;
    if (!lines.Active() || lines.State() == db::DataSetState::Browse) return;
    if (lines.FieldByName(QStringLiteral("COD_MAS")).AsInteger() <= 0) return;
    if (ui::Guarded([&lines] { lines.Post(); })) Movimento->CalcolaSaldo();
}

// What the sign column leads to depends on the kind: the document page for documents and invoices,
// the choice of open due dates for payments and cash entries, nothing for the rest. Both the
// column's button and Enter in it, through eventFilter, arrive here.
void TFPrimanota::SegnoEllipsis()
{
    switch (Movimento->Posizione()) {
    case bookkeeping::Documento:
    case bookkeeping::Fattura:
        PageControl1->setCurrentWidget(TabDocumento);
        break;
    case bookkeeping::Pagamento:
    case bookkeeping::RegCassa:
        SaldaScadenze();
        break;
    default:
        break;
    }
}

void TFPrimanota::SaldaScadenze()
{
    db::Table &lines = *Movimento->Table2;
    if (lines.IsEmpty()) return;
    ui::Guarded([this, &lines] {
        // Declared outside the inner block so that the busy cursor covers only the reading of the
        // due dates and is gone when the dialog opens. The dialog has to live until
        // Movimento->SaldaScadenze has used its list of choices. Though the window is its parent,
        // the unique_ptr destroys it first, and Qt then takes it off the parent's list.
        std::unique_ptr<TScadView> picker;
        {
            ui::BusyCursor busy;
            picker = std::make_unique<TScadView>(
                Movimento->ScadenzeConto(lines.FieldByName(QStringLiteral("COD_MAS")).AsInteger(),
                                         lines.FieldByName(QStringLiteral("COD_SUB")).AsInteger()),
                this);
        }
        picker->setWindowTitle(QStringLiteral("Scadenze di ") +
                               lines.FieldByName(QStringLiteral("Partita")).AsString());
        ui::ShowModal(picker.get());
        // With nothing chosen the line stays as it is; otherwise Movimento turns it into the
        // payment lines.
        if (picker->ScadenzeScelte <= 0) return;
        ui::BusyCursor busy;
        Movimento->SaldaScadenze(picker->Scelte, picker->BilancioAutomatico);
    });
}

// Fits the window to the registration now in the work tables and may be called any number of
// times. The window passes between a new document and other registrations, so whatever one branch
// hides or locks the other has to show or unlock again.
void TFPrimanota::ApplicaLayout()
{
    if (Movimento == nullptr || PageControl1 == nullptr) return;
    const int posizione = Movimento->Posizione();
    const bool provvigioni = app::SettingYes(QStringLiteral("GestioneProvvigioni"));
    auto show = [this](QWidget *page, bool on) {
        PageControl1->setTabVisible(PageControl1->indexOf(page), on);
    };
    if (Movimento->NuovoDocumento()) {
        // Not inside the header's own change notification: once it is over.
        QMetaObject::invokeMethod(
            this, [this] { ui::Guarded([this] { Movimento->PreparaDocumento(); }); }, Qt::QueuedConnection);
        show(TabMovimenti, false);
        show(TabDocumento, true);
        show(TabProvvigioni, false);
        show(TabScadenze, false);
        // Chosen after the tabs are shown and hidden, because hiding the current tab makes the tab
        // widget pick another by itself.
        PageControl1->setCurrentWidget(TabDocumento);
        DBGrid4->setVisible(true);
        // "Totale Documento" takes the place of the two amounts a new invoice does not have.
        m_contabili->setRowVisible(BaseProvvigionale, false);
        m_contabili->setRowVisible(Contrassegno, false);
        Registro->setEnabled(true);
        RagioneSociale->setEnabled(true);
        return;
    }
    // A generic entry (0) gets the lines alone. A document or a stored invoice adds the document
    // and due-dates pages. A payment or a stored cash entry adds neither. The commissions page
    // comes with all four of these kinds, if the setting turns it on.
    show(TabMovimenti, true);
    show(TabDocumento, posizione == bookkeeping::Documento || posizione == bookkeeping::Fattura);
    show(TabScadenze, posizione == bookkeeping::Documento || posizione == bookkeeping::Fattura);
    show(TabProvvigioni, provvigioni && posizione >= bookkeeping::Documento);
    DBGrid2->SetEditable(posizione != bookkeeping::Pagamento);
    // A read-only commission keeps its agent: no button to change it. The columns are set again
    // only when a button comes or goes, since that puts the grid back on its first column.
    if (const bool agente = posizione != bookkeeping::Pagamento; agente != m_pulsanteAgente) {
        // The flag records which columns the grid has now, so it must change together with them;
        // BuildUi starts the commissions with the button and the lines without it.
        m_pulsanteAgente = agente;
        ColonneProvvigioni(DBGrid2, agente);
    }
    if (const bool segno = posizione == bookkeeping::Documento || posizione == bookkeeping::Fattura;
        segno != m_pulsanteSegno) {
        // Without the button the sign column still answers Enter, so on a payment the due dates
        // can be chosen from there.
        m_pulsanteSegno = segno;
        ColonneRighe(DBGrid1, segno);
    }
    Avanti->setEnabled(posizione > bookkeeping::Generico);
    Indietro->setEnabled(posizione > bookkeeping::Generico);
    DBGrid4->setVisible(false);
    m_contabili->setRowVisible(BaseProvvigionale, true);
    m_contabili->setRowVisible(Contrassegno, true);
    // The plain words stand until AggiornaDidascalie runs again, after a change of line, document
    // type or subject kind.
    LabelImponibile->setText(QStringLiteral("Imponibile"));
    LabelIva->setText(QStringLiteral("Iva"));
    LabelAltri->setText(QStringLiteral("Altri Importi"));
    // Here the subject is that of the current line and is not chosen by hand: the constructor's
    // handler on Table2 sets Registro from the line's source, which also works while the box is
    // disabled.
    Registro->setEnabled(false);
    RagioneSociale->setEnabled(false);
    // Ends on the lines page each time, also when a change in the header caused the call, so a
    // caller that wants another page has to choose it afterwards.
    PageControl1->setCurrentWidget(TabMovimenti);
}

void TFPrimanota::AggiornaDidascalie()
{
    // BuildDocumentPage connects the document type before it makes the labels, so a call may find
    // them still missing.
    if (LabelImponibile == nullptr) return;
    try {
        // The document row's type counts first; the combo's text serves only while there is no row
        // to read.
        const QString tipo = Movimento->Table3->Active() && !Movimento->Table3->IsEmpty()
                                 ? Movimento->Table3->FieldByName(QStringLiteral("TipoDoc")).AsString()
                                 : TipoDoc->currentText();
        const QStringList captions = Movimento->DidascalieImporti(tipo);
        // value() gives an empty text where the list is too short, so a missing caption is no
        // error. The catch below matters because this runs from signal handlers, and Qt does not
        // carry exceptions through them.
        LabelImponibile->setText(captions.value(0));
        LabelIva->setText(captions.value(1));
        LabelAltri->setText(captions.value(2));
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFPrimanota::CambiaPagina(int step)
{
    const int count = PageControl1->count();
    for (int i = PageControl1->currentIndex() + step; i >= 0 && i < count; i += step)
        if (PageControl1->isTabVisible(i)) {
            PageControl1->setCurrentIndex(i);
            return;
        }
}

void TFPrimanota::TogglePostIt()
{
    // isVisible is also false when the memo's page is not in front, so this has to run with the
    // due-dates page showing.
    const bool open = !PostIt->isVisible();
    PostIt->setVisible(open);
    PostIt->setEnabled(open);
    if (open) PostIt->setFocus();
}

namespace bookkeeping {

// Opens the journal on a payment prepared by another window and returns it. The window closes by
// itself once the payment is stored and then deletes itself, so the caller does not own it.
TFPrimanota *ApriPagamento(QWidget *owner, const PianoPagamento &piano)
{
    // Until it is filled the window stays hidden; a failure leaves it so, owned by `owner`.
    auto *journal = new TFPrimanota(owner);
    journal->ChiudiDopoRegistrazione = true;
    ApplicaPagamento(*Dati, *journal->Movimento, piano);
    // The plan is filled in after the constructor has drawn the empty registration, so balance and
    // layout are brought up to date before the window appears.
    journal->CalcolaSaldo();
    journal->ApplicaLayout();
    journal->show();
    return journal;
}

TFPrimanota *ApriRegistrazione(QWidget *owner, int generale)
{
    auto *journal = new TFPrimanota(owner);
    // The number has to be set before show(), since the first show event is what reads the
    // registration. With 0 the window stays on the new, empty one.
    journal->Movimento->MovimentoCorrente = generale;
    journal->show();
    return journal;
}

} // namespace bookkeeping
