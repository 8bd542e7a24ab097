/*
 * Runs a search window over one carrier's due dates: the criteria at the top feed a query through
 * ElencoVettori, the rows appear in a grid and their total beside the criteria. Query1 is the
 * state the handlers share: Elenco and the grid both work on it, and whether it is open tells them
 * if there is a list to act on. Changing the carrier, the payment or a date closes it, while
 * changing the currency reopens a list already shown. Both ways into the journal read what they
 * need from the list, close it and only then open the journal window.
 */
#include "bookkeeping/RVettori.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/Scadenze.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/TabOrder.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

TRVettori *RVettori = nullptr;

namespace {

// Used for the total and for the amount in the balance question, so both figures are written
// alike.
const QString kFormato = QStringLiteral("###,###,##0.00");

} // namespace

// The order matters: the shared datasets and both queries must exist before BuildUi, which hands
// them to the boxes and the grid. The starting values follow, since they need the widgets. Query2
// is opened last and under Guarded.
TRVettori::TRVettori(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    ui::BusyCursor busy;
    // Closing the window destroys it, so a pointer kept elsewhere must not be used after that; the
    // destructor takes care of the global one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RVettori"));
    RVettori = this;
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Pagamenti), static_cast<db::Dataset *>(Dati->Divise)})
        TDati::OpenShared(shared);
    Query1 = new db::Query(Dati->Database2, this);
    // Elenco works on Query1 by reference. As a member it is destroyed before QWidget deletes the
    // window's children, so it does not outlive the query.
    Elenco = std::make_unique<bookkeeping::ElencoVettori>(*Dati, *Query1);
    Query2 =
        new db::Query(Dati->Database2,
                      QStringLiteral("select cod_cli,nominativo from fornitori order by nominativo"), this);
    BuildUi();

    // setText does not emit textEdited, so filling in the preferred dates does not trigger
    // ChiudiElenco.
    MaskEdit1->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
    MaskEdit2->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate()));
    // Key 0 means no choice: Cerca refuses it for the carrier, and for the payment it is also what
    // the Delete key puts back.
    DBLookupComboBox3->SetKeyValue(0);
    DBLookupComboBox1->SetKeyValue(0);
    DBLookupComboBox2->SetKeyValue(app::Setting(QStringLiteral("Divisa")));
    Elenco->divisa = app::Setting(QStringLiteral("Divisa"));
    ui::Guarded([this] { Query2->Open(); });
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

// The test matters when two windows are open. If A is opened and then B, the global points to B;
// closing A must leave it alone, and closing B sets it to null without going back to A.
TRVettori::~TRVettori()
{
    if (RVettori == this) RVettori = nullptr;
}

void TRVettori::BuildUi()
{
    setWindowTitle(QStringLiteral("Evidenze Incassi Vettore"));
    DBLookupComboBox1 = new printing::CodeBox(this);
    DBLookupComboBox1->SetList(Query2, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    DBLookupComboBox3 = new printing::LookupBox(this);
    DBLookupComboBox3->SetList(Dati->Pagamenti, QStringLiteral("COD_PAG"), QStringLiteral("PAGAMENTO"));
    DBLookupComboBox2 = new printing::LookupBox(this);
    DBLookupComboBox2->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DESCRIZIONE"));
    MaskEdit1 = new QLineEdit(this);
    // With this mask a field left blank still returns its separators, "//", so its text is not
    // empty when Cerca reads it.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit2 = new QLineEdit(this);
    MaskEdit2->setInputMask(QStringLiteral("99/99/9999;_"));
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    auto *criteri = new QGridLayout;
    ui::AddLabelled(criteri, 0, 0, QStringLiteral("Vettore"), DBLookupComboBox1);
    ui::AddLabelled(criteri, 0, 2, QStringLiteral("Pagamento"), DBLookupComboBox3);
    ui::AddLabelled(criteri, 1, 0, QStringLiteral("Dal"), MaskEdit1);
    ui::AddLabelled(criteri, 1, 2, QStringLiteral("Al"), MaskEdit2);
    ui::AddLabelled(criteri, 2, 0, QStringLiteral("Divisa"), DBLookupComboBox2);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetOptions({false, false, false, true});
    DBGrid1->SetColumns({{QStringLiteral("SCADENZA"), QStringLiteral("Scadenza")},
                         {QStringLiteral("NDare"), QStringLiteral("Importo")},
                         {QStringLiteral("TIPODOC"), QStringLiteral("Tipo")},
                         {QStringLiteral("Numero"), QStringLiteral("Numero")},
                         {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Ragione Sociale")},
                         {QStringLiteral("LETTERAVETTURA"), QStringLiteral("Lettera Vettura")},
                         {QStringLiteral("NContra"), QStringLiteral("Contrassegno")},
                         {QStringLiteral("ID_CLI"), QStringLiteral("Cod.Cliente")},
                         {QStringLiteral("COLLI"), QStringLiteral("Colli")},
                         {QStringLiteral("Posta"), QStringLiteral("Assic.")},
                         {QStringLiteral("VAssic"), QStringLiteral("Importo Assicurato")},
                         {QStringLiteral("Porto"), QStringLiteral("Porto")},
                         {QStringLiteral("Diversa"), QStringLiteral("Dest.")},
                         {QStringLiteral("NOTE"), QStringLiteral("Annotazioni")}});

    Totale = new QLabel(bookkeeping::testi::TotaleZero, this);
    Totale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *totale = new QHBoxLayout;
    totale->addWidget(Totale);
    auto *box = ui::Group(QStringLiteral(" Totale a scadere "), totale, this);

    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    Trova->setDefault(true);
    ButtonStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    // The list prints through its stationery report once that is registered.
    ButtonStampa->setEnabled(app::IsRegistered(53));
    Dettagli = new QPushButton(QStringLiteral("&Dettagli"), this);
    Incasso = new QPushButton(QStringLiteral("&Incasso"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    ui::SetCancelButton(this, Esci);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addLayout(criteri, 1);
    top->addWidget(box);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Trova, ButtonStampa, Dettagli, Incasso, Esci}));
    resize(900, 520);

    // Rows found with the old criteria must not stay on view beside new ones, so these signals
    // close the list until the next search.
    connect(DBLookupComboBox1, &ui::DBCodeField::ValueChanged, this, &TRVettori::ChiudiElenco);
    connect(DBLookupComboBox3, &printing::LookupBox::Picked, this, &TRVettori::ChiudiElenco);
    connect(DBLookupComboBox3, &printing::LookupBox::DeletePressed, this, [this] {
        DBLookupComboBox3->SetKeyValue(0);
        ChiudiElenco();
    });
    for (QLineEdit *edit : {MaskEdit1, MaskEdit2})
        connect(edit, &QLineEdit::textEdited, this, &TRVettori::ChiudiElenco);
    // The currency is the exception among the criteria: an open list is reopened in the new one,
    // not closed.
    connect(DBLookupComboBox2, &printing::LookupBox::Picked, this, &TRVettori::CambiaDivisa);
    connect(Trova, &QPushButton::clicked, this, &TRVettori::Cerca);
    connect(ButtonStampa, &QPushButton::clicked, this, &TRVettori::Stampa);
    connect(Dettagli, &QPushButton::clicked, this, &TRVettori::Button5Click);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRVettori::Button5Click);
    connect(Incasso, &QPushButton::clicked, this, &TRVettori::Registra1Click);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert), this), &QShortcut::activated, this,
            &TRVettori::Registra1Click);
}

void TRVettori::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    DBLookupComboBox1->setFocus();
}

// Rows and total go together: the text returns to its zero form, and clearing the style sheet
// removes the colour CalcolaTotale set for the last result.
void TRVettori::ChiudiElenco()
{
    Query1->Close();
    Totale->setText(bookkeeping::testi::TotaleZero);
    Totale->setStyleSheet(QString());
}

void TRVettori::Cerca()
{
    // "&Trova" pressed by its key leaves the focus, and a code still being typed, in the field.
    if (!DBLookupComboBox1->Commit()) return;
    // toInt gives 0 for a null or non-numeric key, so an empty box is refused here together with
    // key 0.
    if (DBLookupComboBox1->KeyValue().toInt() <= 0) {
        ui::MessageDlg(bookkeeping::testi::NessunVettore, ui::DialogType::Warning, ui::mbOk);
        DBLookupComboBox1->setFocus();
        return;
    }
    ui::BusyCursor busy;
    ui::Guarded([this] {
        // Closed before the criteria are read, so a step that throws does not leave the previous
        // rows in the grid.
        Query1->Close();
        bookkeeping::CriteriVettori criteri;
        criteri.vettore = DBLookupComboBox1->KeyValue().toInt();
        criteri.pagamento = DBLookupComboBox3->KeyValue().toInt();
        criteri.inizio = bookkeeping::LeggiData(MaskEdit1->text());
        criteri.fine = bookkeeping::LeggiData(MaskEdit2->text());
        Elenco->divisa = DBLookupComboBox2->KeyValue().toString();
        Elenco->Cerca(criteri);
        CalcolaTotale();
        DBGrid1->setFocus();
    });
}

// Called after each search or reopening. Clearing the selection is essential, because
// Registra1Click takes whatever rows are selected and would otherwise include one the user never
// chose.
void TRVettori::CalcolaTotale()
{
    const bookkeeping::TestoTotale t = Elenco->Totale(kFormato);
    // Following the list's last row selects it in the grid; the user's choice starts empty.
    DBGrid1->clearSelection();
    Totale->setText(t.testo);
    Totale->setStyleSheet(QStringLiteral("color: %1").arg(t.colore.name()));
}

void TRVettori::CambiaDivisa()
{
    // Stored even while the list is closed; an open list is then reopened and totalled again,
    // which also drops the selection.
    Elenco->divisa = DBLookupComboBox2->KeyValue().toString();
    if (!Query1->Active()) return;
    ui::Guarded([this] {
        Elenco->Riapri();
        CalcolaTotale();
    });
}

// Goes from the selected rows to a payment plan and then to a journal window. A Cancel or an empty
// selection returns from the lambda before the list is closed, so the user can carry on with the
// same rows.
void TRVettori::Registra1Click()
{
    ui::Guarded([this] {
        // Reset on each attempt; otherwise a "No" given to an earlier balance question would carry
        // over to this one.
        BilancioAutomatico = true;
        QList<int> righe;
        // The rows really selected: the current row alone does not count.
        if (Query1->Active() && DBGrid1->selectionModel() != nullptr)
            for (const QModelIndex &index : DBGrid1->selectionModel()->selectedRows())
                righe << index.row();
        // selectedRows does not promise grid order: rows picked as 5, 2, 3 are handled as 2, 3, 5.
        std::sort(righe.begin(), righe.end());
        const bool avvisa = Dati->Preferiti->FieldByName(QStringLiteral("AvvisaPagamenti")).AsBoolean();
        const Money saldo = Elenco->Selezione(righe, avvisa);
        // A zero balance asks nothing. Otherwise Yes keeps automatic balancing, No turns it off
        // for this payment, and Cancel gives up.
        if (!saldo.IsZero()) {
            const int risposta =
                ui::MessageDlg(bookkeeping::testi::DomandaBilancio(FormatFloat(kFormato, saldo.ToDouble())),
                               ui::DialogType::Warning, ui::mbYesNoCancel);
            if (risposta == ui::mrCancel) return;
            if (risposta == ui::mrNo) BilancioAutomatico = false;
        }
        bookkeeping::OpzioniPagamento opzioni;
        opzioni.origine = bookkeeping::Origine::Vettori;
        opzioni.prioritaNote =
            Dati->Preferiti->FieldByName(QStringLiteral("PrioritaAnnotazioni")).AsBoolean();
        opzioni.bilancioAutomatico = BilancioAutomatico;
        opzioni.divisa = DBLookupComboBox2->KeyValue().toString();
        opzioni.vettore = DBLookupComboBox1->Text();
        ui::BusyCursor busy;
        if (righe.isEmpty()) {
            ui::MessageDlg(bookkeeping::testi::NessunaScadenza, ui::DialogType::Warning, ui::mbOk);
            return;
        }
        // The rows are copied and the plan prepared while Query1 is still open, because closing it
        // takes away the records that Riga reads.
        QList<bookkeeping::RigaScadenza> scelte;
        for (int row : righe)
            scelte << Elenco->Riga(row);
        const bookkeeping::PianoPagamento piano = bookkeeping::PreparaPagamento(*Dati, scelte, opzioni);
        Query1->Close();
        FPrimanota = bookkeeping::ApriPagamento(this, piano);
    });
}

// Also runs when a row is chosen in the grid. GENERALE is read from the current record before the
// query is closed, since afterwards there is no current record; with no list or an empty one
// nothing happens.
void TRVettori::Button5Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    ui::Guarded([this] {
        ui::BusyCursor busy;
        const int generale = Query1->FieldByName(QStringLiteral("GENERALE")).AsInteger();
        Query1->Close();
        FPrimanota = bookkeeping::ApriRegistrazione(this, generale);
    });
}

// Report 53 is the same number whose registration decides in BuildUi whether the button is
// enabled.
void TRVettori::Stampa()
{
    ui::Guarded([this] { printing::StampaReport(this, 53); });
}
