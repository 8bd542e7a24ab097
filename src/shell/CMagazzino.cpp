/*
 * Runs the stock check on the GUI thread and reports it live. BuildUi sets the rest state, with
 * the details hidden and their button disabled; BitBtn1Click asks for confirmation, hands
 * VerificaGiacenze a progress callback that refreshes the gauge and labels, then writes the report
 * into Memo1 and enables the details button. BitBtn3Click folds that report in and out. An
 * exception ends the run with a message, and the details button is then left disabled.
 */
#include "shell/CMagazzino.h"

#include "app/Dati.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "shell/StockCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

TVMagazzino::TVMagazzino(QWidget *owner) : QDialog(owner)
{
    BuildUi();
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

void TVMagazzino::BuildUi()
{
    setWindowTitle(QStringLiteral("Verifica Giacenze Magazzino"));
    Gauge1 = new QProgressBar(this);
    Articolo = new QLabel(QStringLiteral("Pronto"), this);
    Trascorso = new QLabel(QStringLiteral("0.00.00"), this);
    Rimanente = new QLabel(QStringLiteral("0.00.00"), this);
    Errori = new QLabel(QStringLiteral("0"), this);
    auto *times = new QFormLayout;
    times->addRow(QStringLiteral("Tempo trascorso"), Trascorso);
    times->addRow(QStringLiteral("Tempo rimanente"), Rimanente);
    times->addRow(QStringLiteral("Errori riscontrati"), Errori);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    // The details show a screen of lines.
    Memo1->setMinimumHeight(Memo1->fontMetrics().lineSpacing() * 16);
    auto *details = new QVBoxLayout;
    details->addWidget(Memo1);
    GroupBox1 = ui::Group(QString(), details, this);
    GroupBox1->hide();

    CheckBox1 = new QCheckBox(QStringLiteral("Rigenera tabella giacenze"), this);
    BitBtn1 = new QPushButton(QStringLiteral("&Avvia"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Esci"), this);
    BitBtn3 = new QPushButton(QStringLiteral("&Dettagli"), this);
    // Enabled by BitBtn1Click once a finished run has filled Memo1.
    BitBtn3->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Articolo);
    layout->addWidget(Gauge1);
    layout->addLayout(times);
    layout->addWidget(GroupBox1);
    layout->addWidget(CheckBox1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn3, BitBtn2}));
    ui::SetCancelButton(this, BitBtn2);
    // Wide enough for its whole title and for the details' lines.
    setMinimumWidth(
        std::max(fontMetrics().horizontalAdvance(windowTitle()) * 2, fontMetrics().averageCharWidth() * 72));
    connect(BitBtn1, &QPushButton::clicked, this, &TVMagazzino::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TVMagazzino::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

void TVMagazzino::BitBtn1Click()
{
    if (ui::MessageDlg(QStringLiteral("Vuoi procedere alla verifica delle giacenze di magazzino.?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Reads the clock at each call, so the opening and closing lines of the report get their own
    // times.
    const auto now = [] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); };
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("Inizio procedura: ") + now());
    // Not enabled again after success or failure: another run needs the dialog opened anew. A
    // refused confirmation returns before this line and leaves the button usable.
    BitBtn1->setEnabled(false);
    try {
        // Lives only inside the try block, so it is destroyed before the handler below shows its
        // message.
        ui::BusyCursor busy;
        // Keeps the last step's time for the report, as the steps themselves are gone by then;
        // with no step reported it stays 0.
        qint64 elapsed = 0;
        const shell::StockCheckResult result = shell::VerificaGiacenze(
            *Dati, CheckBox1->isChecked(), [&](const shell::StockCheckProgress &step) {
                // The maximum goes first because QProgressBar ignores a value outside its range:
                // step 180 of 250 would be lost against the default maximum of 100.
                Gauge1->setMaximum(step.total);
                Gauge1->setValue(step.done);
                Articolo->setText(step.idArt);
                // Whole seconds, the rest cut off: 59999 ms counts as 59.
                Trascorso->setText(shell::FormatDuration(step.elapsedMs / 1000));
                Rimanente->setText(shell::TempoRimanente(step.elapsedMs, step.done, step.total));
                Errori->setText(QString::number(step.errors));
                elapsed = step.elapsedMs;
                // Lets the labels repaint during the run. User input is held back, so a click on
                // "&Esci" cannot close the dialog in the middle of the check.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        Articolo->setText(QStringLiteral("Fatto."));
        for (const QString &line : result.lines)
            Memo1->appendPlainText(line);
        Memo1->appendPlainText(QString());
        Memo1->appendPlainText(QStringLiteral("Articoli controllati: ") + QString::number(result.articles));
        Memo1->appendPlainText(QStringLiteral("Errori riscontrati: ") + QString::number(result.errors));
        Memo1->appendPlainText(QString());
        Memo1->appendPlainText(QStringLiteral("Termine procedura ") + now());
        Memo1->appendPlainText(QStringLiteral("Tempo trascorso: ") + shell::FormatDuration(elapsed / 1000));
        BitBtn3->setEnabled(true);
    } catch (const std::exception &error) {
        Articolo->setText(QStringLiteral("Pronto"));
        ui::ShowError(error);
    }
}

void TVMagazzino::BitBtn3Click()
{
    // isHidden reads the box's own hidden flag, so the answer does not depend on whether the
    // dialog is on screen.
    const bool show = GroupBox1->isHidden();
    GroupBox1->setVisible(show);
    GroupBox1->setTitle(show ? QStringLiteral(" Dettagli ") : QString());
    BitBtn3->setText(show ? QStringLiteral("&Generale") : QStringLiteral("&Dettagli"));
}
