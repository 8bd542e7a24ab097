/*
 * Runs the commission search window. EseguiQuery copies agent, period, currency and mode from the
 * controls into Ricerca, which owns the query and does the calculation; CalcScad then writes the
 * totals into the labels. Entering the agent or a date empties the list, changing the mode
 * searches again, and changing the currency converts the open rows. A chosen row opens its
 * registration in the journal. The global RProvvigioni points to the last window created.
 */
#include "bookkeeping/RProvvigioni.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RProvvigioniDati.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEntered.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TRProvvigioni *RProvvigioni = nullptr;

using bookkeeping::ModoProvvigioni;

namespace {

// Adds a titled box to the row and returns the label inside it, which CalcScad fills and
// ChiudiLista sets back to "0,00".
QLabel *Totale(const QString &title, QWidget *parent, QHBoxLayout *row)
{
    auto *label = new QLabel(QStringLiteral("0,00"), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(110);
    auto *box = new QVBoxLayout;
    box->addWidget(label);
    row->addWidget(ui::Group(title, box, parent));
    return label;
}

} // namespace

void TRProvvigioni::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Provvigioni"));
    setObjectName(QStringLiteral("RProvvigioni"));
    DBLookupComboBox1 = new QComboBox(this);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit2 = new QLineEdit(this);
    // With this mask text() of a blank field still holds the separators, "//", so a missing date
    // cannot be found by testing for empty text.
    for (QLineEdit *edit : {MaskEdit1, MaskEdit2})
        edit->setInputMask(QStringLiteral("99/99/9999;_"));
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    DBLookupComboBox2 = new QComboBox(this);
    auto *top = new QGridLayout;
    ui::AddLabelled(top, 0, 0, QStringLiteral("Agente"), DBLookupComboBox1);
    ui::AddLabelled(top, 0, 2, QStringLiteral("Divisa"), DBLookupComboBox2);
    ui::AddLabelled(top, 1, 0, QStringLiteral("Dalla data"), MaskEdit1);
    ui::AddLabelled(top, 1, 2, QStringLiteral("Alla data"), MaskEdit2);

    RadioButton1 = new QRadioButton(QStringLiteral("Venduto"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Maturato"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("Sospeso"), this);
    RadioButton1->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Non Contabili"), this);
    auto *modes = new QVBoxLayout;
    // The list type is spelled out because radio buttons and a check box share no deducible type.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{RadioButton1, RadioButton2, RadioButton3, CheckBox1})
        modes->addWidget(widget);
    auto *strip = new QHBoxLayout;
    strip->addLayout(top, 1);
    strip->addWidget(ui::Group(QStringLiteral(" Modalità Ricerca "), modes, this));

    DBGrid1 = new ui::DBGrid(this);
    // Query1 belongs to Ricerca, so the constructor must create Ricerca before it calls BuildUi.
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("DATAREG"), QStringLiteral("Data")},
                         {QStringLiteral("descrizione"), QStringLiteral("Causale Movimento")},
                         {QStringLiteral("Nimporto"), QStringLiteral("Importo")},
                         {QStringLiteral("NBase"), QStringLiteral("Base Provv.le")},
                         {QStringLiteral("perc_provv"), QStringLiteral("% Provv.")},
                         {QStringLiteral("NProvv"), QStringLiteral("Provvigioni")},
                         {QStringLiteral("NExtra"), QStringLiteral("Extra")},
                         {QStringLiteral("RagioneSociale"), QString()}});

    auto *advanced = new QHBoxLayout;
    Avanzate = new QWidget(this);
    Avanzate->setLayout(advanced);
    Label5 = Totale(QStringLiteral(" Base Provvigionale "), Avanzate, advanced);
    Label1 = Totale(QStringLiteral(" Provvigioni "), Avanzate, advanced);
    Label6 = Totale(QStringLiteral(" Extra Provvigioni "), Avanzate, advanced);
    Dettagli = new QPushButton(QStringLiteral("&Dettagli"), Avanzate);
    advanced->addWidget(Dettagli);
    // The partial totals start hidden, but CalcScad fills them anyway, so they are right as soon
    // as the panel is opened.
    Avanzate->setVisible(false);

    auto *bottom = new QHBoxLayout;
    Label7 = Totale(QStringLiteral(" Totale Provvigioni "), this, bottom);
    Label8 = Totale(QStringLiteral("% Media "), this, bottom);
    bottom->addStretch(1);
    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    BottoneAvanzate = new QPushButton(QStringLiteral("A&vanzate"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Trova->setDefault(true);
    for (QPushButton *button : {Trova, Stampa, BottoneAvanzate, Esci})
        bottom->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Avanzate);
    layout->addLayout(bottom);

    connect(Trova, &QPushButton::clicked, this, &TRProvvigioni::EseguiQuery);
    connect(Stampa, &QPushButton::clicked, this, &TRProvvigioni::StampaProvvigioni);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    ui::SetCancelButton(this, Esci);
    connect(Dettagli, &QPushButton::clicked, this, &TRProvvigioni::ApriDettagli);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRProvvigioni::ApriDettagli);
    connect(BottoneAvanzate, &QPushButton::clicked, this, [this] {
        const bool show = !Avanzate->isVisible();
        Avanzate->setVisible(show);
        BottoneAvanzate->setText(show ? QStringLiteral("&Nascondi") : QStringLiteral("A&vanzate"));
    });
    // clicked is used rather than toggled: moving from one radio button to another toggles two of
    // them and would run the search twice.
    for (QAbstractButton *button :
         std::initializer_list<QAbstractButton *>{RadioButton1, RadioButton2, RadioButton3, CheckBox1})
        connect(button, &QAbstractButton::clicked, this, &TRProvvigioni::CambiaModo);
    // activated comes only from the user's choice, so the selection made in the constructor does
    // not start a conversion.
    connect(DBLookupComboBox2, &QComboBox::activated, this, &TRProvvigioni::CambiaDivisa);
    // The currency combo is left out, since a change there converts the rows instead of emptying
    // the list.
    for (QWidget *field : std::initializer_list<QWidget *>{DBLookupComboBox1, MaskEdit1, MaskEdit2})
        field->installEventFilter(this);
    // The tooltip follows the current row and is cleared when the list is closed or empty, where
    // there is no field to read.
    connect(Query1, &db::Dataset::CurrentChanged, this, [this] {
        DBGrid1->setToolTip(Query1->Active() && !Query1->IsEmpty()
                                ? Query1->FieldByName(QStringLiteral("RagioneSociale")).AsString()
                                : QString());
    });
    resize(900, 520);
}

TRProvvigioni::TRProvvigioni(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // Closing the window deletes it, so a pointer kept elsewhere is no longer valid afterwards;
    // the destructor clears the global one.
    setAttribute(Qt::WA_DeleteOnClose);
    Ricerca = new bookkeeping::RicercaProvvigioni(*Dati, this);
    // A shortcut to the query inside Ricerca, not a second one: closing or reopening it through
    // Ricerca shows in the grid at once.
    Query1 = Ricerca->Query1;
    BuildUi();
    // The profile's search period, the agent the agents list stands on, the company currency.
    if (Dati->Preferiti->Active() && !Dati->Preferiti->IsEmpty()) {
        MaskEdit1->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
        MaskEdit2->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate()));
    }
    QSqlQuery agenti =
        Dati->Database2->Run(QStringLiteral("SELECT COD_CLI, NOMINATIVO FROM AGENTI ORDER BY NOMINATIVO"));
    // The name is what the user sees and the code is the item's data; the search reads only the
    // data, so two agents with the same name stay distinct. The currency combo works the same way.
    while (db::Avanti(agenti))
        DBLookupComboBox1->addItem(agenti.value(1).toString(), agenti.value(0));
    QSqlQuery divise =
        Dati->Database2->Run(QStringLiteral("SELECT DIV, DESCRIZIONE FROM DIVISE ORDER BY DIV"));
    while (db::Avanti(divise))
        DBLookupComboBox2->addItem(divise.value(1).toString(), divise.value(0));
    if (Dati->Agenti->Active() && !Dati->Agenti->IsEmpty())
        ImpostaAgente(Dati->Agenti->FieldByName(QStringLiteral("COD_CLI")).AsInteger());
    // If the configured currency is not in DIVISE, findData gives -1, nothing is selected and
    // Divisa below becomes an empty string.
    DBLookupComboBox2->setCurrentIndex(DBLookupComboBox2->findData(app::Setting(QStringLiteral("Divisa"))));
    // Copied by hand because selecting from code does not call CambiaDivisa.
    Ricerca->Divisa = DBLookupComboBox2->currentData().toString();
    RProvvigioni = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TRProvvigioni::~TRProvvigioni()
{
    // Left alone when a newer window has replaced this one in the pointer.
    if (RProvvigioni == this) RProvvigioni = nullptr;
}

void TRProvvigioni::ImpostaAgente(int agente)
{
    // An unknown code gives -1 and clears the selection; a search would then pass 0 as the agent,
    // from the invalid currentData().
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(agente));
}

void TRProvvigioni::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    DBLookupComboBox1->setFocus();
}

bool TRProvvigioni::eventFilter(QObject *watched, QEvent *event)
{
    // Rows and totals go as soon as one of the watched fields is entered, so they do not stand
    // beside criteria being changed. The event still goes on to the field.
    if (ui::FieldEntered(event)) ChiudiLista();
    return QWidget::eventFilter(watched, event);
}

void TRProvvigioni::ChiudiLista()
{
    // Closes the query as well as clearing the labels; code that needs a value of the current row
    // must read it before calling this.
    Ricerca->Chiudi();
    for (QLabel *label : {Label7, Label8, Label5, Label1, Label6})
        label->setText(QStringLiteral("0,00"));
}

QString TRProvvigioni::Modalita() const
{
    // Tests the buttons in the same order as EseguiQuery, with "Venduto" as the remaining case;
    // the two must be changed together.
    if (RadioButton2->isChecked()) return QStringLiteral("Maturato");
    if (RadioButton3->isChecked()) return QStringLiteral("Sospeso");
    return QStringLiteral("Venduto");
}

QString TRProvvigioni::NomeAgente() const
{
    return DBLookupComboBox1->currentText();
}

QString TRProvvigioni::DescrizioneDivisa() const
{
    return DBLookupComboBox2->currentText();
}

void TRProvvigioni::EseguiQuery()
{
    ui::BusyCursor busy;
    // The old list goes before the new search starts, so if the search fails the window shows no
    // rows and zero totals instead of results for other criteria.
    ChiudiLista();
    ui::Guarded([this] {
        Ricerca->Modo = RadioButton2->isChecked()   ? ModoProvvigioni::Maturato
                        : RadioButton3->isChecked() ? ModoProvvigioni::Sospeso
                                                    : ModoProvvigioni::Venduto;
        // The tick is passed in each mode, also while the box is disabled, because disabling does
        // not clear it.
        Ricerca->NonContabili = CheckBox1->isChecked();
        Ricerca->Agente = DBLookupComboBox1->currentData().toInt();
        Ricerca->Divisa = DBLookupComboBox2->currentData().toString();
        Ricerca->Dal = printing::DataDelCampo(MaskEdit1->text());
        Ricerca->Al = printing::DataDelCampo(MaskEdit2->text());
        Ricerca->EseguiQuery();
        // Must follow Ricerca->EseguiQuery, as the totals are those of the rows just found.
        CalcScad();
    });
}

void TRProvvigioni::CalcScad()
{
    // Also used after a currency change, so all five labels are written again from one set of
    // totals and cannot mix two currencies.
    const bookkeeping::TotaliProvvigioni totali = Ricerca->CalcScad();
    const QString &formato = app::CurrentSession().formats.display;
    Label5->setText(FormatFloat(formato, totali.base.ToDouble()));
    Label1->setText(FormatFloat(formato, totali.provvigioni.ToDouble()));
    Label6->setText(FormatFloat(formato, totali.extra.ToDouble()));
    Label7->setText(FormatFloat(formato, totali.Totale().ToDouble()));
    // Media is not called on a zero base; the label then gets the same "0,00" as an empty list.
    Label8->setText(totali.base.IsZero() ? QStringLiteral("0,00")
                                         : FormatFloat(QStringLiteral("####0.00"), totali.Media()));
}

void TRProvvigioni::CambiaModo()
{
    // A click on a mode or on the box searches at once, without "&Trova". The box can be changed
    // only under "Venduto"; it is enabled or disabled after the search.
    EseguiQuery();
    CheckBox1->setEnabled(RadioButton1->isChecked());
}

void TRProvvigioni::CambiaDivisa()
{
    // Set before the test on Query1, so Ricerca has the new currency even while the list is
    // closed.
    Ricerca->Divisa = DBLookupComboBox2->currentData().toString();
    if (!Query1->Active()) return;
    ui::Guarded([this] {
        // The rows are converted first and the totals computed after; the other way round the
        // labels would keep the old currency. The search itself is not repeated.
        Ricerca->Riconverti();
        CalcScad();
    });
}

void TRProvvigioni::ApriDettagli()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    // Read before ChiudiLista closes the query and captured by value, since the row is gone by the
    // time the journal opens.
    const int generale = Query1->FieldByName(QStringLiteral("generale")).AsInteger();
    ChiudiLista();
    ui::BusyCursor busy;
    ui::Guarded([this, generale] { bookkeeping::ApriRegistrazione(this, generale); });
}

void TRProvvigioni::StampaProvvigioni()
{
    // Both prints share one guard: an exception in the first skips the second.
    ui::Guarded([this] {
        printing::StampaReport(this, 26);
        // The agent's open items follow, also when there was nothing to print above.
        if (app::IsRegistered(135)) printing::StampaReport(this, 135);
    });
}
