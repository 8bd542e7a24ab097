/*
 * Asks for a supplier and optional filters, computes that supplier's purchase statistic and prints
 * it as report 100. Showing the window resets the choices and empties the work table; Button1Click
 * then gathers the choices into one structure, runs the calculation with a progress bar, counts
 * the resulting rows and starts the report if there are some. The global FOrdiFor points to the
 * window only while the report runs. The two functions at the end register the report and the menu
 * command, which is available only once the report is registered.
 */
#include "warehouse/Ordifor.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Stampa.h"
#include "warehouse/AcquistiFornitore.h"
#include "warehouse/RepOrdF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by Button1Click just before the report and cleared right after it, on failure as well. Code
// that reads it at other times must expect null.
TFOrdiFor *FOrdiFor = nullptr;

namespace {

// A department list whose Delete key empties the choice.
printing::LookupBox *Elenco(QWidget *parent, db::Query *lista, const QString &campo)
{
    auto *box = new printing::LookupBox(parent);
    // The same column is key and shown text, so KeyValue is the name itself and not a numeric
    // code.
    box->SetList(lista, campo, campo);
    // An invalid variant means no choice; Button1Click turns it into an empty string.
    QObject::connect(box, &printing::LookupBox::DeletePressed, box, [box] { box->SetKeyValue(QVariant()); });
    return box;
}

} // namespace

// The two lists are only prepared here and opened in showEvent. DISTINCT is needed because a name
// may stand on several rows of reparti, one for each combination with the other column.
TFOrdiFor::TFOrdiFor(QWidget *owner) : QDialog(owner)
{
    m_reparti = new db::Query(Dati->Database2,
                              QStringLiteral("select distinct des_rep from reparti order by des_rep"), this);
    m_sottoreparti = new db::Query(
        Dati->Database2, QStringLiteral("select distinct sottoreparto from reparti order by sottoreparto"),
        this);
    BuildUi();
}

TFOrdiFor::~TFOrdiFor()
{
    // Another window may have taken the pointer meanwhile, so it is cleared only when it is this
    // one's.
    if (FOrdiFor == this) FOrdiFor = nullptr;
}

void TFOrdiFor::BuildUi()
{
    setWindowTitle(QStringLiteral("Statistica Acquisti Fornitore"));
    setWindowFlag(Qt::Window);
    // The window deletes itself once closed: it must be created with new, and nobody should keep
    // its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);

    PageControl1 = new QTabWidget(this);
    auto *generale = new QWidget;
    auto *formGenerale = new QFormLayout(generale);
    DBLookupComboBox1 = new printing::CodeBox(generale);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->SetList(Dati->Fornitori, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    DBLookupComboBox2 = Elenco(generale, m_reparti, QStringLiteral("DES_REP"));
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox3 = Elenco(generale, m_sottoreparti, QStringLiteral("SOTTOREPARTO"));
    DBLookupComboBox3->setObjectName(QStringLiteral("DBLookupComboBox3"));
    formGenerale->addRow(QStringLiteral("Fornitore"), DBLookupComboBox1);
    formGenerale->addRow(QStringLiteral("Reparto"), DBLookupComboBox2);
    formGenerale->addRow(QStringLiteral("Sottoreparto"), DBLookupComboBox3);
    Label2 = new QLabel(generale);
    Gauge1 = new QProgressBar(generale);
    Label2->hide();
    Gauge1->hide();
    formGenerale->addRow(Label2);
    formGenerale->addRow(Gauge1);
    PageControl1->addTab(generale, QStringLiteral("Generale"));

    auto *avanzate = new QWidget;
    auto *colonna = new QVBoxLayout(avanzate);
    auto *visualizza = new QGroupBox(QStringLiteral(" Visualizza "), avanzate);
    auto *radio = new QVBoxLayout(visualizza);
    RadioButton1 = new QRadioButton(QStringLiteral("Valore Vendite e Acquisti"), visualizza);
    RadioButton2 = new QRadioButton(QStringLiteral("Prezzo Unitario Vendite e Acquisti"), visualizza);
    radio->addWidget(RadioButton1);
    radio->addWidget(RadioButton2);
    colonna->addWidget(visualizza);
    CheckBox1 = new QCheckBox(QStringLiteral("Visualizza solo articoli con giacenza"), avanzate);
    colonna->addWidget(CheckBox1);
    auto *selezione = new QGroupBox(QStringLiteral(" Selezione "), avanzate);
    auto *formSelezione = new QFormLayout(selezione);
    Edit1 = new QLineEdit(selezione);
    MaskEdit1 = new QLineEdit(selezione);
    // With an input mask text() drops the blanks but keeps the separators, so an emptied date
    // reads "//" and not an empty string.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    formSelezione->addRow(QStringLiteral("Nr.Acq."), Edit1);
    formSelezione->addRow(QStringLiteral("Data Limite"), MaskEdit1);
    colonna->addWidget(selezione);
    auto *ordinamento = new QGroupBox(QStringLiteral(" Ordinamento "), avanzate);
    auto *formOrdine = new QVBoxLayout(ordinamento);
    ComboBox1 = new QComboBox(ordinamento);
    // The order of the entries matters: Button1Click takes index 1 as sorting by description.
    ComboBox1->addItems({QStringLiteral("Codice"), QStringLiteral("Descrizione")});
    formOrdine->addWidget(ComboBox1);
    colonna->addWidget(ordinamento);
    PageControl1->addTab(avanzate, QStringLiteral("Avanzate"));

    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    // Enter confirms the supplier typed; it runs nothing, whichever button was pressed last.
    for (QPushButton *b : {Button1, Button2})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    auto *tutto = new QVBoxLayout(this);
    tutto->addWidget(PageControl1);
    tutto->addLayout(pulsanti);
}

void TFOrdiFor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. Going on would wipe the user's choices and empty the table again.
    if (event->spontaneous()) return;
    RadioButton1->setChecked(true);
    CheckBox1->setChecked(false);
    Edit1->setText(QStringLiteral("0"));
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    ComboBox1->setCurrentIndex(0);
    // Zero stands for no supplier, which Button1Click refuses.
    DBLookupComboBox1->SetKeyValue(0);
    DBLookupComboBox2->SetKeyValue(QVariant());
    DBLookupComboBox3->SetKeyValue(QVariant());
    try {
        // Leftover rows of an earlier run are removed before a new one. If this fails, the two
        // lists below are not opened either; the error is shown and the window stays open.
        Dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
        m_reparti->Open();
        m_sottoreparti->Open();
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
    }
    DBLookupComboBox1->setFocus();
}

// Only a missing supplier leaves the window open for another try. After a printed report, an empty
// result or an error it closes, which is why Button1 is never enabled again.
void TFOrdiFor::Button1Click()
{
    if (DBLookupComboBox1->KeyValue().toInt() <= 0) {
        ui::MessageDlg(QStringLiteral("Fornitore non specificato."), ui::DialogType::Warning, ui::Button::Ok);
        return;
    }
    // The progress bar and its label are on the first page; started from "Avanzate", the
    // calculation would otherwise show no progress.
    PageControl1->setCurrentIndex(0);
    Button1->setEnabled(false);
    // The date is read once, so the two years and scelta.oggi agree even if midnight passes during
    // the run: with a day of 2024, AnnoCorrente is 2024 and AnnoPrecedente 2023.
    const QDate oggi = QDate::currentDate();
    AnnoCorrente = oggi.year();
    AnnoPrecedente = AnnoCorrente - 1;
    warehouse::SceltaAcquistiFornitore scelta;
    scelta.fornitore = DBLookupComboBox1->KeyValue().toInt();
    scelta.reparto = DBLookupComboBox2->KeyValue().toString();
    scelta.sottoreparto = DBLookupComboBox3->KeyValue().toString();
    scelta.numeroAcquisti = warehouse::NumeroAcquisti(Edit1->text());
    scelta.dataLimite = MaskEdit1->text();
    scelta.perDescrizione = ComboBox1->currentIndex() == 1;
    scelta.oggi = oggi;
    try {
        {
            // Lives only in the inner block, so the busy cursor is gone before a message or the
            // report appears, also when the calculation throws.
            ui::BusyCursor attesa;
            Gauge1->show();
            Label2->show();
            warehouse::StatisticaAcquistiFornitore(
                *Dati, scelta, [this](int fatti, int totale, const QString &fase) {
                    // The maximum comes first because QProgressBar ignores a value outside its
                    // range: with the default maximum of 100, step 150 of 400 would not be shown.
                    Gauge1->setMaximum(totale);
                    Gauge1->setValue(fatti);
                    // An empty phase means only the count has moved on, and the previous text
                    // stays.
                    if (!fase.isEmpty()) Label2->setText(fase);
                    // Lets the bar and label repaint during the calculation, which runs in this
                    // same thread. Clicks and keys are held back, so they cannot re-enter the
                    // window halfway through.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
            Gauge1->hide();
            Label2->hide();
        }
        // The count takes the stock-only choice into account: a supplier whose articles are all
        // filtered out gets the message instead of an empty report.
        if (warehouse::RigheOrdF(*Dati->Database3, CheckBox1->isChecked()) == 0) {
            ui::MessageDlg(QStringLiteral("Nessuna informazione da visualizzare per questo Fornitore."),
                           ui::DialogType::Information, ui::Button::Ok);
        } else {
            FOrdiFor = this;
            printing::StampaReport(this, 100);
            FOrdiFor = nullptr;
        }
    } catch (const std::exception &errore) {
        // An exception from the report skips the clearing above, so it is repeated here, before
        // the message runs its own event loop.
        FOrdiFor = nullptr;
        ui::ShowError(errore);
    }
    // With WA_DeleteOnClose the deletion is deferred to the event loop, so the object still exists
    // while this handler returns.
    close();
}

namespace warehouse {

void RegisterAcquistiFornitoriReports()
{
    // A second call changes nothing, so the number is not registered twice.
    if (app::IsRegistered(100)) return;
    app::RegisterReport(100, [](const app::ReportContext &context) {
        auto *form = new TRepOrdF(context.owner);
        // The header and footer texts have to be in the form before its job is handed over. The
        // form is created with the context's owner, and nothing here deletes it.
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

void RegisterAcquistiFornitoriCommands()
{
    app::FormCommand comando = app::Opens<TFOrdiFor>();
    // Evaluated when availability is asked for, not at registration, so the command may be
    // registered before the report.
    comando.available = [] { return app::IsRegistered(100); };
    app::CommandRegistry::Instance().Register(app::Command::AcquistiFornitori, std::move(comando));
}

} // namespace warehouse
