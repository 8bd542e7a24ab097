/*
 * Maintains the list of jobs and lets other forms pick one. TFLavori sets up the generic code
 * table form for LAVORI, with editing that starts on typing. TRicLav works on the shared
 * Dati->Lavori instead: it sorts the table by description, copies it into a combo and puts the
 * order back when destroyed. ScegliLavoro wraps the picker in one modal call that takes and
 * returns a job code.
 */
#include "service/Lavori.h"

#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "service/Scelta.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFLavori> FLavori;

TFLavori::TFLavori(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("LAVORI"), QStringLiteral("Lavori"), 41), Lavori(Tabella())
{
    setObjectName(QStringLiteral("FLavori"));
    Lavori->AddField(QStringLiteral("ID_LAV")).SetRequired(true).SetDisplayLabel(QStringLiteral("Codice"));
    Lavori->AddField(QStringLiteral("LAVORO")).SetDisplayLabel(QStringLiteral("Descrizione Lavoro"));
    DBEdit1 = new ui::DBEdit(Lavori, QStringLiteral("ID_LAV"), Panel1);
    DBEdit1->setMaxLength(5);
    auto *lavoro = new ui::DBEdit(Lavori, QStringLiteral("LAVORO"), Panel1);
    lavoro->setMaxLength(30);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione"), lavoro);
    grid->setRowStretch(2, 1);
    DBGrid1->SetColumns({{QStringLiteral("ID_LAV"), QStringLiteral("Codice")},
                         {QStringLiteral("LAVORO"), QStringLiteral("Descrizione Lavoro")}});
    DBNavigator1->SetVisibleButtons(ui::NavButton::First | ui::NavButton::Prior | ui::NavButton::Next |
                                    ui::NavButton::Last | ui::NavButton::Insert | ui::NavButton::Delete);
    // Editing starts by typing (SetEditOnTyping below), so a separate command to begin it is not
    // offered.
    Editor()->Action(masterdata::RecordEditor::MenuItem::Modifica)->setVisible(false);
    Editor()->Print = {}; // the pop-up "Stampa" does nothing here; the print button prints
    Editor()->SetFocusField(DBEdit1);
    FormCreate();
    Editor()->SetEditOnTyping(true);
    FLavori = this;
}

TFLavori::~TFLavori()
{
    // An unfinished edit is dropped. The exception must be caught here, because one that leaves a
    // destructor ends the program.
    try {
        Editor()->Annulla();
    } catch (const std::exception &) {
        // Closing goes on; the next editing form starts its own transaction.
    }
}

void TFLavori::HideListPanel()
{
    TFCodeTable::HideListPanel();
    DBEdit1->setFocus();
}

// --- The job picker ------------------------------------------------------------------------------------

TRicLav::TRicLav(QWidget *owner) : QDialog(owner)
{
    const service::ControlliScelta c =
        service::CostruisciScelta(*this, QStringLiteral("RicLav"), QStringLiteral("Ricerca Lavori"),
                                  QStringLiteral("Descrizione Lavoro"), IdLavScelto);
    DBLookupComboBox1 = c.lista;
    BitBtn1 = c.ok;
    BitBtn2 = c.annulla;
    // A failed read leaves the list empty or partial, but the picker is still built.
    ui::Guarded([this] {
        db::Table &lavori = *Dati->Lavori;
        TDati::SetOrder(&lavori, QStringLiteral("TLavoro"));
        if (!lavori.Active()) lavori.Open();
        // The description is the text shown and ID_LAV the data behind it, which showEvent
        // searches to find the preset job.
        for (lavori.First(); !lavori.Eof(); lavori.Next())
            DBLookupComboBox1->addItem(lavori.FieldByName(QStringLiteral("LAVORO")).AsString(),
                                       lavori.FieldByName(QStringLiteral("ID_LAV")).AsString());
    });
    // A combo selects its first item as soon as one is added; this removes that choice, which the
    // user did not make.
    DBLookupComboBox1->setCurrentIndex(-1);
}

TRicLav::~TRicLav()
{
    try {
        TDati::SetOrder(Dati->Lavori, QString());
    } catch (const std::exception &) {
        // The jobs stay in description order until the next reading.
    }
}

void TRicLav::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done on showing, not in the constructor, because the caller sets IdLavScelto in between. A
    // code that is not in the list gives -1, so nothing is selected.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(IdLavScelto));
    DBLookupComboBox1->setFocus();
}

namespace service {

QString ScegliLavoro(QWidget *owner, const QString &codice)
{
    // The picker lives on the stack, so the shared table is back in its own order before the
    // caller goes on.
    TRicLav picker(owner);
    picker.IdLavScelto = codice;
    return ui::ShowModal(&picker) == QDialog::Accepted ? picker.IdLavScelto : QString();
}

} // namespace service
