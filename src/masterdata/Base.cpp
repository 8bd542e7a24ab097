/*
 * Lets the user pick the subject that survives a merge, then folds the old one into it. The opener
 * sets Archivio, CodCliVecchio and Tabella before showing the dialog, because the first show
 * builds the list and CodMas from Archivio. The confirm button checks the choice, asks for
 * confirmation and hands these values to masterdata::UnisciSoggetti. CodCliBase carries the
 * preselected key in and the chosen key out.
 */
#include "masterdata/Base.h"

#include "app/Dati.h"
#include "masterdata/Soggetti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The SQL is split by newlines so that FormShow can replace the "from" line alone; keep that
// clause on its own line.
TFBase::TFBase(QWidget *owner)
    : QDialog(owner),
      Query1(new db::Query(Dati->Database2,
                           QStringLiteral("select cod_cli,nominativo\nfrom clienti\norder by nominativo"),
                           this))
{
    setWindowTitle(QStringLiteral("Unifica Anagrafiche Cliente"));
    DBLookupComboBox1 = new QComboBox(this);
    BitBtn1 = new QPushButton(QStringLiteral("&Continua"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Annulla"), this);
    BitBtn1->setDefault(true);
    BitBtn2->setAutoDefault(false);
    ui::SetCancelButton(this, BitBtn2);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nominativo Base"), DBLookupComboBox1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2}));
    connect(BitBtn1, &QPushButton::clicked, this, &TFBase::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFBase::~TFBase() = default;

void TFBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again; the flag keeps a later one from
    // refilling the list and losing the user's choice.
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TFBase::FormShow()
{
    ui::Guarded([&] {
        // The registry is "Clienti" or "Fornitori", set by the program.
        Query1->SetSQLLine(1, QStringLiteral("from ") + Archivio);
        Query1->Open();
        DBLookupComboBox1->clear();
        // Key 0 stands for "no choice": Scegli falls back to this row and BitBtn1Click refuses it.
        DBLookupComboBox1->addItem(QString(), 0);
        for (Query1->First(); !Query1->Eof(); Query1->Next())
            DBLookupComboBox1->addItem(Query1->FieldByName(QStringLiteral("NOMINATIVO")).AsString(),
                                       Query1->FieldByName(QStringLiteral("COD_CLI")).AsInteger());
        CodMas = masterdata::GruppoSoggetti(*Dati->Database2, Archivio);
    });
    Scegli(CodCliBase);
}

void TFBase::Scegli(int codCli)
{
    // Finds a key only once FormShow has filled the list. An unknown key gives index -1 and so
    // selects the blank row.
    const int index = DBLookupComboBox1->findData(codCli);
    DBLookupComboBox1->setCurrentIndex(index < 0 ? 0 : index);
}

void TFBase::BitBtn1Click()
{
    // With no current row the data is an invalid QVariant, which toInt turns into 0, so an empty
    // list also counts as no choice.
    const int scelto = DBLookupComboBox1->currentData().toInt();
    if (scelto == 0) {
        ui::MessageDlg(QStringLiteral("Non è stato specificato nessun nominativo."), ui::DialogType::Warning,
                       ui::mbOk);
        return;
    }
    if (scelto == CodCliVecchio) {
        ui::MessageDlg(QStringLiteral("Il nuovo nominativo specificato coincide con il vecchio."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    if (ui::MessageDlg(QStringLiteral("Confermi trasferimento anagrafica ?"), ui::DialogType::Information,
                       ui::mbYesNo) == ui::mrYes) {
        CodCliBase = scelto;
        try {
            // Thrown inside the try so that a missing table ends in the same handler as a failed
            // merge.
            if (Tabella == nullptr) throw db::Error(QStringLiteral("Archivio da trasferire non aperto."));
            masterdata::UnisciSoggetti(*Tabella, CodCliVecchio, CodCliBase, Archivio, CodMas);
            ui::MessageDlg(QStringLiteral("Trasferimento completato correttamente."),
                           ui::DialogType::Information, ui::mbOk);
        } catch (...) {
            // Tells the opener that no merge took place, since accept() below closes the dialog
            // after a failure too.
            CodCliBase = 0;
            ui::MessageDlg(QStringLiteral("Errore nel trasferimento dell'anagrafica."), ui::DialogType::Error,
                           ui::mbOk);
        }
    }
    accept();
}
