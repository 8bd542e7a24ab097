/*
 * Searches the due dates of one account up to a date, totals them in a chosen currency and starts
 * the payment of the selected rows. The group in DBLookupComboBox3 decides, through Fonte and
 * Aggiorna, which table the sub-account is picked from; EseguiQuery gathers the criteria and hands
 * them to Elenco, which works on Query1, and CalcScad writes the totals. Changing the account,
 * date or check boxes closes the list, while currency and cost centre reopen it in place. The
 * handlers test whether Query1 is active, and it is closed before control passes to the journal.
 */
#include "bookkeeping/RScadenze.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/Scadenze.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TRScadenze *RScadenze = nullptr;

namespace {

const QString kFormato = QStringLiteral("###,###,##0.00");

// The session's format wins; kFormato serves when the session has none, so amounts are not
// formatted with an empty text.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? kFormato : display;
}

} // namespace

// Query1 has to exist before BuildUi, which binds the grid and a signal handler to it, and Mastri,
// Divise and Depositi are opened before they become lookup lists. The window deletes itself on
// close, so a pointer to it is valid only until then.
TRScadenze::TRScadenze(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RScadenze"));
    RScadenze = this;
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Mastri), static_cast<db::Dataset *>(Dati->Divise),
          static_cast<db::Dataset *>(Dati->Depositi)})
        TDati::OpenShared(shared);
    Query1 = new db::Query(Dati->Database2, this);
    Elenco = std::make_unique<bookkeeping::ElencoScadenze>(*Dati, *Query1);
    Sottoconti = new db::Query(
        Dati->Database2,
        QStringLiteral("select * from sottoconti where cod_mas=:cod_mas order by sottoconto"), this);
    BuildUi();

    // Creation: the workstation's end date, no account, the company currency.
    MaskEdit2->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate()));
    // 0 stands for nothing chosen: Aggiorna ignores such a group, and Delete in the cost centre
    // box goes back to it.
    DBLookupComboBox3->SetKeyValue(0);
    DBLookupComboBox4->SetKeyValue(0);
    DBLookupComboBox1->SetValue(QVariant());
    DBLookupComboBox2->SetKeyValue(app::Setting(QStringLiteral("Divisa")));
    Elenco->divisa = app::Setting(QStringLiteral("Divisa"));
    ui::Guarded([this] {
        Sottoconti->ParamByName(QStringLiteral("cod_mas")).SetAsInteger(0);
        Sottoconti->Open();
    });
}

TRScadenze::~TRScadenze()
{
    // A window opened later may have taken over the pointer; clearing it then would lose the one
    // still open.
    if (RScadenze == this) RScadenze = nullptr;
}

void TRScadenze::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Scadenze"));
    DBLookupComboBox3 = new printing::CodeBox(this);
    DBLookupComboBox3->SetList(Dati->Mastri, QStringLiteral("COD_MAS"), QStringLiteral("DES_MAS"));
    DBLookupComboBox1 = new ui::DBCodeField(this);
    DBLookupComboBox1->SetLookup(Dati->Clienti, QStringLiteral("CLIENTI"), QStringLiteral("COD_CLI"),
                                 QStringLiteral("NOMINATIVO"));
    MaskEdit2 = new QLineEdit(this);
    MaskEdit2->setInputMask(QStringLiteral("99/99/9999;_"));
    DBLookupComboBox2 = new printing::LookupBox(this);
    DBLookupComboBox2->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DESCRIZIONE"));
    DBLookupComboBox4 = new printing::LookupBox(this);
    DBLookupComboBox4->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));
    CheckBox1 = new QCheckBox(QStringLiteral("Includi circolarità"), this);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Visualizza partite regolate"), this);

    auto *criteri = new QGridLayout;
    ui::AddLabelled(criteri, 0, 0, QStringLiteral("Conto"), DBLookupComboBox3);
    ui::AddLabelled(criteri, 0, 2, QStringLiteral("Partita"), DBLookupComboBox1);
    ui::AddLabelled(criteri, 1, 0, QStringLiteral("Alla data"), MaskEdit2);
    ui::AddLabelled(criteri, 1, 2, QStringLiteral("Divisa"), DBLookupComboBox2);
    ui::AddLabelled(criteri, 2, 0, QStringLiteral("Centro di Costo"), DBLookupComboBox4);
    criteri->addWidget(CheckBox1, 2, 2);
    criteri->addWidget(CheckBox2, 2, 3);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetOptions({false, false, false, true});
    DBGrid1->SetColumns({{QStringLiteral("SCADENZA"), QStringLiteral("Scadenza")},
                         {QStringLiteral("Circ"), QStringLiteral("c")},
                         {QStringLiteral("NDare"), QStringLiteral("Dare")},
                         {QStringLiteral("NAvere"), QStringLiteral("Avere")},
                         {QStringLiteral("TIPODOC"), QStringLiteral("Tipo Documento")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("APPUNTO"), QStringLiteral("Appunto")},
                         {QStringLiteral("NVersa"), QStringLiteral("Importo")},
                         {QStringLiteral("Partita"), QStringLiteral("Partita")},
                         {QStringLiteral("NOTE"), QStringLiteral("Annotazioni")}});

    // Side panel: the totals, the credit line, the Post-it.
    Pannello = new QWidget(this);
    auto *pannello = new QGridLayout(Pannello);
    // The order matters: CalcScad fills Totali by the same positions, and ChiudiElenco resets 2, 3
    // and 4 by number.
    const char *const didascalie[] = {"Scadenze", "Circolarità", "Sospesi", "Netto", "Totale a scadere"};
    for (int i = 0; i < 5; ++i) {
        Totali[i] = new QLabel(bookkeeping::testi::TotaleZero, Pannello);
        Totali[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pannello->addWidget(new QLabel(QString::fromUtf8(didascalie[i]), Pannello), i, 0);
        pannello->addWidget(Totali[i], i, 1);
    }
    LabelFido = new QLabel(QStringLiteral("Fido"), Pannello);
    Fido = new QLabel(bookkeeping::testi::TotaleZero, Pannello);
    Fido->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pannello->addWidget(LabelFido, 5, 0);
    pannello->addWidget(Fido, 5, 1);
    Dettagli = new QPushButton(QStringLiteral("&Dettagli"), Pannello);
    ButtonPostIt = new QPushButton(QStringLiteral("&Post-it®"), Pannello);
    pannello->addWidget(Dettagli, 6, 0);
    pannello->addWidget(ButtonPostIt, 6, 1);
    Memo = new QPlainTextEdit(Pannello);
    Memo->setReadOnly(true);
    Memo->setVisible(false);
    pannello->addWidget(Memo, 0, 2, 7, 1);
    Pannello->setFixedWidth(213);
    Pannello->setVisible(false);

    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    Trova->setDefault(true);
    ButtonStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    ButtonAvanzate = new QPushButton(QStringLiteral("A&vanzate"), this);
    Incasso = new QPushButton(QStringLiteral("&Incasso"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    ui::SetCancelButton(this, Esci);

    auto *centro = new QHBoxLayout;
    centro->addWidget(DBGrid1, 1);
    centro->addWidget(Pannello);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteri);
    layout->addLayout(centro, 1);
    layout->addLayout(ui::ButtonRow({Trova, ButtonStampa, ButtonAvanzate, Incasso, Esci}));
    resize(900, 520);

    // The list goes first, since its rows belong to the old account; Aggiorna then empties the
    // sub-account and gives it the new group's table.
    connect(DBLookupComboBox3, &ui::DBCodeField::ValueChanged, this, [this] {
        ChiudiElenco();
        Aggiorna();
    });
    connect(DBLookupComboBox1, &ui::DBCodeField::ValueChanged, this, &TRScadenze::ChiudiElenco);
    connect(DBLookupComboBox2, &printing::LookupBox::Picked, this, &TRScadenze::CambiaDivisa);
    // A cost centre change keeps the list open and passes Elenco only the new value; with the list
    // closed it waits for the next EseguiQuery.
    auto deposito = [this] {
        if (!Query1->Active()) return;
        ui::Guarded([this] {
            Elenco->Riapri(DBLookupComboBox4->KeyValue().toInt());
            CalcScad();
        });
    };
    connect(DBLookupComboBox4, &printing::LookupBox::Picked, this, deposito);
    connect(DBLookupComboBox4, &printing::LookupBox::DeletePressed, this, [this, deposito] {
        // 0 removes the cost centre, and the list is reopened just as after a pick.
        DBLookupComboBox4->SetKeyValue(0);
        deposito();
    });
    // The textEdited signal reports typing only, so a date set from code with setText does not
    // close the list.
    connect(MaskEdit2, &QLineEdit::textEdited, this, &TRScadenze::ChiudiElenco);
    connect(CheckBox1, &QCheckBox::toggled, this, &TRScadenze::ChiudiElenco);
    connect(CheckBox2, &QCheckBox::toggled, this, &TRScadenze::ChiudiElenco);
    // The note follows the current row and is emptied when the list is closed or has no rows, as
    // there is then no record to read POSTIT from.
    connect(Query1, &db::Dataset::CurrentChanged, this, [this] {
        const bool riga = Query1->Active() && !Query1->IsEmpty();
        Memo->setPlainText(riga ? ValueText(Query1->FieldByName(QStringLiteral("POSTIT")).Value())
                                : QString());
    });

    connect(Trova, &QPushButton::clicked, this, &TRScadenze::EseguiQuery);
    connect(ButtonStampa, &QPushButton::clicked, this, &TRScadenze::Stampa);
    connect(ButtonAvanzate, &QPushButton::clicked, this, &TRScadenze::Avanzate);
    connect(ButtonPostIt, &QPushButton::clicked, this, &TRScadenze::PostIt);
    connect(Dettagli, &QPushButton::clicked, this, &TRScadenze::Button5Click);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRScadenze::Button5Click);
    connect(Incasso, &QPushButton::clicked, this, &TRScadenze::Registra1Click);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this, [this] {
        Avanzate();
        PostIt();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            &TRScadenze::Registra1Click);
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert), this), &QShortcut::activated, this,
            &TRScadenze::Registra1Click);
}

// Opens the window on an account without searching; the user still presses Trova. A codSub of 0
// leaves the sub-account empty. The window deletes itself when closed, so the returned pointer
// must not be used after that.
TRScadenze *TRScadenze::ApriPerConto(QWidget *owner, int codMas, int codSub)
{
    auto *form = new TRScadenze(owner);
    form->DBLookupComboBox3->SetKeyValue(codMas);
    form->DBLookupComboBox1->SetValue(codSub != 0 ? QVariant(codSub) : QVariant());
    // Aggiorna clears the sub-account; the preset one is put back.
    form->Aggiorna();
    form->DBLookupComboBox1->SetValue(codSub != 0 ? QVariant(codSub) : QVariant());
    form->show();
    return form;
}

TRScadenze *TRScadenze::ApriPerSoggetto(QWidget *owner, const QString &fonte, int codice)
{
    TDati::OpenShared(Dati->Mastri);
    // The group is found from the name of the table its sub-accounts come from. A lookup that
    // yields no number gives 0, and Aggiorna then leaves the sub-account field on its initial
    // list.
    const int mastro =
        Dati->Mastri->Lookup(QStringLiteral("FONTE"), fonte, QStringLiteral("COD_MAS")).toInt();
    return ApriPerConto(owner, mastro, codice);
}

void TRScadenze::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown again after being hidden or minimised; the preparation below runs
    // once, so that later shows do not undo the user's choices.
    if (m_mostrato) return;
    m_mostrato = true;
    ui::Guarded([this] {
        for (db::Query *shared : {Dati->Mastri, Dati->Clienti, Dati->Fornitori, Dati->Agenti})
            TDati::RefreshQuery(shared);
    });
    Pannello->setVisible(false);
    // Signals are held back because toggled would run ChiudiElenco. The box is ticked for any
    // setting other than N, an empty one included.
    CheckBox2->blockSignals(true);
    CheckBox2->setChecked(app::Setting(QStringLiteral("PartiteChiuse")) != QLatin1String("N"));
    CheckBox2->blockSignals(false);
    // With an account preset, as by ApriPerConto, the date is the next thing to enter; otherwise
    // it is the group.
    if (DBLookupComboBox1->Value().toInt() != 0)
        printing::EntraInData(MaskEdit2);
    else
        DBLookupComboBox3->setFocus();
}

// Gives the FONTE of the chosen group, which tells the kind of sub-account. Aggiorna and
// EseguiQuery compare it exactly, upper and lower case included, so surrounding blanks are trimmed
// here.
QString TRScadenze::Fonte() const
{
    TDati::OpenShared(Dati->Mastri);
    return Dati->Mastri
        ->Lookup(QStringLiteral("COD_MAS"), DBLookupComboBox3->KeyValue().toInt(), QStringLiteral("FONTE"))
        .toString()
        .trimmed();
}

// Binds the sub-account field to the table of the chosen group. The old sub-account is cleared
// first, since the same code can mean another account there; a caller with a preset one must set
// it again afterwards, as ApriPerConto does.
void TRScadenze::Aggiorna()
{
    const int mastro = DBLookupComboBox3->KeyValue().toInt();
    if (mastro <= 0) return;
    ui::Guarded([this, mastro] {
        DBLookupComboBox1->SetValue(QVariant());
        const QString fonte = Fonte();
        db::Dataset *lista = nullptr;
        QString tabella;
        if (fonte == QLatin1String("Fornitori")) {
            lista = Dati->Fornitori;
            tabella = QStringLiteral("FORNITORI");
        } else if (fonte == QLatin1String("Clienti")) {
            lista = Dati->Clienti;
            tabella = QStringLiteral("CLIENTI");
        } else if (fonte == QLatin1String("Agenti")) {
            lista = Dati->Agenti;
            tabella = QStringLiteral("AGENTI");
        }
        // Dropped before each new binding: the COD_MAS condition of an earlier Sottoconti group
        // must not restrict a partner table.
        DBLookupComboBox1->SetFilter(QString());
        if (lista != nullptr) {
            TDati::OpenShared(lista);
            DBLookupComboBox1->SetLookup(lista, tabella, QStringLiteral("COD_CLI"),
                                         QStringLiteral("NOMINATIVO"));
        } else if (fonte == QLatin1String("Sottoconti")) {
            // The new group reaches the rows only when the query is opened again, hence close,
            // bind, open.
            Sottoconti->Close();
            Sottoconti->ParamByName(QStringLiteral("cod_mas")).SetAsInteger(mastro);
            Sottoconti->Open();
            // Typed codes and names are searched among the group's sub-accounts only, as listed.
            DBLookupComboBox1->SetFilter(QStringLiteral("COD_MAS = ?"),
                                         [mastro] { return QVariantList{mastro}; });
            DBLookupComboBox1->SetLookup(Sottoconti, QStringLiteral("SOTTOCONTI"), QStringLiteral("COD_SUB"),
                                         QStringLiteral("SOTTOCONTO"));
        } else {
            DBLookupComboBox1->SetLookup(nullptr, QString(), QString(), QString());
        }
    });
}

// Closing makes Query1 inactive, so the currency and cost centre handlers have nothing to reopen
// until the next search.
void TRScadenze::ChiudiElenco()
{
    Query1->Close();
    for (int i : {2, 3, 4})
        Totali[i]->setText(bookkeeping::testi::TotaleZero);
}

void TRScadenze::EseguiQuery()
{
    // "&Trova" pressed by its key leaves the focus, and a code still being typed, in its field:
    // the search is of the account shown, so the typed codes are taken first.
    if (!DBLookupComboBox3->Commit() || !DBLookupComboBox1->Commit()) return;
    ui::BusyCursor busy;
    ui::Guarded([this] {
        Query1->Close();
        const int mastro = DBLookupComboBox3->KeyValue().toInt();
        const int sottoconto = DBLookupComboBox1->Value().toInt();
        const QString fonte = Fonte();
        const bool soggetto = fonte == QLatin1String("Clienti") || fonte == QLatin1String("Fornitori");
        LabelFido->setVisible(soggetto);
        Fido->setVisible(soggetto);
        Fido->setText(bookkeeping::testi::TotaleZero);
        if (soggetto) {
            // The table name goes into the text because a placeholder cannot stand for one; the
            // test above limits it to CLIENTI or FORNITORI.
            QSqlQuery partner = Dati->Database2->Run(
                QStringLiteral("SELECT DIVISA, DARE FROM %1 WHERE COD_CLI = ?").arg(fonte.toUpper()),
                {sottoconto});
            // A partner not found, or with a DARE of zero or less, keeps the zero text set above.
            if (db::Avanti(partner) && partner.value(1).toDouble() > 0) {
                const double fido =
                    Dati->Cambia(partner.value(0).toString(), DBLookupComboBox2->KeyValue().toString(),
                                 partner.value(1).toDouble());
                // Rounded to four decimals before formatting: 1234.56789 becomes 12345678.9, then
                // 12345679, then 1234.5679.
                Fido->setText(FormatFloat(FormatoDisplay(), std::round(fido * 10000) / 10000));
            }
        }
        bookkeeping::CriteriScadenze criteri;
        criteri.codMas = mastro;
        criteri.codSub = sottoconto;
        if (CheckBox1->isChecked()) {
            const bookkeeping::ContoCollegato collegato = bookkeeping::Circolarita(*Dati, mastro, sottoconto);
            criteri.mastroCollegato = collegato.mastro;
            criteri.sottocontoCollegato = collegato.sottoconto;
        }
        criteri.regolate = CheckBox2->isChecked();
        criteri.fine = bookkeeping::LeggiData(MaskEdit2->text());
        criteri.deposito = DBLookupComboBox4->KeyValue().toInt();
        // The currency is set before Cerca so that the search works with it, just as CambiaDivisa
        // sets it before Riapri.
        Elenco->divisa = DBLookupComboBox2->KeyValue().toString();
        Elenco->Cerca(criteri);
        CalcScad();
        DBGrid1->setFocus();
    });
}

// Takes the totals from Elenco and writes them beside their captions. It is run just after Cerca
// or Riapri, when the rows are new and the old totals no longer match them.
void TRScadenze::CalcScad()
{
    const bookkeeping::TotaliScadenze t = Elenco->CalcScad();
    // Following the list's last row selects it in the grid; the user's choice starts empty.
    DBGrid1->clearSelection();
    // The positions are those of the captions in BuildUi; a value moved here would appear under
    // the wrong one.
    const Money valori[5] = {t.Scadenze(), t.circolarita, t.sospesi, t.Netto(), t.TotaleAScadere()};
    const int mastro = DBLookupComboBox3->KeyValue().toInt();
    for (int i = 0; i < 5; ++i) {
        const bookkeeping::TestoTotale testo =
            bookkeeping::FormattaTotale(*Dati, mastro, valori[i], FormatoDisplay());
        Totali[i]->setText(testo.testo);
        Totali[i]->setStyleSheet(QStringLiteral("color: %1").arg(testo.colore.name()));
    }
}

// Elenco takes the currency even with the list closed; an open one is reopened, because the
// amounts shown were calculated with the old currency.
void TRScadenze::CambiaDivisa()
{
    Elenco->divisa = DBLookupComboBox2->KeyValue().toString();
    if (!Query1->Active()) return;
    ui::Guarded([this] {
        Elenco->Riapri(DBLookupComboBox4->KeyValue().toInt());
        CalcScad();
    });
}

QList<int> TRScadenze::RigheScelte()
{
    // The rows really selected: the current row alone does not count.
    QList<int> righe;
    if (Query1->Active() && DBGrid1->selectionModel() != nullptr)
        for (const QModelIndex &index : DBGrid1->selectionModel()->selectedRows())
            righe << index.row();
    // The selection model promises no order; sorting makes rows picked as 7, 2, 5 come out as 2,
    // 5, 7, the order of the list.
    std::sort(righe.begin(), righe.end());
    return righe;
}

// Prepares a payment of the selected rows and opens it in the journal. Cancel or an empty choice
// returns with the list still open; past that, the plan is complete before Query1 closes.
void TRScadenze::Registra1Click()
{
    ui::Guarded([this] {
        // Set again at every press, so a No given for an earlier payment does not carry over.
        BilancioAutomatico = true;
        if (!Query1->Active()) {
            ui::MessageDlg(bookkeeping::testi::NessunaScadenza, ui::DialogType::Warning, ui::mbOk);
            return;
        }
        QList<int> righe = RigheScelte();
        const bool avvisa = Dati->Preferiti->FieldByName(QStringLiteral("AvvisaPagamenti")).AsBoolean();
        const Money saldo = Elenco->Selezione(righe, avvisa);
        if (!saldo.IsZero()) {
            // A balance left by the selection needs a decision: Cancel stops, No goes on without
            // automatic balancing, Yes keeps it.
            const int risposta = ui::MessageDlg(
                bookkeeping::testi::DomandaBilancio(FormatFloat(FormatoDisplay(), saldo.ToDouble())),
                ui::DialogType::Warning, ui::mbYesNoCancel);
            if (risposta == ui::mrCancel) return;
            if (risposta == ui::mrNo) BilancioAutomatico = false;
        }
        bookkeeping::OpzioniPagamento opzioni;
        opzioni.prioritaNote =
            Dati->Preferiti->FieldByName(QStringLiteral("PrioritaAnnotazioni")).AsBoolean();
        opzioni.bilancioAutomatico = BilancioAutomatico;
        opzioni.divisa = DBLookupComboBox2->KeyValue().toString();
        ui::BusyCursor busy;
        // A single listed row is taken without being selected.
        if (righe.isEmpty() && Query1->RecordCount() == 1) righe << 0;
        if (righe.isEmpty()) {
            ui::MessageDlg(bookkeeping::testi::NessunaScadenza, ui::DialogType::Warning, ui::mbOk);
            return;
        }
        // Row numbers refer to the open list, so the rows are copied out before it is closed
        // below.
        QList<bookkeeping::RigaScadenza> scelte;
        for (int row : righe)
            scelte << Elenco->Riga(row);
        const bookkeeping::PianoPagamento piano = bookkeeping::PreparaPagamento(*Dati, scelte, opzioni);
        Query1->Close();
        FPrimanota = bookkeeping::ApriPagamento(this, piano);
    });
}

void TRScadenze::Button5Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    ui::Guarded([this] {
        ui::BusyCursor busy;
        // Read before closing: afterwards there is no current row to take GENERALE from.
        const int generale = Query1->FieldByName(QStringLiteral("GENERALE")).AsInteger();
        Query1->Close();
        FPrimanota = bookkeeping::ApriRegistrazione(this, generale);
    });
}

// Button5Click and Registra1Click close Query1 directly and leave the totals on screen;
// ChiudiElenco resets them here, and the user has to search again to see rows.
void TRScadenze::RitornoDalGiornale()
{
    DBLookupComboBox1->setFocus();
    ChiudiElenco();
}

void TRScadenze::Stampa()
{
    ui::Guarded([this] { printing::StampaReport(this, 27); });
}

void TRScadenze::Avanzate()
{
    // The next state comes from the panel's real visibility, and the button's caption changes with
    // it to say what the next press does.
    const bool aperto = !Pannello->isVisible();
    Pannello->setVisible(aperto);
    ButtonAvanzate->setText(aperto ? QStringLiteral("&Nascondi") : QStringLiteral("A&vanzate"));
}

void TRScadenze::PostIt()
{
    const bool aperto = !Memo->isVisible();
    Memo->setVisible(aperto);
    // Memo sits in a column of its own beside the totals, so the fixed width grows by 240 with it
    // and shrinks back without it.
    Pannello->setFixedWidth(aperto ? 453 : 213);
}
