/*
 * Runs the year-end closing from a dialog: the user gives a date, the two result sub-accounts and
 * one of three modes, and the click handler turns them into calls to the bookkeeping functions.
 * The accounts come before the warehouse, because the warehouse step deletes registrations whose
 * balances must already be closed. The two member functions that share their names with
 * bookkeeping functions wrap them, turning exceptions into messages and a bool. The work runs
 * inside the click handler, so progress reaches the screen through callbacks that repaint the
 * labels and the bar directly.
 */
#include "bookkeeping/EsercizioForm.h"

#include "app/Dati.h"
#include "bookkeeping/Esercizio.h"
#include "platform/core/Italian.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/CodeBox.h"
#include "printing/Periodo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTime>
#include <QVBoxLayout>

using namespace bookkeeping;

namespace {

QString Ora()
{
    // The hour has no leading zero, as in 9:05:07.
    return QTime::currentTime().toString(QStringLiteral("H:mm:ss"));
}

// The failure's own text after the window's message, so that a row held by another
// workstation is named.
QString ConCausa(const QString &messaggio, const std::exception &error)
{
    // Decoding as UTF-8 matches the toStdString() that fills exceptions such as
    // SezioniNonBilancianti, so accented letters survive. An empty text leaves the message without
    // a trailing line break.
    const QString causa = QString::fromUtf8(error.what());
    return causa.isEmpty() ? messaggio : messaggio + QStringLiteral("\n") + causa;
}

} // namespace

// Has to run before anything else touches the widgets, since the pointers are null until then. The
// dialog is the parent of the widgets and deletes them with itself.
void TFEsercizio::BuildUi()
{
    setWindowTitle(QStringLiteral("Chiusura Esercizio"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    MaskEdit1 = new QLineEdit(this);
    // The mask fixes digits and slashes only: 31/02/2024 can still be typed, and it is the
    // conversion in Button1Click that decides whether the text is a date.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    DBLookupComboBox3 = new printing::CodeBox(this);
    DBLookupComboBox4 = new printing::CodeBox(this);
    RadioButton1 = new QRadioButton(QStringLiteral("Solo movimenti primanota"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Solo movimenti magazzino"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("Chiusura completa"), this);
    // Radio buttons with the same parent exclude each other, so with one checked here exactly one
    // mode is selected whenever Button1Click looks.
    RadioButton1->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    Label6 = new QLabel(QStringLiteral("Pronto"), this);
    Gauge1 = new QProgressBar(this);
    Label1 = new QLabel(QStringLiteral("0/0"), this);
    Label8 = new QLabel(this);
    Label7 = new QLabel(QStringLiteral("Tempo rimanente fase"), this);
    Label9 = new QLabel(QStringLiteral("0:00:00"), this);
    Label11 = new QLabel(this);

    auto *dati = new QGridLayout;
    ui::AddLabelled(dati, 0, 0, QStringLiteral("Data Chiusura"), MaskEdit1);
    ui::AddLabelled(dati, 1, 0, QStringLiteral("Utile Esercizio"), DBLookupComboBox3);
    ui::AddLabelled(dati, 2, 0, QStringLiteral("Perdita Esercizio"), DBLookupComboBox4);
    auto *modi = new QVBoxLayout;
    for (QRadioButton *modo : {RadioButton1, RadioButton2, RadioButton3})
        modi->addWidget(modo);
    auto *stato = new QGridLayout;
    stato->addWidget(Label6, 0, 0, 1, 4);
    stato->addWidget(Gauge1, 1, 0, 1, 3);
    stato->addWidget(Label1, 1, 3);
    stato->addWidget(new QLabel(QStringLiteral("Orario inizio "), this), 2, 0);
    stato->addWidget(Label8, 2, 1);
    stato->addWidget(Label7, 2, 2);
    stato->addWidget(Label9, 2, 3);
    stato->addWidget(new QLabel(QStringLiteral("Orario fine"), this), 3, 0);
    stato->addWidget(Label11, 3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dati);
    layout->addLayout(modi);
    layout->addLayout(stato);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    ui::SetCancelButton(this, Button2);
    connect(Button1, &QPushButton::clicked, this, &TFEsercizio::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The order matters: BuildUi creates the two code boxes, the shared sub-account dataset is opened,
// and then both boxes take their list from it, with COD_SUB as key.
TFEsercizio::TFEsercizio(QWidget *owner) : QDialog(owner)
{
    ui::CentredOnScreen(*this);
    BuildUi();
    TDati::OpenShared(Dati->Sottoconti);
    for (printing::CodeBox *box : {DBLookupComboBox3, DBLookupComboBox4})
        box->SetList(Dati->Sottoconti, QStringLiteral("COD_SUB"), QStringLiteral("SOTTOCONTO"));
}

TFEsercizio::~TFEsercizio() = default;

void TFEsercizio::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Leaving here keeps what the user has typed; a show made by the program resets the
    // fields.
    if (event->spontaneous()) return;
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    // Key 0 stands for no account chosen; ChiusuraContabile refuses it.
    DBLookupComboBox3->SetKeyValue(0);
    DBLookupComboBox4->SetKeyValue(0);
    printing::EntraInData(MaskEdit1);
}

void TFEsercizio::Stato(const QString &testo)
{
    Label6->setText(testo);
    // repaint() draws at once. A plain update would wait for the event loop, which does not run
    // while a closing occupies the click handler.
    Label6->repaint();
}

// The callbacks capture this dialog, so the returned object must not outlive it. It is passed as a
// temporary to a closing and lasts for that call.
AvanzamentoChiusura TFEsercizio::Progresso()
{
    AvanzamentoChiusura a;
    a.stato = [this](const QString &testo) { Stato(testo); };
    a.fase = [this](const QString &testo) {
        Label7->setText(testo);
        Label7->repaint();
    };
    a.passo = [this](int fatti, int totale, const QString &rimanente) {
        // A range of 0 to 0 would switch QProgressBar to its busy animation, and a value outside
        // the range would be ignored. With 0 items of 0 the range becomes 0 to 1 and the bar stays
        // empty, while the label shows the counts as they came.
        Gauge1->setRange(0, qMax(totale, 1));
        Gauge1->setValue(qMin(fatti, qMax(totale, 1)));
        Label1->setText(QStringLiteral("%1/%2").arg(fatti).arg(totale));
        Label9->setText(rimanente);
        Gauge1->repaint();
        Label1->repaint();
        Label9->repaint();
    };
    return a;
}

void TFEsercizio::Button1Click()
{
    // "&Continua" pressed by its key leaves the focus, and an account code still being typed, in
    // its field: the closing uses the accounts typed.
    if (!DBLookupComboBox3->Commit() || !DBLookupComboBox4->Commit()) return;
    QDate data;
    try {
        // A closing date that is not a date stops everything before anything is read.
        data = printing::DataDelCampo(MaskEdit1->text());
    } catch (const std::exception &error) {
        ui::ShowError(error);
        printing::EntraInData(MaskEdit1);
        return;
    }
    // A complete closing stops when the accounts could not be closed: the warehouse purge
    // would otherwise delete the registrations that carry the balances.
    if (RadioButton1->isChecked() || RadioButton3->isChecked())
        if (!ChiusuraContabile(data)) return;
    if (RadioButton2->isChecked()) {
        // Alone, the warehouse purge would delete registrations whose balances no closing carried.
        bool chiusa = false;
        // A failed query is reported as an error and stops here, apart from the refusal below,
        // which means that balances were found.
        try {
            chiusa = ContabilitaChiusa(*Dati->Database2, data);
        } catch (const std::exception &error) {
            ui::ShowError(error);
            return;
        }
        if (!chiusa) {
            ui::MessageDlg(esercizio::ContabilitaAperta(data), ui::DialogType::Warning, ui::mbOk);
            return;
        }
    }
    // In a complete closing the accounts are already committed at this point, so a warehouse
    // failure does not undo them. A later warehouse-only run on the same date then passes the
    // ContabilitaChiusa test, because the closing left the accounts at 0.
    if (RadioButton2->isChecked() || RadioButton3->isChecked()) ChiusuraMagazzino(data);
}

// Checks run from cheap to costly and before anything is written: both accounts chosen, due dates
// confirmed, both accounts at zero on the date. True means that the closing was carried out, which
// is what lets a complete closing go on to the warehouse.
bool TFEsercizio::ChiusuraContabile(const QDate &data)
{
    const int utile = DBLookupComboBox3->KeyValue().toInt();
    const int perdita = DBLookupComboBox4->KeyValue().toInt();
    // Returns false so that a caller can warn, move the focus to the field at fault and leave in
    // one statement.
    auto rifiuta = [](const QString &testo, QWidget *campo) {
        ui::MessageDlg(testo, ui::DialogType::Warning, ui::mbOk);
        campo->setFocus();
        return false;
    };
    if (utile == 0) return rifiuta(esercizio::MancaUtile, DBLookupComboBox3);
    if (perdita == 0) return rifiuta(esercizio::MancaPerdita, DBLookupComboBox4);
    db::Database &main = *Dati->Database2;
    try {
        const int scadenze = ScadenzeDaChiudere(main, data);
        // The question appears only when due dates exist, and any answer but Yes ends the closing
        // with nothing written.
        if (scadenze > 0 && ui::MessageDlg(esercizio::DomandaScadenze(scadenze), ui::DialogType::Warning,
                                           ui::mbYesNo) != ui::mrYes)
            return false;
        if (!SaldoSottoconto(main, utile, data).IsZero()) {
            Stato(QStringLiteral("Pronto."));
            return rifiuta(esercizio::SaldoUtile, DBLookupComboBox3);
        }
        if (!SaldoSottoconto(main, perdita, data).IsZero()) {
            Stato(QStringLiteral("Pronto."));
            return rifiuta(esercizio::SaldoPerdita, DBLookupComboBox4);
        }
    } catch (const std::exception &error) {
        ui::ShowError(error);
        return false;
    }

    // Set once the checks have passed, so a refused attempt leaves the earlier start time on
    // screen.
    Label8->setText(Ora());
    Button1->setEnabled(false);
    try {
        // Declared inside the try block so that it is destroyed before a handler opens its message
        // box.
        ui::BusyCursor busy;
        // The namespace has to be spelled out: inside the class the bare name finds the member
        // function.
        bookkeeping::ChiusuraContabile(*Dati, data, utile, perdita, Progresso());
    } catch (const SezioniNonBilancianti &) {
        // SezioniNonBilancianti derives from std::runtime_error, so its handler must stay ahead of
        // the one for std::exception, which would otherwise take it.
        ui::MessageDlg(esercizio::NonBilancianti, ui::DialogType::Warning, ui::mbOk);
        Stato(QStringLiteral("Errore."));
        ui::MessageDlg(esercizio::ErroreContabile, ui::DialogType::Error, ui::mbOk);
        return false;
    } catch (const db::ItemTaken &presa) {
        // The date was already closed or the closing could not be claimed. This is a refusal
        // rather than a failure, so the status returns to ready and the message is a warning.
        Stato(QStringLiteral("Pronto."));
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        return false;
    } catch (const std::exception &error) {
        Stato(QStringLiteral("Errore."));
        ui::MessageDlg(ConCausa(esercizio::ErroreContabile, error), ui::DialogType::Error, ui::mbOk);
        return false;
    }
    Label11->setText(Ora());
    return true;
}

// Makes no check of its own on the accounts. Button1Click must have established that they are
// closed, since the closing deletes the registrations up to the date.
bool TFEsercizio::ChiusuraMagazzino(const QDate &data)
{
    // In a complete closing this replaces the start time of the accounting phase, so the times
    // left on screen are those of the warehouse phase.
    Label8->setText(Ora());
    try {
        ui::BusyCursor busy;
        bookkeeping::ChiusuraMagazzino(*Dati, data, Progresso());
    } catch (const db::ItemTaken &presa) {
        Stato(QStringLiteral("Pronto."));
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        return false;
    } catch (const std::exception &error) {
        Stato(QStringLiteral("Errore."));
        ui::MessageDlg(ConCausa(esercizio::ErroreMagazzino, error), ui::DialogType::Error, ui::mbOk);
        return false;
    }
    Label11->setText(Ora());
    return true;
}
