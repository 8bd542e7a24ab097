/*
 * Analyses sales, either of a chosen period or of one document, and shows running totals before a
 * report can be printed. m_documento sets the mode: at 0 the settings page supplies dates, reason
 * and deposit, while PreparaDocumento removes that page and makes the run start by itself once the
 * window is shown. Button1Click is the single path for both: it collects the sales, passes them to
 * AnalizzaVendite with the cost choices and repaints the totals through a callback. Printing is
 * enabled only by a completed run, and Button1 stays disabled after the first start, which also
 * stops a repeated automatic one.
 */
#include "warehouse/Selezione.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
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
#include "warehouse/AnalisiVendite.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TFSelezione *FSelezione = nullptr;

namespace {

// Uses the session's display format, or two decimals with thousands separators when none is set.
QString Importo(double valore)
{
    const QString display = app::CurrentSession().formats.display;
    return FormatFloat(display.isEmpty() ? QStringLiteral("###,###,##0.00") : display, valore);
}

// "Tutti i movimenti" reaches back to the first day there is.
const QDate kPrimoGiorno(1, 1, 1);

} // namespace

TFSelezione::TFSelezione(QWidget *owner) : QDialog(owner), DataCosto(QDate::currentDate())
{
    // m_causali has to exist before BuildUi, which binds the reason box to it and opens it at the
    // end. The form is its parent and deletes it.
    FSelezione = this;
    m_causali =
        new db::Query(Dati->Database2, QStringLiteral("select * from codmag where causale='Vendita'"), this);
    BuildUi();
}

TFSelezione::~TFSelezione()
{
    // Cleared only if the global still points here; a form built later may have replaced it.
    if (FSelezione == this) FSelezione = nullptr;
}

void TFSelezione::BuildUi()
{
    setWindowTitle(QStringLiteral("Selezione Movimenti Vendita"));
    PageControl1 = new QTabWidget(this);

    TabImpostazioni = new QWidget;
    auto *impostazioni = new QGridLayout(TabImpostazioni);
    RadioButton1 = new QRadioButton(QStringLiteral("Tutti i movimenti"), TabImpostazioni);
    RadioButton2 = new QRadioButton(QStringLiteral("Solo periodo"), TabImpostazioni);
    RadioButton1->setChecked(true);
    MaskEdit1 = new QLineEdit(TabImpostazioni);
    MaskEdit2 = new QLineEdit(TabImpostazioni);
    // Both dates start disabled because "Tutti i movimenti" is the initial choice; the toggle of
    // RadioButton2 below enables them.
    for (QLineEdit *data : {MaskEdit1, MaskEdit2}) {
        data->setInputMask(QStringLiteral("99/99/9999;_"));
        data->setEnabled(false);
    }
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    DBLookupComboBox1 = new printing::LookupBox(TabImpostazioni);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->SetList(m_causali, QStringLiteral("ID_MAG"), QStringLiteral("DES_MAG"));
    DBLookupComboBox2 = new printing::LookupBox(TabImpostazioni);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));
    SpinEdit1 = new QSpinBox(TabImpostazioni);
    // Articoli() hands out this value, so it is between 10 and 1000, with 100 as the start.
    SpinEdit1->setRange(10, 1000);
    SpinEdit1->setSingleStep(5);
    SpinEdit1->setValue(100);
    CheckBox1 = new QCheckBox(QStringLiteral("Valorizza solamente gli articoli con movimenti acquisto"),
                              TabImpostazioni);
    impostazioni->addWidget(RadioButton1, 0, 0);
    impostazioni->addWidget(RadioButton2, 0, 1);
    impostazioni->addWidget(new QLabel(QStringLiteral("dal"), TabImpostazioni), 1, 0);
    impostazioni->addWidget(MaskEdit1, 1, 1);
    impostazioni->addWidget(new QLabel(QStringLiteral("al"), TabImpostazioni), 1, 2);
    impostazioni->addWidget(MaskEdit2, 1, 3);
    impostazioni->addWidget(new QLabel(QStringLiteral("Causale Magazzino"), TabImpostazioni), 2, 0);
    impostazioni->addWidget(DBLookupComboBox1, 2, 1, 1, 3);
    impostazioni->addWidget(new QLabel(QStringLiteral("P.D.V."), TabImpostazioni), 3, 0);
    impostazioni->addWidget(DBLookupComboBox2, 3, 1, 1, 3);
    impostazioni->addWidget(new QLabel(QStringLiteral("Articoli"), TabImpostazioni), 4, 0);
    impostazioni->addWidget(SpinEdit1, 4, 1);
    impostazioni->addWidget(CheckBox1, 5, 0, 1, 4);
    PageControl1->addTab(TabImpostazioni, QStringLiteral("Impostazioni"));

    TabTotali = new QWidget;
    auto *totali = new QGridLayout(TabTotali);
    // Adds one caption and value pair to a row and stores the value label in the member passed by
    // reference. `didascalia` is given only where the caption itself changes later, as with
    // Label21, which gains the number of articles.
    const auto figura = [&](int riga, const QString &titolo, QLabel *&valore, QLabel **didascalia = nullptr) {
        auto *etichetta = new QLabel(titolo, TabTotali);
        if (didascalia) *didascalia = etichetta;
        valore = new QLabel(QStringLiteral("0"), TabTotali);
        valore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totali->addWidget(etichetta, riga, 0);
        totali->addWidget(valore, riga, 1);
    };
    figura(0, QStringLiteral("Referenze lette"), Label8);
    figura(1, QStringLiteral("Referenze non trovate"), Label9);
    figura(2, QStringLiteral("Imponibile venduto"), Label10);
    figura(3, QStringLiteral("Totale ricavi"), Label20);
    figura(4, QStringLiteral("% Ricarica"), Label22, &Label21);
    // Kept hidden and out of the layout; each progress step still writes the number of costed
    // articles into it.
    Label11 = new QLabel(QStringLiteral("Costo"), TabTotali);
    Label11->hide();
    Label12 = new QLabel(TabTotali);
    ProgressBar1 = new QProgressBar(TabTotali);
    ProgressBar1->hide();
    totali->addWidget(Label12, 5, 0, 1, 2);
    totali->addWidget(ProgressBar1, 6, 0, 1, 2);
    PageControl1->addTab(TabTotali, QStringLiteral("Totali"));

    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button2 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button3 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button2->setEnabled(false);
    // Keeps Enter in a date or number field from starting the run or closing the window.
    for (QPushButton *b : {Button1, Button2, Button3})
        b->setAutoDefault(false);
    ui::SetCancelButton(this, Button3);
    connect(Button1, &QPushButton::clicked, this, &TFSelezione::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFSelezione::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    auto *esporta = new QAction(QStringLiteral("Esporta"), this);
    esporta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    esporta->setObjectName(QStringLiteral("EsportaLista1"));
    connect(esporta, &QAction::triggered, this, &TFSelezione::EsportaLista1Click);
    addAction(esporta);
    // Writing the list belongs to the exchange folder; without it there is nothing to run.
    esporta->setEnabled(bool(app::Esportazioni::EsportaListaArticoli));
    // Makes the form's own actions its context menu, so "Esporta" is reachable by right click as
    // well as by Ctrl+E.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Fires in both directions: leaving "Solo periodo" disables the dates again, and only entering
    // it moves on to the first date.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool periodo) {
        MaskEdit1->setEnabled(periodo);
        MaskEdit2->setEnabled(periodo);
        if (periodo) printing::EntraInDataScelta(RadioButton2, MaskEdit1);
    });
    // The two boxes mark "no choice" differently: a null key for the reason, whose key is read as
    // text, and 0 for the deposit, whose key is read as a number. A 0 in the reason box would read
    // as the text "0" and count as a choice.
    connect(DBLookupComboBox1, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox1->SetKeyValue(QVariant()); });
    connect(DBLookupComboBox2, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox2->SetKeyValue(0); });

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    pulsanti->addWidget(Button3);
    auto *tutto = new QVBoxLayout(this);
    tutto->addWidget(PageControl1);
    tutto->addLayout(pulsanti);
    // The user starts in the first choice, not on the tab bar, where an arrow would switch page.
    RadioButton1->setFocus();

    ui::Guarded([this] {
        m_causali->Open();
        TDati::OpenShared(Dati->Depositi);
        // The preferred dates are filled in even while the fields are disabled, so they are ready
        // when "Solo periodo" is picked. Without open preferences the fields stay blank.
        if (Dati->Preferiti && Dati->Preferiti->Active()) {
            MaskEdit1->setText(
                FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
            MaskEdit2->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate()));
        }
    });
    DBLookupComboBox1->SetKeyValue(QVariant());
    DBLookupComboBox2->SetKeyValue(0);
}

void TFSelezione::PreparaDocumento(int seriePrima, const QDate &dataDoc)
{
    // Call this before the form is shown, with a number above 0, since 0 marks a period run. The
    // document's date replaces today as the cost date.
    m_documento = seriePrima;
    DataCosto = dataDoc;
    // removeTab takes the page out of view but doesn't delete it, so CheckBox1 and the other boxes
    // on it can still be read during the run.
    PageControl1->removeTab(PageControl1->indexOf(TabImpostazioni));
    TabImpostazioni->hide();
}

void TFSelezione::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for instance on restoring a minimised window,
    // and mustn't start anything. A disabled Button1 means the run has already begun.
    if (event->spontaneous() || m_documento == 0 || !Button1->isEnabled()) return;
    // A document run starts once the window is up, so that its totals show while it runs.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the user may have pressed the button before the timer fired.
        if (Button1->isEnabled()) Button1Click();
    });
}

bool TFSelezione::SoloPeriodo() const
{
    // A document run is never limited to a period, whatever the radio buttons hold. DateValide and
    // both date getters rely on this.
    return m_documento == 0 && RadioButton2->isChecked();
}

QDate TFSelezione::Inizio() const
{
    // Without a period the range goes from 1 January of year 1 to the current day, so movements
    // dated in the future stay out.
    return SoloPeriodo() ? ParseDate(MaskEdit1->text()) : kPrimoGiorno;
}

QDate TFSelezione::Fine() const
{
    return SoloPeriodo() ? ParseDate(MaskEdit2->text()) : QDate::currentDate();
}

QString TFSelezione::Causale() const
{
    // Gives the text shown in the box, for display; the query in Button1Click takes the key
    // instead.
    return DBLookupComboBox1->KeyValue().toString().isEmpty() ? QString() : DBLookupComboBox1->Text();
}

int TFSelezione::Deposito() const
{
    return DBLookupComboBox2->KeyValue().toInt();
}

QString TFSelezione::NomeDeposito() const
{
    // Empty when no deposit is chosen, so a caller can tell "all" from a named one.
    return Deposito() > 0 ? DBLookupComboBox2->Text() : QString();
}

int TFSelezione::Articoli() const
{
    return SpinEdit1->value();
}

bool TFSelezione::DateValide()
{
    return !SoloPeriodo() || printing::ControllaPeriodo(MaskEdit1, MaskEdit2);
}

void TFSelezione::Button1Click()
{
    // Checked here too because the method can be called without a click. Wrong dates leave the
    // button enabled, so the user can correct them and try again.
    if (!Button1->isEnabled() || !DateValide()) return;
    PageControl1->setCurrentWidget(TabTotali);
    // Has to come before the analysis, which lets events through while it works.
    Button1->setEnabled(false);
    try {
        ui::BusyCursor attesa;
        QList<warehouse::VenditaArticolo> vendite;
        if (m_documento > 0) {
            vendite = warehouse::VenditeDocumento(*Dati->Database2, m_documento);
        } else {
            warehouse::SceltaVendite scelta;
            scelta.inizio = Inizio();
            scelta.fine = Fine();
            // In a period run costs are taken as of the last day of the period: for 01/03 to 31/03
            // that is 31/03. A document run skips this and keeps the date from PreparaDocumento.
            DataCosto = scelta.fine;
            scelta.causale = DBLookupComboBox1->KeyValue().toString();
            scelta.deposito = Deposito();
            vendite = warehouse::VenditePeriodo(*Dati->Database2, scelta);
        }
        warehouse::CostoVendite costo;
        costo.dataCosto = DataCosto;
        // The flag counts as off when the preferences are missing or closed.
        costo.costoFifo = Dati->Preferiti && Dati->Preferiti->Active() &&
                          Dati->Preferiti->FieldByName(QStringLiteral("CostoFIFO")).AsBoolean();
        costo.soloAcquisti = CheckBox1->isChecked();
        ProgressBar1->setMaximum(int(vendite.size()));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        // Called by AnalizzaVendite as it goes and once more below. `riga` is the position in
        // `vendite`, which is why the bar's maximum is the list's size.
        const auto mostra = [this](const warehouse::TotaliVendite &totali, int riga) {
            Label8->setText(QString::number(totali.lette));
            Label9->setText(QString::number(totali.nonTrovate));
            Label10->setText(Importo(totali.imponibile));
            Label12->setText(totali.codice);
            Label20->setText(Importo(totali.TotaleRicavi()));
            Label22->setText(FormatFloat(QStringLiteral("##0.00"), totali.Ricarica()));
            Label21->setText(QStringLiteral("% Ricarica (") + QString::number(totali.costati) +
                             QStringLiteral(" articoli)"));
            Label11->setText(QString::number(totali.costati));
            ProgressBar1->setValue(riga);
            // Repaints the totals during the run without letting clicks or keys in.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        const warehouse::TotaliVendite totali = warehouse::AnalizzaVendite(*Dati, vendite, costo, mostra);
        // The final totals are shown with the bar at its end, whatever the last progress call
        // reported.
        mostra(totali, int(vendite.size()));
        ProgressBar1->hide();
        Button2->setEnabled(true);
    } catch (const db::Abort &) {
        ProgressBar1->hide();
    } catch (const std::exception &errore) {
        ProgressBar1->hide();
        ui::ShowError(errore);
    }
}

void TFSelezione::Button2Click()
{
    // Report 95 must be in the report registry by the time this is pressed.
    ui::Guarded([this] { printing::StampaReport(this, 95); });
}

void TFSelezione::EsportaLista1Click()
{
    // The action was enabled or disabled once, when the form was built; this test covers a direct
    // call.
    if (!app::Esportazioni::EsportaListaArticoli) return;
    ui::Guarded([this] {
        QList<app::RigaListaArticoli> righe;
        // The list is read from the local plu table in Riga order, and the query is closed before
        // the export begins, so no cursor is open while the export works.
        QSqlQuery plu = Dati->Database3->Run(
            QStringLiteral("SELECT Codice, Descrizione, Quantita FROM plu ORDER BY Riga"));
        while (db::Avanti(plu))
            righe.append({plu.value(0).toString(), plu.value(1).toString(), plu.value(2).toDouble()});
        plu.finish();
        app::Esportazioni::EsportaListaArticoli(this, righe);
    });
}

namespace warehouse {

void RegisterSelezioneCommands()
{
    // Opened this way the form skips PreparaDocumento, so it shows the settings page and waits for
    // "&Continua".
    app::CommandRegistry::Instance().Register(app::Command::RapportoPeriodicoVendite,
                                              app::Opens<TFSelezione>());
}

} // namespace warehouse
