/*
 * A dialog runs the check of the links between archives and shows, for each kind of link, how many
 * records are broken out of how many. The checking and the correcting are done by
 * shell::VerificaCollegamenti, while the form passes on the check box and fills in the labels. The
 * details button opens Query5 and prints report 108, which reaches this dialog through the global
 * FVerifica.
 */
#include "shell/Verifica.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Stampa.h"
#include "shell/LinkCheck.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Holds the dialog built last, or null. It does not own it.
TFVerifica *FVerifica = nullptr;

namespace {

// Gives 3 broken records among 120 as "3 su 120".
QString Orphans(int orphans, int total)
{
    return QStringLiteral("%1 su %2").arg(orphans).arg(total);
}

} // namespace

TFVerifica::TFVerifica(QWidget *owner) : QDialog(owner)
{
    // Without Dati the dialog can still be built, but Query5 stays null. Both the check and the
    // details need Dati to have been there.
    if (Dati != nullptr) {
        Query5 = new db::Query(Dati->Database2, shell::BrokenPairDocumentsSql(), this);
        Query5->AddField(QStringLiteral("DATADOC")).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    }
    BuildUi();
    FVerifica = this;
}

TFVerifica::~TFVerifica()
{
    // Destroying an older dialog must not clear the pointer when a newer one has already taken it
    // over.
    if (FVerifica == this) FVerifica = nullptr;
}

void TFVerifica::BuildUi()
{
    setWindowTitle(QStringLiteral("Verifica collegamenti archivi"));
    auto *rows = new QGridLayout;
    QStringList labels;
    for (const shell::LinkCheckRow &row : shell::LinkCheckRows())
        labels << row.label;
    // The lost article links are not among LinkCheckRows, so their label is added last. Risultati
    // follows the same order, and BitBtn1Click relies on it: index i is check i, and the last
    // entry is this one.
    labels << QStringLiteral("Concatenamenti Persi");
    for (int i = 0; i < labels.size(); ++i) {
        rows->addWidget(new QLabel(labels.at(i), this), i, 0);
        auto *result = new QLabel(this);
        result->setMinimumWidth(120);
        result->hide();
        rows->addWidget(result, i, 1);
        Risultati << result;
    }
    CheckBox1 = new QCheckBox(QStringLiteral("Correggi automaticamente gli errori"), this);
    BitBtn1 = new QPushButton(QStringLiteral("&Avvia"), this);
    BitBtn3 = new QPushButton(QStringLiteral("&Dettagli"), this);
    BitBtn3->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("&Esci"), this);
    // What the procedure does, above the counts it gives.
    auto *spiegazione = new QLabel(
        QStringLiteral(
            "Questa  procedura  consente  di  verificare  l'integrità degli archivi  e di  individuare  la "
            "presenza di record privi di collegamenti validi e, quindi, eliminarli."),
        this);
    spiegazione->setWordWrap(true);
    auto *anomalie = new QGroupBox(QStringLiteral(" Anomalie "), this);
    anomalie->setLayout(rows);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(spiegazione);
    layout->addWidget(anomalie);
    layout->addWidget(CheckBox1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn3, BitBtn2}));
    ui::SetCancelButton(this, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFVerifica::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFVerifica::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

void TFVerifica::BitBtn1Click()
{
    // The old results are hidden first, so a run that fails leaves no earlier counts on show as if
    // they were new.
    for (QLabel *label : Risultati)
        label->hide();
    try {
        ui::BusyCursor busy;
        const shell::LinkCheckReport report = shell::VerificaCollegamenti(*Dati, CheckBox1->isChecked());
        // The loop stops at the shorter of the two lists, so a difference in length cannot lead to
        // an index out of range.
        for (int i = 0; i < report.rows.size() && i < Risultati.size(); ++i) {
            Risultati[i]->setText(Orphans(report.rows.at(i).orphans, report.rows.at(i).total));
            Risultati[i]->show();
        }
        Risultati.last()->setText(Orphans(report.brokenPairs, report.stockLines));
        Risultati.last()->show();
        // The details list only the lost article links, so the button stays off when there are
        // none, even if other checks found orphans.
        BitBtn3->setEnabled(report.brokenPairs > 0);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFVerifica::BitBtn3Click()
{
    try {
        {
            ui::BusyCursor busy;
            // An open query would still hold the rows of an earlier click, so it is closed and run
            // again before printing.
            if (Query5->Active()) Query5->Close();
            Query5->Open();
        }
        // The inner block has ended by now, so the busy cursor covers only the query and not the
        // time the report is on screen.
        printing::StampaReport(this, 108);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}
