/*
 * Shows one day's staff attendance as an editable grid over a local copy of the rows.
 * LeggiGiornata fills the copy for the chosen date, edits stay in it, and RegistraGiornata hands
 * the whole copy to the service to be written back. ColExit posts a row when one of its cells is
 * left and prices it after a rate or amount, then CalcPers refreshes the day's cost and the job
 * and notes offered to the next new row. A side panel holds the memo, the sort order and the row
 * filter, which take effect through Applica. Report 37 prints from the open form, so it needs the
 * form to exist.
 */
#include "service/Presenze.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/RClienti.h"
#include "masterdata/RepCodici.h"
#include "masterdata/RicRep.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/OraDelGiorno.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/LookupBox.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"
#include "service/Lavori.h"
#include "service/PresenzeDati.h"
#include "service/PresenzeRegole.h"
#include "service/RPresenze.h"
#include "service/Scelta.h"
#include "service/Tariffe.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Goes back to null by itself when the form is destroyed, which is what report 37 tests before it
// prints.
QPointer<TFPresenze> FPresenze;

namespace {

// The grid's columns, in order; the first shows the memo marker.
const QStringList kColonne{QStringLiteral("SEGNOMEMO"), QStringLiteral("NOMEMOV"), QStringLiteral("TARIFFA"),
                           QStringLiteral("INIZIO"),    QStringLiteral("FINE"),    QStringLiteral("IMPORTO"),
                           QStringLiteral("RIF_OP"),    QStringLiteral("NOTE"),    QStringLiteral("REPARTO")};
// Enter in one of these columns opens a chooser instead of editing the cell. SEGNOMEMO belongs
// here too, although it gets no "..." button: Enter there opens the memo panel.
const QStringList kSelettori{QStringLiteral("SEGNOMEMO"), QStringLiteral("NOMEMOV"),
                             QStringLiteral("TARIFFA"), QStringLiteral("RIF_OP"), QStringLiteral("REPARTO")};
// Indexed by the position of the order radio buttons, 0 to 3. Entry 2, "Inserimento", is empty and
// so names no sort fields. Keep the positions in step with ApriPannello, Avanzate and Applica.
const QStringList kOrdini{QStringLiteral("NOMINATIVO;COD_TAR"), QStringLiteral("COD_TAR;NOMINATIVO"),
                          QString(), QStringLiteral("COD_REP;NOMINATIVO")};

// The session's number format may be empty, so a fixed pattern with two decimals stands in for it.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

// Keeps the grid's column while the sheet's rows are walked or posted: the grid reads its rows
// again then and would go back to its first column.
class MantieniColonna {
public:
    // The column is taken on construction and put back on destruction, so the object must be
    // declared before the work that moves the grid and live until that work is over.
    explicit MantieniColonna(ui::DBGrid *grid) : m_grid(grid), m_colonna(grid->currentIndex().column()) {}
    ~MantieniColonna()
    {
        db::Dataset *ds = m_grid->DataSet();
        // A column of -1 means the grid had no current cell, so there is nothing to restore. The
        // table may also have been closed in the meantime.
        if (m_colonna < 0 || ds == nullptr || !ds->Active()) return;
        const int riga = ds->CurrentRow();
        if (riga < 0 || riga >= m_grid->model()->rowCount() || m_grid->currentIndex().column() == m_colonna)
            return;
        // NoUpdate moves the current cell and leaves the selection alone. The row is the dataset's
        // current one, not the one the grid had at the start, since the work may have moved it.
        m_grid->selectionModel()->setCurrentIndex(m_grid->model()->index(riga, m_colonna),
                                                  QItemSelectionModel::NoUpdate);
    }

private:
    ui::DBGrid *m_grid;
    int m_colonna;
};

} // namespace

// Sets up fields, defaults, change handlers and filter on Table1 before it is opened. The handlers
// read members of the form when they run, so replacing m_tariffe or changing the currency needs no
// new wiring.
void TFPresenze::BuildTable()
{
    db::Table *t = Table1;
    // The lookup fields below read the staff, rates and departments, and the currency box in
    // BuildUi lists Divise, so these lists are opened first.
    for (db::Dataset *list :
         std::initializer_list<db::Dataset *>{Dati->Personale, Dati->Tariffe, Dati->Reparti, Dati->Divise})
        TDati::OpenShared(list);
    for (const char *ora : {"INIZIO", "FINE"})
        service::CampoOra(t->AddField(QLatin1String(ora)));
    service::FormatoImporto(*Dati, t->AddField(QStringLiteral("IMPORTO")));
    t->AddField(QStringLiteral("RIF_OP")).SetDisplayLabel(QStringLiteral("Lavoro"));
    t->AddCalcField(QStringLiteral("SEGNOMEMO"), db::FieldType::String, 1).SetDisplayLabel(QString());
    // The three lookup fields show a text for the code stored in the row. They are read-only: the
    // row changes through its code, which the choosers set.
    t->AddLookupField(QStringLiteral("NOMEMOV"), db::FieldType::String, 30, Dati->Personale,
                      QStringLiteral("COD_CLI"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"),
                      true)
        .SetReadOnly(true);
    t->AddLookupField(QStringLiteral("TARIFFA"), db::FieldType::String, 30, Dati->Tariffe,
                      QStringLiteral("COD_TAR"), QStringLiteral("COD_TAR"), QStringLiteral("DESC_TAR"), true)
        .SetReadOnly(true);
    t->AddLookupField(QStringLiteral("REPARTO"), db::FieldType::String, 30, Dati->Reparti,
                      QStringLiteral("COD_REP"), QStringLiteral("COD_REP"), QStringLiteral("DES_REP"), true)
        .SetReadOnly(true);
    // The marker depends on the trimmed memo, so a note made of blanks alone shows none.
    t->OnCalcFields = [](db::Dataset &ds) {
        ds[QStringLiteral("SEGNOMEMO")].SetAsString(
            ds[QStringLiteral("MEMO")].AsString().trimmed().isEmpty() ? QString() : QStringLiteral("✎"));
    };
    // A new row takes over the job and notes that CalcPers last kept, so similar rows need less
    // typing. The currency is set to the sheet's own, which makes the DIVISA handler below return
    // without converting anything.
    t->OnNewRecord = [this](db::Dataset &ds) {
        ds[QStringLiteral("INIZIO")].SetAsString(TestoOra(0));
        ds[QStringLiteral("FINE")].SetAsString(TestoOra(0));
        ds[QStringLiteral("DIVISA")].SetAsString(Divisa());
        ds[QStringLiteral("IMPORTO")].SetAsFloat(0);
        ds[QStringLiteral("RIF_OP")].SetAsString(LavoroPrecedente);
        ds[QStringLiteral("NOTE")].SetAsString(NotePrecedenti);
        ds[QStringLiteral("SERIE")].SetAsInteger(0);
        ds[QStringLiteral("VISUALIZZA")].SetAsBoolean(true);
        ds[QStringLiteral("ATTIVITA")].SetAsBoolean(false);
    };
    // Copies the rate's activity flag into the row, where the filter reads it without looking the
    // rate up again. An unknown or empty code gives false.
    t->AddField(QStringLiteral("COD_TAR")).OnChange = [this](db::Field &f) {
        const auto tariffa = m_tariffe->Trova(f.AsString());
        f.DataSet()->FieldByName(QStringLiteral("ATTIVITA")).SetAsBoolean(tariffa && tariffa->attivita);
    };
    t->AddField(QStringLiteral("COD_CLI"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nominativo"))
        .OnChange = [](db::Field &f) {
        // The name is stored in the row besides being looked up as NOMEMOV, because the sort
        // orders in kOrdini use NOMINATIVO.
        const QVariant nome =
            Dati->Personale->Lookup(QStringLiteral("COD_CLI"), f.Value(), QStringLiteral("NOMINATIVO"));
        f.DataSet()->FieldByName(QStringLiteral("NOMINATIVO")).SetValue(nome);
    };
    // An amount in another currency is converted into the sheet's.
    t->AddField(QStringLiteral("DIVISA")).OnChange = [this](db::Field &f) {
        const QString divisa = f.AsString().trimmed();
        // A blank currency is taken as the sheet's own and the amount stays as it is. The same
        // test ends the handler if the assignment at its end sets it off again.
        if (divisa.isEmpty() || divisa == Divisa()) return;
        db::Field &importo = f.DataSet()->FieldByName(QStringLiteral("IMPORTO"));
        // The amount is converted before the currency is overwritten: the old code in divisa is
        // still needed as the source of the exchange.
        importo.SetAsFloat(Dati->Cambia(divisa, Divisa(), importo.AsFloat()));
        f.SetAsString(Divisa());
    };
    // A new row starts at the worker's column.
    t->AfterInsert.Add([this](db::Dataset &) { VaiAColonna(QStringLiteral("NOMEMOV")); });
    // Reads the options through m_filtro on each call, so Applica can change them without
    // installing a new predicate.
    t->Filter = [this](db::Dataset &ds) {
        return service::RigaVisibile(*m_filtro, ds[QStringLiteral("IMPORTO")].AsFloat(),
                                     ds[QStringLiteral("RIF_OP")].AsString(),
                                     ds[QStringLiteral("ATTIVITA")].AsBoolean());
    };
}

// Creates the controls and connects them. Table1 must already exist, since the grid and the memo
// are bound to it here.
void TFPresenze::BuildUi()
{
    setWindowTitle(QStringLiteral("Presenze Personale"));
    // Closing the window destroys the form, which also clears FPresenze.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    auto *dataLabel = new QLabel(QStringLiteral("&Data riferimento"), this);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setInputMask(QStringLiteral("99/99/0000;_"));
    dataLabel->setBuddy(MaskEdit1);
    connect(MaskEdit1, &QLineEdit::editingFinished, this, &TFPresenze::CambiaData);
    Label2 = new QLabel(this);
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DIV"));
    // Another currency refreshes the cost at once but does not read the day again.
    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, [this] { CalcPers(); });
    // The day's cost is worked out, never typed.
    MaskEdit2 = new QLineEdit(this);
    MaskEdit2->setReadOnly(true);
    MaskEdit2->setEnabled(false);
    MaskEdit2->setAlignment(Qt::AlignRight);
    auto *costoLabel = new QLabel(QStringLiteral("Costo"), this);
    costoLabel->setBuddy(MaskEdit2);
    BitBtnEsci = new QPushButton(QStringLiteral("&Esci"), this);
    BitBtnEsci->setAutoDefault(false);
    connect(BitBtnEsci, &QPushButton::clicked, this, &QDialog::close);
    auto *top = new QHBoxLayout;
    top->addWidget(dataLabel);
    top->addWidget(MaskEdit1);
    top->addWidget(Label2, 1);
    top->addWidget(DBLookupComboBox1);
    top->addWidget(costoLabel);
    top->addWidget(MaskEdit2);
    top->addWidget(BitBtnEsci);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Table1);
    QList<ui::GridColumn> colonne;
    // The memo marker's column is unnamed: an empty title would show the field's name.
    const QStringList titoli{
        QStringLiteral(" "),      QStringLiteral("Nominativo"), QStringLiteral("Tariffa"),
        QStringLiteral("Inizio"), QStringLiteral("Fine"),       QStringLiteral("Importo"),
        QStringLiteral("Lavoro"), QStringLiteral("Note"),       QStringLiteral("Reparto")};
    for (int i = 0; i < kColonne.size(); ++i) {
        // The choosers' columns show their "..." on the current row; the memo marker has none.
        const bool scelta = i > 0 && kSelettori.contains(kColonne.at(i));
        colonne.append({.field = kColonne.at(i), .title = titoli.at(i), .button = scelta});
    }
    DBGrid1->SetColumns(colonne);
    // The row number is ignored: the choosers work on the table's current row.
    connect(DBGrid1, &ui::DBGrid::ButtonClicked, this,
            [this](int, int colonna) { ApriSelettore(kColonne.value(colonna)); });
    ui::GridOptions opzioni;
    opzioni.editing = true;
    opzioni.autoEdit = true;
    opzioni.appending = true;
    DBGrid1->SetOptions(opzioni);
    // From the notes, Tab goes to the worker of the next row, also from a note being typed.
    DBGrid1->TabIsOwn = [this](bool forward) {
        return forward && ColonnaCorrente() == QLatin1String("NOTE");
    };
    // ColExit leaves the row in edit mode, so CheckBrowseMode has to settle it before the table
    // moves. From the last row Next reaches the end and a new row is appended, so a day can be
    // typed without leaving the keyboard.
    DBGrid1->OwnTab = [this](bool) {
        ColExit(QStringLiteral("NOTE"));
        ui::Guarded([this] {
            Table1->CheckBrowseMode();
            Table1->Next();
            if (Table1->Eof()) Table1->Append();
        });
        VaiAColonna(QStringLiteral("NOMEMOV"));
    };
    DBGrid1->installEventFilter(this);
    // Runs for a change of row as well as of column, and also when code moves the cell, as
    // VaiAColonna does. The column passed on is the one being left.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (previous.isValid() &&
                    (current.column() != previous.column() || current.row() != previous.row()))
                    ColExit(kColonne.value(previous.column()));
            });

    Panel3 = new QWidget(this);
    DBMemo1 = new ui::DBMemo(Table1, QStringLiteral("MEMO"), Panel3);
    DBMemo1->installEventFilter(this);
    // The note is typed on the row the sheet is on, as its other cells are.
    DBMemo1->SetStartEdit([this] {
        // Refusing the edit on an empty sheet keeps typing in the memo from starting a row that
        // has no worker.
        if (Table1->IsEmpty()) return false;
        Table1->Edit();
        return true;
    });
    RadioNominativo = new QRadioButton(QStringLiteral("Nominativo, Tariffa"), Panel3);
    RadioTariffa = new QRadioButton(QStringLiteral("Tariffa, Nominativo"), Panel3);
    RadioInserimento = new QRadioButton(QStringLiteral("Inserimento"), Panel3);
    RadioReparto = new QRadioButton(QStringLiteral("Reparto, Nominativo"), Panel3);
    // Matches the empty entry 2 of kOrdini, the order the table has before Applica is first used.
    RadioInserimento->setChecked(true);
    auto *ordine = new QVBoxLayout;
    for (QRadioButton *r : {RadioNominativo, RadioTariffa, RadioInserimento, RadioReparto})
        ordine->addWidget(r);
    CheckNonValorizzati = new QCheckBox(QStringLiteral("movimenti non valorizzati"), Panel3);
    CheckSenzaLavoro = new QCheckBox(QStringLiteral("movimenti senza riferimento lavoro"), Panel3);
    CheckSoloAttivita = new QCheckBox(QStringLiteral("solo attività"), Panel3);
    CheckSoloPresenze = new QCheckBox(QStringLiteral("solo presenze"), Panel3);
    // The last two exclude each other.
    connect(CheckSoloAttivita, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckSoloPresenze->setChecked(false);
    });
    connect(CheckSoloPresenze, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckSoloAttivita->setChecked(false);
    });
    BitBtnApplica = new QPushButton(QStringLiteral("A&pplica"), Panel3);
    BitBtnApplica->setAutoDefault(false);
    connect(BitBtnApplica, &QPushButton::clicked, this, &TFPresenze::Applica);
    auto *pannello = new QVBoxLayout(Panel3);
    pannello->addWidget(new QLabel(QStringLiteral("Post-it®"), Panel3));
    pannello->addWidget(DBMemo1, 1);
    pannello->addWidget(ui::Group(QStringLiteral(" Mostra dati ordinati per "), ordine, Panel3));
    for (QCheckBox *c : {CheckNonValorizzati, CheckSenzaLavoro, CheckSoloAttivita, CheckSoloPresenze})
        pannello->addWidget(c);
    pannello->addWidget(BitBtnApplica);
    Panel3->hide();

    Button2 = new QPushButton(QStringLiteral("&Conferma"), this);
    // With autoDefault off on the other buttons, Enter goes to this one even when another button
    // has the focus.
    Button2->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button4 = new QPushButton(QStringLiteral("A&vanzate..."), this);
    Button5 = new QPushButton(QStringLiteral("C&onteggi..."), this);
    Button6 = new QPushButton(QStringLiteral("&Stampa..."), this);
    for (QPushButton *b : {Button3, Button4, Button5, Button6})
        b->setAutoDefault(false);
    // The panel is closed without putting the saved options back, unlike with "Ritorna", and the
    // focus returns to the grid whether or not the writing succeeded.
    connect(Button2, &QPushButton::clicked, this, [this] {
        ChiudiPannello();
        RegistraGiornata();
        DBGrid1->setFocus();
    });
    connect(Button3, &QPushButton::clicked, this, &TFPresenze::Annulla);
    connect(Button4, &QPushButton::clicked, this, &TFPresenze::Avanzate);
    connect(Button5, &QPushButton::clicked, this, &TFPresenze::Conteggi);
    connect(Button6, &QPushButton::clicked, this, &TFPresenze::Stampa);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {Button2, Button3, Button4, Button5, Button6})
        bottom->addWidget(b);
    bottom->addWidget(ProgressBar1, 1);

    auto *postIt = new QAction(QStringLiteral("Post-it®"), this);
    postIt->setShortcut(Qt::Key_F4);
    auto *stampa = new QAction(QStringLiteral("Stampa"), this);
    stampa->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    auto *conteggi = new QAction(QStringLiteral("Conteggi"), this);
    conteggi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // The actions serve twice: as shortcuts for the whole window and, through ActionsContextMenu,
    // as the entries of its right-click menu.
    for (QAction *a : {postIt, stampa, conteggi}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(postIt, &QAction::triggered, this, &TFPresenze::PostIt);
    connect(stampa, &QAction::triggered, this, &TFPresenze::Stampa);
    connect(conteggi, &QAction::triggered, this, &TFPresenze::Conteggi);

    auto *centre = new QHBoxLayout;
    centre->addWidget(DBGrid1, 1);
    centre->addWidget(Panel3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(centre, 1);
    layout->addLayout(bottom);
    resize(900, 520);
}

// The order matters: the copy gives Table1 its name, the fields must exist before the grid shows
// them, and the currency is set before anything asks Divisa(). The number from NumeroCopia becomes
// part of the local table's name. The day itself is read on first show, not here.
TFPresenze::TFPresenze(QWidget *owner)
    : QDialog(owner), m_tariffe(std::make_unique<service::CacheTariffe>(*Dati->Database2)),
      m_filtro(std::make_unique<service::OpzioniFiltro>()),
      m_lette(std::make_unique<service::PresenzeLette>())
{
    setObjectName(QStringLiteral("FPresenze"));
    m_copia = std::make_unique<service::CopiaLocale>(*Dati->Database3, QStringLiteral("PresMov"),
                                                     QStringLiteral("PresFoglio") +
                                                         QString::number(service::NumeroCopia(*Dati)));
    Table1 = new db::Table(Dati->Database3, m_copia->Nome(), this);
    BuildTable();
    BuildUi();
    m_data = QDate::currentDate();
    MaskEdit1->setText(FormatDate(m_data));
    DBLookupComboBox1->SetKeyValue(app::SettingValue(QStringLiteral("DIVISA")));
    Table1->Open();
    FPresenze = this;
}

TFPresenze::~TFPresenze()
{
    // Table1 is a child object, deleted after the form's own members. Closing it here releases the
    // local table while m_copia still exists.
    Table1->Close();
}

// The currency box is the one place where the sheet's currency is kept; with nothing chosen this
// is an empty string.
QString TFPresenze::Divisa() const
{
    return DBLookupComboBox1->KeyValue().toString();
}

// Sets the date without reading the day: showEvent does that the first time. Call it before the
// form is shown. Setting the text does not emit editingFinished, so CambiaData does not run
// either.
void TFPresenze::SetData(const QDate &data)
{
    m_data = data;
    MaskEdit1->setText(FormatDate(data));
}

void TFPresenze::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window may receive several show events, for instance after being minimized. Reading the
    // day again then would throw away edits still in the sheet.
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([] { TDati::RefreshQuery(Dati->Reparti); });
    LeggiGiornata();
    DBGrid1->setFocus();
}

// ActivationChange arrives on losing the front as well as on gaining it, hence the isActiveWindow
// test. Replacing the cache makes later lookups read the rates afresh; the rows already in the
// sheet are not priced again here.
void TFPresenze::changeEvent(QEvent *event)
{
    // Workers and rates added elsewhere appear when the sheet comes back to the front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown)
        ui::Guarded([this] { m_tariffe = std::make_unique<service::CacheTariffe>(*Dati->Database2); });
    QDialog::changeEvent(event);
}

// Takes the typed date. One that cannot be parsed is reported and replaced by the last good date,
// and the rows stay as they are.
void TFPresenze::CambiaData()
{
    const QDate data = ParseDate(MaskEdit1->text());
    if (!data.isValid()) {
        ui::ShowMessage(QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()));
        MaskEdit1->setText(FormatDate(m_data));
        printing::EntraInData(MaskEdit1);
        return;
    }
    // editingFinished also comes when the field is merely left. Without this test, passing through
    // it would read the day again and cancel the edit in progress.
    if (data == m_data) return;
    m_data = data;
    LeggiGiornata();
}

// Loads the day in m_data into the local copy, dropping the edit in progress. m_lette is handed to
// the reading here and later to registering and deleting, so the three calls must share the same
// object.
void TFPresenze::LeggiGiornata()
{
    Label2->setText(ItalianLocale().toString(m_data, QStringLiteral("dddd,d MMMM, yyyy")));
    ProgressBar1->setMaximum(30);
    ProgressBar1->setValue(0);
    ui::BusyCursor busy;
    ui::Guarded([this] {
        // An unfinished row belongs to the day being left, so it is cancelled before the table
        // closes.
        if (Table1->State() != db::DataSetState::Browse && Table1->Active()) Table1->Cancel();
        Table1->Close();
        m_tariffe = std::make_unique<service::CacheTariffe>(*Dati->Database2);
        // The copy is filled by table name while Table1 is closed; Open then shows the new rows.
        service::LeggiGiornata(*Dati, m_copia->Nome(), m_data, Divisa(), *m_lette);
        Table1->Open();
        CalcPers();
        // CalcPers goes through the rows, so the move to the first one comes after it.
        Table1->First();
    });
    // Outside the guarded part, so the bar is reset after a failure too.
    ProgressBar1->setValue(0);
}

// One pass of the service gives both the cost shown at the top and the job and notes that
// OnNewRecord copies. Call it after any change to the rows, or a new row would offer outdated
// values.
void TFPresenze::CalcPers()
{
    MantieniColonna colonna(DBGrid1);
    ui::Guarded([this] {
        const service::CostoGiornata costo = service::CalcPers(*Table1, *m_tariffe);
        LavoroPrecedente = costo.lavoroPrecedente;
        NotePrecedenti = costo.notePrecedenti;
        MaskEdit2->setText(FormatFloat(FormatoDisplay(), costo.costo));
    });
}

// Writes the day and returns whether it succeeded. The pending row is posted first, because the
// service reads the local table by name and would not see values still in the edit buffer.
bool TFPresenze::RegistraGiornata()
{
    ui::BusyCursor busy;
    const bool ok = ui::Guarded([this] {
        Table1->CheckBrowseMode();
        // At least 1, since a QProgressBar with a range of 0 to 0 turns into a busy indicator on
        // an empty day.
        ProgressBar1->setMaximum(std::max(1, Table1->RecordCount()));
        Table1->DisableControls();
        // Enables the controls again when the block is left, also by an exception; otherwise a
        // failed write would leave the grid frozen.
        struct Riabilita {
            db::Table *t;
            ~Riabilita() { t->EnableControls(); }
        } riabilita{Table1};
        // Every row is written, those the options filter hides as well.
        service::RegistraGiornata(*Dati, m_copia->Nome(), m_data, *m_lette);
        // Reopening shows the copy as the service left it.
        Table1->Close();
        Table1->Open();
    });
    ProgressBar1->setValue(0);
    CalcPers();
    return ok;
}

void TFPresenze::Annulla()
{
    // Rereading replaces the sheet's rows, so it waits for an explicit OK; with any other answer
    // the edits stay.
    if (ui::MessageDlg(QStringLiteral("Sei sicuro di voler annullare le modifiche efettuate ?"),
                       ui::DialogType::Warning, ui::mbOkCancel) == ui::mrOk)
        LeggiGiornata();
    DBGrid1->setFocus();
}

QString TFPresenze::ColonnaCorrente() const
{
    // With no current cell the column is -1 and value() returns an empty name, which matches none
    // of the columns.
    return kColonne.value(DBGrid1->currentIndex().column());
}

// Moves the grid to a named column. The move emits currentChanged, so ColExit runs for the column
// left and may post and price the row.
void TFPresenze::VaiAColonna(const QString &campo)
{
    // The row is the sheet's current one: the grid may not have followed a new row yet.
    const int colonna = kColonne.indexOf(campo);
    // A current row of -1 becomes 0; on an empty grid the row count test below then stops the
    // move.
    const int riga = std::max(0, Table1->CurrentRow());
    if (colonna >= 0 && riga < DBGrid1->model()->rowCount())
        DBGrid1->selectionModel()->setCurrentIndex(DBGrid1->model()->index(riga, colonna),
                                                   QItemSelectionModel::NoUpdate);
}

// Posts the row and, after the rate or the amount, prices it from the rate and the start and end
// times. Leaving the time columns posts but does not price. The table is in edit mode again
// afterwards, so typing can go on in the next cell.
void TFPresenze::ColExit(const QString &colonna)
{
    // COD_CLI is required, so a row without a worker could not be posted yet; it stays pending
    // until one is chosen.
    if (Table1->State() == db::DataSetState::Browse ||
        Table1->FieldByName(QStringLiteral("COD_CLI")).IsNull())
        return;
    MantieniColonna resta(DBGrid1);
    ui::Guarded([&] {
        Table1->Post();
        Table1->Edit();
        if (colonna != QLatin1String("TARIFFA") && colonna != QLatin1String("IMPORTO")) return;
        service::TariffaRiga riga;
        // If the code matches no rate, riga keeps its initial values and PrezzaRiga decides what
        // becomes of the amount.
        if (const auto t = m_tariffe->Trova(Table1->FieldByName(QStringLiteral("COD_TAR")).AsString())) {
            riga.trovata = true;
            riga.tipo = t->tipo;
            riga.divisa = t->divisa;
            riga.valore = t->valore;
            // The rate's value is brought into the sheet's currency. Equal currencies skip the
            // exchange, and a rate with a blank currency leaves convertito at its initial value.
            if (!t->divisa.trimmed().isEmpty())
                riga.convertito =
                    t->divisa == Divisa() ? t->valore : Dati->Cambia(t->divisa, Divisa(), t->valore);
        }
        db::Field &importo = Table1->FieldByName(QStringLiteral("IMPORTO"));
        importo.SetAsFloat(service::PrezzaRiga(importo.AsFloat(), riga,
                                               Table1->FieldByName(QStringLiteral("INIZIO")).AsString(),
                                               Table1->FieldByName(QStringLiteral("FINE")).AsString()));
        // The new amount must be posted before CalcPers, which works on the table's rows.
        Table1->Post();
        CalcPers();
        Table1->Edit();
    });
}

// Opens the chooser that belongs to a column and moves on to the next cell to fill. A cancelled
// choice returns at once and leaves the row as it was before that chooser.
void TFPresenze::ApriSelettore(const QString &colonna)
{
    ui::Guarded([&] {
        if (colonna == QLatin1String("SEGNOMEMO")) {
            PostIt();
            return;
        }
        QString col = colonna;
        if (col == QLatin1String("NOMEMOV")) {
            if (!service::ScegliPersonaInRiga(this, *Table1)) return;
            // Choosing a worker leads straight on to the rate: col changes and the next test picks
            // it up. The move comes first, so if the rate is cancelled the cursor already waits in
            // its column.
            VaiAColonna(QStringLiteral("TARIFFA"));
            col = QStringLiteral("TARIFFA");
        }
        if (col == QLatin1String("TARIFFA")) {
            if (!service::ScegliTariffaInRiga(this, *Table1)) return;
            // Posting stores the chosen rate in the row, and Edit keeps the row open for the times
            // that come next.
            Table1->Post();
            Table1->Edit();
            VaiAColonna(QStringLiteral("INIZIO"));
        } else if (col == QLatin1String("RIF_OP")) {
            const QString codice =
                service::ScegliLavoro(this, Table1->FieldByName(QStringLiteral("RIF_OP")).AsString());
            if (codice.isEmpty()) return;
            service::ModificaRiga(*Table1);
            Table1->FieldByName(QStringLiteral("RIF_OP")).SetAsString(codice);
            VaiAColonna(QStringLiteral("NOTE"));
        } else if (col == QLatin1String("REPARTO")) {
            TRicRep picker(this);
            // The picker starts from the row's present department. Zero stands for no choice, so
            // cancelling and picking nothing end the same way.
            picker.CodRepScelto = Table1->FieldByName(QStringLiteral("COD_REP")).AsInteger();
            const int codice = ui::ShowModal(&picker) == QDialog::Accepted ? picker.CodRepScelto : 0;
            if (codice == 0) return;
            service::ModificaRiga(*Table1);
            Table1->FieldByName(QStringLiteral("COD_REP")).SetAsInteger(codice);
            VaiAColonna(QStringLiteral("TARIFFA"));
        }
    });
}

// Deletes the current row after a confirmation, without waiting for "Conferma".
void TFPresenze::EliminaRiga()
{
    if (Table1->IsEmpty()) return;
    if (ui::MessageDlg(QStringLiteral("Eliminare il record?"), ui::DialogType::Confirmation,
                       ui::mbOkCancel) != ui::mrOk)
        return;
    ui::Guarded([this] {
        // A row still being inserted was never stored, so cancelling it is enough and the service
        // is not called.
        if (Table1->State() == db::DataSetState::Insert) {
            Table1->Cancel();
            return;
        }
        // Unposted changes are dropped first, so SERIE is read from the stored row.
        if (Table1->State() == db::DataSetState::Edit) Table1->Cancel();
        // A row read from the server leaves it at once.
        service::EliminaPresenza(*Dati, Table1->FieldByName(QStringLiteral("SERIE")).AsInteger(), *m_lette);
        // The local row goes last: if the service fails with an exception, it stays in the sheet
        // and the deletion can be tried again.
        Table1->Delete();
        CalcPers();
    });
}

// Handles keys before the grid and the memo see them. Returning true consumes the key, so it
// reaches neither the control nor the dialog's default button.
bool TFPresenze::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in the memo closes the panel; left alone, it would reach QDialog and close the whole
    // sheet.
    if (watched == DBMemo1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        Avanzate();
        return true;
    }
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString colonna = ColonnaCorrente();
        const bool invio = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Tested before the pricing below, so Enter in a chooser column does not run ColExit
        // first.
        if (invio && kSelettori.contains(colonna)) {
            ApriSelettore(colonna);
            return true;
        }
        // Leaving the row prices it as leaving the column does.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || invio) &&
            Table1->State() != db::DataSetState::Browse)
            ColExit(colonna);
        // Ctrl+Delete is tested before plain Delete, so in the RIF_OP column it removes the row
        // instead of just emptying the job.
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
            EliminaRiga();
            return true;
        }
        if (key->key() == Qt::Key_Delete && colonna == QLatin1String("RIF_OP")) {
            ui::Guarded([this] {
                if (Table1->IsEmpty()) return;
                if (Table1->State() == db::DataSetState::Browse) Table1->Edit();
                Table1->FieldByName(QStringLiteral("RIF_OP")).SetAsString(QString());
            });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Notes the chosen order and the first two boxes before showing the panel, so that Avanzate can
// put them back if the panel is closed without applying.
void TFPresenze::ApriPannello()
{
    m_salvati.ordine = RadioNominativo->isChecked()    ? 0
                       : RadioTariffa->isChecked()     ? 1
                       : RadioInserimento->isChecked() ? 2
                                                       : 3;
    m_salvati.nonValorizzati = CheckNonValorizzati->isChecked();
    m_salvati.senzaLavoro = CheckSenzaLavoro->isChecked();
    Panel3->show();
    Button4->setText(QStringLiteral("&Ritorna"));
    DBMemo1->setFocus();
}

// Hides the panel and leaves its options as they are now. Applica and "Conferma" rely on this;
// Avanzate restores the saved ones itself.
void TFPresenze::ChiudiPannello()
{
    if (!Panel3->isVisible()) return;
    Panel3->hide();
    Button4->setText(QStringLiteral("A&vanzate..."));
}

// Opens the panel, or closes it and gives up the choices made in it. The table's order and filter
// are not touched, as those change in Applica.
void TFPresenze::Avanzate()
{
    if (!Panel3->isVisible()) {
        ApriPannello();
        return;
    }
    ChiudiPannello();
    QRadioButton *ordini[] = {RadioNominativo, RadioTariffa, RadioInserimento, RadioReparto};
    ordini[m_salvati.ordine]->setChecked(true);
    CheckNonValorizzati->setChecked(m_salvati.nonValorizzati);
    CheckSenzaLavoro->setChecked(m_salvati.senzaLavoro);
    DBGrid1->setFocus();
}

void TFPresenze::PostIt()
{
    if (!Panel3->isVisible())
        ApriPannello();
    else
        DBMemo1->setFocus();
}

// Puts the panel's choices to work: the pending row is posted, then the table is sorted and
// filtered. With "Tariffa, Nominativo" checked, ordine is 1 and the sort fields are
// COD_TAR;NOMINATIVO.
void TFPresenze::Applica()
{
    ChiudiPannello();
    DBGrid1->setFocus();
    ui::Guarded([this] {
        Table1->CheckBrowseMode();
        const int ordine = RadioNominativo->isChecked()    ? 0
                           : RadioTariffa->isChecked()     ? 1
                           : RadioInserimento->isChecked() ? 2
                                                           : 3;
        Table1->SetIndexFieldNames(kOrdini.at(ordine));
        // Covers the case where the table is not open after the change of order.
        if (!Table1->Active()) Table1->Open();
        m_filtro->nonValorizzati = CheckNonValorizzati->isChecked();
        m_filtro->senzaLavoro = CheckSenzaLavoro->isChecked();
        m_filtro->soloAttivita = CheckSoloAttivita->isChecked();
        m_filtro->soloPresenze = CheckSoloPresenze->isChecked();
        // The predicate reads the boxes: it is applied again even when it stays on.
        Table1->SetFiltered(false);
        Table1->SetFiltered(m_filtro->Attivo());
    });
    // The filter on the table may have changed, so the cost is worked out again.
    CalcPers();
}

void TFPresenze::Conteggi()
{
    ui::Guarded([this] {
        auto *form = new TRPresenze(this);
        // Starts the counts from the worker of the current row, or from 0 when the sheet has no
        // rows.
        form->SetDipendente(Table1->IsEmpty() ? 0
                                              : Table1->FieldByName(QStringLiteral("COD_CLI")).AsInteger());
        form->show();
    });
}

void TFPresenze::Stampa()
{
    ui::Guarded([this] {
        // Report 37 prints from Table1 itself, so a row still being edited is posted first.
        Table1->CheckBrowseMode();
        printing::StampaReport(this, 37);
    });
}

// --- Report 37 ----------------------------------------------------------------------------------------

namespace {

class TRepPres : public masterdata::TRepElenco {
public:
    // Prints the sheet as it stands on screen: the rows come from the form's own table, and the
    // date, cost and currency from its controls.
    TRepPres(QObject *owner, TFPresenze &f)
        : TRepElenco(owner, QStringLiteral("Foglio presenze del ") + printing::DataStampata(*f.MaskEdit1),
                     *f.Table1, true)
    {
        QuickRep1.Description() =
            QStringList{QStringLiteral("Foglio delle presenze del "), printing::DataStampata(*f.MaskEdit1)};
        SetColumns({{QStringLiteral("Dipendente"), QStringLiteral("NOMEMOV"), 40},
                    {QStringLiteral("Tipo impiego"), QStringLiteral("TARIFFA"), 34},
                    {QStringLiteral("Inizio"), QStringLiteral("INIZIO"), 12},
                    {QStringLiteral("Fine"), QStringLiteral("FINE"), 12},
                    {QStringLiteral("Importo"), QStringLiteral("IMPORTO"), 22, true},
                    {QStringLiteral("Lavoro"), QStringLiteral("RIF_OP"), 14},
                    {QStringLiteral("Annotazioni"), QStringLiteral("NOTE"), 37},
                    {QString(), QStringLiteral("SEGNOMEMO"), 5}});
        rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, 8);
        sommario
            .Add<rep::Label>(QStringLiteral("TotaleLabel"), 0, 2, 60, 5,
                             QStringLiteral("Totale Costo Manodopera"))
            .GetFont()
            .bold = true;
        // The total is the text already shown on the form, not a new sum. The label starts 10
        // before column 4 and is 32 wide, so it ends 22 past that column's left edge, the width
        // given to "Importo", and the right-aligned figure sits under the amounts.
        auto &totale = sommario.Add<rep::Label>(QStringLiteral("Totale"), ColumnLeft(4) - 10, 2, 32, 5,
                                                f.MaskEdit2->text());
        totale.SetAlignment(rep::Align::Right);
        sommario.Add<rep::Label>(QStringLiteral("Divisa"), ColumnLeft(5), 2, 14, 5, f.Divisa());
    }
};

} // namespace

namespace service {

// Registers report 37 once; later calls return at once. The function passed in runs at each print,
// so it finds the form that is open at that moment.
void RegisterFoglioReports()
{
    if (app::IsRegistered(37)) return;
    printing::RegisterReport(37, [](const app::ReportContext &context) {
        // The report has no data of its own: without the open sheet there is nothing to print, and
        // the user is told to open it.
        if (FPresenze == nullptr)
            throw db::Error(QStringLiteral("Aprire \"Presenze Personale\" per stamparne il foglio."));
        auto *form = new TRepPres(context.owner, *FPresenze);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace service
