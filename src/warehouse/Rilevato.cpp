/*
 * Runs sales or order statistics over the last weeks for one supplier or one class, then sends the
 * result to print. One dialog serves both jobs: Modalita, switched by PreparaOrdini, decides which
 * calculation runs, whether an exchange file can be written and which report number is printed.
 * Button1Click gathers the choices, hands Finestra to the calculation and then calls Button3Click
 * itself. Printing goes by number through the report registry, so RegisterRilevatoReports has to
 * run before a print, and before either menu command counts as available.
 */
#include "warehouse/Rilevato.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Stampa.h"
#include "warehouse/RepRilevato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

TFRilevato *FRilevato = nullptr;

TFRilevato::TFRilevato(QWidget *owner) : QDialog(owner)
{
    FRilevato = this;
    BuildUi();
    // The lists are opened only after BuildUi has tied the two boxes to them. Key 0 then stands
    // for "no choice" in both boxes, which Button1Click tests with <= 0.
    ui::Guarded([this] {
        TDati::OpenShared(Dati->Fornitori);
        TDati::OpenShared(Dati->Posizioni);
        DBLookupComboBox1->SetKeyValue(0);
        DBLookupComboBox2->SetKeyValue(0);
        // Of several deposits with resi='S' the lowest num_mag wins; a null result becomes 0.
        MagazzinoResi =
            Dati->Database2
                ->SelectValue(QStringLiteral("select first 1 num_mag from depositi where resi='S' "
                                             "order by num_mag"))
                .toInt();
        // The year comes from the preferences only when that dataset exists and is open. A
        // missing, zero or negative year falls back to the system date, so a stored 0 during 2024
        // gives 2024 here and 2023 in AnnoPrecedente.
        AnnoCorrente = Dati->Preferiti && Dati->Preferiti->Active()
                           ? Dati->Preferiti->FieldByName(QStringLiteral("AnnoCorrente")).AsInteger()
                           : 0;
        if (AnnoCorrente <= 0) AnnoCorrente = QDate::currentDate().year();
        AnnoPrecedente = AnnoCorrente - 1;
    });
}

TFRilevato::~TFRilevato()
{
    // A form built later has taken over the global; destroying the older one must then leave the
    // pointer alone.
    if (FRilevato == this) FRilevato = nullptr;
}

void TFRilevato::BuildUi()
{
    setWindowTitle(QStringLiteral("Statistiche Vendite Fornitore"));
    DBLookupComboBox1 = new printing::CodeBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->SetList(Dati->Fornitori, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    DBLookupComboBox2 = new printing::LookupBox(this);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->SetList(Dati->Posizioni, QStringLiteral("COD_POS"), QStringLiteral("POSIZIONE"));
    // Supplier and class exclude each other.
    // Emptying the supplier leaves the class as it is.
    connect(DBLookupComboBox1, &ui::DBCodeField::ValueChanged, this, [this](const QVariant &codice) {
        if (!codice.isNull()) DBLookupComboBox2->SetKeyValue(0);
    });
    connect(DBLookupComboBox2, &printing::LookupBox::Picked, this,
            [this] { DBLookupComboBox1->SetKeyValue(0); });
    connect(DBLookupComboBox2, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox2->SetKeyValue(0); });
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 150);
    SpinEdit1->setValue(2);
    CheckBox2 = new QCheckBox(QStringLiteral("Compreso ultima"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Controlla articoli in transfer"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("Stampa dettagli vendite"), this);
    CheckBox4 = new QCheckBox(QStringLiteral("Genera file di scambio"), this);
    // Both boxes belong to the order sheet and stay hidden until PreparaOrdini shows them.
    CheckBox3->hide();
    CheckBox4->hide();
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("Descrizione"), QStringLiteral("Codice"), QStringLiteral("Reparto")});
    // Starts on "Reparto". The position, not the text, is passed to OrdineOrdifor, so the items
    // can't be reordered here alone.
    ComboBox1->setCurrentIndex(2);
    Label5 = new QLabel(QStringLiteral("Pronto"), this);
    Label6 = new QLabel(QStringLiteral("0/0"), this);
    Label5->hide();
    Label6->hide();
    ProgressBar1 = new QProgressBar(this);
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button3 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    // Printing by hand opens up only after a run has gone through.
    Button3->setEnabled(false);
    // Without this, Enter in a field of the dialog could press one of the buttons.
    for (QPushButton *b : {Button1, Button3, Button2})
        b->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button1, &QPushButton::clicked, this, &TFRilevato::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TFRilevato::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *g = new QGridLayout;
    ui::AddLabelled(g, 0, 0, QStringLiteral("Fornitore"), DBLookupComboBox1);
    ui::AddLabelled(g, 1, 0, QStringLiteral("Gruppo"), DBLookupComboBox2);
    auto *settimane = new QHBoxLayout;
    settimane->addWidget(new QLabel(QStringLiteral("Ultime"), this));
    settimane->addWidget(SpinEdit1);
    settimane->addWidget(new QLabel(QStringLiteral("settimane"), this));
    settimane->addWidget(CheckBox2);
    settimane->addStretch();
    g->addLayout(settimane, 2, 0, 1, 2);
    g->addWidget(CheckBox1, 3, 0, 1, 2);
    g->addWidget(CheckBox3, 4, 0, 1, 2);
    g->addWidget(CheckBox4, 5, 0, 1, 2);
    ui::AddLabelled(g, 6, 0, QStringLiteral("Mostra risultati ordinati per"), ComboBox1);
    auto *stato = new QHBoxLayout;
    stato->addWidget(Label5, 1);
    stato->addWidget(Label6);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    for (QPushButton *b : {Button1, Button3, Button2})
        pulsanti->addWidget(b);
    auto *tutto = new QVBoxLayout(this);
    tutto->addLayout(g);
    tutto->addLayout(stato);
    tutto->addWidget(ProgressBar1);
    tutto->addLayout(pulsanti);
}

void TFRilevato::PreparaOrdini()
{
    // Call this before the form is used: Modalita is read again at each run and each print.
    // CheckBox1 keeps feeding the same `opzione`, but under a new caption and ticked from the
    // start.
    setWindowTitle(QStringLiteral("Statistiche Ordini a Fornitore"));
    Modalita = QStringLiteral("Ordifor");
    CheckBox1->setText(QStringLiteral("Considera solo gli acquisti"));
    CheckBox1->setChecked(true);
    CheckBox3->show();
    CheckBox4->show();
}

void TFRilevato::Button1Click()
{
    // Keys are read as integers, so an empty box and key 0 both count as no choice. Supplier 0
    // with class 7 goes on; 0 with 0 stops at the message, with the button still enabled for
    // another try.
    warehouse::SceltaStatistiche scelta;
    scelta.fornitore = DBLookupComboBox1->KeyValue().toInt();
    scelta.classe = DBLookupComboBox2->KeyValue().toInt();
    if (scelta.fornitore <= 0 && scelta.classe <= 0) {
        ui::MessageDlg(QStringLiteral("Non è stata fatta alcuna selezione."), ui::DialogType::Warning,
                       ui::mbOk);
        DBLookupComboBox1->setFocus();
        return;
    }
    // Disabled before the work starts and not enabled again here, which keeps a form to a single
    // run.
    Button1->setEnabled(false);
    scelta.settimane = SpinEdit1->value();
    scelta.compresoUltima = CheckBox2->isChecked();
    scelta.opzione = CheckBox1->isChecked();
    scelta.annoCorrente = AnnoCorrente;
    const bool ordini = Modalita == QLatin1String("Ordifor");
    const bool ok = ui::Guarded([&] {
        ui::BusyCursor attesa;
        if (ordini) {
            Label5->show();
            Label6->show();
        }
        // Called back by the calculation. An empty `fase` keeps the text of the previous phase, so
        // a step can report its counts alone.
        const warehouse::AvanzamentoStatistiche avanza = [this](const QString &fase, int fatti, int totale) {
            if (!fase.isEmpty()) Label5->setText(fase);
            Label6->setText(QStringLiteral("%1/%2").arg(fatti).arg(totale));
            // A maximum of 0 would turn the bar into Qt's endless busy indicator; with 0 of 0 the
            // range becomes 0 to 1 and the bar stays empty.
            ProgressBar1->setMaximum(std::max(totale, 1));
            ProgressBar1->setValue(fatti);
            // Lets the labels and the bar repaint during the run while clicks and keys are held
            // back, so the form can't be operated halfway through.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        // This return leaves only the lambda; the hiding of the labels and the print below still
        // follow.
        if (!ordini) {
            warehouse::Rilevato(*Dati, scelta, Finestra, avanza);
            return;
        }
        // The order list is written after the calculation, from the same local database. The
        // progress callback plays no part in it, so the label is set by hand. The name is the
        // supplier's when one is chosen, otherwise the class's.
        warehouse::Classe(*Dati, scelta, Finestra, avanza);
        if (CheckBox4->isChecked()) {
            Label5->setText(QStringLiteral("Creazione file di scambio in corso .... "));
            const QString nome = scelta.fornitore > 0 ? DBLookupComboBox1->Text() : DBLookupComboBox2->Text();
            warehouse::ScriviListaOrdine(*Dati->Database3, nome,
                                         warehouse::OrdineOrdifor(ComboBox1->currentIndex()));
        }
    });
    Label5->hide();
    Label6->hide();
    // After a failed run nothing is printed and "&Stampa" stays disabled.
    if (!ok) return;
    Button3->setEnabled(true);
    Button3Click();
}

void TFRilevato::Button3Click()
{
    // The number must match the ones in RegisterRilevatoReports: 131 for the order sheet, 105 for
    // any other Modalita.
    ui::Guarded([this] { printing::StampaReport(this, Modalita == QLatin1String("Ordifor") ? 131 : 105); });
}

namespace warehouse {

void RegisterRilevatoReports()
{
    // The two reports are registered together, so finding 105 is enough to know that 131 is there
    // too. The check makes a repeated call harmless.
    if (app::IsRegistered(105)) return;
    // Runs at print time. The header and footer texts are copied in before Job is asked for, so
    // that the job is built with them.
    app::RegisterReport(105, [](const app::ReportContext &context) {
        auto *form = new TRepRil(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(131, [](const app::ReportContext &context) {
        auto *form = new TRepOrdC(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

void RegisterRilevatoCommands()
{
    app::FormCommand vendite = app::Opens<TFRilevato>();
    // Looked up when the command is tested, not now, so reports and commands can be registered in
    // either order.
    vendite.available = [] { return app::IsRegistered(105); };
    app::CommandRegistry::Instance().Register(app::Command::VenditeFornitori, std::move(vendite));
    app::FormCommand ordini;
    // The form is switched to the order sheet before it is handed over, so it can't be shown first
    // with the sales caption and boxes.
    ordini.create = [](QWidget *owner) -> QWidget * {
        auto *form = new TFRilevato(owner);
        form->PreparaOrdini();
        return form;
    };
    ordini.available = [] { return app::IsRegistered(131); };
    app::CommandRegistry::Instance().Register(app::Command::OrdiniFornitori, std::move(ordini));
}

} // namespace warehouse
