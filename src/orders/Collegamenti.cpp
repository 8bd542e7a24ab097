/*
 * Builds a small window listing the documents tied to one document, and opens the chosen one. The
 * constructor picks the direction of the search from `riferimento`, prepares Query1, builds the
 * widgets around it and only then opens it. The button and the grid's Chosen signal both end in
 * Button1Click, which works on whatever row of Query1 is current.
 */
#include "orders/Collegamenti.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "warehouse/ApriDocumento.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFCollegamenti::TFCollegamenti(QWidget *owner, int serieprima, int riferimento)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Query1 = new db::Query(Dati->Database2, this);
    // With `riferimento` 0 the rows are the documents pointing at this one; otherwise the row is
    // the one this document points at. For example, serieprima 120 with riferimento 0 finds rows
    // whose riferimentofattura is 120, while riferimento 95 finds serieprima 95.
    Query1->SetSQL(QStringList{
        QStringLiteral(
            "select datadoc,tipodoc,numdoc,serieprima,protocollo,scheda,riferimentofattura,tracciabilita,"
            "documento,inoltrato"),
        QStringLiteral("from fatture f"),
        riferimento == 0 ? QStringLiteral("where riferimentofattura=:chiave")
                         : QStringLiteral("where serieprima=:chiave"),
        QStringLiteral("order by datadoc")});
    Query1->AddCalcField(QStringLiteral("Descrizione"), db::FieldType::String, 40);
    // A row with SCHEDA set is described as a service sheet whatever its TIPODOC says.
    Query1->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Descrizione"))
            .SetAsString(ds.FieldByName(QStringLiteral("SCHEDA")).IsYes()
                             ? QStringLiteral("Scheda Servizio")
                             : ds.FieldByName(QStringLiteral("TIPODOC")).AsString());
    };
    // The test on `riferimento` must stay the same as in the WHERE line, or the key is matched
    // against the wrong column.
    Query1->ParamByName(QStringLiteral("chiave")).SetAsInteger(riferimento == 0 ? serieprima : riferimento);
    BuildUi();
    ui::Guarded([this] { Query1->Open(); });
}

void TFCollegamenti::BuildUi()
{
    setWindowTitle(QStringLiteral("Documenti Collegati"));
    auto *tabs = new QTabWidget(this);
    DBGrid1 = new ui::DBGrid(tabs);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("Descrizione"), QStringLiteral("Descrizione")}});
    tabs->addTab(DBGrid1, QStringLiteral("Documenti "));
    Button1 = new QPushButton(QStringLiteral("&Dettagli"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    ui::SetCancelButton(this, Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    resize(420, 300);
    connect(Button1, &QPushButton::clicked, this, &TFCollegamenti::Button1Click);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFCollegamenti::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

void TFCollegamenti::Button1Click()
{
    ui::Guarded([this] {
        // The linked documents open under the same profile checks as the search's own rows.
        warehouse::ApriDocumento(this, *Dati, warehouse::DocumentoDellaRiga(*Query1));
    });
}
