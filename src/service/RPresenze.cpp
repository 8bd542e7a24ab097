/*
 * Sums the attendance diary over a period and prints the result as report 38. Two queries share
 * one set of parameters: one lists the rows, the other the totals, and calculated fields convert
 * each amount into the chosen currency. The worker set before the first showing fixes the mode,
 * pay or cost, which selects the amount column in grids and print. PreparaQuery validates the
 * dates, fills both queries and the balance labels, and the radio buttons then only switch between
 * the two grids. Entering a date or the worker field closes the queries, and printing is refused
 * until the summary is run again. The report reads the open dialog through the global pointer.
 */
#include "service/RPresenze.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/RepCodici.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEntered.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"
#include "service/Presenze.h"
#include "service/PresenzeDati.h"
#include "service/PresenzeRegole.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// A QPointer turns null by itself when the dialog is destroyed, so the destructor has nothing to
// reset and the report can test it. The dialog built last is the one printed.
QPointer<TRPresenze> RPresenze;

namespace {

// The session's own display format wins; the fixed pattern serves only when that is empty.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

} // namespace

// Gives both queries their lookup and calculated fields. With righe true it shapes the row query,
// otherwise the totals query; the two differ in the name of the rate's description and of the
// amount field, and only the rows have a worker, a date and hours. The lookups read Tariffe and
// Personale, so these are opened first.
void TRPresenze::Campi(db::Query &q, bool righe)
{
    TDati::OpenShared(Dati->Tariffe);
    TDati::OpenShared(Dati->Personale);
    q.AddLookupField(righe ? QStringLiteral("TARIFFA") : QStringLiteral("OPERAZIONE"), db::FieldType::String,
                     30, Dati->Tariffe, QStringLiteral("COD_TAR"), QStringLiteral("COD_TAR"),
                     QStringLiteral("DESC_TAR"), true);
    q.AddLookupField(QStringLiteral("TIPO"), db::FieldType::Integer, 0, Dati->Tariffe,
                     QStringLiteral("COD_TAR"), QStringLiteral("COD_TAR"), QStringLiteral("TIPO_TAR"), true);
    q.AddLookupField(QStringLiteral("FPAGA"), db::FieldType::String, 1, Dati->Tariffe,
                     QStringLiteral("COD_TAR"), QStringLiteral("COD_TAR"), QStringLiteral("F_PAGA"), true);
    q.AddLookupField(QStringLiteral("FCOSTO"), db::FieldType::String, 1, Dati->Tariffe,
                     QStringLiteral("COD_TAR"), QStringLiteral("COD_TAR"), QStringLiteral("F_COSTO"), true);
    // The handler below reads the amount under this name, so it must match the column delivered by
    // the query being shaped.
    const QString importo = righe ? QStringLiteral("IMPORTO") : QStringLiteral("TOTALE");
    service::FormatoImporto(*Dati, q.AddField(importo));
    service::FormatoImporto(*Dati, q.AddCalcField(QStringLiteral("PAGA"), db::FieldType::Float));
    service::FormatoImporto(*Dati, q.AddCalcField(QStringLiteral("COSTO"), db::FieldType::Float));
    if (righe) {
        q.AddLookupField(QStringLiteral("NOMINATIVO"), db::FieldType::String, 30, Dati->Personale,
                         QStringLiteral("COD_CLI"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"),
                         true);
        q.AddField(QStringLiteral("DATA")).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        q.AddCalcField(QStringLiteral("GIORNO"), db::FieldType::String, 3);
        service::FormatoImporto(*Dati, q.AddCalcField(QStringLiteral("CONTROVALORE"), db::FieldType::Float));
        q.AddCalcField(QStringLiteral("ORE"), db::FieldType::Float)
            .SetDisplayFormat(QStringLiteral("###.##"));
    }
    // Runs for each record, long after this method has returned, so it keeps its own copies of
    // righe and importo. It asks Divisa() at that moment: the boxes must exist before a query
    // opens, and a change of currency needs the queries run again.
    q.OnCalcFields = [this, righe, importo](db::Dataset &ds) {
        const QString divisa = ds[QStringLiteral("DIVISA")].AsString().trimmed();
        const double valore = ds[importo].AsFloat();
        double controvalore = 0;
        // A row without currency has no rate to convert by and counts 0. One already in the chosen
        // currency skips the conversion and keeps its exact amount.
        if (!divisa.isEmpty()) {
            try {
                controvalore = divisa == Divisa() ? valore : Dati->Cambia(divisa, Divisa(), valore);
            } catch (const db::Error &) {
                controvalore = 0; // a currency without rate counts nothing
            }
        }
        // The rate's two flags decide independently where the amount counts. A converted amount of
        // 50 with FPAGA yes and FCOSTO no gives PAGA 50 and COSTO 0; with both set it appears in
        // both.
        ds[QStringLiteral("PAGA")].SetAsFloat(ds[QStringLiteral("FPAGA")].IsYes() ? controvalore : 0);
        ds[QStringLiteral("COSTO")].SetAsFloat(ds[QStringLiteral("FCOSTO")].IsYes() ? controvalore : 0);
        if (righe) {
            ds[QStringLiteral("CONTROVALORE")].SetAsFloat(controvalore);
            const QDate data = ds[QStringLiteral("DATA")].AsDate();
            ds[QStringLiteral("GIORNO")].SetAsString(ItalianLocale().toString(data, QStringLiteral("ddd")));
            // Dividing by 60.0 keeps the fraction: 270 minutes become 4.5 hours, where a
            // whole-number division would give 4.
            ds[QStringLiteral("ORE")].SetAsFloat(service::MinutiSpan(ds[QStringLiteral("INIZIO")].AsString(),
                                                                     ds[QStringLiteral("FINE")].AsString()) /
                                                 60.0);
        }
    };
}

// Needs both queries to exist, since the grids are bound to them here, and Personale to be open,
// which Campi has seen to. Texts and columns that depend on the mode are left to showEvent.
void TRPresenze::BuildUi()
{
    setWindowTitle(QStringLiteral("Riepilogo Costo Personale"));
    // The dialog must be created on the heap: closing it deletes it, along with the queries and
    // child windows it owns.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    TDati::OpenShared(Dati->Divise);
    TDati::OpenShared(Dati->Lavori);
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Personale, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    MaskEdit1 = new QLineEdit(this);
    MaskEdit2 = new QLineEdit(this);
    for (QLineEdit *data : {MaskEdit1, MaskEdit2}) {
        // The mask requires the digits of day and month but lets those of the year be missing, and
        // it knows nothing of the calendar. Parametri does the real check.
        data->setInputMask(QStringLiteral("99/99/0000;_"));
        // The filter clears an outdated result as soon as one of these fields is entered; the
        // worker box gets it too.
        data->installEventFilter(this);
    }
    DBLookupComboBox1->installEventFilter(this);
    DBLookupComboBox2 = new printing::LookupBox(this);
    DBLookupComboBox2->SetList(Dati->Lavori, QStringLiteral("ID_LAV"), QStringLiteral("LAVORO"));
    // A null key is how the box says "no job": Lavoro() then returns an empty string.
    connect(DBLookupComboBox2, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox2->SetKeyValue(QVariant()); });
    DBLookupComboBox3 = new printing::LookupBox(this);
    DBLookupComboBox3->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DIV"));
    // Amounts are converted while the queries are read, so a new currency means running the whole
    // summary again.
    connect(DBLookupComboBox3, &printing::LookupBox::Picked, this, [this] { PreparaQuery(); });
    RadioSintetico = new QRadioButton(QStringLiteral("Sintetico"), this);
    RadioAnalitico = new QRadioButton(QStringLiteral("Analitico"), this);
    RadioAnalitico->setChecked(true);
    // The two buttons exclude each other, so the signal of one reports changes in both directions.
    // Connecting both would switch the view twice.
    connect(RadioSintetico, &QRadioButton::toggled, this, [this] { CambiaVista(); });
    BitBtnEsegui = new QPushButton(QStringLiteral("&Esegui"), this);
    BitBtnEsegui->setDefault(true);
    BitBtnStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    // Dialog buttons become auto-default in Qt, and a focused one would then take the Enter key
    // from "&Esegui".
    BitBtnStampa->setAutoDefault(false);
    connect(BitBtnEsegui, &QPushButton::clicked, this, [this] { PreparaQuery(); });
    connect(BitBtnStampa, &QPushButton::clicked, this, &TRPresenze::Stampa);

    auto *top = new QGridLayout;
    LabelDipendente = ui::AddLabelled(top, 0, 0, QStringLiteral("Dipendente"), DBLookupComboBox1, 3);
    ui::AddLabelled(top, 1, 0, QStringLiteral("Dalla data"), MaskEdit1);
    ui::AddLabelled(top, 1, 2, QStringLiteral("Alla data"), MaskEdit2);
    ui::AddLabelled(top, 2, 0, QStringLiteral("Rif.Lavoro"), DBLookupComboBox2, 3);
    ui::AddLabelled(top, 3, 0, QStringLiteral("Divisa"), DBLookupComboBox3);
    auto *vista = new QHBoxLayout;
    vista->addWidget(RadioSintetico);
    vista->addWidget(RadioAnalitico);
    top->addLayout(vista, 3, 2, 1, 2);
    top->addLayout(ui::ButtonRow({BitBtnEsegui, BitBtnStampa}), 4, 0, 1, 4);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->SetDataset(Query2);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRPresenze::Giornata);
    auto *griglie = new QStackedWidget(this);
    // CambiaVista finds the stack by this name, as no member points to it; the two strings must
    // stay equal.
    griglie->setObjectName(QStringLiteral("Griglie"));
    griglie->addWidget(DBGrid1);
    griglie->addWidget(DBGrid2);

    LabelRiporto = new QLabel(QStringLiteral("Riporto"), this);
    ValoreRiporto = new QLabel(QStringLiteral("0"), this);
    LabelTotale = new QLabel(QStringLiteral("Totale"), this);
    ValoreTotale = new QLabel(QStringLiteral("0"), this);
    LabelSuccessivi = new QLabel(QStringLiteral("Pagamenti Successivi"), this);
    ValoreSuccessivi = new QLabel(QStringLiteral("0"), this);
    // Later payments belong to pay mode only; PreparaQuery shows the pair when it applies.
    LabelSuccessivi->hide();
    ValoreSuccessivi->hide();
    BitBtnGiornata = new QPushButton(QStringLiteral("&Giornata..."), this);
    BitBtnChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    for (QPushButton *b : {BitBtnGiornata, BitBtnChiudi})
        b->setAutoDefault(false);
    connect(BitBtnGiornata, &QPushButton::clicked, this, &TRPresenze::Giornata);
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::close);
    ui::SetCancelButton(this, BitBtnChiudi);
    auto *bottom = new QGridLayout;
    bottom->addWidget(LabelRiporto, 0, 0);
    bottom->addWidget(ValoreRiporto, 0, 1);
    bottom->addWidget(LabelSuccessivi, 0, 2);
    bottom->addWidget(ValoreSuccessivi, 0, 3);
    bottom->addWidget(LabelTotale, 1, 0);
    bottom->addWidget(ValoreTotale, 1, 1);
    bottom->addLayout(ui::ButtonRow({BitBtnGiornata, BitBtnChiudi}), 1, 2, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(griglie, 1);
    layout->addLayout(bottom);
    resize(760, 520);
}

// The order matters: Campi shapes the queries, BuildUi binds them to the grids, and only then does
// the currency box exist to receive its default. No query may open before that, because the
// calculated fields ask the box for the currency.
TRPresenze::TRPresenze(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RPresenze"));
    Query1 = new db::Query(Dati->Database2, this);
    Query2 = new db::Query(Dati->Database2, this);
    Campi(*Query1, true);
    Campi(*Query2, false);
    BuildUi();
    DBLookupComboBox3->SetKeyValue(app::SettingValue(QStringLiteral("DIVISA")));
    RPresenze = this;
}

TRPresenze::~TRPresenze() = default;

// Call it before the first showing: showEvent derives the mode from this number once, and a later
// call changes the selected worker but not the mode. Zero or a negative number clears the box and
// leads to cost mode.
void TRPresenze::SetDipendente(int codCli)
{
    m_dipendente = codCli;
    DBLookupComboBox1->SetKeyValue(codCli > 0 ? QVariant(codCli) : QVariant());
}

// Empty when no currency is selected, since a null key converts to an empty string.
QString TRPresenze::Divisa() const
{
    return DBLookupComboBox3->KeyValue().toString();
}

QString TRPresenze::Lavoro() const
{
    return DBLookupComboBox2->KeyValue().toString();
}

bool TRPresenze::Sintetico() const
{
    return RadioSintetico->isChecked();
}

void TRPresenze::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The setup depends on the worker, which is set after construction, so it waits for the first
    // showing. Later show events must not repeat it, or they would overwrite the dates typed by
    // the user.
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([this] {
        TDati::OpenShared(Dati->Preferiti);
        MaskEdit1->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
        MaskEdit2->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate()));
    });
    DBLookupComboBox2->SetKeyValue(QVariant());
    // From here on the mode is fixed. It selects PAGA or COSTO as the amount in both grids, and
    // the descriptive column: one worker's rows are told apart by rate, the firm's rows by worker.
    m_paga = m_dipendente > 0;
    const QString importo = m_paga ? QStringLiteral("PAGA") : QStringLiteral("COSTO");
    const ui::GridColumn tipo =
        m_paga ? ui::GridColumn{QStringLiteral("TARIFFA"), QStringLiteral("Tipo Registrazione")}
               : ui::GridColumn{QStringLiteral("NOMINATIVO"), QStringLiteral("Dipendente")};
    DBGrid1->SetColumns({{QStringLiteral("DATA"), QStringLiteral("Data")},
                         {QStringLiteral("GIORNO"), QStringLiteral("Gg.")},
                         tipo,
                         {QStringLiteral("COD_TAR"), QStringLiteral("Codice")},
                         {QStringLiteral("INIZIO"), QStringLiteral("Inizio")},
                         {QStringLiteral("FINE"), QStringLiteral("Fine")},
                         {importo, QStringLiteral("Importo")},
                         {QStringLiteral("RIF_OP"), QStringLiteral("Rif_Op")}});
    DBGrid2->SetColumns(
        {{QStringLiteral("OPERAZIONE"), QStringLiteral("Operazione")}, {importo, QStringLiteral("Totale")}});
    if (m_paga) {
        setWindowTitle(QStringLiteral(" Riepilogo Competenze Personale"));
        printing::EntraInData(MaskEdit1);
    } else {
        setWindowTitle(QStringLiteral(" Riepilogo Costo Personale"));
        // Cost mode covers all workers, so the box would have no effect; Parametri passes 0
        // instead of its key.
        DBLookupComboBox1->hide();
        LabelDipendente->hide();
    }
}

bool TRPresenze::eventFilter(QObject *watched, QEvent *event)
{
    if (ui::FieldEntered(event) &&
        (watched == MaskEdit1 || watched == MaskEdit2 || watched == DBLookupComboBox1)) {
        // The figures on screen would no longer match the fields being changed, so the queries
        // close and the balances go back to 0. The event itself is passed on, so the field still
        // works as usual.
        ChiudiQuery();
        ValoreRiporto->setText(QStringLiteral("0"));
        ValoreTotale->setText(QStringLiteral("0"));
    }
    return QDialog::eventFilter(watched, event);
}

// Beyond emptying the grids, this blocks what depends on a result: Giornata returns at once and
// report 38 refuses to print until PreparaQuery has succeeded again.
void TRPresenze::ChiudiQuery()
{
    Query1->Close();
    Query2->Close();
}

// Collects the filter from the fields. The parameters are returned even when a date is refused, so
// the caller must look at ok before using them.
service::ParametriRiepilogo TRPresenze::Parametri(bool &ok) const
{
    service::ParametriRiepilogo p;
    p.lavoratore = m_paga ? DBLookupComboBox1->KeyValue().toInt() : 0;
    p.lavoro = Lavoro();
    p.divisa = Divisa();
    p.dal = ParseDate(MaskEdit1->text());
    p.al = ParseDate(MaskEdit2->text());
    ok = true;
    // The mask would accept 31/02/2024, which is no date. The loop stops at the first bad field,
    // so the user gets one message and the focus lands where the correction is due.
    for (const auto &[data, edit] : {std::pair{p.dal, MaskEdit1}, std::pair{p.al, MaskEdit2}})
        if (!data.isValid()) {
            ui::ShowMessage(QStringLiteral("'%1' non è una data valida").arg(edit->text()));
            edit->setFocus();
            ok = false;
            break;
        }
    return p;
}

bool TRPresenze::PreparaQuery()
{
    bool ok = false;
    const service::ParametriRiepilogo p = Parametri(ok);
    if (!ok) return false;
    ui::BusyCursor busy;
    // Both are closed before their SQL is replaced. If a later step fails, no rows of the previous
    // run are left to be taken for the new ones.
    ChiudiQuery();
    return ui::Guarded([&] {
        QVariantMap valori;
        Query1->SetSQL(service::SqlRighe(p, valori));
        for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
            Query1->ParamByName(it.key()).SetValue(it.value());
        // The map is shared by both statements. Without clearing it, names used only by the first
        // would be looked up among the parameters of the second.
        valori.clear();
        Query2->SetSQL(service::SqlTotali(p, p.dal, p.al, valori));
        for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
            Query2->ParamByName(it.key()).SetValue(it.value());
        // The balances are computed before the queries open, and Query1 opens last. Its active
        // state, which Giornata and the report test, therefore also tells that the totals are
        // there.
        m_esito = service::CalcolaRiepilogo(*Dati, p);
        Query2->Open();
        Query1->Open();
        const QString formato = FormatoDisplay();
        ValoreSuccessivi->setText(FormatFloat(formato, m_esito.successivi));
        LabelSuccessivi->setVisible(m_paga);
        ValoreSuccessivi->setVisible(m_paga);
        ValoreRiporto->setText(FormatFloat(formato, m_esito.riporto));
        ValoreTotale->setText(FormatFloat(formato, m_esito.totale));
        // The captions are part of the result, so they change together with the amounts and the
        // report can copy both from the labels.
        LabelRiporto->setText(m_esito.didascaliaRiporto);
        LabelTotale->setText(m_esito.didascaliaTotale);
        CambiaVista();
    });
}

// Both queries are filled by the same run, so switching the view needs no new reading. The day
// button is off for the totals, which carry no date to open.
void TRPresenze::CambiaVista()
{
    auto *griglie = findChild<QStackedWidget *>(QStringLiteral("Griglie"));
    griglie->setCurrentWidget(Sintetico() ? static_cast<QWidget *>(DBGrid2)
                                          : static_cast<QWidget *>(DBGrid1));
    BitBtnGiornata->setEnabled(!Sintetico());
}

void TRPresenze::Giornata()
{
    // The grid's Chosen signal arrives here as well as the button, so the conditions are tested
    // again.
    if (Sintetico() || !Query1->Active() || Query1->IsEmpty()) return;
    // The date must be read first: closing the query drops the current row. The summary then has
    // to be run again, and so takes in whatever was entered in the day sheet.
    const QDate data = Query1->FieldByName(QStringLiteral("DATA")).AsDate();
    ChiudiQuery();
    ui::Guarded([&] {
        ui::BusyCursor busy;
        // The sheet is not modal, and this dialog as its parent deletes it at the latest when it
        // is itself destroyed.
        auto *foglio = new TFPresenze(this);
        foglio->SetData(data);
        foglio->show();
    });
}

void TRPresenze::Stampa()
{
    // Whether there is anything to print is tested by the function registered for 38, whose error
    // surfaces inside this guard.
    ui::Guarded([this] { printing::StampaReport(this, 38); });
}

// --- Report 38 ---------------------------------------------------------------------------------------

namespace {

// Prints the summary from the live dialog: rows from the query of the selected view, captions,
// period and balances from its widgets. The texts are copied during construction, so the balances
// appear exactly as on screen, while the rows still need the query to stay open.
class TRepGPres : public masterdata::TRepElenco {
public:
    TRepGPres(QObject *owner, TRPresenze &f)
        : TRepElenco(owner, QStringLiteral("Registro Presenze Personale"),
                     f.Sintetico() ? *static_cast<db::Dataset *>(f.Query2)
                                   : *static_cast<db::Dataset *>(f.Query1),
                     true)
    {
        const bool paga = f.ModoPaga();
        const QString importo = paga ? QStringLiteral("PAGA") : QStringLiteral("COSTO");
        QuickRep1.Description() =
            QStringList{QStringLiteral("Registro Presenze Personale"),
                        f.Sintetico() ? QStringLiteral("Sintetico") : QStringLiteral("Analitico")};
        Titolo->SetText(paga ? QStringLiteral("Competenze Dipendente") : QStringLiteral("Costo Personale"));
        if (f.Sintetico()) {
            SetColumns({{QStringLiteral("Operazione"), QStringLiteral("OPERAZIONE"), 80},
                        {QStringLiteral("Importo"), importo, 30, true}});
        } else {
            // "Min." has no field because its value is computed below. Columns are named from 0,
            // which makes it Col6; inserting one before it means adjusting that name.
            SetColumns({{QStringLiteral("Data"), QStringLiteral("DATA"), 20},
                        {QString(), QStringLiteral("GIORNO"), 9},
                        {paga ? QStringLiteral("Tipo Operazione") : QStringLiteral("Nominativo"),
                         paga ? QStringLiteral("TARIFFA") : QStringLiteral("NOMINATIVO"), 40},
                        {QStringLiteral("Cod."), QStringLiteral("COD_TAR"), 10},
                        {QStringLiteral("Inizio"), QStringLiteral("INIZIO"), 12},
                        {QStringLiteral("Fine"), QStringLiteral("FINE"), 12},
                        {QStringLiteral("Min."), QString(), 10, true},
                        {QStringLiteral("Importo"), importo, 24, true},
                        {QStringLiteral("Lavoro"), QStringLiteral("RIF_OP"), 14},
                        {QStringLiteral("Note"), QStringLiteral("NOTE"), 40}});
            // The minutes of each row, under their caption and in its type.
            const auto &didascalia = QuickRep1.Get<rep::Label>(QStringLiteral("Col6"));
            // ORE holds hours, so 4.5 prints as 270. Position, width and font size are taken from
            // the caption, and the figures stay under it if the column widths change.
            auto &minuti =
                QuickRep1.Detail()->Add<rep::Expression>(QStringLiteral("Minuti"), didascalia.Left(), 0.5,
                                                         didascalia.Width(), 4.5, QStringLiteral("ORE*60"));
            minuti.SetMask(QStringLiteral("###"));
            minuti.SetAlignment(rep::Align::Right);
            minuti.GetFont().size = didascalia.GetFont().size;
        }
        const double larghezza = QuickRep1.Page().BodyWidth();
        // The three lines fill the band exactly: worker from 0 to 5, period from 5 to 10, job from
        // 10 to 14. A further line needs a higher band.
        rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 14);
        const QString sottotitolo =
            paga ? f.DBLookupComboBox1->currentText() : QStringLiteral("Tutti i dipendenti.");
        titolo.Add<rep::Label>(QStringLiteral("Sottotitolo"), 0, 0, larghezza, 5, sottotitolo);
        titolo.Add<rep::Label>(QStringLiteral("Periodo"), 0, 5, larghezza, 5,
                               QStringLiteral("Dal ") + printing::DataStampata(*f.MaskEdit1) +
                                   QStringLiteral(" Al ") + printing::DataStampata(*f.MaskEdit2) +
                                   QStringLiteral(" - Divisa ") + f.Divisa());
        // Without a job the line stays blank rather than printing whatever text the box shows.
        titolo.Add<rep::Label>(QStringLiteral("RiferimentoLavoro"), 0, 10, larghezza, 4,
                               f.Lavoro().isEmpty() ? QString() : f.DBLookupComboBox2->currentText());
        rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, 24);
        // Only the rows have an ORE field, so the totals query could not supply this sum.
        if (!f.Sintetico()) {
            auto &ore = sommario.Add<rep::Expression>(QStringLiteral("TotOre"), 0, 0, 60, 5,
                                                      QStringLiteral("SUM(ORE)"));
            ore.SetMask(QStringLiteral("####.##"));
            // The hours stand next to their caption, not at the far side of the page.
            ore.SetAlignment(rep::Align::Right);
            sommario.Add<rep::Label>(QStringLiteral("TotOreLabel"), 62, 0, 20, 5, QStringLiteral("Tot.Ore"));
        }
        // The balance lines start below the hours, which end at 5, and advance by 5.5. Three of
        // them lie at 6, 11.5 and 17, so the last ends at 22 and fits the band of 24.
        double y = 6;
        auto riga = [&](const QString &nome, const QString &didascalia, const QString &valore) {
            sommario.Add<rep::Label>(nome + QStringLiteral("Label"), 0, y, 80, 5, didascalia);
            auto &v = sommario.Add<rep::Label>(nome, 82, y, 40, 5, valore);
            v.SetAlignment(rep::Align::Right);
            y += 5.5;
        };
        riga(QStringLiteral("Riporto"), f.LabelRiporto->text(), f.ValoreRiporto->text());
        // isVisibleTo asks whether the label would show within the dialog, so the answer holds
        // even while the dialog itself is hidden. In cost mode the label is hidden and the line
        // drops out, letting the total move up.
        if (f.ValoreSuccessivi->isVisibleTo(&f))
            riga(QStringLiteral("Successivi"), QStringLiteral("Pagamenti Effettuati Successivamente"),
                 f.ValoreSuccessivi->text());
        riga(QStringLiteral("Totale"), f.LabelTotale->text(), f.ValoreTotale->text());
    }
};

} // namespace

namespace service {

void RegisterRiepilogoReports()
{
    // Makes repeated calls harmless: the first registration stays.
    if (app::IsRegistered(38)) return;
    printing::RegisterReport(38, [](const app::ReportContext &context) {
        // Testing Query1 is enough for both views, as it is the last to open in a run. The pointer
        // is tested first because the dialog may have been closed and deleted.
        if (RPresenze == nullptr || !RPresenze->Query1->Active())
            throw db::Error(QStringLiteral("Eseguire il riepilogo prima di stamparlo."));
        auto *form = new TRepGPres(context.owner, *RPresenze);
        // The header and footer texts must be in the form before its job is handed to the printing
        // code.
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace service
