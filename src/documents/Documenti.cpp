/*
 * Builds and runs the document entry window, whose fields are bound to the header and line tables
 * of a working copy. The constructor opens the tables before the widgets that bind to them; the
 * first show then starts a header, applies the model and, for a registered document, reloads it.
 * InitModello turns a model code into settings that ApplicaAspetto spreads over the widgets, and
 * ModelloScelto and Riavvio go through it again. SerieprimaDocumento tells a new document (0) from
 * a registered one, and CalcoloAttivo is held off while lines change in bulk. Closing keeps or
 * drops the copy, and the end of the file registers the form's commands.
 */
#include "documents/Documenti.h"
#include "documents/ApertureEsplora.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/SaldoDocumento.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/DocumentForms.h"
#include "documents/Modelli.h"
#include "documents/Modello.h"
#include "documents/MovGio.h"
#include "documents/Richiamo.h"
#include "documents/Tabelle.h"
#include "platform/core/OraDelGiorno.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

// The form created last, or null. The constructor sets it and the destructor clears it only when
// it still points to the form being destroyed, so closing an older form does not lose the newer
// one.
TFDocumenti *FDocumenti = nullptr;

namespace {

using documents::Copia;

const QString kCambiaCausale = QStringLiteral(
    "Vuoi modificare la causale di magazzino della distinta articoli, adeguandola così al modello scelto?");
const QString kImpostaMagazzino =
    QStringLiteral("Vuoi impostare il magazzino di riferimento del documento in base al record corrente?");

// Reads a yes/no preference from the current record. A table that is missing, closed or empty, or
// a column that does not exist, reads as no, so callers need no test of their own.
bool PreferitiSi(const char *column)
{
    db::Table *preferiti = Dati->Preferiti;
    if (!preferiti || !preferiti->Active() || preferiti->IsEmpty()) return false;
    const db::Field *field = preferiti->FindField(QLatin1String(column));
    return field && field->AsBoolean();
}

// Same guards as PreferitiSi, with a null value as the fallback: it becomes an empty text through
// toString and an empty field through SetValue.
QVariant PreferitiValore(const char *column)
{
    db::Table *preferiti = Dati->Preferiti;
    if (!preferiti || !preferiti->Active() || preferiti->IsEmpty()) return {};
    const db::Field *field = preferiti->FindField(QLatin1String(column));
    return field ? field->Value() : QVariant();
}

// The owners are forms of the shell and of later subsystems, known here by their class names.
bool IsA(const QWidget *owner, const char *className)
{
    // Climbs the inheritance chain, so a class derived from the wanted one matches too. The
    // namespace is cut off before comparing: a class called shell::TMain would match "TMain".
    for (const QMetaObject *meta = owner->metaObject(); meta != nullptr; meta = meta->superClass()) {
        const QByteArray name(meta->className());
        const qsizetype scope = name.lastIndexOf("::");
        if ((scope < 0 ? name : name.mid(scope + 2)) == className) return true;
    }
    return false;
}

// The constructor stores this answer once, and it later decides the caption, the menu, whether an
// explorer line is added and what closing does. A missing or unrecognised owner counts as Altro.
TFDocumenti::Proprietario TipoDi(const QWidget *owner)
{
    using P = TFDocumenti::Proprietario;
    if (owner == nullptr) return P::Altro;
    if (IsA(owner, "TMain")) return P::Principale;
    if (IsA(owner, "TFEsplora")) return P::Esplora;
    if (IsA(owner, "TFPrimanota")) return P::Primanota;
    if (IsA(owner, "TRicDoc") || IsA(owner, "TRicMag")) return P::Ricerca;
    return P::Altro;
}

ui::DBEdit *Edit(db::Table *table, const char *column, QWidget *parent, int width = 0)
{
    auto *edit = new ui::DBEdit(table, QLatin1String(column), parent);
    // Sets a maximum, not a fixed width, so a narrow form can still shrink the field; 0 leaves the
    // layout free.
    if (width > 0) edit->setMaximumWidth(width);
    return edit;
}

// Keeps a bound edit read-only: the binding would open it whenever the header is being edited.
class SempreSoloLettura : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = static_cast<QLineEdit *>(watched);
        // Setting the edit read-only again raises the same event once more, but by then it is
        // read-only and the test stops the recursion. The cast requires that the filter be
        // installed on line edits and nothing else.
        if (event->type() == QEvent::ReadOnlyChange && !edit->isReadOnly()) edit->setReadOnly(true);
        return false;
    }
};

ui::DBEdit *SoloLettura(ui::DBEdit *edit)
{
    // The filter is a child of the edit it watches and is destroyed with it.
    edit->installEventFilter(new SempreSoloLettura(edit));
    edit->setReadOnly(true);
    return edit;
}

// "Causale del trasporto": any text, or one of the usual reasons picked from the list.
QComboBox *CausaleTrasporto(db::Table *table, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    // Without this, pressing Enter on free text would add that text to the list of usual reasons.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems({QStringLiteral("Conto lavorazione"), QStringLiteral("Conto visione"),
                     QStringLiteral("Installazione"), QStringLiteral("Reso merci"),
                     QStringLiteral("Riparazione"), QStringLiteral("Sostituzione"),
                     QStringLiteral("Trasferimento merci"), QStringLiteral("Vendita")});
    // The field's own edit types and shows the text; the list only proposes.
    combo->setLineEdit(Edit(table, "CausaleTrasporto", combo));
    // Filling an empty combo selects its first entry, which would display a reason the record does
    // not contain.
    combo->setCurrentIndex(-1);
    // The activated signal comes from the user's choice and not from code that moves the index, so
    // showing a record does not write to it.
    QObject::connect(combo, &QComboBox::activated, combo, [table, combo](int index) {
        if (index < 0) return;
        ui::Guarded([&] {
            // Opens the record for editing only from Browse; a header already being edited or
            // inserted keeps its state and its other changes.
            if (table->State() == db::DataSetState::Browse) table->Edit();
            table->FieldByName(QStringLiteral("CausaleTrasporto")).SetAsString(combo->itemText(index));
        });
    });
    return combo;
}

} // namespace

// --- Layout -------------------------------------------------------------------------------------

void TFDocumenti::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Documenti"));
    // Qt::Window makes this a window of its own even though it has a parent widget, which would
    // otherwise embed it.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    // The form deletes itself once its close is accepted, so it has to be created with new, as
    // RegisterDocumentForms does.
    setAttribute(Qt::WA_DeleteOnClose);
    db::Table *t = Intestazione();

    auto *top = new QGridLayout;
    ComboModello = new ui::DBLookupCombo(this);
    ComboModello->SetField(t, QStringLiteral("Documento"));
    ComboModello->SetList(Dati->Modelli, QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"));
    ComboModello->setMinimumWidth(200);
    // The call is queued because ModelloScelto can open a question box and rearrange the form; it
    // therefore starts after the combo has finished handling the click.
    connect(ComboModello, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        QMetaObject::invokeMethod(
            this, [this] { ui::Guarded([this] { ModelloScelto(); }); }, Qt::QueuedConnection);
    });
    EditData = Edit(t, "Data", this, 100);
    EditNumero = Edit(t, "Numero", this, 80);
    ComboSerie = new ui::DBComboBox(this);
    ComboSerie->SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                          QStringLiteral("E"), QStringLiteral("Z")});
    ComboSerie->SetField(t, QStringLiteral("Serie"));
    ComboDivisa = new ui::DBLookupCombo(this);
    ComboDivisa->SetField(t, QStringLiteral("Divisa"));
    ComboDivisa->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DIV"));
    EditDataRiferimento = Edit(t, "DataRiferimento", this, 100);
    ui::AddLabelled(top, 0, 0, QStringLiteral("&Documento"), ComboModello);
    ui::AddLabelled(top, 0, 2, QStringLiteral("Data"), EditData);
    ui::AddLabelled(top, 0, 4, QStringLiteral("Numero"), EditNumero);
    LabelSerie = ui::AddLabelled(top, 0, 6, QStringLiteral("Serie"), ComboSerie);
    ui::AddLabelled(top, 1, 0, QStringLiteral("Divisa"), ComboDivisa);
    ui::AddLabelled(top, 1, 2, QStringLiteral("Data Valuta"), EditDataRiferimento);
    CheckArrotonda = new QCheckBox(QStringLiteral("Arrotonda importi calcolati"), this);
    // Never placed in a layout: the box serves as a holder for the model's choice, which
    // ApplicaAspetto writes into it.
    CheckArrotonda->setVisible(false);
    CheckIvaCompresa = new QCheckBox(QStringLiteral("Prezzi iva compresa"), this);
    CheckAvvisi = new QCheckBox(QStringLiteral("Attiva segnalazioni visive"), this);
    CheckRipetizione = new QCheckBox(QStringLiteral("Cerca ripetizione articolo"), this);
    auto *checks = new QHBoxLayout;
    for (QCheckBox *box : {CheckIvaCompresa, CheckAvvisi, CheckRipetizione})
        checks->addWidget(box);
    checks->addStretch();
    top->addLayout(checks, 2, 0, 1, 8);
    top->setColumnStretch(1, 1);

    PageControl1 = new QTabWidget(this);
    // The counters grow with the lines typed: beside the page tabs they have room to, and never
    // widen the form beyond its model's width.
    auto *contatori = new QWidget(PageControl1);
    auto *righeContatori = new QHBoxLayout(contatori);
    righeContatori->setContentsMargins(0, 0, 4, 0);
    for (const char *counter : {"Referenze", "Colli", "Confezioni"})
        righeContatori->addWidget(new QLabel(QLatin1String(counter) + QStringLiteral(": 0"), contatori));
    PageControl1->setCornerWidget(contatori, Qt::TopRightCorner);
    TabIntestazione = PaginaIntestazione();
    TabDistinta = PaginaDistinta();
    TabCoda = PaginaCoda();
    TabScadenze = PaginaScadenze();
    TabTrasporto = PaginaTrasporto();
    PageControl1->addTab(TabIntestazione, QStringLiteral("Intestazione"));
    PageControl1->addTab(TabDistinta, QStringLiteral("Distinta"));
    PageControl1->addTab(TabCoda, QStringLiteral("Coda"));
    PageControl1->addTab(TabScadenze, QStringLiteral("Scadenze"));
    PageControl1->addTab(TabTrasporto, QStringLiteral("Trasporto"));

    // "&Nominativo" and "A&gente" work from every page: on "Intestazione" their labels take the
    // keys, elsewhere these bring the page back first (typed on "Distinta", the code went into the
    // current line instead).
    for (const auto &[key, handler] : {std::pair{Qt::Key_N, &TFDocumenti::SpeedButton3Click},
                                       std::pair{Qt::Key_G, &TFDocumenti::SpeedButton4Click}}) {
        auto *comando = new QShortcut(QKeySequence(Qt::ALT | key), this);
        // The first page added is the current one, and that change happened before this connection
        // existed, so the starting state has to be set by hand. If label and shortcut were both
        // live on that page, Qt would see an ambiguous key and trigger neither normally.
        comando->setEnabled(false);
        connect(comando, &QShortcut::activated, this, handler);
        connect(PageControl1, &QTabWidget::currentChanged, comando,
                [this, comando] { comando->setEnabled(PageControl1->currentWidget() != TabIntestazione); });
    }

    PanelInferiore = PannelloInferiore();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(PanelInferiore);
    BuildMenu();
}

QWidget *TFDocumenti::PaginaIntestazione()
{
    db::Table *t = Intestazione();
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    // Gets no lookup here: ImpostaSoggetti gives it customers or suppliers once the model is
    // known. The agent's field below has a fixed list and is completed at once.
    ComboSoggetto = new ui::DBCodeField(page);
    ComboSoggetto->SetField(t, QStringLiteral("Codice"));
    ComboSoggetto->SetAutoEdit(true);
    ui::AddLabelled(grid, 0, 0, QStringLiteral("&Nominativo"), ComboSoggetto);
    // The subject's texts are shown as the subject rule copied them (a pupil's school and class
    // in "Aggiuntiva"); they change only with the subject.
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Aggiuntiva"), SoloLettura(Edit(t, "Aggiuntiva", page)));
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Indirizzo"), SoloLettura(Edit(t, "Indirizzo", page)));
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Città"), SoloLettura(Edit(t, "Citta", page)));
    // The subject's VAT number, or its tax code when it has none.
    EditPartitaIva = SoloLettura(Edit(t, "PartitaIva", page, 140));
    EditCodiceFiscale = SoloLettura(Edit(t, "CodiceFiscale", page, 140));
    // Two edits share one grid cell and one label, since one of them at a time is meant to be
    // seen; the page starts with the tax code hidden.
    auto *codiceIva = new QHBoxLayout;
    codiceIva->setContentsMargins(0, 0, 0, 0);
    codiceIva->addWidget(EditPartitaIva);
    codiceIva->addWidget(EditCodiceFiscale);
    codiceIva->addStretch();
    LabelPartitaIva = new QLabel(QStringLiteral("Partita Iva"), page);
    LabelPartitaIva->setBuddy(EditPartitaIva);
    grid->addWidget(LabelPartitaIva, 4, 0);
    grid->addLayout(codiceIva, 4, 1);
    EditCodiceFiscale->setVisible(false);

    auto *agente = new QGridLayout;
    ComboAgente = new ui::DBCodeField(page);
    ComboAgente->SetField(t, QStringLiteral("Agente"));
    ComboAgente->SetAutoEdit(true);
    ComboAgente->SetLookup(Dati->Agenti, QStringLiteral("AGENTI"), QStringLiteral("COD_CLI"),
                           QStringLiteral("NOMINATIVO"));
    ui::AddLabelled(agente, 0, 0, QStringLiteral("A&gente"), ComboAgente, 3);
    ui::AddLabelled(agente, 1, 0, QStringLiteral("Provv. 1 %"), Edit(t, "Prov1", page, 70));
    ui::AddLabelled(agente, 1, 2, QStringLiteral("Provv. 2 %"), Edit(t, "Prov2", page, 70));
    PanelAgente = ui::Group(QStringLiteral(" Agente "), agente, page);
    grid->addWidget(PanelAgente, 5, 0, 1, 2);

    auto *pagamento = new QGridLayout;
    ComboPagamento = new ui::DBLookupCombo(page);
    ComboPagamento->SetField(t, QStringLiteral("Pagamento"));
    ComboPagamento->SetList(Dati->Pagamenti, QStringLiteral("COD_PAG"), QStringLiteral("PAGAMENTO"));
    ui::AddLabelled(pagamento, 0, 0, QStringLiteral("Pagamento"), ComboPagamento);
    EditDescrizionePagamento = Edit(t, "Descrizione", page);
    LabelDescrizionePagamento =
        ui::AddLabelled(pagamento, 1, 0, QStringLiteral("Descrizione pagamento"), EditDescrizionePagamento);
    PanelPagamento = ui::Group(QStringLiteral(" Pagamento "), pagamento, page);
    grid->addWidget(PanelPagamento, 6, 0, 1, 2);
    CheckSospensione = new ui::DBCheckBox(QStringLiteral("Iva sospesa"), page);
    CheckSospensione->SetField(t, QStringLiteral("Sospensione"));
    grid->addWidget(CheckSospensione, 7, 1);
    AggiungiRicerche(grid, 8);
    grid->setRowStretch(10, 1);
    return page;
}

// Holds two alternative contents in one page, the grid of lines and the service panel. Both are
// built here, and InitPrestazione shows one and hides the other according to the model.
QWidget *TFDocumenti::PaginaDistinta()
{
    db::Table *t = Intestazione();
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    DBGrid1 = new ui::DBGrid(page);
    DBGrid1->SetDataset(Righe());
    ui::GridOptions options;
    options.editing = true;
    options.autoEdit = true;
    options.appending = true;
    options.multiSelect = true;
    DBGrid1->SetOptions(options);
    // Until a model is applied the grid shows the template's columns and titles.
    QList<ui::GridColumn> colonne;
    for (const documents::ColonnaGriglia &c : documents::ColonneModello())
        colonne.append({c.campo, c.titolo});
    // Goes through the same ColonneRighe that ApplicaAspetto uses later, so the model's columns
    // simply replace these.
    ColonneRighe(colonne);
    layout->addWidget(DBGrid1, 1);

    PanelPrestazione = new QWidget(page);
    auto *service = new QGridLayout(PanelPrestazione);
    service->setColumnStretch(1, 1);
    auto *memo = new ui::DBMemo(t, QStringLiteral("Memo"), PanelPrestazione);
    // The label is aligned to the top because the memo beside it is several lines tall and would
    // otherwise have it centred.
    service->setAlignment(ui::AddLabelled(service, 0, 0, QStringLiteral("Descrizione"), memo, 3),
                          Qt::AlignTop);
    ui::AddLabelled(service, 1, 0, QStringLiteral("Imponibile"),
                    Edit(t, "ImponibilePrestazione", PanelPrestazione, 120));
    auto *aliquota = new ui::DBLookupCombo(PanelPrestazione);
    aliquota->SetField(t, QStringLiteral("AliquotaPrestazione"));
    aliquota->SetList(Dati->Iva, QStringLiteral("COD_IVA"), QStringLiteral("DES_IVA"));
    ui::AddLabelled(service, 1, 2, QStringLiteral("Iva"), aliquota);
    ui::AddLabelled(service, 2, 0, QStringLiteral("Ns. Preventivo"), Edit(t, "Preventivo", PanelPrestazione));
    ui::AddLabelled(service, 2, 2, QStringLiteral("Vs. Affidamento"),
                    Edit(t, "Affidamento", PanelPrestazione));
    ui::AddLabelled(service, 3, 0, QStringLiteral("Numero Servizio"),
                    Edit(t, "NumeroServizio", PanelPrestazione));
    ui::AddLabelled(service, 3, 2, QStringLiteral("Data Completamento"),
                    Edit(t, "Completamento", PanelPrestazione));
    ui::AddLabelled(service, 4, 0, QStringLiteral("Annotazioni"), Edit(t, "Annotazioni", PanelPrestazione),
                    3);
    ui::AddLabelled(service, 5, 0, QStringLiteral("Riferimento documenti"),
                    Edit(t, "RiferimentoBolle", PanelPrestazione), 3);
    layout->addWidget(PanelPrestazione, 1);

    LabelDocumentiDistinta = new QLabel(QStringLiteral("Documenti in distinta"), page);
    ListDocumentiDistinta = new QListWidget(page);
    ListDocumentiDistinta->setMaximumHeight(70);
    layout->addWidget(LabelDocumentiDistinta);
    layout->addWidget(ListDocumentiDistinta);
    return page;
}

QWidget *TFDocumenti::PaginaCoda()
{
    db::Table *t = Intestazione();
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    for (int i = 0; i < 3; ++i) {
        // The arrays count from 0 and the columns from 1: index 0 binds Spesa1 and IvaSpesa1,
        // index 2 binds Spesa3 and IvaSpesa3. ApplicaAspetto uses the same index to title and hide
        // them.
        const QByteArray n = QByteArray::number(i + 1);
        EditSpesa[i] = Edit(t, QByteArray("Spesa" + n).constData(), page, 120);
        ComboIvaSpesa[i] = new ui::DBLookupCombo(page);
        ComboIvaSpesa[i]->SetField(t, QLatin1String(QByteArray("IvaSpesa" + n)));
        ComboIvaSpesa[i]->SetList(Dati->Iva, QStringLiteral("COD_IVA"), QStringLiteral("DES_IVA"));
        LabelSpesa[i] = ui::AddLabelled(grid, i, 0, QStringLiteral("Spese %1").arg(i + 1), EditSpesa[i]);
        grid->addWidget(ComboIvaSpesa[i], i, 2);
    }
    EditBonifico = Edit(t, "Bonifico", page, 120);
    LabelBonifico = ui::AddLabelled(grid, 3, 0, QStringLiteral("Bonifico"), EditBonifico);
    EditCauzioni = Edit(t, "Cauzione", page, 120);
    LabelCauzioni = ui::AddLabelled(grid, 4, 0, QStringLiteral("Cauzioni"), EditCauzioni);

    // The two commission fields sit in a widget of their own so that ApplicaAspetto can hide them
    // and their labels with one call.
    CampiProvvigione = new QWidget(page);
    auto *provvigione = new QGridLayout(CampiProvvigione);
    provvigione->setContentsMargins(0, 0, 0, 0);
    ui::AddLabelled(provvigione, 0, 0, QStringLiteral("Base Provvigione"),
                    Edit(t, "BaseProvv", CampiProvvigione, 120));
    ui::AddLabelled(provvigione, 0, 2, QStringLiteral("Provvigione"),
                    Edit(t, "Provvigione", CampiProvvigione, 120));
    grid->addWidget(CampiProvvigione, 5, 0, 1, 3);

    auto *totali = new QGridLayout;
    int row = 0;
    for (const auto &[column, label] :
         {std::pair{"Lordo", "Lordo"}, std::pair{"ScMerce", "Sconto Merce"},
          std::pair{"ScCassa", "Sconto Cassa"}, std::pair{"Imponibile", "Imponibile"},
          std::pair{"Esenti", "Esenti"}, std::pair{"Imposta", "Imposta"}, std::pair{"Totale", "Totale"}})
        ui::AddLabelled(totali, row++, 0, QLatin1String(label),
                        new ui::DBText(t, QLatin1String(column), page));
    // Spans rows 0 to 8 beside the input fields. The VAT grid below starts at row 9, so a field
    // row added past 8 would collide with it.
    grid->addWidget(ui::Group(QStringLiteral(" Totali "), totali, page), 0, 4, 9, 1);
    // The VAT summary of the document, as the totals leave it.
    GridIva = new ui::DBGrid(page);
    GridIva->SetDataset(m_tabelle->Iva);
    GridIva->SetColumns({{QStringLiteral("IdIva"), QStringLiteral("C.Iva")},
                         {QStringLiteral("Descrizione"), QStringLiteral("Aliquota Iva")},
                         {QStringLiteral("ImponibileNetto"), QStringLiteral("Imponibile")},
                         {QStringLiteral("Imposta"), QStringLiteral("Imposta")}});
    grid->addWidget(GridIva, 9, 0, 1, 5);
    grid->setRowStretch(9, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget *TFDocumenti::PaginaScadenze()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *grid = GridScadenze = new ui::DBGrid(page);
    grid->SetDataset(m_tabelle->Scad);
    grid->SetColumns({{QStringLiteral("Scadenza"), QStringLiteral("Scadenza")},
                      {QStringLiteral("Importo"), QStringLiteral("Importo")},
                      {QStringLiteral("Perc"), QStringLiteral("%")}});
    // Typed as the other grids of the form, once the terms make it editable (EffettiPagamento).
    ui::GridOptions opzioni;
    // The editing option is left at its default here, unlike in PaginaDistinta.
    opzioni.autoEdit = opzioni.appending = true;
    grid->SetOptions(opzioni);
    layout->addWidget(grid);
    return page;
}

QWidget *TFDocumenti::PaginaTrasporto()
{
    db::Table *t = Intestazione();
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *mezzo = new ui::DBComboBox(page);
    mezzo->SetItems({QStringLiteral("Destinatario"), QStringLiteral("Mittente"), QStringLiteral("Vettore")});
    mezzo->SetField(t, QStringLiteral("TrasportoMezzo"));
    // The label goes through UTF-8 because one of them, "Borderò", is not plain ASCII; the column
    // names are.
    const auto check = [t, page](const char *testo, const char *campo) {
        auto *box = new ui::DBCheckBox(QString::fromUtf8(testo), page);
        box->SetField(t, QLatin1String(campo));
        return box;
    };
    // Counts the grid rows: the last widget placed in a row advances it. A new row can be slipped
    // in without renumbering, provided exactly one of its widgets does so.
    int row = 0;
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Causale del trasporto"), CausaleTrasporto(t, page), 3);
    ui::AddLabelled(grid, row, 0, QStringLiteral("Trasporto a mezzo"), mezzo);
    ui::AddLabelled(grid, row++, 2, QStringLiteral("Aspetto esteriore dei beni"), Edit(t, "Aspetto", page));
    CheckBloccaColli = check("Blocca", "BloccaColli");
    CheckBloccaPeso = check("Blocca", "BloccaPeso");
    auto *colli = new QHBoxLayout;
    colli->addWidget(Edit(t, "Colli", page, 70));
    colli->addWidget(CheckBloccaColli);
    colli->addStretch();
    auto *peso = new QHBoxLayout;
    peso->addWidget(Edit(t, "Peso", page, 90));
    peso->addWidget(CheckBloccaPeso);
    peso->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Colli"), page), row, 0);
    grid->addLayout(colli, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Peso"), page), row, 2);
    grid->addLayout(peso, row++, 3);
    ui::AddLabelled(grid, row, 0, QStringLiteral("Inizio trasporto"), Edit(t, "InizioTrasporto", page, 100));
    ui::AddLabelled(grid, row++, 2, QStringLiteral("Ora"), Edit(t, "OraTrasporto", page, 60));

    // The carrier is a supplier: a code or the start of a name, like the subject.
    ComboVettore = new ui::DBCodeField(page);
    ComboVettore->SetField(t, QStringLiteral("Vettore"));
    ComboVettore->SetAutoEdit(true);
    ComboVettore->SetLookup(Dati->Fornitori, QStringLiteral("FORNITORI"), QStringLiteral("COD_CLI"),
                            QStringLiteral("NOMINATIVO"));
    ui::AddLabelled(grid, row, 0, QStringLiteral("Vettore"), ComboVettore);
    ui::AddLabelled(grid, row++, 2, QStringLiteral("Lettera di vettura"), Edit(t, "Vettura", page));
    ui::AddLabelled(grid, row, 0, QStringLiteral("Indirizzo vettore"), Edit(t, "IndirizzoVettore", page));
    ui::AddLabelled(grid, row++, 2, QStringLiteral("Città vettore"), Edit(t, "CittaVettore", page));

    CheckAssicurato = check("Assicurato", "Assicurato");
    CheckContrassegno = check("Contrassegno", "PagamentoContrassegno");
    grid->addWidget(CheckAssicurato, row, 0);
    grid->addWidget(Edit(t, "ImportoAssicurato", page, 120), row, 1);
    grid->addWidget(CheckContrassegno, row, 2);
    grid->addWidget(Edit(t, "Contrassegno", page, 120), row++, 3);
    auto *opzioni = new QHBoxLayout;
    for (ui::DBCheckBox *box : {check("Porto franco", "PortoFranco"), check("Borderò", "Bordero")})
        opzioni->addWidget(box);
    opzioni->addWidget(new QLabel(QStringLiteral("CMR"), page));
    opzioni->addWidget(Edit(t, "Cmr", page, 90));
    opzioni->addStretch();
    grid->addLayout(opzioni, row++, 0, 1, 4);

    auto *destinazione = new QGridLayout;
    destinazione->setColumnStretch(1, 1);
    destinazione->addWidget(check("Destinazione diversa", "DestinazioneDiversa"), 0, 0, 1, 2);
    ButtonRubrica = new QPushButton(QStringLiteral("Rubrica"), page);
    ButtonRubrica->setAutoDefault(false);
    ButtonRubrica->setVisible(false);
    destinazione->addWidget(ButtonRubrica, 0, 3);
    ui::AddLabelled(destinazione, 1, 0, QStringLiteral("Destinazione"), Edit(t, "DestinazioneMerce", page),
                    3);
    ui::AddLabelled(destinazione, 2, 0, QStringLiteral("Indirizzo"), Edit(t, "DestinazioneIndirizzo", page),
                    3);
    ui::AddLabelled(destinazione, 3, 0, QStringLiteral("CAP"), Edit(t, "DestinazioneCap", page, 70));
    ui::AddLabelled(destinazione, 3, 2, QStringLiteral("Città"), Edit(t, "DestinazioneCitta", page));
    ui::AddLabelled(destinazione, 4, 0, QStringLiteral("Prov."), Edit(t, "DestinazioneProv", page, 40));
    grid->addWidget(ui::Group(QStringLiteral(" Destinazione merce "), destinazione, page), row++, 0, 1, 4);
    // Five columns, matching the five delivery fields above. Editing is off and selection works by
    // whole rows, so a row can stand for one address.
    ListaDestinazioni = new QTableWidget(0, 5, page);
    ListaDestinazioni->setHorizontalHeaderLabels({QStringLiteral("Destinazione"), QStringLiteral("Indirizzo"),
                                                  QStringLiteral("CAP"), QStringLiteral("Città"),
                                                  QStringLiteral("Prov")});
    ListaDestinazioni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaDestinazioni->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListaDestinazioni->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaDestinazioni->setVisible(false);
    grid->addWidget(ListaDestinazioni, row++, 0, 1, 4);
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Note"), Edit(t, "Note", page), 3);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TFDocumenti::PannelloInferiore()
{
    db::Table *t = Intestazione();
    auto *panel = new QWidget(this);
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The letters after the ampersands share the Alt keys with the labels of the pages,
    // "&Nominativo" and "A&gente" among them, so a new caption must avoid those already taken.
    Button1 = new QPushButton(QStringLiteral("&Registra"), panel);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), panel);
    Button3 = new QPushButton(QStringLiteral("&Ordini"), panel);
    Button5 = new QPushButton(QStringLiteral("Docu&menti"), panel);
    Button4 = new QPushButton(QStringLiteral("&Esci"), panel);
    Button6 = new QPushButton(QStringLiteral("A&vanti"), panel);
    Button7 = new QPushButton(QStringLiteral("&Indietro"), panel);
    Button8 = new QPushButton(QStringLiteral("&Stampa"), panel);
    // Registration, printing and the recall of orders and documents come with their own parts.
    for (QPushButton *later : {Button1, Button3, Button5})
        later->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {Button1, Button2, Button3, Button5, Button4, Button6, Button7, Button8}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(Button2, &QPushButton::clicked, this, &TFDocumenti::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TFDocumenti::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TFDocumenti::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TFDocumenti::Button7Click);
    // Wrapped in ui::Guarded at the connection; Button2Click does the same inside its own body.
    connect(Button8, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button8Click(); }); });
    layout->addLayout(buttons, 0, 0, 1, 2);
    ProgressBar1 = new QProgressBar(panel);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(12);
    layout->addWidget(ProgressBar1, 1, 0, 1, 2);

    GroupSaldo = new QGroupBox(QStringLiteral(" Saldo Cliente "), panel);
    layout->addWidget(GroupSaldo, 2, 0);
    auto *totali = new QGridLayout;
    ui::AddLabelled(totali, 0, 0, QStringLiteral("Totale Documento"),
                    new ui::DBText(t, QStringLiteral("Totale"), panel));
    ui::AddLabelled(totali, 0, 2, QStringLiteral("Totale da Pagare"),
                    new ui::DBText(t, QStringLiteral("DaPagare"), panel));
    // A container for label and field together, so that a model without due dates hides the whole
    // deposit entry through one widget.
    CampiAcconto = new QWidget(panel);
    auto *acconto = new QHBoxLayout(CampiAcconto);
    acconto->setContentsMargins(0, 0, 0, 0);
    acconto->addWidget(new QLabel(QStringLiteral("Acconto"), CampiAcconto));
    acconto->addWidget(Edit(t, "Acconto", CampiAcconto, 110));
    totali->addWidget(CampiAcconto, 1, 0, 1, 2);
    // The credits this document uses, as its registration keeps them (FATTURE.UtilizzoCrediti):
    // the header's UtilizzoCrediti is the amount left to pay, which the till takes.
    ui::AddLabelled(totali, 1, 2, QStringLiteral("Utilizzo Crediti"),
                    new ui::DBText(t, QStringLiteral("Crediti"), panel));
    CheckCalcolo = new QCheckBox(QStringLiteral("Calcolo automatico (F7)"), panel);
    totali->addWidget(CheckCalcolo, 2, 0, 1, 4);
    layout->addLayout(totali, 2, 1);
    return panel;
}

void TFDocumenti::BuildMenu()
{
    PopupMenu1 = new QMenu(this);
    // One menu entry: its text, its key and the method it runs. An empty key text means no
    // shortcut and a null method leaves the entry disabled.
    struct Item {
        const char *text;
        const char *keys;
        void (TFDocumenti::*action)();
    };
    const auto add = [this](QMenu *menu, const Item &item) {
        QAction *action = menu->addAction(QString::fromUtf8(item.text));
        if (item.keys[0] != '\0') action->setShortcut(QKeySequence(QLatin1String(item.keys)));
        // The keys work without opening the menu.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // The lambda copies the item, because the arrays and temporaries it comes from are gone
        // when the command is triggered; the texts themselves are literals and remain.
        if (item.action)
            connect(action, &QAction::triggered, this,
                    [this, item] { ui::Guarded([&] { (this->*item.action)(); }); });
        else
            action->setEnabled(false); // its action comes with the part that owns it
        // Kept in a list so that Azione can find an entry again by its text.
        m_azioni << action;
    };
    const Item before[] = {{"Anagrafica Soggetti", "Ctrl+N", nullptr},
                           {"Anagrafica  Articoli", "Ctrl+A", nullptr},
                           {"Trova Articolo", "Ctrl+T", nullptr},
                           {"Info", "F12", nullptr}};
    for (const Item &item : before)
        add(PopupMenu1, item);
    QMenu *segnala = PopupMenu1->addMenu(QStringLiteral("Segnala..."));
    add(segnala, {"Ordini", "F8", nullptr});
    add(segnala, {"Impegnativi", "F9", nullptr});
    const Item after[] = {
        {"Richiama Negativi", "Ctrl+R", nullptr},
        {"Apri Distinte", "Ctrl+D", &TFDocumenti::ApriDistinte1Click},
        {"Salva Distinta", "Ctrl+S", &TFDocumenti::SalvaDistinte1Click},
        {"Documento Esente", "Ctrl+E", nullptr},
        {"Registra", "F10", nullptr},
        {"Modifica Estremi", "Ctrl+M", &TFDocumenti::ModificaEstremi1Click},
        {"Documenti Elettronici", "F4", nullptr},
        {"File di Scambio", "", nullptr},
        {"Lettore Ottico", "F5", nullptr},
        {"Storia Aggiornamenti", "F11", nullptr},
        {"Calcolo Automatico", "F7", nullptr},
        {"Imposta Listino Vendita", "F6", nullptr},
        {"Confronta", "Ctrl+C", nullptr},
        {"Mostra Pannello Inferiore", "Ctrl+P", &TFDocumenti::MostraPannelloInferiore1Click},
        {"Ricalcola Prezzi", "Ctrl+Z", nullptr},
        {"Importa", "Ctrl+I", nullptr},
        {"Richiama Scontrino", "", nullptr},
        {"Salva su File ", "Ctrl+F", nullptr},
        {"Recupera da File", "Ctrl+G", nullptr},
        {"Ricerca Adozioni", "Ctrl+L", nullptr},
        {"Stampa Scheda Cliente", "", &TFDocumenti::StampaSchedaCliente1Click},
        {"Imposta Magazzino Riferimento", "", &TFDocumenti::ImpostaMagazzinoRiferimento1Click},
        {"Stampa Lista di Carico", "", &TFDocumenti::StampaListadiCarico1Click},
        {"Ultimo Prezzo Praticato", "Ctrl+U", nullptr},
        {"Calcolo Redditività Movimento", "Ctrl+B", nullptr},
        {"Adegua Quantità Confezione", "", nullptr},
        {"Verifica Riferimenti", "", &TFDocumenti::VerificaRiferimenti1Click},
        {"Movimenti del Giorno", "F1", &TFDocumenti::MovimentiDelGiorno1Click},
        {"Importa Giacenze", "", nullptr}};
    for (const Item &item : after)
        add(PopupMenu1, item);
    // Visibility depends on the owner, the settings and the current model, so it is worked out
    // afresh each time the menu is about to open.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TFDocumenti::AggiornaMenu);
}

QAction *TFDocumenti::Azione(const QString &testo) const
{
    // The visible text is the key, compared exactly. AggiornaMenu uses the result without testing
    // for null, so an entry renamed in BuildMenu has to be renamed there as well.
    for (QAction *action : m_azioni)
        if (action->text() == testo) return action;
    return nullptr;
}

void TFDocumenti::AggiornaMenu()
{
    // Opening a kept list is offered when the main window owns the form, and changing the
    // document's particulars in the opposite case; the till receipt and the adoption search need
    // both their setting and a customer document.
    const bool principale = m_proprietario == Proprietario::Principale;
    const bool vendita = ArkRif == QLatin1String("Clienti");
    Azione(QStringLiteral("Apri Distinte"))->setVisible(principale);
    AggiornaMenuStampa();
    Azione(QStringLiteral("Modifica Estremi"))->setVisible(!principale);
    Azione(QStringLiteral("Richiama Scontrino"))
        ->setVisible(app::SettingYes(QStringLiteral("GESTIONEPERIFERICHE")) && vendita);
    Azione(QStringLiteral("Ricerca Adozioni"))
        ->setVisible(app::SettingYes(QStringLiteral("GESTIONELIBRI")) && vendita);
    Azione(QStringLiteral("Ultimo Prezzo Praticato"))->setVisible(StoriaVisibile());
    Azione(QStringLiteral("Imposta Listino Vendita"))->setEnabled(ListinoVenditaConsentito());
}

void TFDocumenti::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->exec(event->globalPos());
}

// --- Creation, show, close ---------------------------------------------------------------------

TFDocumenti::TFDocumenti(QWidget *owner)
    : QWidget(owner), m_tabelle(new documents::TabelleDocumento(Dati->Database3, this)),
      m_proprietario(TipoDi(owner)), m_owner(owner)
{
    // The order matters: FormCreate creates the working tables and opens the shared lists, and
    // BuildUi binds its widgets to them. The steps after it come once tables and widgets exist.
    FormCreate();
    BuildUi();
    CollegaTotali();
    CreaRegole();
    CollegaRiferimenti();
    CreaPannello();
    ColleghiFile();
    FDocumenti = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFDocumenti::~TFDocumenti()
{
    // Reached with m_closed still false when the form is destroyed without a close event, for
    // example together with its parent. The tables are then closed without keeping them, and no
    // question is asked at that point.
    if (!m_closed) ui::Guarded([this] { m_tabelle->Chiudi(false); });
    if (FDocumenti == this) FDocumenti = nullptr;
}

db::Table *TFDocumenti::Intestazione() const
{
    // Asked of m_tabelle at each call instead of being stored in the form, so that the form
    // follows whichever table is current there.
    return m_tabelle->Int;
}

db::Table *TFDocumenti::Righe() const
{
    return m_tabelle->Mov;
}

// Sets the starting values and opens the data the rest of the form relies on. Several of these
// values are placeholders that InitModello or ApplicaAspetto replaces when a model is found, and
// they remain in force when none is.
void TFDocumenti::FormCreate()
{
    ControllaDettagli = true;
    GestioneRaee = false;
    DestinatarioPosta.clear();
    UltimoInizioTrasporto = QDate::currentDate();
    MaxMovimenti = 99;
    // As the time's edit mask writes it, so that the carrier's list finds it between typed times.
    const QTime adesso = QTime::currentTime();
    // Hours and minutes are passed as minutes from midnight: 14:30 becomes 14 x 60 + 30 = 870.
    UltimaOraTrasporto = TestoOra(adesso.hour() * 60 + adesso.minute());
    // The reserved models follow the logged-in profile, set at login: no switch here.
    m_tabelle->CreaTabelle(Dati->Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
    // Both lists are refreshed because the model, not yet known here, decides which one the
    // subject field will search.
    for (db::Query *subjects : {Dati->Clienti, Dati->Fornitori})
        TDati::RefreshQuery(subjects);
    // The combos made in BuildUi take their lists from several of these, so they are opened first.
    // The casts give the list one common type, as the datasets are of different classes.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Modelli), static_cast<db::Dataset *>(Dati->CodMag),
          static_cast<db::Dataset *>(Dati->Iva), static_cast<db::Dataset *>(Dati->Divise),
          static_cast<db::Dataset *>(Dati->Agenti), static_cast<db::Dataset *>(Dati->Pagamenti)})
        TDati::OpenShared(shared);
    // A starting width, replaced by the model's own in ApplicaAspetto.
    LarghezzaForm = 770;
    // Zero stands for a document not yet registered. Whoever opens a registered one has to set the
    // number after construction, which resets it here, and before the first show, when FormShow
    // reads it.
    SerieprimaDocumento = 0;
    SerieprimaRegistrata = 0;
    // Prepared but not opened: the parameter is known only in FormShow, which fills it and opens
    // both queries for a registered document.
    m_queryTestata = new db::Query(Dati->Database2,
                                   QStringLiteral("select * from  fatture f, registro r where "
                                                  "f.protocollo=r.protocollo and f.serieprima=:serieprima"),
                                   this);
    m_queryRighe = new db::Query(
        Dati->Database2,
        QStringLiteral("select * from magazzino where serieprima=:serieprima order by seriemag"), this);
    // The server tables the registration writes, opened now so that a missing one stops the form
    // before any document is typed.
    for (const char *name :
         {"REGISTRO", "MAGAZZINO", "ERARIO", "RAEE", "DETTAGLI", "ISTITUTI", "IVA", "REPARTI"}) {
        // Each table has the form as its parent and is released with it.
        auto *table = new db::Table(Dati->Database2, QLatin1String(name), this);
        m_serverTables << table;
        table->Open();
    }
    m_destinazioni = new db::Query(Dati->Database2,
                                   QStringLiteral("select * from destinazioni order by nominativo"), this);
    m_destinazioni->Open();
    GestioneCauzioni = false;
    CostoDaAcquisti = true;
    AggiornaColli = true;
    MerceDaControllare = true;
    SoloTotaleQuantita = false;
    // A switch the bulk changes turn off and on again, as in ModelloScelto and
    // ImpostaMagazzinoRiferimento1Click, so that work tied to single line changes can be held back
    // meanwhile.
    CalcoloAttivo = true;
}

void TFDocumenti::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event again when a hidden or minimised window comes back, and a second
    // FormShow would start another header over the one being typed. The flag is set before the
    // call so that a show event during it does not enter again.
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([this] { FormShow(); });
}

void TFDocumenti::NuovaTestata(const QString &modello)
{
    db::Table *t = Intestazione();
    // Adds the single header record the whole form edits, with all three dates set to today and
    // the currency taken from the settings.
    t->Append();
    const QDate oggi = QDate::currentDate();
    t->FieldByName(QStringLiteral("Data")).SetAsDate(oggi);
    t->FieldByName(QStringLiteral("Consegna")).SetAsDate(oggi);
    t->FieldByName(QStringLiteral("DataRiferimento")).SetAsDate(oggi);
    t->FieldByName(QStringLiteral("Divisa")).SetAsString(app::Setting(QStringLiteral("DIVISA")));
    // No workstation model leaves the model empty (null), for the user to choose.
    if (!modello.trimmed().isEmpty()) t->FieldByName(QStringLiteral("Documento")).SetAsString(modello);
    t->FieldByName(QStringLiteral("DestinazioneMerce")).SetAsString(QStringLiteral("Lo stesso"));
    // Without a preference this writes null, which leaves the code of the service amount unset.
    t->FieldByName(QStringLiteral("AliquotaPrestazione")).SetValue(PreferitiValore("AliquotaIvaStandard"));
    // Posted at once, so the model and the subject are later applied to an existing record.
    t->Post();
}

// Runs once. It opens the copies, sets the display formats, starts a header and applies the model;
// only then are focus, size and position settled, because the model decides which pages exist and
// how wide the form is.
void TFDocumenti::FormShow()
{
    CheckAvvisi->setChecked(app::SettingYes(QStringLiteral("AVVISILUMINOSI")));
    const bool registrato = SerieprimaDocumento > 0;
    m_tabelle->ApriDocumento(registrato);
    // Amounts take the company's formats, unit prices the price formats.
    for (const char *name : {"Lordo",
                             "Spesa1",
                             "Spesa2",
                             "Spesa3",
                             "ScMerce",
                             "ScCassa",
                             "BaseProvv",
                             "Provvigione",
                             "Esenti",
                             "Imponibile",
                             "Imposta",
                             "Totale",
                             "Acconto",
                             "DaPagare",
                             "Bonifico",
                             "UtilizzoCrediti",
                             "Crediti",
                             "Contrassegno",
                             "ImponibilePrestazione",
                             "Arrotondamento"})
        Dati->Display(Intestazione()->FieldByName(QLatin1String(name)));
    for (const char *name : {"ImponibileNetto", "Imposta"})
        Dati->Display(m_tabelle->Iva->FieldByName(QLatin1String(name)));
    for (const char *name : {"Extra", "Cauzione", "ValoreOmaggioIC", "ValoreOmaggioIE", "ImportoIC",
                             "ImportoIE", "RaeeIC", "RaeeIE"})
        Dati->Display(Righe()->FieldByName(QLatin1String(name)));
    // The workstation's preferred model is the starting point; a registered document replaces it
    // with its own a few lines below.
    QString modello = PreferitiValore("Mod_Pref").toString();
    if (registrato) {
        // The registered document's header and stock lines; filling the copies from them is the
        // reload's work.
        for (db::Query *query : {m_queryTestata, m_queryRighe}) {
            // An open query keeps the rows of its previous parameter, so it is closed before the
            // number changes and opened again after.
            query->Close();
            query->ParamByName(QStringLiteral("serieprima")).SetAsInteger(SerieprimaDocumento);
            query->Open();
        }
        modello = m_queryTestata->FieldByName(QStringLiteral("DOCUMENTO")).AsString();
    }
    NuovaTestata(modello);
    MagazzinoRiferimento = app::SettingInteger(QStringLiteral("MAGRIF"));
    // Set before InitModello, which replaces it with the model's price list; when the model is not
    // found, list 1 stays in use.
    ListinoCorrente = 1;
    InitModello(Intestazione()->FieldByName(QStringLiteral("Documento")).AsString());
    // A reloaded document comes back with its totals computed; the workstation's choice is for
    // the documents it types.
    if (registrato)
        RiprendiDocumento();
    else
        CheckCalcolo->setChecked(PreferitiSi("CalcoloAutomatico"));
    MettiFuoco();
    resize(LarghezzaForm, height());
    // At the left edge, low on the screen; the form is being shown, so its frame is placed by the
    // window layer (a plain move would put the client area there and the border off the screen).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        ui::MoveFrame(*this, QPoint(0, std::max(0, screen->availableGeometry().height() -
                                                       ui::FrameSize(*this).height() - 30)));
    // Repeated here although ApplicaAspetto may have set a caption, since that happens only for
    // models without the header page.
    Didascalia();
    RigaEsplora();
}

QString TFDocumenti::TitoloCopia() const
{
    return QStringLiteral("Gestione Documenti - ") + m_tabelle->NomeCopia(Copia::Mov);
}

void TFDocumenti::Didascalia()
{
    // The main window's documents are told apart by the name of their working table, the
    // explorer's by the model, and those of other owners by the description of the movement.
    if (m_proprietario == Proprietario::Principale)
        setWindowTitle(TitoloCopia());
    else if (m_proprietario == Proprietario::Esplora)
        setWindowTitle(ComboModello->currentText());
    else
        setWindowTitle(Intestazione()->FieldByName(QStringLiteral("DescrizioneMovimento")).AsString());
}

void TFDocumenti::MettiFuoco()
{
    if (PageControl1->currentWidget() == TabIntestazione)
        ComboSoggetto->setFocus();
    else if (PageControl1->currentWidget() == TabDistinta)
        DBGrid1->setFocus();
    // Runs after the page's own choice and overrides it: unless the preference asks for the cursor
    // in the document, the focus ends on the model, provided that combo is enabled.
    if (!PreferitiSi("CursoreDocumento") && ComboModello->isEnabled()) ComboModello->setFocus();
}

void TFDocumenti::RigaEsplora()
{
    // Does nothing unless the explorer opened the form and handed over an article.
    if (m_proprietario != Proprietario::Esplora || !articoloIniziale) return;
    const ArticoloIniziale &a = *articoloIniziale;
    db::Table *mov = Righe();
    // Adds one line with quantity 1 x 1. The article's first price goes to UnitarioIC and the
    // second to UnitarioIE, the pair from which the postings choose according to whether prices
    // include VAT.
    mov->Append();
    const auto set = [mov](const char *name, const QVariant &value) {
        mov->FieldByName(QLatin1String(name)).SetValue(value);
    };
    set("Interno", a.idArt);
    set("Prodotto", a.idFor);
    set("Cod_Mis", a.codMis);
    set("CodiceArticolo", a.codArt);
    set("CodiceProdotto", a.codAlt);
    set("Colli", 1);
    set("Confezione", 1);
    set("Cod_Iva", a.codIva);
    set("Cod_Rep", a.codRep);
    set("Descrizione", a.descrizione);
    set("UnitarioIC", a.prezzo);
    set("UnitarioIE", a.prezzo2);
    mov->Post();
}

// Lets DecidiConservazione judge from the owner, two settings and whether there are lines, and
// asks the user only when it answers Chiedi. The tables are closed in every case; the result tells
// whether the list was kept.
bool TFDocumenti::ChiudiTabelle()
{
    using documents::Conservazione;
    const Conservazione decisione = documents::DecidiConservazione(
        m_proprietario == Proprietario::Principale, app::SettingYes(QStringLiteral("CONSERVADISTINTE")),
        app::SettingYes(QStringLiteral("CONFERMADISTINTE")), m_tabelle->RigheTotali() > 0);
    bool conserva = decisione == Conservazione::Conserva;
    if (decisione == Conservazione::Chiedi)
        conserva = ui::MessageDlg(documents::kConservareDistinta, ui::DialogType::Confirmation,
                                  ui::mbYesNo) == ui::mrYes;
    m_tabelle->Chiudi(conserva);
    return conserva;
}

// The owner is told by method name, so one without DocumentoChiuso(int) is simply not called and
// no common base class is needed. The call is direct: the owner has finished reacting before this
// window goes on closing. It receives the article's code, or 0 when the document was not opened
// for an article.
void TFDocumenti::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        // Set before the tables are closed, so that neither a repeated close event nor the
        // destructor closes them a second time.
        m_closed = true;
        ui::Guarded([this] { ChiudiTabelle(); });
        // Owners that follow the document's close (the explorer repositions on its article, the
        // journal reads its list again) hear of it.
        if (m_owner && m_proprietario != Proprietario::Principale &&
            m_owner->metaObject()->indexOfMethod("DocumentoChiuso(int)") >= 0)
            QMetaObject::invokeMethod(m_owner, "DocumentoChiuso", Qt::DirectConnection,
                                      Q_ARG(int, articoloIniziale ? articoloIniziale->codArt : 0));
    }
    QWidget::closeEvent(event);
}

// --- Models -------------------------------------------------------------------------------------

void TFDocumenti::InitModello(const QString &codice)
{
    // Done before the model is read, so the workstation's setting takes effect even when the code
    // turns out to be unknown.
    CheckRipetizione->setChecked(app::SettingYes(QStringLiteral("VAISURIGO")));
    const std::optional<documents::Modello> modello = documents::Modello::Leggi(codice);
    // An unknown or empty code stops here and leaves the previous partner type, pages and columns
    // as they were.
    if (!modello) return;
    // Read again so that the stock reasons looked up next include recent changes.
    TDati::RefreshQuery(Dati->CodMag);
    const QString causale = modello->Testo("CAUSALE");
    const QVariant causaleRow = causale.isEmpty()
                                    ? QVariant()
                                    : Dati->CodMag->Lookup(QStringLiteral("ID_MAG"), causale,
                                                           QStringLiteral("ARK_RIF;TIPO_MOV;CAUSALE"));
    // The lookup of three columns comes back as a list. When there is no reason or no match the
    // list is empty, and reading past its end gives empty texts rather than an error.
    const QVariantList values = causaleRow.toList();
    ArkRif = values.value(0).toString().trimmed();
    TipoMov = values.value(1).toString().trimmed();
    CausaleMag = values.value(2).toString().trimmed();

    // Collects the preferences, settings and currencies in one structure, so that ComponiAspetto
    // receives what this form knows as plain values and the result can be applied afterwards.
    documents::Contesto contesto;
    // Anything other than "Clienti" counts as a purchase, and so does the empty text left by a
    // model without a stock reason.
    contesto.acquisto = ArkRif != QLatin1String("Clienti");
    contesto.forzaVisualizzazione = PreferitiSi("ForzaVisualizzazione");
    contesto.acqConIva = PreferitiSi("AcqConIva");
    contesto.vendConIva = PreferitiSi("VendConIva");
    contesto.prezzoDivisa2 = PreferitiSi("PrezzoDivisa2");
    contesto.divisaDocumento = Intestazione()->FieldByName(QStringLiteral("Divisa")).AsString().trimmed();
    contesto.divisa = app::Setting(QStringLiteral("DIVISA")).trimmed();
    contesto.divisa2 = app::Setting(QStringLiteral("DIVISA2")).trimmed();
    contesto.decimaliPrezzo = app::SettingValue(QStringLiteral("DECIMALIPREZZO"));
    contesto.modificaReparto = app::SettingYes(QStringLiteral("MODIFICAREPARTO"));
    const documents::AspettoDocumento aspetto = documents::ComponiAspetto(*modello, contesto);

    DocumentoEsente = aspetto.documentoEsente;
    GestioneRaee = aspetto.gestioneRaee;
    GestioneCauzioni = aspetto.gestioneCauzioni;
    // Has to follow the assignment of ArkRif above, which it reads to choose between customers and
    // suppliers.
    ImpostaSoggetti();
    ListinoModello = ListinoCorrente = aspetto.listino;
    PannelloGiacenze = aspetto.pannelloGiacenze;
    PannelloPrezzi = aspetto.pannelloPrezzi;
    MaxMovimenti = aspetto.maxMovimenti;
    // The third argument says whether the document is new. The numbering is passed as a function,
    // so whether and when a number is asked for is left to ApplicaTestata.
    documents::ApplicaTestata(*Intestazione(), *modello, SerieprimaDocumento == 0,
                              [](const QString &puntatore, const QString &serie) {
                                  return Dati->Progressivo(puntatore, serie, QStringLiteral("R"));
                              });
    // Comes last: the caption it may set reads the header that ApplicaTestata has just been given.
    ApplicaAspetto(aspetto);
}

void TFDocumenti::ImpostaSoggetti()
{
    // The same test is used throughout the form: "Clienti" selects customers, any other value
    // suppliers. The code and name columns are called alike in both tables, so nothing else
    // changes.
    const bool clienti = ArkRif == QLatin1String("Clienti");
    ComboSoggetto->SetLookup(clienti ? Dati->Clienti : Dati->Fornitori,
                             clienti ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI"),
                             QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
}

// Copies decisions already made by ComponiAspetto onto the widgets and the form's flags. It is run
// for each model applied, so it has to set both states of a property, shown as well as hidden, or
// a previous model's choice would linger.
void TFDocumenti::ApplicaAspetto(const documents::AspettoDocumento &a)
{
    ComboSerie->setVisible(a.numerazione);
    LabelSerie->setVisible(a.numerazione);
    // The tab is found through its page rather than by a fixed number, so reordering the pages in
    // BuildUi does not break this.
    PageControl1->setTabVisible(PageControl1->indexOf(TabIntestazione), a.intestazione);
    if (!a.intestazione) Didascalia();
    LarghezzaForm = a.larghezza;
    PageControl1->setTabVisible(PageControl1->indexOf(TabCoda), a.coda);
    PageControl1->setTabVisible(PageControl1->indexOf(TabScadenze), a.scadenze);
    PageControl1->setTabVisible(PageControl1->indexOf(TabTrasporto), a.trasporto);
    // The documents listed belonged to the previous model's recalls, so the list is emptied even
    // when it stays visible.
    ListDocumentiDistinta->clear();
    ListDocumentiDistinta->setVisible(a.richiamaDocumenti);
    LabelDocumentiDistinta->setVisible(a.richiamaDocumenti);
    // The recalls of orders and of documents to invoice also need their windows' layer.
    Button5->setEnabled(a.richiamaDocumenti && bool(documents::Richiami::Differita));
    Button3->setEnabled(a.richiamaOrdini && bool(documents::Richiami::Carrello));
    PanelAgente->setVisible(a.provvigioni);
    CampiProvvigione->setVisible(a.provvigioni);
    PanelPagamento->setVisible(a.scadenze);
    CampiAcconto->setVisible(a.scadenze);
    CheckSospensione->setVisible(a.ivaSospesa);
    for (int i = 0; i < 3; ++i) {
        LabelSpesa[i]->setText(a.spese[i]);
        // Label, amount and VAT code of an expense are shown or hidden as a set; the label belongs
        // to the page, not to the field, and would otherwise remain alone.
        for (QWidget *w : {static_cast<QWidget *>(LabelSpesa[i]), static_cast<QWidget *>(EditSpesa[i]),
                           static_cast<QWidget *>(ComboIvaSpesa[i])})
            w->setVisible(a.spesaVisibile[i]);
    }
    EditBonifico->setVisible(a.bonifico);
    LabelBonifico->setVisible(a.bonifico);
    LabelBonifico->setText(a.titoloBonifico);
    EditCauzioni->setVisible(a.cauzioni);
    LabelCauzioni->setVisible(a.cauzioni);
    CostoDaAcquisti = a.costoDaAcquisti;

    CheckIvaCompresa->setChecked(a.ivaCompresa);
    // Hidden again with each model applied.
    GroupSaldo->setVisible(false);
    QList<ui::GridColumn> columns;
    for (const documents::ColonnaGriglia &c : a.colonne)
        columns.append({c.campo, c.titolo});
    ColonneRighe(columns);
    RepartoModificabile = a.repartoModificabile;
    SenzaOmaggio = a.senzaOmaggio;
    SoloTotaleQuantita = a.soloTotaleQuantita;
    // Unit prices are formatted here and not in FormShow, because their number of decimals comes
    // with the model's aspect.
    for (const char *name : {"UnitarioIE", "UnitarioIC", "Finito"})
        TDati::Display3(Righe()->FieldByName(QLatin1String(name)), a.decimaliPrezzo);

    CheckArrotonda->setChecked(a.arrotonda);
    EditDataRiferimento->clear();
    InitPrestazione(a.prestazione);
    // Chosen after the tabs have been shown or hidden, because hiding the current tab makes Qt
    // move to another one by itself.
    PageControl1->setCurrentWidget(a.paginaDistinta ? TabDistinta : TabIntestazione);
}

void TFDocumenti::InitPrestazione(bool prestazione)
{
    // The two widgets take opposite values, so the page shows either the service panel or the grid
    // of lines, never both.
    PanelPrestazione->setVisible(prestazione);
    DBGrid1->setVisible(!prestazione);
}

void TFDocumenti::ModelloScelto()
{
    db::Table *t = Intestazione();
    // Settles a header edit still in progress, so that the model code read next is the one just
    // chosen.
    t->CheckBrowseMode();
    InitModello(t->FieldByName(QStringLiteral("Documento")).AsString());
    ImpostaSoggetti();
    const QString modelloOrd = app::Setting(QStringLiteral("MODELLOORD")).trimmed();
    const int gruppo = app::SettingInteger(QStringLiteral("GRUPPO"));
    // Fills in the subject from the GRUPPO setting, under four conditions: a new document, the
    // model named by MODELLOORD, no subject yet and a positive code. With GRUPPO at 15, an empty
    // subject becomes 15, while one already typed stays.
    if (SerieprimaDocumento == 0 && !modelloOrd.isEmpty() &&
        t->FieldByName(QStringLiteral("Documento")).AsString().trimmed() == modelloOrd &&
        t->FieldByName(QStringLiteral("Codice")).AsInteger() == 0 && gruppo > 0) {
        t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(gruppo);
        t->Post();
    }
    // Without lines there is nothing to adapt and no question is asked. The causale is read from
    // the header after InitModello, so it is the new model's.
    if (Righe()->RecordCount() > 0) {
        const QString causale = t->FieldByName(QStringLiteral("Causale")).AsString();
        const bool adegua =
            ui::MessageDlg(kCambiaCausale, ui::DialogType::Confirmation, ui::mbYesNo) == ui::mrYes;
        // Switched off for the whole bulk change and on again once the lines are done.
        CalcoloAttivo = false;
        // The question is about changing the lines' causale: a line that has none (one the
        // catalogue explorer added before any model) takes the model's whatever the answer, or
        // it would move no stock.
        if (adegua)
            m_tabelle->ImpostaRighe(QStringLiteral("Id_Mag"), causale);
        else if (!causale.trimmed().isEmpty())
            m_tabelle->CompletaRighe(QStringLiteral("Id_Mag"), causale);
        CalcoloAttivo = true;
    }
    resize(LarghezzaForm, height());
    // A form standing further right than 50 pixels is brought back to 50, which leaves room for a
    // wider model: from 300 it moves, from 20 it stays. The height on screen is kept.
    if (x() > 50) move(50, y());
    // Left to the end, when the model, the partner type and a subject filled in from GRUPPO are in
    // place.
    RiesaminaSoggetto();
}

// Starts a fresh document in the same window. The number goes back to 0 first, because
// InitModello, reached through ModelloScelto, takes it as the sign of a new document; the tables
// are restarted before the new header is added to them.
void TFDocumenti::Riavvio(const QString &modello)
{
    ProgressBar1->setValue(0);
    SerieprimaDocumento = 0;
    MagazzinoRiferimento = app::SettingInteger(QStringLiteral("MAGRIF"));
    ListinoCorrente = 1;
    m_tabelle->Riavvia();
    NuovaTestata(modello);
    CheckCalcolo->setChecked(PreferitiSi("CalcoloAutomatico"));
    ModelloScelto();
    MettiFuoco();
    setWindowTitle(TitoloCopia());
}

// --- Commands -----------------------------------------------------------------------------------

void TFDocumenti::Button2Click()
{
    // Cancelling does not close the window: it begins again with the workstation's preferred
    // model, whatever model was in use.
    ui::Guarded([this] { Riavvio(PreferitiValore("Mod_Pref").toString()); });
}

void TFDocumenti::Button4Click()
{
    close();
}

// Moves to the next visible page in the given direction, 1 or -1, going round at the ends.
void TFDocumenti::CambiaPagina(int direzione)
{
    const int count = PageControl1->count();
    int index = PageControl1->currentIndex();
    for (int step = 0; step < count; ++step) {
        // Adding count keeps the remainder from going negative: from page 0 of 5, a step of -1
        // gives (0 - 1 + 5) % 5 = 4. The loop makes at most count steps, so it also ends when no
        // page is visible.
        index = (index + direzione + count) % count;
        if (PageControl1->isTabVisible(index)) {
            PageControl1->setCurrentIndex(index);
            return;
        }
    }
}

void TFDocumenti::Button6Click()
{
    CambiaPagina(1);
}

void TFDocumenti::Button7Click()
{
    CambiaPagina(-1);
}

void TFDocumenti::SpeedButton2Click()
{
    if (ComboModello->isEnabled()) ComboModello->setFocus();
}

namespace {

// The header's page for one of its command keys typed on another page; false when the field the
// clerk is in refuses its value, which keeps the page.
bool MostraIntestazione(TFDocumenti &form)
{
    if (!ui::FocusedFieldAccepts(&form)) return false;
    form.PageControl1->setCurrentWidget(form.TabIntestazione);
    // Looks at the page actually reached instead of assuming the switch worked, so the focus is
    // not sent to a field on a page that is not shown.
    return form.PageControl1->currentWidget() == form.TabIntestazione;
}

} // namespace

void TFDocumenti::SpeedButton3Click()
{
    // When the current field refuses its value the command stops here, and the cursor stays where
    // the correction is needed.
    if (!MostraIntestazione(*this)) return;
    ComboSoggetto->setFocus(Qt::ShortcutFocusReason);
}

void TFDocumenti::SpeedButton4Click()
{
    if (!MostraIntestazione(*this)) return;
    ComboAgente->setFocus(Qt::ShortcutFocusReason);
}

void TFDocumenti::ApriDistinte1Click()
{
    // Ctrl+D works without opening the menu, and the menu is where the command gets hidden for
    // other owners, so the owner is tested again here.
    if (m_proprietario != Proprietario::Principale) return;
    TFDistinte scelta(this, documents::TabelleDocumento::DistinteConservate(*Dati->Database3));
    // Cancelling, or confirming without a choice, leaves the current list as it is.
    if (ui::ShowModal(&scelta) != ui::mrOk || scelta.Scelta().isEmpty()) return;
    ApriDistinta(scelta.Scelta());
}

void TFDocumenti::ApriDistinta(const QString &nomeRighe)
{
    try {
        // The earlier state is remembered rather than assumed, so opening a list while calculation
        // is already off does not turn it on.
        const bool calcolo = CalcoloAttivo;
        CalcoloAttivo = false;
        const bool aperta = m_tabelle->ApriDistinta(
            nomeRighe, Intestazione()->FieldByName(QStringLiteral("Causale")).AsString());
        CalcoloAttivo = calcolo;
        // The caption takes the name of the opened copy only when the list was really opened;
        // otherwise the old one remains.
        if (aperta) setWindowTitle(QStringLiteral("Documento ") + m_tabelle->NomeCopia(Copia::Mov));
    } catch (const db::Error &error) {
        // The log receives the database's own message, while the user is shown the fixed text that
        // the list is in use.
        qWarning("Apertura della distinta %s non riuscita: %s", qPrintable(nomeRighe),
                 qPrintable(error.Message()));
        CalcoloAttivo = true;
        ui::MessageDlg(documents::kDistintaInUso, ui::DialogType::Warning, ui::mbOk);
    }
    // Done after success and failure alike, because the attempt may have changed which table
    // stands behind Righe() and the grid must show the current one.
    DBGrid1->SetDataset(Righe());
}

void TFDocumenti::SalvaDistinte1Click()
{
    try {
        m_tabelle->SalvaDistinta();
    } catch (const db::Error &) {
        ui::MessageDlg(documents::kErroreCreazioneFile, ui::DialogType::Error, ui::mbOk);
        // Leaves before the confirmation below, which is therefore shown only after a save that
        // raised no error.
        return;
    }
    ui::ShowMessage(QStringLiteral("Distinta salvata con successo."));
}

void TFDocumenti::ModificaEstremi1Click()
{
    // Only unlocks the three fields. MettiFuoco and SpeedButton2Click test whether the model combo
    // is enabled before giving it the focus.
    for (QWidget *w : {static_cast<QWidget *>(ComboModello), static_cast<QWidget *>(EditNumero),
                       static_cast<QWidget *>(ComboSerie)})
        w->setEnabled(true);
}

void TFDocumenti::MostraPannelloInferiore1Click()
{
    PanelInferiore->setVisible(!PanelInferiore->isVisible());
}

void TFDocumenti::ImpostaMagazzinoRiferimento1Click()
{
    // The value to spread is taken from the current line, so there must be one.
    if (Righe()->IsEmpty()) return;
    if (ui::MessageDlg(kImpostaMagazzino, ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    CalcoloAttivo = false;
    // The current line's warehouse is read before the update begins and is then written to the
    // document's lines, the current one included.
    m_tabelle->ImpostaRighe(QStringLiteral("Magazzino"),
                            Righe()->FieldByName(QStringLiteral("Magazzino")).Value());
    CalcoloAttivo = true;
}

void TFDocumenti::MovimentiDelGiorno1Click()
{
    // Opens on the date and model of the header as they stand now; the window lives on the stack
    // and is gone when the modal call returns.
    TFMovGio form(this, Intestazione()->FieldByName(QStringLiteral("Data")).AsDate(),
                  Intestazione()->FieldByName(QStringLiteral("Documento")).AsString());
    ui::ShowModal(&form);
}

// --- Shared entry points --------------------------------------------------------------------------

namespace documents {

// Finds the document form an object belongs to by climbing its parents, starting from the object
// itself. With several forms open this picks the sender's own; a null or unrelated sender gets the
// form created last, which may be null.
TFDocumenti *DocumentoDestinatario(const QObject *mittente)
{
    for (const QObject *o = mittente; o != nullptr; o = o->parent())
        if (auto *form = qobject_cast<TFDocumenti *>(const_cast<QObject *>(o))) return form;
    return FDocumenti;
}

void RegisterDocumentForms()
{
    using app::Command;
    // Registers factories, not windows: a form is created when its command runs, and the owner
    // passed then is what TipoDi examines in the constructor.
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    app::FormCommand documenti;
    documenti.create = [](QWidget *owner) -> QWidget * { return new TFDocumenti(owner); };
    registry.Register(Command::RegistrazioneDocumenti, documenti);
    app::FormCommand modelli;
    modelli.create = [](QWidget *owner) -> QWidget * { return new TFModelli(owner); };
    registry.Register(Command::ModelliDocumenti, modelli);
    // The balance the model-1 layout prints comes from the document form that prints.
    app::SaldoDocumento::Leggi = [](int codMas, int codSub, const QDate &fine) -> std::optional<double> {
        // No open document form means no balance, which is kept distinct from a balance of zero.
        if (FDocumenti == nullptr) return std::nullopt;
        // The server procedure receives ledger, sub-account and the closing date at midnight, the
        // start of that day.
        return Dati->Database2
            ->SelectValue(QStringLiteral("SELECT SALDO FROM SALDOCONTO(?, ?, ?)"),
                          {codMas, codSub, QDateTime(fine, QTime(0, 0))})
            .toDouble();
    };
    RegistraApertureEsplora();
}

} // namespace documents
