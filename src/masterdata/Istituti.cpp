/*
 * Runs small table editors as dialogs: a grid bound straight to one table, with buttons to
 * confirm, undo, leave and print. The base class creates the table, and a derived class adds its
 * fields, calls BuildUi and then sets the columns. Editing begins at the first show, when the
 * transaction is started; from then on the buttons act on it through short-lived EditingSession
 * objects over the same connection.
 */
#include "masterdata/Istituti.h"

#include "app/Dati.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"
#include "printing/Stampa.h"

#include <QPushButton>
#include <QVBoxLayout>

TFIstituti *FIstituti = nullptr;

namespace masterdata {

// Creates only the table. DBGrid1 and the buttons stay null until the derived constructor calls
// BuildUi.
TFGrigliaLibri::TFGrigliaLibri(QWidget *owner, const QString &caption, const QString &table, int codiceReport)
    : QDialog(owner), m_codiceReport(codiceReport)
{
    setWindowTitle(caption);
    Table1 = new db::Table(Dati->Database2, table, this);
}

TFGrigliaLibri::~TFGrigliaLibri() = default;

void TFGrigliaLibri::BuildUi(QLayout *sopra)
{
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Table1);
    ui::GridOptions options;
    options.editing = true;
    options.autoEdit = true;
    options.appending = true;
    DBGrid1->SetOptions(options);

    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button3 = new QPushButton(QStringLiteral("&Esci"), this);
    Button4 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button1->setDefault(true);
    // In a dialog an auto-default button takes over Enter when it gets the focus; switching that
    // off keeps Button1 as the default.
    for (QPushButton *button : {Button2, Button3, Button4})
        button->setAutoDefault(false);
    ui::SetCancelButton(this, Button3);
    connect(Button1, &QPushButton::clicked, this, &TFGrigliaLibri::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFGrigliaLibri::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFGrigliaLibri::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFGrigliaLibri::Button4Click);

    auto *layout = new QVBoxLayout(this);
    if (sopra != nullptr) layout->addLayout(sopra);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button4, Button1, Button2, Button3}));
    resize(560, 420);
}

void TFGrigliaLibri::StartTransaction()
{
    masterdata::EditingSession(*Dati->Database2).Begin();
}

void TFGrigliaLibri::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the transaction must start only once. The flag is
    // set before the guarded work, so a failed start is not tried again at the next show.
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([this] {
        if (!Table1->Active()) Table1->Open();
        StartTransaction();
    });
}

void TFGrigliaLibri::Button1Click()
{
    ui::Guarded([this] {
        masterdata::EditingSession sessione(*Dati->Database2);
        // If Conferma throws, Annulla is not reached, so a failed confirmation does not go on to
        // discard the entries.
        sessione.Conferma({Table1});
        sessione.Annulla({Table1});
    });
}

void TFGrigliaLibri::Button2Click()
{
    ui::Guarded([this] { masterdata::EditingSession(*Dati->Database2).Annulla({Table1}); });
}

void TFGrigliaLibri::Button3Click()
{
    // The unconfirmed changes are dropped while the table is still open; only then is it closed
    // and the dialog rejected.
    Button2Click();
    Table1->Close();
    reject();
}

void TFGrigliaLibri::Button4Click()
{
    ui::Guarded([this] { printing::StampaReport(this, m_codiceReport); });
}

} // namespace masterdata

TFIstituti::TFIstituti(QWidget *owner)
    : TFGrigliaLibri(owner, QStringLiteral("Istituti Scolastici"), QStringLiteral("ISTITUTI"), 153)
{
    Table1->AddField(QStringLiteral("COD_IST")).SetDisplayLabel(QStringLiteral("Codice"));
    Table1->AddField(QStringLiteral("ISTITUTO")).SetDisplayLabel(QStringLiteral("Denominazione"));
    Table1->Open();
    BuildUi(nullptr);
    // Has to follow BuildUi, which creates DBGrid1.
    DBGrid1->SetColumns({{QStringLiteral("COD_IST"), QStringLiteral("Codice")},
                         {QStringLiteral("ISTITUTO"), QStringLiteral("Denominazione")}});
    FIstituti = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFIstituti::~TFIstituti()
{
    // Cleared only if it still points here, so destroying an older dialog does not lose a newer
    // one.
    if (FIstituti == this) FIstituti = nullptr;
}
