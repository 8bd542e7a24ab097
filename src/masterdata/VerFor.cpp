/*
 * Shows the articles lacking a standard supplier and lets the user give each one a supplier.
 * Opening the list, or moving to another row, refreshes the caption, the product code and the
 * proposed suppliers together. Registering either skips to the next article, when no supplier is
 * chosen, or writes the choice and reads the list again, keeping the row position. Database work
 * started from the events runs inside ui::Guarded, and the writing itself is left to
 * masterdata::RegistraFornitore.
 */
#include "masterdata/VerFor.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/Articoli.h"
#include "masterdata/VerForRegole.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TVerFor::TVerFor(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Verifica Fornitori"));
    // Only prepared here; the list is opened when the dialog is first shown.
    Query1 = new db::Query(Dati->Database2, masterdata::SqlArticoliSenzaFornitore(), this);
    Acquisti = new db::Query(Dati->Database2,
                             QStringLiteral("select distinct n.nominativo,n.cod_cli\n"
                                            "from fornitori n,fatture f,magazzino m,codmag c\n"
                                            "where n.cod_cli=f.codice and f.serieprima=m.serieprima and "
                                            "m.codicearticolo=:Articolo and c.causale='Acquisto' and "
                                            "m.id_mag=c.id_mag"),
                             this);
    TDati::OpenShared(Dati->Fornitori);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice")},
                         {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")}});
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    DBLookupComboBox1 = new printing::CodeBox(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Chiedi conferma prima di accettare le modifiche"), this);
    CheckBox1->setChecked(true);

    TuttiFornitori1 = new QAction(QStringLiteral("Tutti i Fornitori"), this);
    TuttiFornitori1->setShortcut(QKeySequence(Qt::Key_F2));
    Anagrafica1 = new QAction(QStringLiteral("Anagrafica Articolo"), this);
    Anagrafica1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(TuttiFornitori1, &QAction::triggered, this, &TVerFor::TuttiFornitori1Click);
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        if (Query1->IsEmpty()) return;
        masterdata::ApriArticolo(this, Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    // Adding the actions to the dialog with a window-wide context makes the shortcuts work
    // wherever the focus is, not just in the grid.
    for (QAction *action : {TuttiFornitori1, Anagrafica1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addActions({TuttiFornitori1, Anagrafica1});

    Button1 = new QPushButton(QStringLiteral("&Registra"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    // Enter registers the current choice, so the exit button gives up its auto-default role and
    // cannot take Enter over when focused.
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button1, &QPushButton::clicked, this, &TVerFor::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *campi = new QGridLayout;
    ui::AddLabelled(campi, 0, 0, QStringLiteral("Codice Prodotto"), Edit1);
    ui::AddLabelled(campi, 1, 0, QStringLiteral("Fornitore"), DBLookupComboBox1);
    campi->addWidget(CheckBox1, 2, 0, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(campi);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    resize(600, 460);

    // Connected last, because the refresh uses the edit box, the supplier box and both queries,
    // which must exist by then.
    connect(Query1, &db::Dataset::CurrentChanged, this, [this] { ui::Guarded([this] { Aggiorna(); }); });
}

TVerFor::~TVerFor() = default;

// The list is read only if not already open, so showing the dialog again keeps the rows and the
// position.
void TVerFor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (Query1->Active()) return;
    ui::Guarded([this] { Apri(); });
    DBLookupComboBox1->setFocus();
}

void TVerFor::Apri()
{
    Query1->Close();
    Query1->Open();
    Aggiorna();
}

// Also copes with a closed or empty list: the count falls to 0, the product code is blanked and
// the purchases are looked up for article 0.
void TVerFor::Aggiorna()
{
    setWindowTitle(
        QStringLiteral("Verifica Fornitori (%1)").arg(Query1->Active() ? Query1->RecordCount() : 0));
    const bool vuota = !Query1->Active() || Query1->IsEmpty();
    Edit1->setText(vuota ? QString() : Query1->FieldByName(QStringLiteral("ID_ART")).AsString());
    // Closed first so that the new article number takes effect on reopening.
    Acquisti->Close();
    Acquisti->ParamByName(QStringLiteral("Articolo"))
        .SetValue(vuota ? QVariant(0) : Query1->FieldByName(QStringLiteral("COD_ART")).Value());
    Acquisti->Open();
    if (!Acquisti->IsEmpty()) {
        // Only the suppliers the article was bought from are proposed, typed or listed.
        DBLookupComboBox1->SetList(Dati->Fornitori, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
        const QVariant articolo = Query1->FieldByName(QStringLiteral("COD_ART")).Value();
        // The article number is captured by value, so the condition keeps the article it was built
        // for even after the list moves on.
        DBLookupComboBox1->SetFilter(masterdata::CondizioneFornitoriAcquisto(),
                                     [articolo] { return QVariantList{articolo}; });
        // The query has no ordering, so with several past suppliers the preselected one is simply
        // the first returned.
        Acquisti->First();
        DBLookupComboBox1->SetKeyValue(Acquisti->FieldByName(QStringLiteral("COD_CLI")).Value());
    } else {
        TuttiFornitori1Click();
    }
}

// Also the fallback for an article with no purchases. Nothing stays selected, so registering
// straight afterwards only moves to the next article.
void TVerFor::TuttiFornitori1Click()
{
    DBLookupComboBox1->SetList(Dati->Fornitori, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    DBLookupComboBox1->SetKeyValue(QVariant());
}

void TVerFor::Button1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    const bool scelto = !DBLookupComboBox1->KeyValue().isNull() && DBLookupComboBox1->KeyValue().toInt() != 0;
    // Answering No clears the choice, which sends the code below into the skip branch: the article
    // stays unchanged and the next one is shown.
    if (CheckBox1->isChecked() && scelto &&
        ui::MessageDlg(QStringLiteral("Confermi variazione per il record corrente?"),
                       ui::DialogType::Confirmation, ui::Button::Yes | ui::Button::No) != ui::mrYes)
        DBLookupComboBox1->SetKeyValue(QVariant());
    // The key is read again instead of reusing scelto, since the refusal above may just have
    // cleared it.
    if (DBLookupComboBox1->KeyValue().isNull() || DBLookupComboBox1->KeyValue().toInt() == 0) {
        Query1->Next();
        return;
    }
    ui::Guarded([this] {
        // Code and number are taken as displayed, because the write is accepted only while the
        // article still matches them.
        const masterdata::ArticoloSenzaFornitore articolo{
            Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger(),
            Query1->FieldByName(QStringLiteral("ID_ART")).AsString()};
        try {
            // Edit1 is read-only and holds the article's own code, so that code is what gets
            // stored as the supplier's product code.
            masterdata::RegistraFornitore(*Dati->Database2, articolo, Edit1->text(),
                                          DBLookupComboBox1->KeyValue().toInt(),
                                          app::Setting(QStringLiteral("Divisa")), QDate::currentDate());
        } catch (const db::ItemTaken &) {
            // Told by name; the list is read again, without the article another workstation did.
            const int riga = Query1->RecNo();
            // The row number is saved before the reread resets the position. The exception then
            // goes on to ui::Guarded, after the list is already up to date.
            Apri();
            Query1->SetRecNo(qMin(riga, Query1->RecordCount()));
            throw;
        }
        // The article just registered drops out, so the same number normally lands on its
        // successor. After the last of 5 rows, 4 remain and qMin(5, 4) selects row 4.
        const int riga = Query1->RecNo();
        Apri();
        Query1->SetRecNo(qMin(riga, Query1->RecordCount()));
    });
}
