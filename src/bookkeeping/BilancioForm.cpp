/*
 * Asks for a date and two options, rebuilds the local balance sheet table and prints report 46
 * from it. The global pointer is set for the window's lifetime, because the report reads the date
 * from the open window; printing therefore has to happen while the window exists.
 */
#include "bookkeeping/BilancioForm.h"

#include "app/Dati.h"
#include "bookkeeping/Bilancio.h"
#include "platform/core/Italian.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace bookkeeping;

TFBilancio *FBilancio = nullptr;

void TFBilancio::BuildUi()
{
    setWindowTitle(QStringLiteral("Bilancio Esercizio"));
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    CheckBox1 = new QCheckBox(QStringLiteral("Mostra dettaglio Clienti e Fornitori"), this);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Visualizza solo totali mastri"), this);
    Gauge1 = new QProgressBar(this);
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    auto *campi = new QFormLayout;
    ui::AddLabelled(campi, QStringLiteral("Bilancio al"), MaskEdit1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addWidget(Gauge1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    ui::SetCancelButton(this, Button2);
    // CheckBox1 is only disabled and keeps its tick; CostruisciBilancio lets soloMastri prevail
    // over it.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { CheckBox1->setEnabled(!on); });
    connect(Button1, &QPushButton::clicked, this, &TFBilancio::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TFBilancio::TFBilancio(QWidget *owner) : QDialog(owner)
{
    BuildUi();
    FBilancio = this;
}

TFBilancio::~TFBilancio()
{
    // If a newer window has taken over the pointer, destroying this one must leave it alone.
    if (FBilancio == this) FBilancio = nullptr;
}

void TFBilancio::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // and must not overwrite a date already typed.
    if (event->spontaneous()) return;
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    printing::EntraInData(MaskEdit1);
}

void TFBilancio::Button1Click()
{
    try {
        const QDate data = printing::DataDelCampo(MaskEdit1->text());
        OpzioniBilancio opzioni;
        opzioni.dettaglio = CheckBox1->isChecked();
        opzioni.soloMastri = CheckBox2->isChecked();
        {
            ui::BusyCursor busy;
            CostruisciBilancio(*Dati, data, opzioni, [this](int fatti, int totale) {
                // A range of 0 to 0 would turn the bar into Qt's endless busy indicator, so the
                // maximum is kept at 1 or more even with no accounts.
                Gauge1->setRange(0, qMax(totale, 1));
                Gauge1->setValue(qMin(fatti, qMax(totale, 1)));
            });
        }
        // This is inside the same try, so an exception while printing ends in the same message as
        // one while building.
        printing::StampaReport(this, 46);
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante l'elaborazione del documento richiesto."),
                       ui::DialogType::Error, ui::mbOk);
    }
}
