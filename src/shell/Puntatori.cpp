#include "shell/Puntatori.h"

#include "app/Dati.h"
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
#include <QPushButton>
#include <QVBoxLayout>

TVPuntatori::TVPuntatori(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

void TVPuntatori::BuildUi()
{
    setWindowTitle(QStringLiteral("Verifica puntatori"));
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
        Esiti << esito;
        ++row;
    }
    CheckBox1 = new QCheckBox(QStringLiteral("Correggi automaticamente gli errori"), this);
    BitBtn1 = new QPushButton(QStringLiteral("&Verifica"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Esci"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ui::Group(QStringLiteral(" Progressivi "), rows, this));
    layout->addWidget(CheckBox1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2}));
    ui::SetCancelButton(this, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TVPuntatori::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

void TVPuntatori::BitBtn1Click()
{
    BitBtn1->setEnabled(false);
    try {
        ui::BusyCursor busy;
        const QList<shell::CounterCheckResult> results =
            shell::VerificaPuntatori(*Dati, CheckBox1->isChecked());
        for (int i = 0; i < results.size() && i < Esiti.size(); ++i)
            Esiti[i]->setText(results.at(i).ok ? QStringLiteral("OK") : QStringLiteral("KO"));
    } catch (const db::Error &error) {
        ui::ShowMessage(error.Message());
        close();
    }
}
