/*
 * Lists the open due dates of one account in a read-only grid and leaves the chosen ones for the
 * caller. The constructor builds the widgets, then fills the grid in the order of m_scadenze, so a
 * row number is also an index into that list. Conferma relies on this to turn the selected rows
 * back into due dates, and stores its results in the public fields before accepting.
 */
#include "bookkeeping/VediScad.h"

#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ModalResult.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

void TScadView::BuildUi()
{
    const QStringList titles = {QStringLiteral("Scadenza"), QStringLiteral("Rata"),
                                QStringLiteral("Div"),      QStringLiteral("Tipo Documento"),
                                QStringLiteral("Numero"),   QStringLiteral("Data"),
                                QStringLiteral("Note"),     QStringLiteral("Appunto"),
                                QStringLiteral("Importo"),  QStringLiteral("Partita")};
    // The row count comes from m_scadenze, which must therefore be set before BuildUi runs.
    DBGrid1 = new QTableWidget(int(m_scadenze.size()), int(titles.size()), this);
    DBGrid1->setHorizontalHeaderLabels(titles);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    auto *conferma = new QPushButton(QStringLiteral("&Conferma"), this);
    auto *annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    conferma->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(ui::ButtonRow({conferma, annulla}));
    ui::SetCancelButton(this, annulla);
    connect(conferma, &QPushButton::clicked, this, &TScadView::Conferma);
    // A double click confirms the whole selection: Conferma reads the selected rows and ignores
    // the cell that was clicked.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &TScadView::Conferma);
    connect(annulla, &QPushButton::clicked, this, [this] {
        ScadenzeScelte = 0;
        reject();
    });
    resize(900, 400);
}

TScadView::TScadView(const QList<bookkeeping::ScadenzaAperta> &scadenze, QWidget *owner)
    : QDialog(owner), m_scadenze(scadenze)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    BuildUi();
    const QString mask = QStringLiteral("###,###,##0.00");
    for (int row = 0; row < m_scadenze.size(); ++row) {
        const bookkeeping::ScadenzaAperta &s = m_scadenze.at(row);
        // The texts follow the order of the titles in BuildUi, one for each of the ten columns.
        QStringList texts = {FormatDate(s.scadenza), FormatFloat(mask, s.rata), s.divisa};
        QSqlQuery doc = Dati->Database2->Run(
            QStringLiteral("SELECT TIPODOC, NUMDOC, DATADOC FROM FATTURE WHERE SERIEPRIMA = ?"),
            {s.serieprima});
        // A due date without a document row still adds three empty texts, or the notes and the
        // amount would slide into the wrong columns.
        if (db::Avanti(doc))
            texts << doc.value(0).toString() << doc.value(1).toString() << FormatDate(doc.value(2).toDate());
        else
            texts << QString() << QString() << QString();
        texts << s.note << s.appunto << FormatFloat(mask, s.importo)
              << (s.conto > 0 ? Dati->Sottoconti
                                    ->Lookup(QStringLiteral("COD_SUB"), s.conto, QStringLiteral("SOTTOCONTO"))
                                    .toString()
                              : QString());
        for (int column = 0; column < texts.size(); ++column)
            DBGrid1->setItem(row, column, new QTableWidgetItem(texts.at(column)));
    }
}

void TScadView::Conferma()
{
    // The set puts the rows in ascending order: choosing row 4 and then row 1 gives Scelte in the
    // order 1, 4.
    std::set<int> rows;
    for (const QModelIndex &index : DBGrid1->selectionModel()->selectedRows())
        rows.insert(index.row());
    QList<bookkeeping::ScadenzaAperta> scelte;
    for (int row : rows)
        scelte << m_scadenze.at(row);
    // The preference is read only from an open dataset with a row; otherwise no question is asked.
    const bool avvisa = Dati->Preferiti->Active() && !Dati->Preferiti->IsEmpty() &&
                        Dati->Preferiti->FieldByName(QStringLiteral("AvvisaPagamenti")).AsBoolean();
    if (avvisa) {
        const Money somma = bookkeeping::Primanota::Selezione(scelte);
        if (!somma.IsZero()) {
            const int answer = ui::MessageDlg(
                QStringLiteral("Saldo ") + FormatFloat(QStringLiteral("###,###,##0.00"), somma.ToDouble()) +
                    QStringLiteral("=. Si vuole procedere al bilancio automaticamente ?"),
                ui::DialogType::Warning, ui::mbYesNoCancel);
            // Cancel leaves the dialog open with its selection, before any result is stored.
            if (answer == ui::mrCancel) return;
            if (answer == ui::mrNo) BilancioAutomatico = false;
        }
    }
    // An empty selection can also be accepted, with a count of 0 as after "&Annulla"; only the
    // dialog's result tells the two apart.
    Scelte = scelte;
    ScadenzeScelte = int(scelte.size());
    accept();
}
