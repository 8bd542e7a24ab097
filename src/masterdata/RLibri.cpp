/*
 * Lets the user pick a school and then one of its classes, and leaves a query open on that class's
 * books for the caller. The combo and the school list are kept in step, so the list's current row
 * is the choice. Button1Click reads that row, runs the class form modally and takes over its
 * answer, and accepts the dialog just when that form asked for the import.
 */
#include "masterdata/RLibri.h"

#include "app/Dati.h"
#include "masterdata/AdozioniRegole.h"
#include "masterdata/Classe.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TRLibri::TRLibri(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Selezione Istituto Scolastico"));
    Istituti =
        new db::Query(Dati->Database2, QStringLiteral("select * from istituti order by istituto"), this);
    Query1 = new db::Query(Dati->Database2, this);
    Istituti->Open();
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Istituti, QStringLiteral("COD_IST"), QStringLiteral("ISTITUTO"));
    // Button1Click reads the school from the list's current row, not from the combo, so each pick
    // has to move that row.
    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, [this] {
        ui::Guarded([this] { Istituti->Locate(QStringLiteral("COD_IST"), DBLookupComboBox1->KeyValue()); });
    });
    if (!Istituti->IsEmpty())
        DBLookupComboBox1->SetKeyValue(Istituti->FieldByName(QStringLiteral("COD_IST")).Value());

    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button1, &QPushButton::clicked, this, &TRLibri::Button1Click);
    // Importa can already be true here if Query1 failed to open after the class form, so it is
    // cleared for a caller that tests it.
    connect(Button2, &QPushButton::clicked, this, [this] {
        Importa = false;
        reject();
    });
    auto *top = new QGridLayout;
    ui::AddLabelled(top, 0, 0, QStringLiteral("Istituto"), DBLookupComboBox1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    resize(460, 140);
}

TRLibri::~TRLibri() = default;

void TRLibri::Button1Click()
{
    if (Istituti->IsEmpty()) return;
    ui::Guarded([this] {
        const QString codice = Istituti->FieldByName(QStringLiteral("COD_IST")).AsString();
        auto classe = std::make_unique<TFClasse>(this);
        classe->setWindowTitle(Istituti->FieldByName(QStringLiteral("ISTITUTO")).AsString());
        classe->CodIstituto = codice;
        ui::ShowModal(classe.get());
        Importa = classe->Importa;
        // The same lines and class condition as the class form's list.
        masterdata::PreparaClasse(*Query1, codice, classe->Classe());
        IstitutoScelto = codice;
        ClasseScelta = classe->Classe();
        classe.reset();
        // Without an import the dialog stays open and another school or class can be tried.
        if (Importa) {
            Query1->Open();
            accept();
        }
    });
}
