/*
 * Lets the user choose a period and filters for the sales margin, runs the calculation and prints
 * its report. The constructor prepares the list queries, BuildUi ties them to the lookup boxes and
 * opens them last. Each press of the continue button checks the period, turns the widgets into a
 * SceltaRedditivita, calculates with progress shown, and then prints one of two reports. The
 * window publishes itself in FVClienti, so it has to stay alive while printing goes on. The
 * functions at the end register the two reports and the command that opens the window.
 */
#include "warehouse/VenCli.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"
#include "warehouse/RedditivitaVendite.h"
#include "warehouse/RepVCli.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor; null while no window exists.
TVClienti *FVClienti = nullptr;

// The queries are only created here. They must exist before BuildUi, which hands them to the
// lookup boxes and then opens them.
TVClienti::TVClienti(QWidget *owner) : QDialog(owner)
{
    FVClienti = this;
    const auto lista = [this](const QString &sql) { return new db::Query(Dati->Database2, sql, this); };
    m_clienti =
        lista(QStringLiteral("select cod_cli,nominativo,aggiuntiva from clienti order by nominativo"));
    m_fornitori =
        lista(QStringLiteral("select cod_cli,nominativo,aggiuntiva from fornitori order by nominativo"));
    m_agenti = lista(QStringLiteral("select cod_cli,nominativo from agenti order by nominativo"));
    m_reparti = lista(QStringLiteral("select * from reparti order by id_rep"));
    m_depositi = lista(QStringLiteral("select * from depositi"));
    // Only sale causali that count in the statistics are offered, so no other kind can be picked
    // as a filter.
    m_causali = lista(QStringLiteral("select * from codmag where causale='Vendita' and statistiche='S'"));
    BuildUi();
}

TVClienti::~TVClienti()
{
    // The test keeps an older window, destroyed late, from clearing the pointer of one opened
    // after it.
    if (FVClienti == this) FVClienti = nullptr;
}

// Builds the two tabs, then the gauge and buttons below them, and finally fills the lists and
// dates. The database work comes last, so the widgets and connections are already complete if it
// fails.
void TVClienti::BuildUi()
{
    setWindowTitle(QString::fromUtf8("Redditività Vendite"));
    PageControl1 = new QTabWidget(this);
    auto *generale = new QWidget;
    auto *g = new QGridLayout(generale);
    MaskEdit1 = new QLineEdit(generale);
    MaskEdit2 = new QLineEdit(generale);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    // Each 9 in the mask demands a digit and the slashes are fixed, so an untouched field still
    // returns its slashes and not an empty text.
    for (QLineEdit *data : {MaskEdit1, MaskEdit2})
        data->setInputMask(QStringLiteral("99/99/9999;_"));
    // Makes one filter box. `vuoto` is the key that stands for no choice: it is set at the start
    // and again when the user presses Delete. The inner lambda copies it, since the key press
    // comes long after this function has returned.
    const auto elenco = [&](const char *nome, db::Query *lista, const char *chiave, const char *testo,
                            const QVariant &vuoto) {
        auto *box = new printing::LookupBox(generale);
        box->setObjectName(QLatin1String(nome));
        box->SetList(lista, QLatin1String(chiave), QLatin1String(testo));
        box->SetKeyValue(vuoto);
        connect(box, &printing::LookupBox::DeletePressed, box, [box, vuoto] { box->SetKeyValue(vuoto); });
        return box;
    };
    DBLookupComboBox1 = elenco("DBLookupComboBox1", m_clienti, "COD_CLI", "NOMINATIVO", 0);
    DBLookupComboBox2 = elenco("DBLookupComboBox2", m_fornitori, "COD_CLI", "NOMINATIVO", 0);
    DBLookupComboBox4 = elenco("DBLookupComboBox4", m_agenti, "COD_CLI", "NOMINATIVO", 0);
    DBLookupComboBox5 = elenco("DBLookupComboBox5", m_reparti, "COD_REP", "DES_REP", 0);
    DBLookupComboBox3 = elenco("DBLookupComboBox3", m_depositi, "NUM_MAG", "MAGAZZINO", 0);
    // The causale key is text, so its empty choice is an empty string where the other boxes use 0.
    // Scelta reads it with toString() to match.
    DBLookupComboBox6 = elenco("DBLookupComboBox6", m_causali, "ID_MAG", "DES_MAG", QString());
    auto *periodo = new QGroupBox(QStringLiteral(" Periodo  "), generale);
    auto *p = new QGridLayout(periodo);
    ui::AddLabelled(p, 0, 0, QStringLiteral("Rilevazione dal"), MaskEdit1);
    ui::AddLabelled(p, 0, 2, QStringLiteral("al"), MaskEdit2);
    g->addWidget(periodo, 0, 0, 1, 2);
    ui::AddLabelled(g, 1, 0, QStringLiteral("Cliente"), DBLookupComboBox1);
    ui::AddLabelled(g, 2, 0, QStringLiteral("Fornitore"), DBLookupComboBox2);
    ui::AddLabelled(g, 3, 0, QStringLiteral("Agente"), DBLookupComboBox4);
    ui::AddLabelled(g, 4, 0, QStringLiteral("Reparto "), DBLookupComboBox5);
    ui::AddLabelled(g, 5, 0, QStringLiteral("Punto Vendita"), DBLookupComboBox3);
    ui::AddLabelled(g, 6, 0, QStringLiteral("Causale"), DBLookupComboBox6);
    PageControl1->addTab(generale, QStringLiteral("Generale"));

    auto *avanzate = new QWidget;
    auto *a = new QVBoxLayout(avanzate);
    Ordinamento = new QGroupBox(QStringLiteral(" Ordina risultati per "), avanzate);
    auto *o = new QVBoxLayout(Ordinamento);
    RadioButton3 = new QRadioButton(QStringLiteral("Codice Articolo"), Ordinamento);
    RadioButton4 = new QRadioButton(QStringLiteral("Descrizione"), Ordinamento);
    RadioButton5 = new QRadioButton(QStringLiteral("Reparto, Descrizione"), Ordinamento);
    RadioButton6 = new QRadioButton(QStringLiteral("Valore"), Ordinamento);
    // Radio buttons under the same parent exclude each other, so checking one here guarantees that
    // exactly one order is selected from the start.
    RadioButton3->setChecked(true);
    for (QRadioButton *r : {RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        o->addWidget(r);
    a->addWidget(Ordinamento);
    CheckBox1 = new QCheckBox(QStringLiteral("Visualizza solamente articoli sottocosto"), avanzate);
    CheckBox2 = new QCheckBox(QStringLiteral("Prospetto sintetico per reparto e subfamiglia"), avanzate);
    CheckBox5 =
        new QCheckBox(QString::fromUtf8("Non visualizzare i dati della redditività in stampa"), avanzate);
    CheckBox6 =
        new QCheckBox(QStringLiteral("Articoli in transfer solo per Fornitore specificato"), avanzate);
    CheckBox7 = new QCheckBox(QString::fromUtf8("Inverti priorità ricerca venduto per Fornitore"), avanzate);
    // The setting gives only the starting state; a change made in the window lasts until it closes
    // and is not written back here.
    CheckBox7->setChecked(app::Setting(QStringLiteral("InvertiCriterio")) == QLatin1String("S"));
    auto *cliente = new QGroupBox(QString::fromUtf8(" Redditività Cliente "), avanzate);
    auto *c = new QVBoxLayout(cliente);
    CheckBox3 = new QCheckBox(QStringLiteral("Calcolo accurato prezzi di costo"), cliente);
    CheckBox4 = new QCheckBox(QStringLiteral("Calcola oneri diversi"), cliente);
    c->addWidget(CheckBox3);
    c->addWidget(CheckBox4);
    for (QCheckBox *box : {CheckBox1, CheckBox2, CheckBox5, CheckBox6, CheckBox7})
        a->addWidget(box);
    a->addWidget(cliente);
    PageControl1->addTab(avanzate, QStringLiteral("Avanzate"));
    // Ticking the summary hides the sort choices. The box starts unticked and the group visible,
    // so the two agree without a first call.
    connect(CheckBox2, &QCheckBox::toggled, Ordinamento, &QWidget::setHidden);

    Gauge1 = new QProgressBar(this);
    Label8 = new QLabel(QStringLiteral("Pronto"), this);
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    // Push buttons in a QDialog are auto-default, so Enter in a date field would press one.
    // Turning this off means the calculation starts only from the button itself.
    for (QPushButton *b : {Button1, Button2})
        b->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button1, &QPushButton::clicked, this, &TVClienti::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(Label8, 1);
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    auto *tutto = new QVBoxLayout(this);
    tutto->addWidget(PageControl1);
    tutto->addWidget(Gauge1);
    tutto->addLayout(pulsanti);

    // The six lists open in turn inside one guarded block. An exception from one of them skips the
    // lists after it and the dates as well.
    ui::Guarded([this] {
        for (db::Query *q : {m_clienti, m_fornitori, m_agenti, m_reparti, m_depositi, m_causali})
            q->Open();
        // The proposed period comes from the user's stored preferences; when that dataset is
        // absent or closed, both dates stay blank.
        if (Dati->Preferiti && Dati->Preferiti->Active()) {
            MaskEdit1->setText(
                FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
            MaskEdit2->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate()));
        }
    });
}

// Turns the widgets into plain values, so the calculation does not touch the window. The box
// numbers do not follow their order on screen: 4 is the agent, 5 the department and 3 the point of
// sale. The sort order and the checkboxes left out here do not reach the calculation.
warehouse::SceltaRedditivita TVClienti::Scelta() const
{
    warehouse::SceltaRedditivita scelta;
    scelta.inizio = ParseDate(MaskEdit1->text());
    scelta.fine = ParseDate(MaskEdit2->text());
    scelta.cliente = DBLookupComboBox1->KeyValue().toInt();
    scelta.fornitore = DBLookupComboBox2->KeyValue().toInt();
    scelta.agente = DBLookupComboBox4->KeyValue().toInt();
    scelta.reparto = DBLookupComboBox5->KeyValue().toInt();
    scelta.deposito = DBLookupComboBox3->KeyValue().toInt();
    scelta.causale = DBLookupComboBox6->KeyValue().toString();
    scelta.transferSoloFornitore = CheckBox6->isChecked();
    scelta.invertiPriorita = CheckBox7->isChecked();
    scelta.calcoloAccurato = CheckBox3->isChecked();
    return scelta;
}

void TVClienti::Button1Click()
{
    // A period that fails the check ends the click here, before anything is calculated or printed.
    if (!printing::ControllaPeriodo(MaskEdit1, MaskEdit2)) return;
    PageControl1->setCurrentIndex(0);
    // Calculation and printing share one guarded block, so an exception while calculating also
    // skips the print and no report comes out of a half-finished run.
    ui::Guarded([this] {
        {
            // The inner braces end the busy cursor before printing starts, so it does not stay on
            // over the print windows.
            ui::BusyCursor attesa;
            Gauge1->setValue(0);
            warehouse::CalcolaRedditivita(
                *Dati, Scelta(), [this](const QString &fase, int fatti, int totale) {
                    // The maximum has to be set before the value, because QProgressBar ignores a
                    // value outside its range. If a phase of 50 steps is followed by one of 200,
                    // step 120 would be dropped while the maximum was still 50.
                    Gauge1->setMaximum(totale);
                    Gauge1->setValue(fatti);
                    // An empty phase name means the phase has not changed, and the label keeps its
                    // last text.
                    if (!fase.isEmpty()) Label8->setText(fase);
                    // Lets the gauge and label repaint during the long run. User input is held
                    // back, so a second click cannot start another calculation inside this one.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
        }
        // The summary box decides the report at this point, after the calculation, which is the
        // same for both.
        printing::StampaReport(this, CheckBox2->isChecked() ? 146 : 145);
    });
}

namespace warehouse {

void RegisterRedditivitaVenditeReports()
{
    // The two reports are registered together, so finding 145 is enough to know that both are
    // there. This makes a repeated call harmless.
    if (app::IsRegistered(145)) return;
    app::RegisterReport(145, [](const app::ReportContext &context) {
        // A new form is made for each print request, and the header and footer texts are copied
        // into it before its job is handed back.
        auto *form = new TRepVCli(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(146, [](const app::ReportContext &context) {
        auto *form = new TRepSCli(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

void RegisterRedditivitaVenditeCommands()
{
    app::FormCommand comando = app::Opens<TVClienti>();
    // Both reports are required, since the summary checkbox can ask for either one. As a function,
    // the test gives the state at the moment it is called and not at registration.
    comando.available = [] { return app::IsRegistered(145) && app::IsRegistered(146); };
    app::CommandRegistry::Instance().Register(app::Command::RedditivitaVendite, std::move(comando));
}

} // namespace warehouse
