/*
 * Lets the user swap a customer's open due dates for new bills, with the selection total, the
 * bills' total and their difference kept on screen. The VAT number drives it: typing closes both
 * local tables, while leaving the field or using the customer search loads the selection. The two
 * grids then work on the tables reached through the Riba object, which also holds the totals.
 * Posting or deleting a bill refreshes the labels through table events, whereas removing a due
 * date refreshes them directly. Registration first posts a bill still being edited, then reports a
 * refusal, an error or success.
 */
#include "bookkeeping/RibaForm.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "bookkeeping/Riba.h"
#include "bookkeeping/RibaComune.h"
#include "bookkeeping/ScadenzaPresa.h"
#include "masterdata/RClienti.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumericKeys.h"
#include "platform/ui/TabOrder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using bookkeeping::Riba;

namespace {

QString Formato()
{
    // A session without a display mask falls back to two decimals, so the totals are readable in
    // either case.
    const QString mask = app::CurrentSession().formats.display;
    return mask.isEmpty() ? QStringLiteral("###,###,##0.00") : mask;
}

QLabel *Importo(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(110);
    return label;
}

} // namespace

void TFRiba::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Appunti"));
    PartitaIva = new QLineEdit(this);
    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    Nominativo = new QLabel(this);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid2 = new ui::DBGrid(this);
    ui::GridOptions bills;
    bills.editing = true;
    bills.autoEdit = true;
    bills.appending = true;
    DBGrid2->SetOptions(bills);
    TotaleSelezione = Importo(this);
    TotaleAppunti = Importo(this);
    Differenza = Importo(this);
    TipoAppunto = new QComboBox(this);
    TipoAppunto->addItems(bookkeeping::riba::TipiScadenza());
    Button1 = new QPushButton(QStringLiteral("&Registra"), this);
    Chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);

    auto *testa = new QGridLayout;
    ui::AddLabelled(testa, 0, 0, QStringLiteral("Partita Iva"), PartitaIva);
    testa->addWidget(Trova, 0, 2);
    testa->addWidget(Nominativo, 0, 3);
    auto *selezione = new QHBoxLayout;
    selezione->addStretch();
    selezione->addWidget(new QLabel(QStringLiteral("Totale Selezione"), this));
    selezione->addWidget(TotaleSelezione);
    auto *appunti = new QHBoxLayout;
    ui::AddLabelled(testa, 1, 0, QStringLiteral("Tipo Appunto"), TipoAppunto);
    appunti->addStretch();
    appunti->addWidget(new QLabel(QStringLiteral("Totale Appunti"), this));
    appunti->addWidget(TotaleAppunti);
    appunti->addWidget(new QLabel(QStringLiteral("Differenza"), this));
    appunti->addWidget(Differenza);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(DBGrid1, 3);
    layout->addLayout(selezione);
    layout->addWidget(DBGrid2, 2);
    layout->addLayout(appunti);
    layout->addLayout(ui::ButtonRow({Button1, Chiudi}));
    ui::SetCancelButton(this, Chiudi);

    // textEdited comes from typing alone, not from setText, so the number TrovaClick fills in does
    // not close the tables by itself.
    connect(PartitaIva, &QLineEdit::textEdited, this, [this] { m_riba->ChiudiTabelle(); });
    // editingFinished comes on Enter and on loss of focus. The Active check keeps a selection
    // already loaded, from which due dates may have been removed, from being read again each time
    // the field is left.
    connect(PartitaIva, &QLineEdit::editingFinished, this, [this] {
        if (!PartitaIva->text().trimmed().isEmpty() && !m_riba->Selezione->Active()) PreparaSelezione();
    });
    connect(Trova, &QPushButton::clicked, this, &TFRiba::TrovaClick);
    connect(Button1, &QPushButton::clicked, this, &TFRiba::Button1Click);
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sees the keys before the grids do, which lets eventFilter give Delete, Tab and
    // Enter their own meaning here.
    DBGrid1->installEventFilter(this);
    DBGrid2->installEventFilter(this);
    resize(860, 600);
}

// Dati is dereferenced here and Riba keeps the reference, so the data module must exist before the
// window and outlive it.
TFRiba::TFRiba(QWidget *owner) : QDialog(owner), m_riba(std::make_unique<Riba>(*Dati))
{
    BuildUi();
    DBGrid1->SetDataset(m_riba->Selezione);
    DBGrid1->SetColumns({{QStringLiteral("Scadenza"), QStringLiteral("Scadenza")},
                         {QStringLiteral("Rata"), QStringLiteral("Importo")},
                         {QStringLiteral("Nominativo"), QStringLiteral("Nominativo/Destinazione")},
                         {QStringLiteral("NumDoc"), QStringLiteral("Numero")},
                         {QStringLiteral("DataDoc"), QStringLiteral("Data")},
                         {QStringLiteral("Tipodoc"), QStringLiteral("Tipo")},
                         {QStringLiteral("Note"), QStringLiteral("Note")}});
    DBGrid2->SetDataset(m_riba->Appunti);
    DBGrid2->SetColumns({{QStringLiteral("Scadenza"), QStringLiteral("Scadenza")},
                         {QStringLiteral("Rata"), QStringLiteral("Importo")},
                         {QStringLiteral("Note"), QStringLiteral("Riferimento")}});
    // A new bill starts on its "Scadenza", whichever column the last one was left in.
    DBGrid2->StartAppend = [this] {
        m_riba->Appunti->Append();
        // The row is raised to 0 when negative and checked against the model, so the current cell
        // moves only to a row the model has. NoUpdate leaves the grid's selection as it was.
        const int riga = std::max(0, m_riba->Appunti->CurrentRow());
        if (riga < DBGrid2->model()->rowCount())
            DBGrid2->selectionModel()->setCurrentIndex(DBGrid2->model()->index(riga, 0),
                                                       QItemSelectionModel::NoUpdate);
        return true;
    };
    // The display of the amount is set at each opening, because typing another VAT number closes
    // both tables.
    for (db::Table *table : {m_riba->Selezione, m_riba->Appunti})
        table->AfterOpen = [](db::Dataset &ds) { Dati->Display(ds.FieldByName(QStringLiteral("Rata"))); };
    // Reading or deleting a bill shows the new totals.
    m_riba->Appunti->AfterPost.Add([this](db::Dataset &) { MostraTotali(); });
    m_riba->Appunti->AfterDelete.Add([this](db::Dataset &) { MostraTotali(); });
    MostraTotali();
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFRiba::~TFRiba() = default;

void TFRiba::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PartitaIva->setFocus();
}

// Recalculates nothing: Differenza must be up to date already. The bills' total is derived from
// the other two, so a selection of 1000.00 with a difference of 250.00 shows 750.00 of bills.
void TFRiba::MostraTotali()
{
    const QString mask = Formato();
    TotaleSelezione->setText(FormatFloat(mask, m_riba->TotaleSelezione.ToDouble()));
    TotaleAppunti->setText(FormatFloat(mask, (m_riba->TotaleSelezione - m_riba->Differenza).ToDouble()));
    Differenza->setText(FormatFloat(mask, m_riba->Differenza.ToDouble()));
}

void TFRiba::PreparaSelezione()
{
    try {
        const bool trovate = m_riba->PreparaSelezione(PartitaIva->text().trimmed());
        Nominativo->setText(m_riba->Nominativo);
        // Each load goes back to the first kind, "Riba", even when the customer has no due dates.
        TipoAppunto->setCurrentIndex(0);
        MostraTotali();
        if (!trovate) ui::ShowMessage(QStringLiteral("Nessuna scadenza è stata selezionata!"));
        DBGrid2->setFocus();
    } catch (const std::exception &) {
        // The labels are redrawn from whatever the failed load left in the totals, so that they
        // agree with m_riba.
        MostraTotali();
        ui::ShowMessage(QStringLiteral("Errore durante la creazione del file di selezione."));
    }
}

void TFRiba::TrovaClick()
{
    try {
        TRClienti search(this);
        search.Archivio = QStringLiteral("Clienti");
        ui::ShowModal(&search);
        if (search.CodCliScelto != 0) {
            TDati::OpenShared(Dati->Clienti);
            PartitaIva->setText(Dati->Clienti
                                    ->Lookup(QStringLiteral("COD_CLI"), QVariant(search.CodCliScelto),
                                             QStringLiteral("PART_IVA"))
                                    .toString());
        }
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
    // Runs after a cancelled or failed search too: a number already in the field then has its
    // selection loaded afresh, and due dates removed by hand come back into it.
    if (!PartitaIva->text().trimmed().isEmpty()) PreparaSelezione();
}

void TFRiba::Button1Click()
{
    db::Table &appunti = *m_riba->Appunti;
    try {
        // A bill still being typed is not in the table until it is posted, so it is posted before
        // the registration reads the bills. If the post fails, nothing is registered.
        if (appunti.Active() && appunti.State() != db::DataSetState::Browse) appunti.Post();
    } catch (const std::exception &error) {
        ui::ShowError(error);
        return;
    }
    // Refusals arrive in two ways. A returned text is shown as it is, while an exception goes
    // through MotivoRifiuto, which names a due date taken elsewhere and gives the general message
    // for other errors.
    QString rifiuto;
    try {
        rifiuto = m_riba->Registra(TipoAppunto->currentText());
    } catch (const std::exception &error) {
        ui::ShowMessage(bookkeeping::MotivoRifiuto(error, bookkeeping::riba::ErroreRegistrazione));
        return;
    }
    if (!rifiuto.isEmpty()) {
        ui::ShowMessage(rifiuto);
        return;
    }
    ui::ShowMessage(bookkeeping::riba::RegistrazioneCompletata);
    MostraTotali();
    PartitaIva->setFocus();
}

// Returning true swallows the key; everything not handled here goes on to the dialog's own filter.
bool TFRiba::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == DBGrid1) {
        if (key->key() == Qt::Key_Delete) {
            m_riba->RimuoviScadenza();
            MostraTotali();
            return true;
        }
        if (key->key() == Qt::Key_Tab) {
            DBGrid2->setFocus();
            return true;
        }
    } else if (watched == DBGrid2) {
        db::Table &appunti = *m_riba->Appunti;
        if (key->key() == Qt::Key_Delete && appunti.Active() && !appunti.IsEmpty()) {
            try {
                // Cancelling a bill that was never posted can leave the table empty, hence the
                // second IsEmpty before the deletion.
                if (appunti.State() != db::DataSetState::Browse) appunti.Cancel();
                if (!appunti.IsEmpty()) appunti.Delete();
            } catch (const std::exception &error) {
                ui::ShowError(error);
            }
            return true;
        }
        // Enter moves one column to the right, from "Scadenza" to "Importo" to "Riferimento", and
        // stays on the last. It is swallowed there as well, since an Enter that reached the dialog
        // would press its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex current = DBGrid2->currentIndex();
            const int next = current.column() + 1;
            if (current.isValid() && next < DBGrid2->model()->columnCount())
                DBGrid2->setCurrentIndex(current.sibling(current.row(), next));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
