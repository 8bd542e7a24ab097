/*
 * Lets a user list an agent's customer documents, pick some of them and register them as a
 * financing repaid in instalments. The list is a query on one database, while the parameters live
 * in a one-row local work table whose calculated fields show the resulting amounts and dates. The
 * grid selection joins the two: its total goes into the work row and its rows go into the request
 * for RegistraFinanziamento. Changing the agent or the period closes the list, so the order is
 * search, select, optionally calculate, then register. A successful registration resets the row
 * and searches again.
 */
#include "bookkeeping/AccolliForm.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/RibaComune.h"
#include "bookkeeping/ScadenzaPresa.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/CodeBox.h"
#include "printing/Periodo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using namespace bookkeeping;

namespace {

// Falls back to a two-decimal mask when the session has none. It is looked up on every call, so
// each reopening of the work table takes the session's current mask.
QString Formato()
{
    const QString mask = app::CurrentSession().formats.display;
    return mask.isEmpty() ? QStringLiteral("###,###,##0.00") : mask;
}

} // namespace

// Creates the widgets, lays them out and only then connects them. Accolli must already exist,
// because every DBEdit made here is bound to it.
void TFAccolli::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Finanziamenti"));
    Agente = new printing::CodeBox(this);
    Dal = new QLineEdit(this);
    Al = new QLineEdit(this);
    for (QLineEdit *date : {Dal, Al})
        date->setInputMask(QStringLiteral("99/99/9999;_"));
    printing::ControllaOrdineInUscita(Dal, Al);
    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    Trova->setDefault(true);
    DBGrid1 = new ui::DBGrid(this);
    ui::GridOptions multi;
    multi.multiSelect = true;
    DBGrid1->SetOptions(multi);
    // The four parameters the user may change put the work row in edit as they are typed into;
    // the others are computed.
    auto campo = [this](const char *field, bool readOnly) {
        auto *edit = new ui::DBEdit(Accolli, QLatin1String(field), this);
        if (readOnly)
            edit->KeepReadOnly();
        else
            edit->SetStartEdit([this] {
                // With no row there is nothing to edit, so the keystroke is refused instead of
                // putting an empty table into edit.
                if (Accolli->IsEmpty()) return false;
                Accolli->Edit();
                return true;
            });
        return edit;
    };
    Selezione = campo("Selezione", true);
    Coefficente = campo("Coefficente", false);
    Finanziamento = campo("Finanziamento", true);
    Inizio = campo("Inizio", true);
    Pagamenti = campo("Pagamenti", false);
    Fine = campo("Fine", true);
    Prima = campo("prima", true);
    Ultima = campo("Ultima", true);
    Data = campo("Data", false);
    Provvigione = campo("Provvigione", false);
    Intestazione = new printing::CodeBox(this);
    TipoScadenza = new QComboBox(this);
    // The entries must be in place before the constructor looks up the preferred type by its text.
    TipoScadenza->addItems(riba::TipiScadenza());
    FineMese = new QCheckBox(QStringLiteral("F.M."), this);
    Calcola = new QPushButton(QStringLiteral("Calcola"), this);
    Registra = new QPushButton(QStringLiteral("&Registra"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->hide();

    auto *testa = new QGridLayout;
    ui::AddLabelled(testa, 0, 0, QStringLiteral("Agente"), Agente, 3);
    ui::AddLabelled(testa, 1, 0, QStringLiteral("dal"), Dal);
    ui::AddLabelled(testa, 1, 2, QStringLiteral("al"), Al);
    testa->addWidget(Trova, 1, 4);
    auto *dati = new QGridLayout;
    ui::AddLabelled(dati, 0, 0, QStringLiteral("Importo documenti"), Selezione);
    ui::AddLabelled(dati, 0, 2, QStringLiteral("Coeff. caricamento"), Coefficente);
    ui::AddLabelled(dati, 0, 4, QStringLiteral("Totale finanziamento"), Finanziamento);
    ui::AddLabelled(dati, 1, 0, QStringLiteral("Prima scadenza"), Inizio);
    ui::AddLabelled(dati, 1, 2, QStringLiteral("Numero pagamenti"), Pagamenti);
    ui::AddLabelled(dati, 1, 4, QStringLiteral("Ultima scadenza"), Fine);
    ui::AddLabelled(dati, 2, 0, QStringLiteral("Importo rata"), Prima);
    ui::AddLabelled(dati, 2, 2, QStringLiteral("Importo ultima rata"), Ultima);
    dati->addWidget(FineMese, 2, 5);
    ui::AddLabelled(dati, 3, 0, QStringLiteral("Intestazione"), Intestazione, 3);
    ui::AddLabelled(dati, 3, 4, QStringLiteral("Tipo scadenza"), TipoScadenza);
    ui::AddLabelled(dati, 4, 0, QStringLiteral("Data finanziamento"), Data);
    ui::AddLabelled(dati, 4, 2, QStringLiteral("% provvigione"), Provvigione);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(ui::Group(QStringLiteral(" Dati Finanziamento "), dati, this));
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::ButtonRow({Calcola, Registra, Esci}));
    ui::SetCancelButton(this, Esci);

    // The listed rows belong to the agent and period they were searched with. Closing the list
    // also empties what Selezionati returns, so documents found for one agent cannot be registered
    // under another one chosen afterwards.
    connect(Agente, &ui::DBCodeField::ValueChanged, this, [this] { ChiudiLista(); });
    // textEdited reports only the user's typing: setting the dates from code with setText does not
    // close the list.
    for (QLineEdit *date : {Dal, Al})
        connect(date, &QLineEdit::textEdited, this, [this] { ChiudiLista(); });
    connect(Trova, &QPushButton::clicked, this, &TFAccolli::TrovaClick);
    connect(Calcola, &QPushButton::clicked, this, &TFAccolli::CalcolaClick);
    connect(Registra, &QPushButton::clicked, this, &TFAccolli::Button3Click);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(FineMese, &QCheckBox::toggled, this, [this] {
        // The calculated dates follow the box.
        try {
            // The box is not a column of the work row, so ticking it changes no data, and the row
            // has to be refreshed for OnCalcFields to read the new state. Pending input is posted
            // first so that the refresh works on what was typed.
            if (Accolli->State() != db::DataSetState::Browse) Accolli->Post();
            Accolli->Refresh();
        } catch (const std::exception &error) {
            ui::ShowError(error);
        }
    });
    resize(860, 640);
}

TFAccolli::TFAccolli(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // The window deletes itself when closed, so it must be created with new, and a pointer kept to
    // it is no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    Documenti = new db::Query(Dati->Database2, this);
    Accolli = new db::Table(Dati->Database3, QStringLiteral("Accolli"), this);
    Accolli->AddField(QStringLiteral("IdRiga"), db::FieldType::AutoInc);
    Accolli->AddField(QStringLiteral("Coefficente")).SetDisplayFormat(QStringLiteral("###0.0000"));
    for (const char *name : {"Finanziamento", "Interessi", "prima", "Ultima"})
        Accolli->AddCalcField(QLatin1String(name), db::FieldType::Currency);
    for (const char *name : {"Inizio", "Fine"})
        Accolli->AddCalcField(QLatin1String(name), db::FieldType::Date);
    // Works out the read-only half of the row from the parameters. With a selection of 1,000.00
    // and a coefficient of 1.2 the financing is 1,200.00 and the interest 200.00; 12 instalments
    // then come to 100.00 each.
    Accolli->OnCalcFields = [this](db::Dataset &ds) {
        ParametriFinanziamento p;
        p.selezione = Money::FromDouble(ds.FieldByName(QStringLiteral("Selezione")).AsFloat());
        p.coefficente = ds.FieldByName(QStringLiteral("Coefficente")).AsFloat();
        p.pagamenti = ds.FieldByName(QStringLiteral("Pagamenti")).AsInteger();
        p.data = ds.FieldByName(QStringLiteral("Data")).AsDate();
        // The month-end choice comes from the check box, here and in Parametri, so the figures
        // shown and those registered follow the same rule.
        p.fineMese = FineMese != nullptr && FineMese->isChecked();
        const bookkeeping::Finanziamento f = CalcolaFinanziamento(*Dati, p);
        ds.FieldByName(QStringLiteral("Finanziamento")).SetValue(f.finanziamento.ToDouble());
        ds.FieldByName(QStringLiteral("Interessi")).SetValue(f.interessi.ToDouble());
        ds.FieldByName(QStringLiteral("Inizio")).SetValue(f.inizio);
        ds.FieldByName(QStringLiteral("Fine")).SetValue(f.fine);
        // With no instalments the two amounts are left unset instead of showing a figure that does
        // not apply.
        if (p.pagamenti > 0) {
            ds.FieldByName(QStringLiteral("prima")).SetValue(f.prima.ToDouble());
            ds.FieldByName(QStringLiteral("Ultima")).SetValue(f.ultima.ToDouble());
        }
    };
    // NuovaRiga closes and reopens the table for each new row, so the formats are applied again at
    // every opening.
    Accolli->AfterOpen = [](db::Dataset &ds) {
        for (const char *name : {"Selezione", "Finanziamento", "prima", "Ultima"})
            ds.FieldByName(QLatin1String(name)).SetDisplayFormat(Formato());
    };
    // Needs Documenti and Accolli from above, and must come before the code below, which fills the
    // widgets it creates.
    BuildUi();
    {
        // The box's starting state is the setting, not a change: the work row does not exist yet.
        const QSignalBlocker quiet(FineMese);
        FineMese->setChecked(app::SettingYes(QStringLiteral("FineMese")));
    }
    TDati::OpenShared(Dati->Agenti);
    TDati::OpenShared(Dati->Clienti);
    Agente->SetList(Dati->Agenti, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    Intestazione->SetList(Dati->Clienti, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    const int tipo = TipoScadenza->findText(app::Setting(QStringLiteral("TipoScadenza")));
    // findText returns -1 when the setting is missing or names no entry; qMax turns that into 0,
    // the first entry, so the box does not start blank.
    TipoScadenza->setCurrentIndex(qMax(0, tipo));
    QDate dal;
    // Without an open, non-empty preferences table the date stays invalid and the start of the
    // period is left blank for the user to fill in.
    if (Dati->Preferiti->Active() && !Dati->Preferiti->IsEmpty())
        dal = Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate();
    Dal->setText(dal.isValid() ? FormatDate(dal) : QString());
    Al->setText(FormatDate(QDate::currentDate()));
    DBGrid1->SetDataset(Documenti);
    DBGrid1->SetColumns({{QStringLiteral("TIPODOC"), QStringLiteral("Tipo Documento")},
                         {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Ragione Sociale")},
                         {QStringLiteral("TOTALE"), QStringLiteral("Importo")}});
    Documenti->AfterOpen = [](db::Dataset &ds) { Dati->Display(ds.FieldByName(QStringLiteral("TOTALE"))); };
    // The work table is emptied when the window is created.
    NuovaRiga(Money());
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFAccolli::~TFAccolli() = default;

// Replaces the work row with a fresh one: today's date, the other parameters from the settings and
// the given total. Whatever the user had typed into the row is lost, so callers that must keep it
// edit the existing row instead, as Button3Click does.
void TFAccolli::NuovaRiga(Money selezione)
{
    // The DELETE goes straight to the database, behind the dataset's back. Closing first and
    // opening afterwards keeps the dataset from holding on to the deleted row.
    Accolli->Close();
    Dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Accolli"));
    Accolli->Open();
    Accolli->Append();
    Accolli->FieldByName(QStringLiteral("Data")).SetValue(QDate::currentDate());
    Accolli->FieldByName(QStringLiteral("Pagamenti"))
        .SetAsInteger(app::SettingInteger(QStringLiteral("Pagamenti")));
    Accolli->FieldByName(QStringLiteral("Coefficente"))
        .SetAsFloat(app::SettingValue(QStringLiteral("Coefficente")).toDouble());
    Accolli->FieldByName(QStringLiteral("Provvigione"))
        .SetAsFloat(app::SettingValue(QStringLiteral("ProvvSuVend")).toDouble());
    Accolli->FieldByName(QStringLiteral("Selezione")).SetAsFloat(selezione.ToDouble());
    Accolli->Post();
}

void TFAccolli::ChiudiLista()
{
    Documenti->Close();
}

// Runs the search for the agent and period on screen. It also serves Button3Click, which calls it
// after a registration to drop the financed rows from the list.
void TFAccolli::TrovaClick()
{
    // "&Trova" pressed by its key leaves the focus, and a code still being typed, in the field.
    if (!Agente->Commit()) return;
    ChiudiLista();
    try {
        const QDate dal = printing::DataDelCampo(Dal->text());
        const QDate al = printing::DataDelCampo(Al->text());
        ApriDocumentiAgente(*Documenti, Agente->KeyValue().toInt(), dal, al);
        // A new list starts with nothing selected.
        DBGrid1->clearSelection();
        DBGrid1->setFocus();
    } catch (const std::exception &error) {
        // A failed search leaves no list open, so nothing can be selected from rows that do not
        // match the fields.
        ChiudiLista();
        ui::ShowError(error);
    }
}

// Returns the selected rows from top to bottom of the list, whatever order they were clicked in,
// or an empty list when no search is open.
QList<DocumentoFinanziato> TFAccolli::Selezionati()
{
    QList<DocumentoFinanziato> documenti;
    if (!Documenti->Active() || Documenti->IsEmpty() || DBGrid1->selectionModel() == nullptr)
        return documenti;
    QList<int> righe;
    for (const QModelIndex &index : DBGrid1->selectionModel()->selectedRows())
        righe << index.row();
    // Clicking rows 7, 2 and 5 gives 2, 5 and 7, so the documents are handed on in list order.
    std::sort(righe.begin(), righe.end());
    // Read by row: the list's rows share their document's key, so they are told apart by position.
    auto v = [this](int riga, const char *name) {
        return Documenti->ValueAt(riga, Documenti->FieldByName(QLatin1String(name)).Index());
    };
    // The values are matched to the members of DocumentoFinanziato by position. Several neighbours
    // are plain integers, so reordering the struct without reordering this list would still
    // compile and would swap keys silently. RATA stays a double, exactly as read, because the due
    // date is claimed at the listed amount.
    for (int riga : righe)
        documenti << DocumentoFinanziato{v(riga, "CODICE").toInt(),
                                         v(riga, "TIPODOC").toString(),
                                         v(riga, "NUMDOC").toString(),
                                         v(riga, "DATADOC").toDate(),
                                         Money::FromDouble(v(riga, "TOTALE").toDouble()),
                                         v(riga, "SERIESCAD").toInt(),
                                         v(riga, "PROTOCOLLO").toInt(),
                                         v(riga, "SERIEPRIMA").toInt(),
                                         v(riga, "RATA").toDouble()};
    return documenti;
}

// Brings the stored row up to date before it is read. A button pressed by its access key does not
// take the focus, so the field being typed into may still hold text the row has not received.
void TFAccolli::ScriviRiga()
{
    // What the user typed into the parameter row is kept.
    for (ui::DBEdit *edit : {Coefficente, Pagamenti, Data, Provvigione})
        if (edit->hasFocus()) edit->Commit();
    if (Accolli->State() != db::DataSetState::Browse) Accolli->Post();
}

// Starts a new work row from the selected total: rows of 300.00 and -50.00 give 250.00. The
// parameters return to their settings, so the user adjusts them after pressing the button, not
// before. With nothing selected the total is zero.
void TFAccolli::CalcolaClick()
{
    try {
        Money totale;
        for (const DocumentoFinanziato &d : Selezionati())
            totale += d.totale;
        NuovaRiga(totale);
        Intestazione->setFocus();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Reads the stored row, not the edit fields, so pending input must have been posted first;
// Button3Click does that through ScriviRiga and its own Post.
ParametriFinanziamento TFAccolli::Parametri()
{
    ParametriFinanziamento p;
    p.selezione = Money::FromDouble(Accolli->FieldByName(QStringLiteral("Selezione")).AsFloat());
    p.coefficente = Accolli->FieldByName(QStringLiteral("Coefficente")).AsFloat();
    p.pagamenti = Accolli->FieldByName(QStringLiteral("Pagamenti")).AsInteger();
    p.data = Accolli->FieldByName(QStringLiteral("Data")).AsDate();
    p.provvigione = Accolli->FieldByName(QStringLiteral("Provvigione")).AsFloat();
    p.fineMese = FineMese->isChecked();
    return p;
}

// Registers the selection in fixed steps: commit the typed input, bring the total up to date,
// build the request, check it, write it, then reset the window. An early return leaves the list
// and its selection in place, so the user can correct the input and press the button again.
void TFAccolli::Button3Click()
{
    // The same for the financing party typed just before "&Registra".
    if (!Intestazione->Commit()) return;
    RichiestaFinanziamento r;
    try {
        ScriviRiga();
        // Only the selection total is worked out again: the rest of the row stays as typed.
        r.documenti = Selezionati();
        Money totale;
        for (const DocumentoFinanziato &d : r.documenti)
            totale += d.totale;
        if (Accolli->IsEmpty()) NuovaRiga(totale);
        // The selection may have changed since the last calculation, or none was made, so the
        // stored total cannot be relied on. Posting it here lets Parametri read the same sum as
        // the documents in the request.
        Accolli->Edit();
        Accolli->FieldByName(QStringLiteral("Selezione")).SetAsFloat(totale.ToDouble());
        Accolli->Post();
    } catch (const std::exception &error) {
        ui::ShowError(error);
        return;
    }
    r.agente = Agente->KeyValue().toInt();
    r.intestazione = Intestazione->KeyValue().toInt();
    r.tipoScadenza = TipoScadenza->currentText();
    r.dal = printing::DataStampata(*Dal);
    r.al = printing::DataStampata(*Al);
    r.parametri = Parametri();
    // This check comes before the progress bar is shown and anything is registered. The focus then
    // goes to what is lacking: the party when its code is 0, otherwise the document list.
    const QString rifiuto = ControllaFinanziamento(r.intestazione, int(r.documenti.size()));
    if (!rifiuto.isEmpty()) {
        ui::ShowMessage(rifiuto);
        (r.intestazione == 0 ? static_cast<QWidget *>(Intestazione) : static_cast<QWidget *>(DBGrid1))
            ->setFocus();
        return;
    }
    ProgressBar1->setRange(0, Documenti->RecordCount());
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    try {
        // The cursor object lives only inside the try block, so it is destroyed before either the
        // failure or the success message is shown.
        ui::BusyCursor busy;
        RegistraFinanziamento(*Dati, r, [this](int fatti) { ProgressBar1->setValue(fatti); });
    } catch (const std::exception &error) {
        ProgressBar1->hide();
        ui::ShowMessage(MotivoRifiuto(error, riba::ErroreRegistrazione));
        return;
    }
    ProgressBar1->hide();
    ui::ShowMessage(riba::RegistrazioneCompletata);
    // The finished financing must not be entered again by mistake: the total goes back to zero and
    // the party has to be chosen anew.
    NuovaRiga(Money());
    Intestazione->SetKeyValue(QVariant());
    // The financed due dates are gone: the list is searched again so that they cannot be
    // selected a second time.
    TrovaClick();
    // Has to follow TrovaClick, which moves the focus to the grid when the search succeeds.
    Agente->setFocus();
}
