/*
 * Puts two batch jobs on articles behind dialogs: one sets low-stock levels from recent weeks, the
 * other zeroes the stock of one deposit. Both follow the same path. The first show event queues
 * Prepara, which lets the user pick articles in a TSListini window and reads them through the
 * form's query into m_articoli. Button1Click then passes their keys and the form's values to a
 * warehouse function, which reports its progress through a callback. Each handler switches its
 * button off before the job starts and does not switch it on again, so a window runs its job once.
 */
#include "warehouse/LavoriForm.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/SListini.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/Periodo.h"
#include "warehouse/LavoriMagazzino.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace warehouse {

// Lets the user pick articles in a TSListini window cut down to its selection tab and returns true
// only when it is closed with OK. The window is given destinazione, the caller's own query, which
// outlives it and is read afterwards by ArticoliSelezionati.
bool SelezionaArticoli(QWidget *owner, db::Query *destinazione)
{
    auto *selezione = new TSListini(owner, TSListini::Proprietario::MListini, destinazione);
    selezione->PageControl1->setTabVisible(selezione->PageControl1->indexOf(selezione->TabGenerale), false);
    selezione->PageControl1->setTabVisible(selezione->PageControl1->indexOf(selezione->TabAvanzate), false);
    selezione->PageControl1->setCurrentWidget(selezione->TabSelezione);
    const int esito = ui::ShowModal(selezione);
    // The selection window is not needed after its result has been read; left alone, it would live
    // on as a child of owner.
    delete selezione;
    // The job window, already on the screen, takes the keyboard back.
    owner->activateWindow();
    return esito == ui::mrOk;
}

// Runs the query and returns its rows as code pairs, in the query's order. COD_ART must be among
// its columns; ID_ART may be missing. The query is closed again before returning, and an empty
// result gives an empty list.
QList<ArticoloSelezionato> ArticoliSelezionati(db::Query &query)
{
    QList<ArticoloSelezionato> articoli;
    // Closed first, so that Open runs the SQL the query holds now and does not keep rows from an
    // earlier opening.
    query.Close();
    query.Open();
    // Looked up once, before the loop. The SQL that TFSottoscorta starts with selects cod_art
    // alone; without ID_ART the pointer is null and idArt stays empty.
    db::Field *codice = query.FindField(QStringLiteral("ID_ART"));
    for (query.First(); !query.Eof(); query.Next())
        articoli << ArticoloSelezionato{query.FieldByName(QStringLiteral("COD_ART")).AsInteger(),
                                        codice ? codice->AsString() : QString()};
    query.Close();
    return articoli;
}

} // namespace warehouse

namespace {

// Progress text: 3 of 120 gives "3/120".
QString Posizione(int n, qsizetype di)
{
    return QString::number(n) + QLatin1Char('/') + QString::number(di);
}

} // namespace

TFSottoscorta::TFSottoscorta(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FSottoscorta"));
    setWindowTitle(QStringLiteral("Impostazione Livelli Sottoscorta"));
    // The query belongs to the form and not to the selection window, so it is still there to be
    // read after that window has been deleted.
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("select a.cod_art"), QStringLiteral("from articoli a"),
                               QStringLiteral("where cod_art>0"), QStringLiteral("order by cod_art")});
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 52);
    SpinEdit1->setValue(2);
    CheckBox2 = new QCheckBox(QStringLiteral("Compreso ultima settimana"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Imposta tutti gli articoli elaborati"), this);
    CheckBox1->setChecked(true);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *settimane = new QHBoxLayout;
    settimane->addWidget(new QLabel(QStringLiteral("Considera solo ultime"), this));
    settimane->addWidget(SpinEdit1);
    settimane->addWidget(new QLabel(QStringLiteral("settimane"), this));
    settimane->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(settimane);
    layout->addWidget(CheckBox2);
    layout->addWidget(CheckBox1);
    layout->addWidget(Label3);
    layout->addWidget(Label4);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
}

TFSottoscorta::~TFSottoscorta() = default;

void TFSottoscorta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the window again must not open the selection a second time.
    if (m_mostrata) return;
    m_mostrata = true;
    // The selection opens once the window stands laid out on the screen: the show event comes
    // before the window system shows it.
    QMetaObject::invokeMethod(this, &TFSottoscorta::Prepara, Qt::QueuedConnection);
}

void TFSottoscorta::Prepara()
{
    // A cancelled selection runs no job.
    if (!warehouse::SelezionaArticoli(this, Query1)) {
        Button1->setEnabled(false);
        return;
    }
    ui::Guarded([this] { m_articoli = warehouse::ArticoliSelezionati(*Query1); });
    // Starts at "0/n", which tells the user how many articles the job will go through.
    Label4->setText(Posizione(0, m_articoli.size()));
}

void TFSottoscorta::Button1Click()
{
    if (!Button1->isEnabled()) return;
    // Switched off before the job, so the same articles are not worked through twice from one
    // window.
    Button1->setEnabled(false);
    warehouse::ParametriScorta parametri;
    parametri.settimane = SpinEdit1->value();
    parametri.compresaUltima = CheckBox2->isChecked();
    parametri.tutti = CheckBox1->isChecked();
    parametri.oggi = QDate::currentDate();
    // The keys keep the order of m_articoli, which the progress callback relies on to find the
    // article's code by position.
    QList<int> chiavi;
    for (const auto &a : m_articoli)
        chiavi << a.codArt;
    ui::Guarded([&] {
        ui::BusyCursor attesa;
        warehouse::ImpostaScorte(*Dati->Database2, chiavi, parametri, [this](int posizione, int) {
            // The callback counts from 1 and the list from 0: position 1 shows the article at
            // index 0.
            Label3->setText(m_articoli.at(posizione - 1).idArt);
            Label4->setText(Posizione(posizione, m_articoli.size()));
            // Repaints the labels while keys and clicks wait, so the dialog cannot be closed while
            // the job is still using its members.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
}

TFAzzera::TFAzzera(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FAzzera"));
    setWindowTitle(QStringLiteral("Procedura azzeramento giacenze articoli"));
    Query2 = new db::Query(Dati->Database2, this);
    Query2->SetSQL(QStringList{QStringLiteral("select cod_art,id_art,id_web,descriz,cod_rep"),
                               QStringLiteral("from articoli"), QStringLiteral("where internet='S'"),
                               QStringLiteral("order by descriz")});
    MaskEdit1 = new QLineEdit(this);
    // The mask fixes the shape of the date only; Button1Click still parses the text and turns down
    // what is not a valid date.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    Edit1 = new QLineEdit(this);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Gauge1 = new QProgressBar(this);
    Gauge1->setVisible(false);
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto *campi = new QGridLayout;
    ui::AddLabelled(campi, 0, 0, QStringLiteral("Data "), MaskEdit1);
    ui::AddLabelled(campi, 1, 0, QStringLiteral("Deposito"), Edit1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addWidget(Label1);
    layout->addWidget(Gauge1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    resize(460, 220);
}

TFAzzera::~TFAzzera() = default;

void TFAzzera::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrata) return;
    m_mostrata = true;
    // Queued like the other dialog's: Prepara opens a modal window and must not do so from inside
    // the show event.
    QMetaObject::invokeMethod(this, &TFAzzera::Prepara, Qt::QueuedConnection);
}

void TFAzzera::Prepara()
{
    // A cancelled selection leaves the list empty and the job off.
    const bool scelti = warehouse::SelezionaArticoli(this, Query2);
    if (scelti) ui::Guarded([this] { m_articoli = warehouse::ArticoliSelezionati(*Query2); });
    // Continua depends on the selection having been confirmed; the fields below are filled in
    // either case.
    Button1->setEnabled(scelti);
    Label1->setText(
        QStringLiteral("Questa procedura azzera la giacenza del magazzino di riferimento di ") +
        QString::number(m_articoli.size()) +
        QStringLiteral(" prodotti selezionati (in ogni caso sarà possibile ripristinare i  valori  "
                       "iniziali  cancellando  il  documento generato da questa funzione)"));
    Gauge1->setValue(0);
    // One step per article, matching the position that the job's callback reports.
    Gauge1->setMaximum(int(m_articoli.size()));
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    // The reference deposit from the settings is only a proposal: the user may type another, and
    // Button1Click uses what the field then holds.
    Edit1->setText(app::Setting(QStringLiteral("MagRif")));
    printing::EntraInData(MaskEdit1);
}

void TFAzzera::Button1Click()
{
    if (!Button1->isEnabled()) return;
    // Blank or non-numeric text such as "2a" leaves numero false. The separate test for 0 is
    // needed because a typed "0" converts without error.
    bool numero = false;
    const int deposito = Edit1->text().trimmed().toInt(&numero);
    if (!numero || deposito == 0) {
        ui::MessageDlg(QStringLiteral("Codice deposito non valido!"), ui::DialogType::Warning, ui::mbOk);
        Edit1->setFocus();
        return;
    }
    const QDate data = ParseDate(MaskEdit1->text());
    if (!data.isValid()) {
        ui::MessageDlg(QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()),
                       ui::DialogType::Error, ui::mbOk);
        printing::EntraInData(MaskEdit1);
        return;
    }
    // Switched off only after both checks have passed, so a wrong deposit or date can be corrected
    // and Continua pressed again.
    Button1->setEnabled(false);
    QList<int> chiavi;
    for (const auto &a : m_articoli)
        chiavi << a.codArt;
    Gauge1->setVisible(true);
    try {
        warehouse::EsitoInventario esito;
        {
            // The inner block ends the busy cursor before the result message appears.
            ui::BusyCursor attesa;
            esito = warehouse::AzzeraGiacenze(*Dati, chiavi, deposito, data, [this](int posizione, int) {
                Gauge1->setValue(posizione);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        }
        Gauge1->setVisible(false);
        ui::MessageDlg(warehouse::MessaggioAzzeramento(esito, deposito, data), ui::DialogType::Information,
                       ui::mbOk);
        accept();
    } catch (const warehouse::ErroreInventario &errore) {
        Gauge1->setVisible(false);
        if (errore.Numero()) {
            // The form stays open with the job off.
            ui::MessageDlg(errore.Message(), ui::DialogType::Error, ui::mbOk);
            return;
        }
        // The other inventory errors are shown as a warning, and the dialog then closes as
        // rejected.
        ui::MessageDlg(errore.Message(), ui::DialogType::Warning, ui::mbOk);
        reject();
    } catch (const std::exception &errore) {
        // Any other error is shown and the dialog stays open with Continua off, so a new attempt
        // needs a new window.
        Gauge1->setVisible(false);
        ui::ShowError(errore);
    }
}
