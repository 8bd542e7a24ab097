/*
 * Provides two small dialogs. TFMovGio lists the article lines of the documents of one date and
 * model: its constructor prepares the query and the grid, and the first show runs the query.
 * TFDistinte offers a list of names, where Scegli moves the selection and Scelta reads it.
 */
#include "documents/MovGio.h"

#include "app/Dati.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFMovGio::TFMovGio(QWidget *owner, const QDate &data, const QString &modello) : QDialog(owner)
{
    ui::BusyCursor busy;
    setWindowTitle(QStringLiteral("Movimenti del Giorno ") + ValueText(data) + QStringLiteral(" (") +
                   modello + QLatin1Char(')'));
    // The join gives one row per article line, so a document with three lines appears three times
    // and one without lines not at all. The quantity adds paid and free goods: 2 packages of 12
    // plus 1 free package of 6 make 30.
    Query1 =
        new db::Query(Dati->Database2,
                      QStringLiteral("select m.codicearticolo,f.numdoc,f.oratrasporto,m.rigolibero,"
                                     "(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) as quantita "
                                     "from fatture f,magazzino m where f.datadoc=:Data and f.documento=:Tipo "
                                     "and f.serieprima=m.serieprima order by numdoc desc"),
                      this);
    Query1->ParamByName(QStringLiteral("Data")).SetAsDate(data);
    Query1->ParamByName(QStringLiteral("Tipo")).SetAsString(modello);
    Query1->AddField(QStringLiteral("QUANTITA")).SetDisplayFormat(QStringLiteral("#####0.00"));
    // The SQL does not return PRODOTTO; it is declared here so that the handler below has a field
    // to fill and the grid a column to show.
    Query1->AddCalcField(QStringLiteral("PRODOTTO"), db::FieldType::String, 20);
    // The article's standard code, through the barcode procedure, row by row.
    Query1->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("PRODOTTO"))
            .SetAsString(Dati->CodiceGruppo(ds.FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger(),
                                            QStringLiteral("<Standard>")));
    };
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("ORATRASPORTO"), QStringLiteral("Orario")},
                         {QStringLiteral("PRODOTTO"), QStringLiteral("Codice")},
                         {QStringLiteral("RIGOLIBERO"), QStringLiteral("Descrizione Articolo")},
                         {QStringLiteral("QUANTITA"), QStringLiteral("Quantità")}});
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({chiudi}));
    resize(620, 400);
}

void TFMovGio::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the query is opened only the first time. The flag
    // is set before Open, so a failed opening is not tried again by a later show.
    if (m_opened) return;
    m_opened = true;
    ui::Guarded([this] { Query1->Open(); });
}

TFDistinte::TFDistinte(QWidget *owner, const QStringList &distinte) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Documenti"));
    m_list = new QListWidget(this);
    m_list->addItems(distinte);
    // Preselecting the first row lets "&Apri" work at once; with an empty list there is no current
    // item and Scelta returns an empty text.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    auto *apri = new QPushButton(QStringLiteral("&Apri"), this);
    auto *annulla = new QPushButton(QStringLiteral("A&nnulla"), this); // Alt+A is "&Apri"
    apri->setDefault(true);
    connect(apri, &QPushButton::clicked, this, &QDialog::accept);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(ui::ButtonRow({apri, annulla}));
}

// Returns the highlighted name even after "A&nnulla", so the dialog's result has to be checked
// before the name is used.
QString TFDistinte::Scelta() const
{
    return m_list->currentItem() ? m_list->currentItem()->text() : QString();
}

void TFDistinte::Scegli(const QString &nome)
{
    // Matches the whole text without regard to case: "doc 1" finds "DOC 1" but not "DOC 12". Among
    // duplicates the first is taken, and with no match the selection stays as it was.
    const QList<QListWidgetItem *> found = m_list->findItems(nome, Qt::MatchFixedString);
    if (!found.isEmpty()) m_list->setCurrentItem(found.first());
}
