/*
 * Runs the window where a job-site daily report is typed, priced, registered, reloaded and
 * printed. Three grids edit local copies of template tables (material, worker spans,
 * non-conformity spans), while the header lives in the edits and in m_testata. RegistraDocumento
 * posts pending rows, gathers header and copies into one DocumentoCantiere, has the service write
 * it and takes keys and version back; RecuperaDocumento goes the other way. The tables are closed
 * before their copies are refilled or replaced, and reopened afterwards. Serieprima, above zero
 * for a registered report, separates an update from a first registration.
 */
#include "service/Commesse.h"

#include "app/Assistenza.h"
#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RClienti.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/OraDelGiorno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "service/Cantiere.h"
#include "service/CommesseDati.h"
#include "service/PresenzeDati.h"
#include "service/PresenzeRegole.h"
#include "service/Scelta.h"
#include "service/Tariffe.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>
#include <utility>

namespace {

// The order is relied on elsewhere: kSoloLettura, the search button on column 0 and the column
// numbers given to VaiAColonna all count positions in this list.
const QStringList kMateriale{QStringLiteral("INTERNO"),    QStringLiteral("DESCRIZIONE"),
                             QStringLiteral("CONFEZIONE"), QStringLiteral("UNITARIOIE"),
                             QStringLiteral("TOTALEFIE"),  QStringLiteral("RIF")};
// The material columns the user does not type in: code, description, total.
const QList<int> kSoloLettura{0, 1, 4};
// ColExit and eventFilter learn which field a column of DBGrid3 shows by looking its position up
// here, so the list and the grid must stay in the same order.
const QStringList kRisorse{QStringLiteral("NOMEMOV"), QStringLiteral("TARIFFA"), QStringLiteral("INIZIO"),
                           QStringLiteral("FINE"),    QStringLiteral("IMPORTO"), QStringLiteral("RIF_OP")};
// The header's texts take what their columns of the document hold (Preventivo, Affidamento,
// NumeroServizio): a longer one would only be refused by the server at registration.
constexpr int kLunghezzaPreventivo = 40;
constexpr int kLunghezzaAutomezzo = 40;
constexpr int kLunghezzaKm = 20;

const QStringList kNonConformita{QStringLiteral("NOTE"), QStringLiteral("INIZIO"), QStringLiteral("FINE")};

QString Formato()
{
    return QStringLiteral("###,###,##0.00");
}

// Row filter of the three copies. EliminaRiga sets VISUALIZZA to false, which takes the line out
// of the grid while its row remains for the registration to find.
bool Visibile(db::Dataset &ds)
{
    return ds[QStringLiteral("VISUALIZZA")].AsBoolean();
}

// Names and titles are paired by position, so `titoli` needs at least as many entries as `campi`:
// at() does not accept an index past the end.
QList<ui::GridColumn> Colonne(const QStringList &campi, const QStringList &titoli)
{
    QList<ui::GridColumn> colonne;
    for (int i = 0; i < campi.size(); ++i)
        colonne.append({campi.at(i), titoli.at(i)});
    return colonne;
}

ui::DBGrid *Griglia(QWidget *parent, db::Table *table, const QList<ui::GridColumn> &colonne)
{
    auto *grid = new ui::DBGrid(parent);
    grid->SetDataset(table);
    grid->SetColumns(colonne);
    ui::GridOptions opzioni;
    opzioni.editing = true;
    opzioni.autoEdit = true;
    opzioni.appending = true;
    grid->SetOptions(opzioni);
    return grid;
}

} // namespace

void TFCommesse::BuildTables()
{
    // These lists feed the lookup columns and the customer, supplier and currency fields that are
    // set up afterwards.
    for (db::Dataset *list : std::initializer_list<db::Dataset *>{
             Dati->Personale, Dati->Tariffe, Dati->Divise, Dati->Depositi, Dati->Clienti, Dati->Fornitori})
        TDati::OpenShared(list);
    // The names come from the local copies, so CreaTabelle must have run before this. The tables
    // stay closed until ApriTabelle.
    Table2 = new db::Table(Dati->Database3, m_mov->Nome(), this);
    Table3 = new db::Table(Dati->Database3, m_pres->Nome(), this);
    Table4 = new db::Table(Dati->Database3, m_pres0->Nome(), this);

    // Material lines.
    db::Table *t2 = Table2;
    // Code, description and total are the program's to write: the grid keeps the user's typing
    // out of them (eventFilter).
    t2->AddField(QStringLiteral("INTERNO")).SetDisplayLabel(QStringLiteral("Codice"));
    t2->AddField(QStringLiteral("CONFEZIONE")).SetDisplayFormat(QStringLiteral("#####0.00"));
    t2->AddField(QStringLiteral("UNITARIOIE")).SetDisplayFormat(Formato());
    t2->AddField(QStringLiteral("TOTALEFIE")).SetDisplayFormat(Formato());
    // The line stores the depot's number in MAGAZZINO; this column shows the name which that
    // number, sought as NUM_MAG, has in Dati->Depositi.
    t2->AddLookupField(QStringLiteral("RIF"), db::FieldType::String, 30, Dati->Depositi,
                       QStringLiteral("MAGAZZINO"), QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"),
                       true);
    // Attached to both factors, so the total follows whichever one changes: 3 at 12.50 gives
    // 37.50, and correcting the quantity to 4 gives 50.00 before the line is posted.
    auto totale = [](db::Field &f) {
        db::Dataset &ds = *f.DataSet();
        ds[QStringLiteral("TOTALEFIE")].SetAsFloat(ds[QStringLiteral("CONFEZIONE")].AsFloat() *
                                                   ds[QStringLiteral("UNITARIOIE")].AsFloat());
    };
    t2->FieldByName(QStringLiteral("CONFEZIONE")).OnChange = totale;
    t2->FieldByName(QStringLiteral("UNITARIOIE")).OnChange = totale;
    t2->OnNewRecord.Add([this](db::Dataset &ds) {
        // Counted on the table itself and not through the filtered dataset, so hidden lines still
        // count: with three rows, one of them hidden, the new line gets 4 and not 3.
        ds[QStringLiteral("RIGO")].SetAsInteger(
            Dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(m_mov->Nome()))
                .toInt() +
            1);
        ds[QStringLiteral("MAGAZZINO")].SetValue(app::SettingValue(QStringLiteral("MAGRIF")));
        ds[QStringLiteral("VISUALIZZA")].SetAsBoolean(true);
        ds[QStringLiteral("SERIEMAG")].SetAsInteger(0);
        ds[QStringLiteral("COLLI")].SetAsInteger(1);
        // CODICEARTICOLO matters most here: its zero is what BeforePost and the column-change
        // handler take as a line still without article.
        for (const char *zero :
             {"IDWEB", "BASE", "CONFEZIONE", "COLLIOMAGGIO", "CONFEZIONEOMAGGIO", "UNITARIOIC", "UNITARIOIE",
              "VALOREOMAGGIOIC", "VALOREOMAGGIOIE", "SC1", "SC2", "SC3", "SC4", "ULTIMOPREZZO", "QNTBASE",
              "SPESE", "TOTALEFIE", "CODICEARTICOLO"})
            ds[QLatin1String(zero)].SetAsFloat(0);
        ds[QStringLiteral("GIACENZA")].SetAsFloat(1);
    });
    // A line without article is never posted: one typed in is refused by its code column (one
    // left as it was added is dropped before it gets here).
    t2->BeforePost.Add([this](db::Dataset &ds) {
        if (ds[QStringLiteral("CODICEARTICOLO")].AsInteger() == 0) {
            VaiAColonna(DBGrid2, 0);
            throw db::Error(QStringLiteral("Il campo 'Codice' deve avere un valore."));
        }
    });

    // Worker spans and non-conformity spans.
    for (db::Table *t : {Table3, Table4}) {
        for (const char *ora : {"INIZIO", "FINE"})
            service::CampoOra(t->AddField(QLatin1String(ora)));
        service::FormatoImporto(*Dati, t->AddField(QStringLiteral("IMPORTO")));
        // This only sets the condition. It starts to work with SetFiltered in ApriTabelle, where
        // Table2 is given the same one.
        t->Filter = Visibile;
    }
    Table3->AddField(QStringLiteral("RIF_OP")).SetDisplayLabel(QStringLiteral("Tipo"));
    // The worker's name is copied into the row whenever the code changes, so NOMINATIVO cannot be
    // left with the name of the worker chosen before.
    Table3->AddField(QStringLiteral("COD_CLI")).SetRequired(true).OnChange = [](db::Field &f) {
        f.DataSet()
            ->FieldByName(QStringLiteral("NOMINATIVO"))
            .SetValue(
                Dati->Personale->Lookup(QStringLiteral("COD_CLI"), f.Value(), QStringLiteral("NOMINATIVO")));
    };
    // Name and rate are shown through their codes and cannot be typed: ApriSelettore has the user
    // choose them from a list, and the lookups follow COD_CLI and COD_TAR.
    Table3
        ->AddLookupField(QStringLiteral("NOMEMOV"), db::FieldType::String, 30, Dati->Personale,
                         QStringLiteral("COD_CLI"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"),
                         true)
        .SetReadOnly(true);
    Table3
        ->AddLookupField(QStringLiteral("TARIFFA"), db::FieldType::String, 30, Dati->Tariffe,
                         QStringLiteral("COD_TAR"), QStringLiteral("COD_TAR"), QStringLiteral("DESC_TAR"),
                         true)
        .SetReadOnly(true);
    // The activity mark is taken from the rate each time its code changes; a code that the rate
    // cache does not find clears it.
    Table3->AddField(QStringLiteral("COD_TAR")).OnChange = [this](db::Field &f) {
        const auto tariffa = m_tariffe->Trova(f.AsString());
        f.DataSet()->FieldByName(QStringLiteral("ATTIVITA")).SetAsBoolean(tariffa && tariffa->attivita);
    };
    // Starting values common to both kinds of span. The lambda is copied into each handler, so it
    // outlives BuildTables. The zero in IMPORTO is also what later allows ColExit to compute a
    // cost.
    auto nuovaRiga = [this](db::Dataset &ds) {
        ds[QStringLiteral("INIZIO")].SetAsString(TestoOra(0));
        ds[QStringLiteral("FINE")].SetAsString(TestoOra(0));
        ds[QStringLiteral("DIVISA")].SetAsString(Divisa());
        ds[QStringLiteral("IMPORTO")].SetAsFloat(0);
        ds[QStringLiteral("NOTE")].SetAsString(QString());
        ds[QStringLiteral("SERIE")].SetAsInteger(0);
        ds[QStringLiteral("VISUALIZZA")].SetAsBoolean(true);
        ds[QStringLiteral("ATTIVITA")].SetAsBoolean(false);
    };
    Table3->OnNewRecord.Add([nuovaRiga](db::Dataset &ds) {
        nuovaRiga(ds);
        ds[QStringLiteral("RIF_OP")].SetAsString(QStringLiteral("E"));
        ds[QStringLiteral("COD_REP")].SetAsInteger(0);
    });
    Table3->BeforePost.Add([this](db::Dataset &ds) {
        // This moves to the worker's cell without refusing the row; the missing value is left to
        // SetRequired on COD_CLI.
        if (ds[QStringLiteral("COD_CLI")].IsNull()) VaiAColonna(DBGrid3, 0);
        // Worked out again at each post, so the minutes that are stored match the two times
        // whichever of them was changed.
        ds[QStringLiteral("MINUTI")].SetAsInteger(service::MinutiSpan(ds[QStringLiteral("INIZIO")].AsString(),
                                                                      ds[QStringLiteral("FINE")].AsString()));
        ds[QStringLiteral("RIF_OP")].SetAsString(ds[QStringLiteral("RIF_OP")].AsString().toUpper());
    });
    Table4->OnNewRecord.Add([nuovaRiga](db::Dataset &ds) {
        nuovaRiga(ds);
        // No worker belongs to these spans; the fixed code tells them apart from worker spans,
        // which are rows of the same kind.
        ds[QStringLiteral("COD_CLI")].SetAsInteger(-1);
    });
}

// Runs after BuildTables, whose datasets the grids are attached to. The report's own data is not
// loaded here but in showEvent, so the widgets start out blank.
void TFCommesse::BuildUi()
{
    setWindowTitle(QStringLiteral("Rapporti Giornalieri di Cantiere"));
    // The form deletes itself once closed, so it has to be created with new, and a pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    // A new report takes its number as it registers; a registered one keeps the number shown,
    // which the user may mend.
    EditNumero = new QLineEdit(this);
    // Accepts 0 up to the largest int, the type that the text is converted to at registration.
    EditNumero->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), EditNumero));
    EditData = new QLineEdit(this);
    // With a mask the text is not empty even when nothing was typed, because the two slashes
    // remain; validity is therefore judged by ParseDate and not by isEmpty.
    EditData->setInputMask(QStringLiteral("99/99/0000;_"));
    // A date that is no date is refused where it was typed: the text stays for the user to mend.
    connect(EditData, &QLineEdit::editingFinished, this, [this] {
        if (!ParseDate(EditData->text()).isValid()) {
            ui::ShowMessage(QStringLiteral("'%1' non è una data valida").arg(EditData->text()));
            printing::EntraInData(EditData);
        }
    });
    ComboCliente = new ui::DBCodeField(this);
    ComboCliente->SetLookup(Dati->Clienti, QStringLiteral("CLIENTI"), QStringLiteral("COD_CLI"),
                            QStringLiteral("NOMINATIVO"));
    // Clearing the customer sends a null value, which toInt turns into 0: ClienteScelto then finds
    // no such customer and blanks the address.
    connect(ComboCliente, &ui::DBCodeField::ValueChanged, this,
            [this](const QVariant &codice) { ClienteScelto(codice.toInt()); });
    EditIndirizzo = new QLineEdit(this);
    EditCitta = new QLineEdit(this);
    // Created closed. ClienteScelto sets Cli and opens it again for each customer, and
    // ComboCantiere lists whatever it holds at that time.
    Query1 = new db::Query(Dati->Database2, QStringLiteral("select * from destinazioni\nwhere cod_cli=:Cli"),
                           this);
    ComboCantiere = new printing::LookupBox(this);
    ComboCantiere->SetList(Query1, QStringLiteral("ID_CLI"), QStringLiteral("NOMINATIVO"));
    connect(ComboCantiere, &printing::LookupBox::Picked, this, &TFCommesse::CantiereScelto);
    EditDestIndirizzo = new QLineEdit(this);
    EditDestCitta = new QLineEdit(this);
    for (QLineEdit *e : {EditIndirizzo, EditCitta})
        e->setReadOnly(true);
    // The destination is not typed here: both fields repeat what CantiereScelto copies from the
    // chosen site, or what a reloaded report holds.
    for (QLineEdit *e : {EditDestIndirizzo, EditDestCitta})
        e->setEnabled(false);
    auto *testa = new QFormLayout;
    auto *numero = new QHBoxLayout;
    numero->addWidget(EditNumero);
    numero->addWidget(new QLabel(QStringLiteral("Data"), this));
    numero->addWidget(EditData);
    testa->addRow(QStringLiteral("Numero"), numero);
    testa->addRow(QStringLiteral("Cliente"), ComboCliente);
    testa->addRow(QString(), EditIndirizzo);
    testa->addRow(QString(), EditCitta);
    testa->addRow(QStringLiteral("Cantiere"), ComboCantiere);
    testa->addRow(QString(), EditDestIndirizzo);
    testa->addRow(QString(), EditDestCitta);

    Pagine = new QTabWidget(this);
    auto *generali = new QWidget(Pagine);
    ComboDivisa = new printing::LookupBox(generali);
    ComboDivisa->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DESCRIZIONE"));
    EditPreventivo = new QLineEdit(generali);
    EditPreventivo->setMaxLength(kLunghezzaPreventivo);
    MemoIntervento = new QPlainTextEdit(generali);
    auto *g = new QFormLayout(generali);
    g->addRow(QStringLiteral("Divisa"), ComboDivisa);
    g->addRow(QStringLiteral("Riferimento Pratica o Preventivo"), EditPreventivo);
    g->addRow(QStringLiteral("Tipo di Intervento"), MemoIntervento);
    Pagine->addTab(generali, QStringLiteral("Informazioni Generali"));

    auto *risorse = new QWidget(Pagine);
    DBGrid3 = Griglia(risorse, Table3,
                      Colonne(kRisorse, {QStringLiteral("Cognome e Nome"), QStringLiteral("Prestazione"),
                                         QStringLiteral("Dalle"), QStringLiteral("Alle"),
                                         QStringLiteral("Costo"), QStringLiteral("Tipo")}));
    DBGrid4 = Griglia(
        risorse, Table4,
        Colonne(kNonConformita, {QStringLiteral("Motivo"), QStringLiteral("Dalle"), QStringLiteral("Alle")}));
    auto *r = new QVBoxLayout(risorse);
    r->addWidget(DBGrid3, 2);
    r->addWidget(new QLabel(
        QStringLiteral("Ore impiegate per rilavorazioni dovute a non conformità di processo"), risorse));
    r->addWidget(DBGrid4, 1);
    Pagine->addTab(risorse, QStringLiteral("Risorse Impiegate"));

    auto *materiale = new QWidget(Pagine);
    QList<ui::GridColumn> colonneMateriale =
        Colonne(kMateriale, {QStringLiteral("Codice"), QStringLiteral("Descrizione Materiale"),
                             QStringLiteral("Quantità"), QStringLiteral("Unitario"), QStringLiteral("Totale"),
                             QStringLiteral("Deposito")});
    // A click on it arrives through ButtonClicked with column 0 and opens the same search as Enter
    // on the code.
    colonneMateriale[0].button = true; // the article search
    DBGrid2 = Griglia(materiale, Table2, colonneMateriale);
    // The article's code and description come from its search, the total from the pricing.
    DBGrid2->CellEditable = [](int, int colonna) { return !kSoloLettura.contains(colonna); };
    connect(DBGrid2, &ui::DBGrid::ButtonClicked, this, [this](int, int colonna) {
        if (colonna == 0) ScegliArticolo();
    });
    ComboFornitore = new ui::DBCodeField(materiale);
    ComboFornitore->SetLookup(Dati->Fornitori, QStringLiteral("FORNITORI"), QStringLiteral("COD_CLI"),
                              QStringLiteral("NOMINATIVO"));
    EditNumeroAcquisto = new QLineEdit(materiale);
    // Tidies what was typed: "0012" becomes "12", and text that is not a number, or none at all,
    // becomes "0".
    connect(EditNumeroAcquisto, &QLineEdit::editingFinished, this, [this] {
        EditNumeroAcquisto->setText(QString::number(EditNumeroAcquisto->text().trimmed().toInt()));
    });
    EditDataAcquisto = new QLineEdit(materiale);
    EditDataAcquisto->setInputMask(QStringLiteral("99/99/0000;_"));
    ComboTipoDocumento = new QComboBox(materiale);
    // Importa passes the chosen text itself to the search, so these entries are values and not
    // mere labels: rewording one changes what is looked for.
    ComboTipoDocumento->addItems(
        {QStringLiteral("AutoFattura"), QStringLiteral("Buono di Consegna"), QStringLiteral("Commessa"),
         QStringLiteral("Documento Trasporto"), QStringLiteral("Fattura"),
         QStringLiteral("Fattura Promozionale"), QStringLiteral("Finanziamento"),
         QStringLiteral("Impegnativo"), QStringLiteral("Nota di Addebito"), QStringLiteral("Nota di Credito"),
         QStringLiteral("Ordine"), QStringLiteral("Premio Fine Anno"), QStringLiteral("Preventivo"),
         QStringLiteral("Reso"), QStringLiteral("Scontrino")});
    ComboTipoDocumento->setCurrentIndex(-1);
    Button2 = new QPushButton(QStringLiteral("&Importa"), materiale);
    // Buttons in a QDialog are auto-default, so without this Enter in one of the fields could
    // press the button.
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &TFCommesse::Importa);
    auto *ricerca = new QGroupBox(QStringLiteral(" Ricerca Documenti Acquisto "), materiale);
    auto *rl = new QFormLayout(ricerca);
    rl->addRow(QStringLiteral("Fornitore"), ComboFornitore);
    rl->addRow(QStringLiteral("Numero"), EditNumeroAcquisto);
    rl->addRow(QStringLiteral("Data"), EditDataAcquisto);
    rl->addRow(QStringLiteral("Tipo Documento"), ComboTipoDocumento);
    rl->addRow(QString(), Button2);
    auto *m = new QVBoxLayout(materiale);
    m->addWidget(DBGrid2, 1);
    m->addWidget(ricerca);
    Pagine->addTab(materiale, QStringLiteral("Materiale Impiegato"));

    auto *varie = new QWidget(Pagine);
    LabelOre = new QLabel(varie);
    LabelRisorse = new QLabel(varie);
    LabelMateriale = new QLabel(varie);
    LabelPersonale = new QLabel(varie);
    EditSpesa1 = new QLineEdit(varie);
    ui::NumberField(EditSpesa1, NumberLimits::Decimal());
    connect(EditSpesa1, &QLineEdit::editingFinished, this, &TFCommesse::CalcDoc);
    LabelImponibile = new QLabel(varie);
    EditAutomezzo = new QLineEdit(varie);
    EditAutomezzo->setMaxLength(kLunghezzaAutomezzo);
    EditKm = new QLineEdit(varie);
    EditKm->setMaxLength(kLunghezzaKm);
    auto *v = new QFormLayout(varie);
    v->addRow(QStringLiteral("Totale Ore Impiegate"), LabelOre);
    v->addRow(QStringLiteral("Totale Risorse Impiegate"), LabelRisorse);
    v->addRow(QStringLiteral("Costo Materiale"), LabelMateriale);
    v->addRow(QStringLiteral("Costo Personale"), LabelPersonale);
    v->addRow(QStringLiteral("Gestione cantiere + spese varie"), EditSpesa1);
    v->addRow(QStringLiteral("Totale Imponibile"), LabelImponibile);
    v->addRow(QStringLiteral("Automezzo"), EditAutomezzo);
    v->addRow(QStringLiteral("Km. percorsi"), EditKm);
    Pagine->addTab(varie, QStringLiteral("Varie e Riepilogo"));
    // Every page change posts the grids' pending edits; the totals page is computed as it shows.
    connect(Pagine, &QTabWidget::currentChanged, this, [this](int pagina) {
        // A refused row needs no handling here: ScriviPendenti itself brings its page back, with
        // the signals of Pagine blocked so that this handler is not entered again.
        ScriviPendenti();
        // 3 is the position of "Varie e Riepilogo", added fourth; a page inserted before it would
        // shift the number. The totals are summed from the copies, so the posting above has to
        // come first.
        if (pagina == 3) CalcDoc();
    });

    BtnRegistra = new QPushButton(QStringLiteral("&Registra"), this);
    BtnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    BtnNuovo = new QPushButton(QStringLiteral("&Nuovo"), this);
    BtnStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    BtnEsci = new QPushButton(QStringLiteral("&Esci"), this);
    for (QPushButton *b : {BtnRegistra, BtnAnnulla, BtnNuovo, BtnStampa, BtnEsci})
        b->setAutoDefault(false);
    connect(BtnRegistra, &QPushButton::clicked, this, [this] { RegistraDocumento(); });
    connect(BtnNuovo, &QPushButton::clicked, this, &TFCommesse::Nuovo);
    connect(BtnStampa, &QPushButton::clicked, this, &TFCommesse::Stampa);
    connect(BtnEsci, &QPushButton::clicked, this, &QDialog::close);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1, 1);
    for (QPushButton *b : {BtnRegistra, BtnAnnulla, BtnNuovo, BtnStampa, BtnEsci})
        bottom->addWidget(b);

    // Each entry becomes an action of the window, which serves both as a shortcut and, through
    // ActionsContextMenu, as a line of the context menu.
    struct Voce {
        const char *testo;
        QKeySequence tasto;
        void (TFCommesse::*azione)();
    };
    const Voce voci[] = {{"Nuovo Rapporto", QKeySequence(Qt::Key_Insert), &TFCommesse::Nuovo},
                         {"Registra", QKeySequence(Qt::Key_F10), &TFCommesse::Registra},
                         {"Richiama Documento", QKeySequence(Qt::Key_F8), &TFCommesse::Importa},
                         {"Stampa Documento", QKeySequence(Qt::CTRL | Qt::Key_D), &TFCommesse::Stampa}};
    for (const Voce &voce : voci) {
        auto *a = new QAction(QString::fromUtf8(voce.testo), this);
        a->setShortcut(voce.tasto);
        // The key works wherever the focus is inside the window, grids included, which is why
        // eventFilter has to claim Ins for them.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, voce.azione);
        addAction(a);
        // Remembered so that AbilitaStampa can switch the shortcut and menu entry along with the
        // button.
        if (voce.azione == &TFCommesse::Stampa) m_stampa = a;
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // The filter sees the grids' keys before the grids do; Ctrl+Del, Enter on certain columns and
    // Ins depend on it.
    for (ui::DBGrid *grid : {DBGrid2, DBGrid3, DBGrid4})
        grid->installEventFilter(this);
    // Enter in a material cell being typed closes its editor with this hint (Tab asks for the
    // next item itself): the line goes on to its next column, as Enter on a closed cell does.
    connect(DBGrid2->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache &&
                    DBGrid2->indexWidget(DBGrid2->currentIndex()) == nullptr)
                    ColonnaSuccessiva();
            });
    // A new material line starts on its code, a new worker span on its worker.
    DBGrid2->StartAppend = [this] {
        Table2->Append();
        VaiAColonna(DBGrid2, 0);
        return true;
    };
    DBGrid3->StartAppend = [this] {
        Table3->Append();
        VaiAColonna(DBGrid3, 0);
        return true;
    };
    // Leaving a column of a material line that has its article posts the line.
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Posting is limited to moves along one row with something pending. A line still
                // without article is left alone, since BeforePost would refuse it while the user
                // is on the way to choosing one.
                if (!previous.isValid() || current.row() != previous.row() ||
                    current.column() == previous.column() || Table2->State() == db::DataSetState::Browse ||
                    Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger() == 0)
                    return;
                // Exceptions must not escape from a slot into Qt's event loop, so the post runs
                // inside ui::Guarded.
                ui::Guarded([this] { Table2->Post(); });
            });
    connect(DBGrid3->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Here a change of row counts as well as a change of column. The name of the
                // column just left is handed on, because ColExit prices the row after some columns
                // and not after others.
                if (previous.isValid() &&
                    (current.column() != previous.column() || current.row() != previous.row()))
                    ColExit(kRisorse.value(previous.column()));
            });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(Pagine, 1);
    layout->addLayout(bottom);
    // A single border: the window keeps its size.
    setFixedSize(sizeHint().expandedTo(QSize(820, 600)));
}

// The order is fixed: CreaTabelle supplies the names that BuildTables needs, and BuildTables the
// datasets that BuildUi puts into the grids. The copies stay closed until the form is shown, which
// leaves the caller time to set Serieprima.
TFCommesse::TFCommesse(QWidget *owner)
    : QDialog(owner), m_tariffe(std::make_unique<service::CacheTariffe>(*Dati->Database2)),
      m_testata(std::make_unique<service::TestataCantiere>())
{
    setObjectName(QStringLiteral("FCommesse"));
    CreaTabelle();
    BuildTables();
    BuildUi();
}

// The body runs before the members are destroyed, so the tables are closed while the copies they
// read still exist.
TFCommesse::~TFCommesse()
{
    ChiudiTabelle();
}

// Makes the three working copies. Once tables have been opened on the old ones, ChiudiTabelle must
// be called first, as Nuovo does.
void TFCommesse::CreaTabelle()
{
    // Each form has copies of its own; the templates are never written.
    const QString n = QString::number(service::NumeroCopia(*Dati));
    // Assignment alone would build the new copy while the old one still existed; resetting first
    // makes sure that the old ones are gone.
    m_mov.reset();
    m_pres.reset();
    m_pres0.reset();
    m_mov = std::make_unique<service::CopiaLocale>(*Dati->Database3, QStringLiteral("DocMov"),
                                                   QStringLiteral("Mov") + n);
    m_pres = std::make_unique<service::CopiaLocale>(*Dati->Database3, QStringLiteral("PresMov"),
                                                    QStringLiteral("Pres") + n);
    m_pres0 = std::make_unique<service::CopiaLocale>(*Dati->Database3, QStringLiteral("PresMov"),
                                                     QStringLiteral("Pres0") + n);
}

// Gives the names again at each opening, because after Nuovo the copies are no longer the ones
// that BuildTables saw. The tables must be closed when it is called.
void TFCommesse::ApriTabelle()
{
    Table2->SetTableName(m_mov->Nome());
    Table3->SetTableName(m_pres->Nome());
    Table4->SetTableName(m_pres0->Nome());
    Table2->Filter = Visibile;
    for (db::Table *t : {Table2, Table3, Table4}) {
        t->Open();
        // Set on every opening, so lines already hidden in a copy do not reappear in the grid.
        t->SetFiltered(true);
    }
}

// A row still being typed is cancelled, not posted, so BeforePost gets no chance to refuse it.
// Whoever wants pending rows kept must call ScriviPendenti beforehand.
void TFCommesse::ChiudiTabelle()
{
    for (db::Table *t : {Table2, Table3, Table4})
        if (t != nullptr) {
            if (t->Active() && t->State() != db::DataSetState::Browse) t->Cancel();
            t->Close();
        }
}

// Empty when no currency is chosen, and also before BuildUi has made the box: handlers that ask
// for the currency are installed earlier, in BuildTables.
QString TFCommesse::Divisa() const
{
    return ComboDivisa != nullptr ? ComboDivisa->KeyValue().toString() : QString();
}

// Invalid when the text is no date, so RegistraDocumento tests it before writing anything.
QDate TFCommesse::Data() const
{
    return ParseDate(EditData->text());
}

// Brings the header back to that of a new report: today's date, the currency of the settings and
// no customer. InitModello has to run after it, because the number and the expenses are cleared
// here.
void TFCommesse::NuovaTestata()
{
    *m_testata = service::TestataCantiere();
    // Stays as the destination until CantiereScelto puts a site's name in its place.
    m_testata->destinazioneMerce = QStringLiteral("Lo stesso");
    EditData->setText(FormatDate(QDate::currentDate()));
    ComboDivisa->SetKeyValue(app::SettingValue(QStringLiteral("DIVISA")));
    ComboCliente->SetValue(QVariant());
    // Called outright, so that address and site list are emptied whether or not SetValue has
    // signalled a change.
    ClienteScelto(0);
    // The number stays empty when there is no model to give one.
    for (QLineEdit *e : {EditNumero, EditDestIndirizzo, EditDestCitta, EditPreventivo, EditSpesa1,
                         EditAutomezzo, EditKm, EditNumeroAcquisto})
        e->clear();
    MemoIntervento->clear();
    Pagine->setCurrentIndex(0);
}

// Proposes number and expenses from the numbering model. If the model is not found it leaves the
// fields as they are, which after NuovaTestata means empty.
void TFCommesse::InitModello(const QString &modello)
{
    ui::Guarded([&] {
        QSqlQuery q = Dati->Database2->Run(
            QStringLiteral("SELECT PUNTATORE, SERIE, FISSO1, IVASPESE1 FROM MODELLI WHERE CODICE = ?"),
            {modello});
        if (!db::Avanti(q)) return;
        // The counter's name is made from the series: "B" reads "SerieB", and a blank series falls
        // back to "SerieA".
        const QString serie = q.value(1).toString().trimmed();
        // One more than what Progressivo returns: 41 shows 42. For a new report this is a
        // forecast, since RegistraDocumento does not read the number field and the registration
        // assigns the number itself.
        m_testata->numero =
            Dati->Progressivo(q.value(0).toString(),
                              QStringLiteral("Serie") + (serie.isEmpty() ? QStringLiteral("A") : serie),
                              QStringLiteral("R")) +
            1;
        EditNumero->setText(QString::number(m_testata->numero));
        EditSpesa1->setText(FormatFloat(Formato(), q.value(2).toDouble()));
    });
}

// Loads the data the first time the window appears, when Serieprima has already been set by the
// caller.
void TFCommesse::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for example after being hidden; without this flag each
    // time would wipe what had been typed.
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([this] {
        // The order counts: the blank header comes first, the model's values fill it, and a
        // registered report is loaded last so that its own number and expenses replace the
        // model's.
        NuovaTestata();
        ApriTabelle();
        InitModello(app::Setting(QStringLiteral("MODELLOCOMMESSA")).trimmed());
        if (Serieprima > 0) RecuperaDocumento();
    });
    // Outside the guarded block, so the print commands are set even when loading has failed.
    AbilitaStampa(Serieprima > 0);
    printing::EntraInData(EditData);
}

// Takes a customer's address and sites. Code 0, or one that is not found, clears the address
// instead of leaving that of the customer before.
void TFCommesse::ClienteScelto(int codice)
{
    m_testata->cliente = codice;
    ui::Guarded([&] {
        QSqlQuery q = Dati->Database2->Run(
            QStringLiteral("SELECT INDIRIZZO, CITTA FROM CLIENTI WHERE COD_CLI = ?"), {codice});
        const bool c = db::Avanti(q);
        EditIndirizzo->setText(c ? q.value(0).toString() : QString());
        EditCitta->setText(c ? q.value(1).toString() : QString());
        // Closed and reopened because the parameter has changed: the rows of the former customer
        // would otherwise remain in the site list.
        Query1->Close();
        Query1->ParamByName(QStringLiteral("Cli")).SetAsInteger(codice);
        Query1->Open();
        // The first site returned is preselected, or none when the customer has no sites. This
        // replaces any site chosen before, so RecuperaDocumento has to restore its own afterwards.
        m_testata->puntoVendita =
            Query1->IsEmpty() ? QString() : Query1->FieldByName(QStringLiteral("ID_CLI")).AsString();
        ComboCantiere->SetKeyValue(m_testata->puntoVendita.isEmpty() ? QVariant()
                                                                     : QVariant(m_testata->puntoVendita));
    });
}

// Copies the whole destination of the picked site into m_testata, from where the registration
// takes it; the two fields on screen show just part of it.
void TFCommesse::CantiereScelto()
{
    ui::Guarded([this] {
        // Besides checking that the site exists, Locate moves Query1 onto its row, which `campo`
        // then reads. If the site is not found, the header keeps the destination it had.
        if (!Query1->Locate(QStringLiteral("ID_CLI"), ComboCantiere->KeyValue())) return;
        auto campo = [this](const char *nome) { return Query1->FieldByName(QLatin1String(nome)).AsString(); };
        m_testata->puntoVendita = campo("ID_CLI");
        m_testata->destinazioneMerce = campo("NOMINATIVO");
        m_testata->destinazioneIndirizzo = campo("INDIRIZZO");
        m_testata->destinazioneCap = campo("CAP");
        m_testata->destinazioneCitta = campo("CITTA");
        m_testata->destinazioneProv = campo("PROV");
        EditDestIndirizzo->setText(m_testata->destinazioneIndirizzo);
        EditDestCitta->setText(m_testata->destinazioneCitta);
    });
}

// Posts the row pending in each grid and returns false at the first refusal, leaving the later
// tables untouched. RegistraDocumento must stop on false, because the copies would lack what is on
// screen.
bool TFCommesse::ScriviPendenti()
{
    const std::pair<db::Table *, ui::DBGrid *> griglie[] = {
        {Table2, DBGrid2}, {Table3, DBGrid3}, {Table4, DBGrid4}};
    for (const auto &[tabella, griglia] : griglie) {
        if (!tabella->Active()) continue;
        try {
            tabella->CheckBrowseMode();
        } catch (const db::Abort &) {
            // An abort ends the attempt without a message, unlike the other exceptions, which are
            // shown.
            return false;
        } catch (const std::exception &error) {
            // The refused line comes into sight with the keys in it; the page shown is not left
            // through the page change, which would post the line again.
            const QSignalBlocker bloccaPagine(Pagine);
            // The page is found by asking which one contains the grid, so it does not depend on
            // the order of the tabs.
            for (int pagina = 0; pagina < Pagine->count(); ++pagina)
                if (Pagine->widget(pagina)->isAncestorOf(griglia)) Pagine->setCurrentIndex(pagina);
            griglia->setFocus();
            ui::ShowError(error);
            return false;
        }
    }
    return true;
}

// Moves the grid to a column of the dataset's current row. A negative row counts as 0, and nothing
// happens when the grid has no such row. The move raises currentChanged, so on DBGrid2 and DBGrid3
// it can post the row being left.
void TFCommesse::VaiAColonna(ui::DBGrid *grid, int colonna)
{
    db::Dataset *ds = grid->DataSet();
    const int riga = std::max(0, ds->CurrentRow());
    if (riga < grid->model()->rowCount())
        grid->selectionModel()->setCurrentIndex(grid->model()->index(riga, colonna),
                                                QItemSelectionModel::NoUpdate);
}

// Stops at the last of the six columns: from 4 it goes to 5, from 5 nowhere. With no current cell
// the column is -1 and nothing moves.
void TFCommesse::ColonnaSuccessiva()
{
    const int colonna = DBGrid2->currentIndex().column();
    if (colonna >= 0 && colonna + 1 < int(kMateriale.size())) VaiAColonna(DBGrid2, colonna + 1);
}

// Puts an article into the material line. A line already being added or edited receives it;
// otherwise the current one is opened, which replaces its article, or a first one is added to an
// empty grid.
void TFCommesse::Elabora(int codArt)
{
    ui::Guarded([&] {
        if (Table2->State() == db::DataSetState::Browse) {
            if (Table2->IsEmpty())
                Table2->Append();
            else
                Table2->Edit();
        }
        // When ElaboraArticolo returns false the line is not posted and stays open for the user.
        if (service::ElaboraArticolo(*Dati, codArt, Data(), *Table2)) Table2->Post();
    });
}

void TFCommesse::ScegliArticolo()
{
    ui::BusyCursor busy;
    int codice = 0;
    {
        // The inner block destroys the search form before the article is worked on; its result is
        // copied out while it still exists.
        TRArticoli ricerca(this);
        if (ui::ShowModal(&ricerca) == QDialog::Accepted) codice = ricerca.CodArtScelto();
    }
    // A cancelled search leaves 0 and the line is not touched, though the cursor still moves on.
    if (codice > 0) Elabora(codice);
    // On the description, whose Enter goes on to the quantity.
    VaiAColonna(DBGrid2, 1);
}

void TFCommesse::Importa()
{
    ui::Guarded([this] {
        // The import writes into this same table, so a line being typed is settled first. If it is
        // refused, the exception skips the import.
        Table2->CheckBrowseMode();
        const int righe = service::ImportaAcquisto(*Dati, ComboFornitore->Value().toInt(),
                                                   ComboTipoDocumento->currentText(),
                                                   EditNumeroAcquisto->text().trimmed().toInt(),
                                                   ParseDate(EditDataAcquisto->text()), Divisa(), *Table2);
        // A negative count means that the document was not found. The search fields then keep
        // their text for the user to correct, while from zero upwards they are cleared for another
        // search.
        if (righe < 0) {
            ui::MessageDlg(QStringLiteral("Documento non trovato!"), ui::DialogType::Warning, ui::mbOk);
            return;
        }
        ComboFornitore->SetValue(QVariant());
        EditNumeroAcquisto->clear();
        EditDataAcquisto->clear();
        ComboTipoDocumento->setCurrentIndex(-1);
        ComboFornitore->CodeEdit()->setFocus();
    });
}

// Saves the worker span when a column is left and, after the rate, the end time or the cost, fills
// in a cost that is still zero.
void TFCommesse::ColExit(const QString &colonna)
{
    // Nothing to do without a pending row, and a row without worker would be refused by its
    // required code.
    if (Table3->State() == db::DataSetState::Browse ||
        Table3->FieldByName(QStringLiteral("COD_CLI")).IsNull())
        return;
    ui::Guarded([&] {
        // Posting stores the row in the copy, and Edit opens it again at once so that the user can
        // go on typing in it.
        Table3->Post();
        Table3->Edit();
        if (colonna != QLatin1String("TARIFFA") && colonna != QLatin1String("IMPORTO") &&
            colonna != QLatin1String("FINE"))
            return;
        db::Field &importo = Table3->FieldByName(QStringLiteral("IMPORTO"));
        // A typed cost is never recomputed.
        if (importo.AsFloat() != 0) return;
        // A rate that is not found, or whose type is neither whole nor hourly, leaves the cost at
        // zero for the user to type.
        const auto t = m_tariffe->Trova(Table3->FieldByName(QStringLiteral("COD_TAR")).AsString());
        if (!t || (t->tipo != service::TariffaIntera && t->tipo != service::TariffaOraria)) return;
        service::TariffaRiga riga;
        riga.trovata = true;
        riga.tipo = t->tipo;
        riga.divisa = t->divisa;
        riga.valore = t->valore;
        // A rate already in the report's currency is taken as it is, others go through Cambia. One
        // without a currency gets no converted value.
        if (!t->divisa.trimmed().isEmpty())
            riga.convertito =
                t->divisa == Divisa() ? t->valore : Dati->Cambia(t->divisa, Divisa(), t->valore);
        importo.SetAsFloat(service::PrezzaRiga(0, riga,
                                               Table3->FieldByName(QStringLiteral("INIZIO")).AsString(),
                                               Table3->FieldByName(QStringLiteral("FINE")).AsString()));
        // A second post is needed because the cost was set after the first one.
        Table3->Post();
        Table3->Edit();
    });
}

// Chooses the worker and then, without a further key, the rate. Starting from the rate column
// skips the first step; any other column does nothing.
void TFCommesse::ApriSelettore(const QString &colonna)
{
    ui::BusyCursor busy;
    ui::Guarded([&] {
        if (colonna == QLatin1String("NOMEMOV")) {
            if (!service::ScegliPersonaInRiga(this, *Table3)) return;
            // Moves onto the rate before asking for it; if the user gives up there, that is where
            // the cursor stays.
            VaiAColonna(DBGrid3, 1);
        } else if (colonna != QLatin1String("TARIFFA")) {
            return;
        }
        if (!service::ScegliTariffaInRiga(this, *Table3)) return;
        // Reached once a rate is chosen: the row is saved, opened again, and the cursor goes to
        // the start time, column 2.
        Table3->Post();
        Table3->Edit();
        VaiAColonna(DBGrid3, 2);
    });
}

void TFCommesse::EliminaRiga(db::Table *table)
{
    // The row stays in the copy, hidden, so that registering removes its server row.
    ui::Guarded([table] {
        if (table->IsEmpty()) return;
        // A row still being inserted is not yet in the copy and has no server row to remove, so
        // cancelling it is enough.
        if (table->State() == db::DataSetState::Insert) {
            table->Cancel();
            return;
        }
        // A row already in edit is not opened twice; changes typed in it are posted together with
        // the hidden mark.
        if (table->State() == db::DataSetState::Browse) table->Edit();
        table->FieldByName(QStringLiteral("VISUALIZZA")).SetAsBoolean(false);
        table->Post();
        // Rereads the table so that the filter leaves out the row just hidden.
        table->Refresh();
    });
}

bool TFCommesse::eventFilter(QObject *watched, QEvent *event)
{
    // Ins in a grid adds a line there: the window's "Nuovo Rapporto" on the same key would start
    // over and lose what was typed. The override also arrives while a cell is being typed.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool griglia = watched == DBGrid2 || watched == DBGrid3 || watched == DBGrid4;
        if (griglia && key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            // Accepting the override tells Qt not to fire the shortcut, so the key reaches the
            // grid as an ordinary key press.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool invio = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        for (ui::DBGrid *grid : {DBGrid2, DBGrid3, DBGrid4})
            if (watched == grid && key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
                // The cast holds because Griglia gives each of these grids a db::Table.
                auto *table = static_cast<db::Table *>(grid->DataSet());
                // Asked first, as every grid of the program asks: the next "Registra" deletes the
                // line's stored row.
                if (table->IsEmpty() ||
                    ui::MessageDlg(QStringLiteral("Eliminare il record?"), ui::DialogType::Confirmation,
                                   ui::mbYesNo) != ui::mrYes) {
                    // The question took the keyboard focus, so it is handed back to the grid even
                    // when the answer is no.
                    grid->setFocus(Qt::OtherFocusReason);
                    return true;
                }
                EliminaRiga(table);
                grid->setFocus(Qt::OtherFocusReason);
                return true;
            }
        // The comparison also takes in -1, the column when no cell is current, so Enter in an
        // empty grid opens the article search.
        if (watched == DBGrid2 && invio && DBGrid2->currentIndex().column() <= 0) {
            ScegliArticolo();
            return true;
        }
        if (watched == DBGrid2 && invio) {
            ColonnaSuccessiva();
            return true;
        }
        if (watched == DBGrid3) {
            const QString colonna = kRisorse.value(DBGrid3->currentIndex().column());
            // These two columns are read-only lookups, so Enter opens their lists instead of a
            // cell editor.
            if (invio && (colonna == QLatin1String("NOMEMOV") || colonna == QLatin1String("TARIFFA"))) {
                ApriSelettore(colonna);
                return true;
            }
            // The row is saved and perhaps priced before the key acts. The event is not consumed
            // here, so the grid still moves as usual.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || invio) &&
                Table3->State() != db::DataSetState::Browse)
                ColExit(colonna);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog closes on Escape; swallowing the key keeps a stray press from throwing away the report
// being typed.
void TFCommesse::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sums the three copies by table name in the local database, so a row still being typed does not
// count until it is posted. Nothing is stored: the results go straight to the labels.
void TFCommesse::CalcDoc()
{
    ui::Guarded([this] {
        const service::TotaliCantiere t =
            service::CalcTotali(*Dati->Database3, {m_mov->Nome(), m_pres->Nome(), m_pres0->Nome()});
        // Text that cannot be read as a number counts as 0 here, and in RegistraDocumento too.
        const double spesa1 = ParseFloat(EditSpesa1->text()).value_or(0);
        LabelOre->setText(service::OreMinuti(t.minuti));
        LabelRisorse->setText(QString::number(t.risorse));
        LabelMateriale->setText(FormatFloat(Formato(), t.materiale));
        LabelPersonale->setText(FormatFloat(Formato(), t.personale));
        // Material 100, expenses 20 and personnel 80 show 200; the non-conformity spans have no
        // term of their own in this sum.
        LabelImponibile->setText(FormatFloat(Formato(), t.materiale + spesa1 + t.personale));
    });
}

// Returns true when the report was written. Pending rows and the date are checked first, and a
// failure inside the guarded block leaves Serieprima, Protocollo and m_versione as they were, so
// the user can try again.
bool TFCommesse::RegistraDocumento()
{
    if (!ScriviPendenti()) return false;
    if (!Data().isValid()) {
        ui::ShowMessage(QStringLiteral("'%1' non è una data valida").arg(EditData->text()));
        printing::EntraInData(EditData);
        return false;
    }
    ui::BusyCursor busy;
    const bool ok = ui::Guarded([this] {
        const service::CopieCantiere copie{m_mov->Nome(), m_pres->Nome(), m_pres0->Nome()};
        service::DocumentoCantiere d;
        d.serieprima = Serieprima;
        d.protocollo = Protocollo;
        d.versione = m_versione;
        // Copied first because the site and its address exist in no other place; the lines below
        // then overwrite what the user can edit.
        d.testata = *m_testata;
        // For a registered report the number on screen is used, and an empty field gives 0. A new
        // one gets its number from the registration.
        if (Serieprima > 0) d.testata.numero = EditNumero->text().trimmed().toInt();
        d.testata.data = Data();
        d.testata.divisa = Divisa();
        d.testata.cliente = ComboCliente->Value().toInt();
        d.testata.spesa1 = ParseFloat(EditSpesa1->text()).value_or(0);
        // Blank text is stored as null: three spaces become null, while " A1 " is passed on with
        // its blanks.
        auto testo = [](const QString &s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s); };
        d.testata.preventivo = testo(EditPreventivo->text());
        d.testata.affidamento = testo(EditAutomezzo->text());
        d.testata.numeroServizio = testo(EditKm->text());
        d.testata.memo = testo(MemoIntervento->toPlainText());
        // The three calls belong in this order: the rows are read from the copies, the
        // registration sets their keys, and the keys go back into the copies. Without the last
        // step a second registration would add the same rows again.
        service::LeggiCopie(*Dati->Database3, copie, d);
        service::RegistraCantiere(*Dati, d);
        service::ScriviChiavi(*Dati->Database3, copie, d);
        *m_testata = d.testata;
        Serieprima = d.serieprima;
        Protocollo = d.protocollo;
        // Has to be kept for the next registration, which is refused when the stored report no
        // longer matches this version.
        m_versione = d.versione;
        EditNumero->setText(QString::number(d.testata.numero));
        // The keys were written straight into the copies, so the open tables must read them again.
        for (db::Table *t : {Table2, Table3, Table4})
            t->Refresh();
    });
    // Also runs after a failure: a report registered earlier can still be printed, a new one
    // cannot.
    AbilitaStampa(Serieprima > 0);
    if (ok) ui::ShowMessage(QStringLiteral("Registrazione completata con successo."));
    return ok;
}

// Replaces what is on screen with the registered report Serieprima. The report is read before the
// tables are closed, so if that fails the grids stay open with what they had.
void TFCommesse::RecuperaDocumento()
{
    ui::Guarded([this] {
        const service::DocumentoCantiere d = service::RecuperaCantiere(
            *Dati, Serieprima, app::SettingValue(QStringLiteral("DIVISA")).toString());
        // The copies are refilled behind the tables, which must be closed until ApriTabelle opens
        // them on the new rows.
        ChiudiTabelle();
        service::CaricaCopie(*Dati, {m_mov->Nome(), m_pres->Nome(), m_pres0->Nome()}, d);
        *m_testata = d.testata;
        Protocollo = d.protocollo;
        m_versione = d.versione;
        EditNumero->setText(QString::number(d.testata.numero));
        EditData->setText(FormatDate(d.testata.data));
        ComboDivisa->SetKeyValue(d.testata.divisa);
        ComboCliente->SetValue(d.testata.cliente);
        ClienteScelto(d.testata.cliente);
        // ClienteScelto has just put the customer's first site here and in the box, so the
        // report's own site is set again after it.
        m_testata->puntoVendita = d.testata.puntoVendita;
        ComboCantiere->SetKeyValue(d.testata.puntoVendita);
        // Taken from the report and not from the site list, so the address shown is the one
        // registered even if the site has changed since.
        EditDestIndirizzo->setText(d.testata.destinazioneIndirizzo);
        EditDestCitta->setText(d.testata.destinazioneCitta);
        EditPreventivo->setText(d.testata.preventivo.toString());
        EditAutomezzo->setText(d.testata.affidamento.toString());
        EditKm->setText(d.testata.numeroServizio.toString());
        MemoIntervento->setPlainText(d.testata.memo.toString());
        EditSpesa1->setText(FormatFloat(Formato(), d.testata.spesa1));
        ApriTabelle();
    });
}

// Starts a new report without asking: pending and unregistered rows are lost with the old copies,
// which are replaced by fresh ones.
void TFCommesse::Nuovo()
{
    ui::Guarded([this] {
        ChiudiTabelle();
        CreaTabelle();
        TDati::RefreshQuery(Dati->Clienti);
        TDati::RefreshQuery(Dati->Fornitori);
        // Zero makes the next registration create a document; were the old key kept, it would
        // overwrite the report just left.
        Serieprima = 0;
        Protocollo = 0;
        m_versione.clear();
        AbilitaStampa(false);
        NuovaTestata();
        ApriTabelle();
        // Comes after NuovaTestata, which would clear the number and expenses proposed here.
        InitModello(app::Setting(QStringLiteral("MODELLOCOMMESSA")).trimmed());
    });
    printing::EntraInData(EditData);
}

// Button and action change together: with the button alone greyed, Ctrl+D and the context menu
// would still print.
void TFCommesse::AbilitaStampa(bool abilita)
{
    BtnStampa->setEnabled(abilita);
    if (m_stampa != nullptr) m_stampa->setEnabled(abilita);
}

// Opens the document form on the registered report. It is given the two keys and none of the rows
// being typed, so unregistered changes are not passed to it.
void TFCommesse::Stampa()
{
    if (Serieprima <= 0) return;
    ui::Guarded([this] {
        // Owned by this window, so it is destroyed with it at the latest; show() returns at once
        // and the report stays usable.
        auto *documento = new TFDocumenti(this);
        documento->SerieprimaDocumento = Serieprima;
        documento->ProtocolloDocumento = Protocollo;
        documento->show();
    });
}

namespace service {

void ApriCantiere(QWidget *owner, int serieprima)
{
    auto *form = new TFCommesse(owner);
    // Must be set before show(), because showEvent reads it the first time the window appears;
    // with 0 the form opens on a new report.
    form->Serieprima = serieprima;
    form->show();
}

// Makes the form reachable in two ways: as a command, which opens it with no report chosen, and
// through the Assistenza callback, which opens the report of a given key.
void RegisterCommesseForms()
{
    app::FormCommand form;
    form.create = [](QWidget *owner) { return new TFCommesse(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RapportiCantiere, std::move(form));
    app::Assistenza::ApriCantiere = [](QWidget *owner, int serieprima) {
        ui::Guarded([&] { ApriCantiere(owner, serieprima); });
    };
}

} // namespace service
