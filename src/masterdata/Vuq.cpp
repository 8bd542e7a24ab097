/*
 * Lets the user choose which received price changes to list and in what order, then sends them to
 * report 83 or their articles to the label window. Both buttons go through ApriLista, which builds
 * the SQL from the options and reopens Query1. The report does not receive the query as an
 * argument: it finds it through the global FVuq and needs it open. Changing an option closes
 * Query1, so an open list matches the options on screen.
 */
#include "masterdata/Vuq.h"

#include "app/Aggancio.h"
#include "app/ApertureArticolo.h"

#include "app/Dati.h"
#include "masterdata/VuqRegole.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "printing/Stampa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFVuq *FVuq = nullptr;

TFVuq::TFVuq(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Aggiornamenti Ricevuti"));
    Query1 = new db::Query(Dati->Database3, this);
    masterdata::CampiAggiornamenti(*Query1);
    RadioButton1 = new QRadioButton(QStringLiteral("Mostra tutti gli aggiornamenti"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Mostra solo variazioni prezzi acquisto"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("Mostra solo variazioni prezzi di vendita"), this);
    RadioButton1->setChecked(true);
    ComboBox1 = new QComboBox(this);
    // The items follow the order of OrdineVuq, because ApriLista casts the selected index straight
    // to it: index 3, "Var.%  Acquisto", becomes VarAcquisto. Adding or moving an item means
    // changing the enum alike.
    ComboBox1->addItems({QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Reparto"),
                         QStringLiteral("Var.%  Acquisto"), QStringLiteral("Var.%  Vendita")});
    CheckBox1 = new QCheckBox(QStringLiteral("Discendente"), this);
    // Any change of the options closes the list; printing builds it again.
    for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3})
        connect(button, &QRadioButton::toggled, this, [this] { Query1->Close(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { Query1->Close(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { Query1->Close(); });

    Button1 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button2 = new QPushButton(QStringLiteral("&Battenti"), this);
    Button3 = new QPushButton(QStringLiteral("&Esci"), this);
    Button1->setDefault(true);
    // Qt makes the buttons of a dialog auto-default, so the focused one would take Enter; switched
    // off here, Enter stays with Button1.
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    ui::SetCancelButton(this, Button3);
    connect(Button1, &QPushButton::clicked, this, &TFVuq::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    // The label hook is tested here, as the form is built; Button2Click calls it without testing
    // again.
    app::Aggancia(Button2, bool(app::ApertureArticolo::Etichette), this, [this] { Button2Click(); });

    auto *opzioni = new QVBoxLayout;
    for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3})
        opzioni->addWidget(button);
    auto *ordine = new QFormLayout;
    ordine->addRow(QStringLiteral("Mostra risultati ordinati per"), ComboBox1);
    ordine->addRow(QString(), CheckBox1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(opzioni);
    layout->addLayout(ordine);
    layout->addLayout(ui::ButtonRow({Button1, Button2, Button3}));
    // The last form built is the one the report reads.
    FVuq = this;
}

TFVuq::~TFVuq()
{
    // Cleared only while it still points here, so that destroying an older form does not cut the
    // report off from a newer one.
    if (FVuq == this) FVuq = nullptr;
}

void TFVuq::ApriLista()
{
    using masterdata::FiltroVuq;
    const FiltroVuq filtro = RadioButton2->isChecked()   ? FiltroVuq::Acquisto
                             : RadioButton3->isChecked() ? FiltroVuq::Vendita
                                                         : FiltroVuq::Tutti;
    Query1->Close();
    Query1->SetSQL(masterdata::SqlAggiornamenti(filtro, masterdata::OrdineVuq(ComboBox1->currentIndex()),
                                                CheckBox1->isChecked()));
    Query1->Open();
}

void TFVuq::Button1Click()
{
    ui::Guarded([this] {
        ApriLista();
        // The report looks for an active Query1 while it is being built, so the list has to be
        // opened first.
        printing::StampaReport(this, 83);
    });
}

void TFVuq::Button2Click()
{
    ApriLista();
    // The articles of the listed codes, one label each; codes no longer in the master are skipped.
    QList<app::Etichetta> etichette;
    for (Query1->First(); !Query1->Eof(); Query1->Next()) {
        // The list is read from Database3, but the article keys come from Database2. Several rows
        // of listfor may carry the same code; one of them is enough for the label.
        const QVariant codArt =
            Dati->Database2->SelectValue(QStringLiteral("select first 1 cod_art from listfor where id_for=?"),
                                         {Query1->FieldByName(QStringLiteral("ID_FOR")).AsString()});
        if (codArt.isNull()) continue;
        app::Etichetta etichetta;
        etichetta.codArt = codArt.toInt();
        etichette << etichetta;
    }
    app::ApertureArticolo::Etichette(this, etichette);
}
