/*
 * Edits the CODITTE rows of one customer address in a grid, inside a transaction of its own. The
 * caller sets CodCli and IdCli before showing the dialog; the filter and the new-record handler
 * both use them, so the grid shows and creates rows for that address alone. The first show
 * discards what is pending, begins the transaction and opens the tables. Afterwards the buttons
 * confirm or undo through an EditingSession, and done() ends the session on every way out.
 */
#include "masterdata/Coditte.h"

#include "app/Dati.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFCoditte::TFCoditte(QWidget *owner)
    : QDialog(owner), Coditte(new db::Table(Dati->Database2, QStringLiteral("CODITTE"), this)),
      Fornitori(new db::Table(Dati->Database2, QStringLiteral("FORNITORI"), this))
{
    setWindowTitle(QStringLiteral("Codici Fornitori"));
    // Puts the suppliers in name order for the choice in the grid.
    Fornitori->SetIndexFieldNames(QStringLiteral("NOMINATIVO"));
    Coditte->SetIndexFieldNames(QStringLiteral("COD_CLI;ID_CLI;FORNITORE"));
    Coditte->AddField(QStringLiteral("FORNITORE")).SetRequired(true);
    Coditte->AddField(QStringLiteral("COD_DITTA"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Cod. Consegna"));
    Coditte->AddField(QStringLiteral("COD_FATT")).SetDisplayLabel(QStringLiteral("Cod. Fattura"));
    // The row stores the supplier's number in FORNITORE and shows the name found for it: a row
    // with FORNITORE 12 shows the NOMINATIVO of the supplier whose COD_CLI is 12.
    Coditte
        ->AddLookupField(QStringLiteral("RagioneSociale"), db::FieldType::String, 50, Fornitori,
                         QStringLiteral("FORNITORE"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"))
        .SetDisplayLabel(QStringLiteral("Fornitore"));
    // Reads CodCli and IdCli from the dialog each time it is called, so they need not be known in
    // the constructor, but must be set before the table is opened.
    Coditte->Filter = [this](db::Dataset &row) {
        return row.FieldByName(QStringLiteral("COD_CLI")).AsInteger() == CodCli &&
               row.FieldByName(QStringLiteral("ID_CLI")).AsString() == IdCli;
    };
    // Fills in the two keys the filter tests. Without them a new row would not belong to the
    // address and would drop out of the grid.
    Coditte->OnNewRecord = [this](db::Dataset &row) {
        row.FieldByName(QStringLiteral("COD_CLI")).SetValue(CodCli);
        row.FieldByName(QStringLiteral("ID_CLI")).SetValue(IdCli);
    };

    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Coditte);
    DBGrid1->SetColumns({{QStringLiteral("RagioneSociale"), QStringLiteral("Fornitore")},
                         {QStringLiteral("COD_DITTA"), QStringLiteral("Cod. Consegna")},
                         {QStringLiteral("COD_FATT"), QStringLiteral("Cod. Fattura")}});
    ui::GridOptions options;
    options.editing = true;
    options.autoEdit = true;
    options.appending = true;
    options.multiSelect = true;
    DBGrid1->SetOptions(options);
    BitBtn1 = new QPushButton(QStringLiteral("&Registra"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Annulla"), this);
    BitBtn3 = new QPushButton(QStringLiteral("&Esci"), this);
    BitBtn1->setDefault(true);
    BitBtn2->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);
    ui::SetCancelButton(this, BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2, BitBtn3}));
    connect(BitBtn1, &QPushButton::clicked, this, &TFCoditte::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFCoditte::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

TFCoditte::~TFCoditte() = default;

void TFCoditte::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A second run would discard the edits in progress, since FormShow starts with Scarta.
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TFCoditte::FormShow()
{
    ui::Guarded([&] {
        // What other editors posted is discarded: the codes are confirmed on their own.
        masterdata::EditingSession sessione(*Dati->Database2);
        // The order counts: pending work is dropped before the new transaction begins, and the
        // suppliers are opened before the codes whose look-up field reads them.
        sessione.Scarta();
        sessione.Begin();
        Fornitori->Open();
        Coditte->SetFiltered(true);
        Coditte->Open();
    });
    DBGrid1->setFocus();
}

void TFCoditte::BitBtn1Click()
{
    // On failure the dialog stays open with the rows as typed, so the user can correct them and
    // try again.
    if (!ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Conferma({Coditte}); })) return;
    accept();
}

void TFCoditte::BitBtn2Click()
{
    // Undoes the edits but keeps the dialog open for further work.
    ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Annulla({Coditte}); });
}

// Both accept() and reject() end here, and closing the window goes through reject(), so the
// session is ended in this one place. After "&Registra" the rows are already confirmed when Esci
// runs.
void TFCoditte::done(int result)
{
    ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Esci({Coditte}); });
    QDialog::done(result);
}
