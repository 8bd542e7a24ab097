/*
 * Modal dialog that shows the two description lines of a book above a grid of the schools and
 * classes adopting it. The constructor prepares the query and the widgets, and the data is read in
 * showEvent, so CodArt has to be set between construction and showing, as ApriAltreAdozioni does.
 */
#include "masterdata/AltreAdo.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

TFAltreAdo::TFAltreAdo(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Informazioni su adozioni titolo"));
    // Inner join on cod_ist: an adoption whose school is absent from istituti gives no row.
    Query1 = new db::Query(Dati->Database2,
                           QStringLiteral("select i.istituto,a.classe from istituti i,adozioni a where "
                                          "i.cod_ist=a.cod_ist and a.cod_art=:Libro order by istituto"),
                           this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("ISTITUTO"), QStringLiteral("Istituto Scolastico")},
                         {QStringLiteral("CLASSE"), QStringLiteral("Classi")}});
    Button1 = new QPushButton(QStringLiteral("&Esci"), this);
    Button1->setDefault(true);
    ui::SetCancelButton(this, Button1);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button1}));
    resize(520, 360);
}

TFAltreAdo::~TFAltreAdo() = default;

void TFAltreAdo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::Guarded([this] {
        QSqlQuery libro = Dati->Database2->Run(
            QStringLiteral("select descriz, descriz2 from articoli where cod_art=?"), {CodArt});
        // With no article of this code the labels keep their text, and the adoptions are queried
        // all the same.
        if (db::Avanti(libro)) {
            Label1->setText(libro.value(0).toString());
            Label2->setText(libro.value(1).toString());
        }
        // Closed first so that a dialog shown again reads the rows of the current CodArt.
        Query1->Close();
        Query1->ParamByName(QStringLiteral("Libro")).SetAsInteger(CodArt);
        Query1->Open();
    });
}

namespace masterdata {

void ApriAltreAdozioni(QWidget *owner, int codArt)
{
    // The pointer destroys the dialog when this function ends, without waiting for the owner.
    auto form = std::make_unique<TFAltreAdo>(owner);
    form->CodArt = codArt;
    ui::ShowModal(form.get());
}

} // namespace masterdata
