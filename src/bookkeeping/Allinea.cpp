/*
 * Shows the dialog that runs the comparison of ledger and due-date balances and offers to print
 * the result. AvviaClick ties the labels and bars to the callbacks of an Allineamento that lives
 * for that one call. Printing stays disabled until a run finds at least one difference.
 */
#include "bookkeeping/Allinea.h"

#include "app/Dati.h"
#include "bookkeeping/AllineaDati.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Stampa.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

void TFAllinea::BuildUi()
{
    setWindowTitle(QStringLiteral("Disallineamento Partitari e Scadenzario"));
    Stato = new QLabel(this);
    Label1 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    // Matches the phases Allineamento::Avvia reports: 0 at the start, then 1, 2 and 3 as its
    // passes end.
    ProgressBar1->setRange(0, 3);
    ProgressBar1->setValue(0);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setValue(0);
    Avvia = new QPushButton(QStringLiteral("&Avvia"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Avvia->setDefault(true);
    Stampa->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    for (QWidget *widget : std::initializer_list<QWidget *>{Stato, ProgressBar1, ProgressBar2, Label1})
        layout->addWidget(widget);
    layout->addLayout(ui::ButtonRow({Avvia, Stampa, Esci}));
    ui::SetCancelButton(this, Esci);
    connect(Avvia, &QPushButton::clicked, this, [this] { AvviaClick(); });
    connect(Stampa, &QPushButton::clicked, this,
            [this] { ui::Guarded([this] { printing::StampaReport(this, 128); }); });
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 180);
}

TFAllinea::TFAllinea(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

int TFAllinea::AvviaClick()
{
    // Nothing enables the button again, so another run needs the dialog reopened, even after a
    // failure.
    Avvia->setEnabled(false);
    bookkeeping::Allineamento allineamento(*Dati);
    allineamento.OnStato = [this](const QString &text) {
        Stato->setText(text);
        // The run blocks the event loop, so the new text is painted here; user input stays queued
        // so that no click acts in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    allineamento.OnFase = [this](int fase) { ProgressBar1->setValue(fase); };
    allineamento.OnPassi = [this](int passi) {
        ProgressBar2->setRange(0, passi);
        ProgressBar2->setValue(0);
    };
    allineamento.OnPasso = [this](int passo) { ProgressBar2->setValue(passo); };
    allineamento.OnSbilanciate = [this](int n) {
        Label1->setText(QStringLiteral("Partite sbilanciate:  ") + QString::number(n));
    };
    // Stays -1 if Avvia throws inside Guarded, which tells a failure from 0, no differences.
    // Neither enables printing.
    int sbilanciate = -1;
    ui::BusyCursor busy;
    ui::Guarded([&] { sbilanciate = allineamento.Avvia(); });
    Stampa->setEnabled(sbilanciate > 0);
    return sbilanciate;
}
