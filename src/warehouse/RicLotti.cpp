/*
 * Turns a typed batch number into one article. Each search rebinds the query and fills the grid;
 * choosing a row sets Confermato and accepts, after which CodArtScelto reads the article from the
 * row the query still stands on. Leaving through Button2 rejects the dialog and does not touch
 * Confermato.
 */
#include "warehouse/RicLotti.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRLotti::TRLotti(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

void TRLotti::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Lotti"));
    // COD_ART is selected although the grid shows only the other two columns, because CodArtScelto
    // reads it from the current row. The join gives one row for each matching LOTTI record.
    Query1 = new db::Query(Dati->Database2,
                           QStringLiteral("select a.id_art,a.descriz,a.cod_art\n"
                                          "from lotti l,articoli a\n"
                                          "where l.numerolotto=:Lotto and l.codicearticolo=a.cod_art\n"
                                          "order by descriz"),
                           this);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(10);
    Button1 = new QPushButton(QStringLiteral("&Cerca"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    // Otherwise this button would become the default one when focused, and Enter there would close
    // the dialog instead of searching.
    Button2->setAutoDefault(false);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    connect(Button1, &QPushButton::clicked, this, &TRLotti::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, [this] {
        // With no row, or a zero COD_ART, the dialog stays open and nothing is confirmed.
        if (CodArtScelto() == 0) return;
        Confermato = true;
        accept();
    });
    ui::SetCancelButton(this, Button2);

    auto *riga = new QHBoxLayout;
    auto *etichetta = new QLabel(QStringLiteral("Numero Lotto"), this);
    etichetta->setBuddy(Edit1);
    riga->addWidget(etichetta);
    riga->addWidget(Edit1, 1);
    riga->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(riga);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button2}));
    resize(520, 320);
    // The found articles stand between the search and "&Esci", which was made before them.
    ui::TabAsLaidOut(this);
}

void TRLotti::Button1Click()
{
    ui::Guarded([&] {
        // The new number is bound while the query is closed, so Open runs with it.
        Query1->Close();
        Query1->ParamByName(QStringLiteral("Lotto")).SetValue(Edit1->text());
        Query1->Open();
        DBGrid1->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice")},
                             {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione Articolo")}});
        // Moves the keyboard to the results, so that the next Enter acts on a row.
        DBGrid1->setFocus();
    });
}

int TRLotti::CodArtScelto() const
{
    if (!Query1->Active() || Query1->IsEmpty()) return 0;
    return Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
}
