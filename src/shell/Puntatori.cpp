/*
 * Checks the stored counters against the keys in use and shows a verdict beside each one. BuildUi
 * rereads the counters, then makes one row per entry of CounterCheckRows: label, bound value and
 * an empty verdict label kept in Esiti. BitBtn1Click runs the check, with correction if the box is
 * ticked, fills the verdicts by position and then lists the document numbers taken and not used.
 */
#include "shell/Puntatori.h"

#include "app/Dati.h"
#include "documents/Contatori.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "shell/CounterCheck.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TVPuntatori::TVPuntatori(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

void TVPuntatori::BuildUi()
{
    setWindowTitle(QStringLiteral("Verifica puntatori"));
    // Reread before the rows are bound, so the window opens on fresh values; without a data module
    // the window is still built, with its values unbound.
    if (Dati != nullptr) shell::RileggiPuntatori(*Dati);
    auto *rows = new QGridLayout;
    int row = 0;
    for (const shell::CounterCheckRow &counter : shell::CounterCheckRows()) {
        rows->addWidget(new QLabel(counter.label, this), row, 0);
        auto *value = new ui::DBText(this);
        if (Dati != nullptr) value->SetField(Dati->Puntatori, counter.column);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(80);
        rows->addWidget(value, row, 1);
        auto *esito = new QLabel(this);
        esito->setMinimumWidth(30);
        rows->addWidget(esito, row, 2);
        // The position in Esiti is the only link between a verdict and its counter, so
        // VerificaPuntatori must return its results in the order of CounterCheckRows.
        Esiti << esito;
        ++row;
    }
    // A failed registration that could not give its number back leaves a gap in the numbering:
    // the gaps are listed here, so that each can be explained.
    NumeriNonUsati = new QListWidget(this);
    auto *numeri = new QVBoxLayout;
    numeri->addWidget(NumeriNonUsati);
    CheckBox1 = new QCheckBox(QStringLiteral("Correggi automaticamente gli errori"), this);
    BitBtn1 = new QPushButton(QStringLiteral("&Verifica"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Esci"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ui::Group(QStringLiteral(" Progressivi "), rows, this));
    layout->addWidget(ui::Group(QStringLiteral(" Numeri documento presi e non usati "), numeri, this));
    layout->addWidget(CheckBox1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2}));
    ui::SetCancelButton(this, BitBtn2);
    // The window's own controls come first, as the check's window has them; the list of unused
    // numbers (empty until a check runs) comes last, and the window opens on the correction box.
    setTabOrder(CheckBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, NumeriNonUsati);
    CheckBox1->setFocus();
    connect(BitBtn1, &QPushButton::clicked, this, &TVPuntatori::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

void TVPuntatori::BitBtn1Click()
{
    // Stays disabled after the check, so each window checks once.
    BitBtn1->setEnabled(false);
    try {
        ui::BusyCursor busy;
        const QList<shell::CounterCheckResult> results =
            shell::VerificaPuntatori(*Dati, CheckBox1->isChecked());
        // Stops at the shorter list, so a differing count cannot index past either one.
        for (int i = 0; i < results.size() && i < Esiti.size(); ++i)
            Esiti[i]->setText(results.at(i).ok ? QStringLiteral("OK") : QStringLiteral("KO"));
        NumeriNonUsati->clear();
        for (const documents::NumeroNonUsato &n : documents::NumeriNonUsati(*Dati->Database2)) {
            QString serie = n.serie;
            // Drops the five letters of the leading word: "SERIEB" is shown as "serie B", while a
            // value without it is shown whole.
            if (serie.startsWith(QLatin1String("SERIE"))) serie = serie.mid(5);
            NumeriNonUsati->addItem(QStringLiteral("%1 serie %2 n. %3 preso il %4")
                                        .arg(n.tipo, serie)
                                        .arg(n.numero)
                                        .arg(ValueText(n.preso, QStringLiteral("dd/mm/yyyy hh:nn"))));
        }
    } catch (const db::Error &error) {
        // A database error is shown and closes the window, so no half-filled results are left on
        // view.
        ui::ShowMessage(error.Message());
        close();
    }
}
