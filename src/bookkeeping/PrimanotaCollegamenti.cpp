// The journal window's links to other windows: the subject's form, the line's document or service
// card, the agent's commissions and the agent picked by name.
#include "app/Assistenza.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/Primanota.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RProvvigioni.h"
#include "documents/Documenti.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "masterdata/RClienti.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace testi = bookkeeping::testi;

bool TFPrimanota::DocumentoAutorizzato()
{
    db::Table &doc = *Movimento->Table3;
    const app::PermissionFlags &flags = app::CurrentSession().flags;
    const QDate chiusura = app::SettingValue(QStringLiteral("DataChiusura")).toDate();
    const bool chiusa = flags.bloccoChiusura &&
                        Movimento->GestioneCassa(doc.FieldByName(QStringLiteral("Documento")).AsString()) ==
                            QLatin1String("S") &&
                        chiusura.isValid() && chiusura >= doc.FieldByName(QStringLiteral("DataDoc")).AsDate();
    if (flags.bloccoTx || chiusa) {
        ui::MessageDlg(testi::NonAutorizzato, ui::DialogType::Warning, ui::mbOk);
        return false;
    }
    return true;
}

void TFPrimanota::DocumentoChiuso(int)
{
    // Only a document registered again changed the registration shown: what the user typed here
    // stays otherwise. The refresh asks first when the work tables hold changes of their own.
    bool cambiata = false;
    ui::Guarded([this, &cambiata] { cambiata = Movimento->CambiataAltrove(); });
    if (cambiata) Naviga(bookkeeping::Primanota::Verso::Aggiorna);
}

void TFPrimanota::RubricaClick()
{
    masterdata::TFSoggetto *form = nullptr;
    if (Registro->currentText() == QLatin1String("Fornitori"))
        form = new TFFornitori(this);
    else
        form = new TFClienti(this);
    db::Table &lines = *Movimento->Table2;
    form->CodCliIniziale = lines.IsEmpty() ? 0 : lines.FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    form->show();
}

void TFPrimanota::DettagliClick()
{
    db::Table &doc = *Movimento->Table3;
    if (!doc.IsEmpty() && !DocumentoAutorizzato()) return;
    if (doc.IsEmpty() || doc.FieldByName(QStringLiteral("SeriePrima")).IsNull()) {
        ui::MessageDlg(QStringLiteral("Nessun documento da visualizzare in questa posizione!"),
                       ui::DialogType::Information, ui::mbOk);
        return;
    }
    if (!doc.FieldByName(QStringLiteral("Scheda")).IsYes()) {
        auto *documento = new TFDocumenti(this);
        documento->setWindowFlag(Qt::Window);
        documento->SerieprimaDocumento = doc.FieldByName(QStringLiteral("SeriePrima")).AsInteger();
        documento->ProtocolloDocumento = doc.FieldByName(QStringLiteral("Protocollo")).AsInteger();
        documento->show();
        return;
    }
    // The service card belongs to the service folder; without it there is nothing to open.
    if (app::Assistenza::ApriScheda)
        app::Assistenza::ApriScheda(this, doc.FieldByName(QStringLiteral("RiferimentoFattura")).AsInteger());
}

void TFPrimanota::ProvvigioniClick()
{
    db::Table &provvigioni = *Movimento->Table4;
    if (provvigioni.IsEmpty()) return;
    ui::Guarded([&] {
        auto *form = new TRProvvigioni(this);
        form->ImpostaAgente(provvigioni.FieldByName(QStringLiteral("Cod_Sub")).AsInteger());
        form->show();
    });
}

void TFPrimanota::AgenteEllipsis()
{
    // The commissions of a payment are read-only.
    if (!DBGrid2->Options().editing) return;
    ui::Guarded([this] {
        int scelto = 0;
        {
            TRClienti ricerca(this);
            ricerca.Archivio = QStringLiteral("Agenti");
            ui::ShowModal(&ricerca);
            scelto = ricerca.CodCliScelto;
        }
        if (scelto <= 0) return;
        db::Table &provvigioni = *Movimento->Table4;
        if (provvigioni.State() == db::DataSetState::Browse) {
            if (provvigioni.IsEmpty())
                provvigioni.Append();
            else
                provvigioni.Edit();
        }
        provvigioni.FieldByName(QStringLiteral("Cod_Sub")).SetAsInteger(scelto);
        provvigioni.Post();
        // The agent chosen, the base of the commission comes next.
        DBGrid2->setCurrentIndex(DBGrid2->currentIndex().siblingAtColumn(1));
    });
}

bool TFPrimanota::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a line's "Conto" (or in a grid still without lines) and in its sign column works as
    // their ellipsis; with a cell editor open the key belongs to the editor.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress && DBGrid1->hasFocus()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int column = DBGrid1->currentIndex().column();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (column <= 0 || column == 4)) {
            if (column == 4)
                SegnoEllipsis();
            else
                ContoEllipsis();
            return true;
        }
    }
    // Ctrl+Del deletes the current line, softly, once the user confirmed.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            db::Table &lines = *Movimento->Table2;
            if (lines.Active() && !lines.IsEmpty() &&
                ui::MessageDlg(QStringLiteral("Eliminare il record?"), ui::DialogType::Confirmation,
                               ui::mbOkCancel) == ui::mrOk)
                ui::Guarded([&lines] { lines.Delete(); });
            return true;
        }
    }
    // Entering the lines from another control starts on the line's "Conto".
    if (watched == DBGrid1 && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const QModelIndex current = DBGrid1->currentIndex();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && current.isValid() &&
            current.column() != 0)
            DBGrid1->setCurrentIndex(current.siblingAtColumn(0));
    }
    // Leaving the lines for another control of the window drops a new line nobody typed into and
    // posts one typed (a dialog opened from the grid leaves it alone).
    if (watched == DBGrid1 && event->type() == QEvent::FocusOut) {
        QWidget *now = QApplication::focusWidget();
        db::Table &lines = *Movimento->Table2;
        if (now != nullptr && now->window() == this && !DBGrid1->isAncestorOf(now) && lines.Active()) {
            if (lines.State() == db::DataSetState::Insert && !lines.Modified())
                ui::Guarded([&lines] { lines.Cancel(); });
            else
                PostaRiga(); // a line with its ledger is posted, and the balance shown
        }
    }
    // The same for a commission or a due date appended and left untyped: registering would store
    // it as a row of no amount.
    if ((watched == DBGrid2 || watched == DBGrid3) && event->type() == QEvent::FocusOut) {
        auto *grid = static_cast<ui::DBGrid *>(watched);
        QWidget *now = QApplication::focusWidget();
        db::Table &rows = watched == DBGrid2 ? *Movimento->Table4 : *Movimento->Table5;
        if (now != nullptr && now->window() == this && !grid->isAncestorOf(now) && rows.Active() &&
            rows.State() == db::DataSetState::Insert && !rows.Modified())
            ui::Guarded([&rows] { rows.Cancel(); });
    }
    // In the commissions and due-dates grids Ins appends a row and F2 edits the cell: the window's
    // "Inserisci" and "Modelli" keep them only elsewhere.
    if ((watched == DBGrid2 || watched == DBGrid3) && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Insert || key->key() == Qt::Key_F2) &&
            key->modifiers() == Qt::NoModifier) {
            key->accept();
            return true;
        }
    }
    if (watched == DBGrid2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // With a cell editor open the focus is in the editor, and Enter belongs to it.
        if (enter && DBGrid2->hasFocus() && DBGrid2->currentIndex().column() == 0) {
            AgenteEllipsis();
            return true;
        }
    }
    // Enter in a due date's "Partita" works as its button; Delete gives up its bank sub-account.
    // With a cell editor open the keys belong to the editor.
    if (watched == DBGrid3 && event->type() == QEvent::KeyPress && DBGrid3->hasFocus()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        db::Table &due = *Movimento->Table5;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && DBGrid3->currentIndex().column() == 2) {
            PartitaEllipsis();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            DBGrid3->currentIndex().column() == 2 && due.Active() && !due.IsEmpty()) {
            ui::Guarded([&due] {
                if (due.State() == db::DataSetState::Browse) due.Edit();
                due.FieldByName(QStringLiteral("Conto")).Clear();
            });
            return true;
        }
    }
    // Delete in the document's agent clears it while the document is being edited; while a code is
    // being typed it deletes a character as usual.
    if (Agente != nullptr && watched == Agente->CodeEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        db::Field *field = Agente->GetField();
        const db::DataSetState state = Movimento->Table3->State();
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            !Agente->CodeEdit()->isModified() && field != nullptr &&
            (state == db::DataSetState::Edit || state == db::DataSetState::Insert)) {
            ui::Guarded([field] { field->Clear(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
