/*
 * Lays out a one-list picker and writes the user's choice of a staff member or a rate into the
 * current grid row. Both choosers ask first and call ModificaRiga only once there is a code, so
 * giving up leaves the row out of editing. The new values stay pending in the row, because nothing
 * here posts it.
 */
#include "service/Scelta.h"

#include "app/Dati.h"
#include "masterdata/RClienti.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "service/Tariffe.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace service {

// The list is returned empty: the caller fills it, with each code as the item's data. `scelta` is
// captured by reference, so it must live as long as the dialog.
ControlliScelta CostruisciScelta(QDialog &dialogo, const QString &nome, const QString &titolo,
                                 const QString &etichetta, QString &scelta)
{
    dialogo.setObjectName(nome);
    dialogo.setWindowTitle(titolo);
    dialogo.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(&dialogo);
    auto *form = new QFormLayout;
    ControlliScelta c;
    c.lista = new QComboBox(&dialogo);
    form->addRow(etichetta, c.lista);
    layout->addLayout(form);
    c.ok = new QPushButton(QStringLiteral("&OK"), &dialogo);
    c.ok->setDefault(true);
    c.annulla = new QPushButton(QStringLiteral("&Annulla"), &dialogo);
    layout->addLayout(ui::ButtonRow({c.ok, c.annulla}));
    ui::SetCancelButton(&dialogo, c.annulla);
    QComboBox *lista = c.lista;
    QObject::connect(c.ok, &QPushButton::clicked, &dialogo, [&dialogo, &scelta, lista] {
        // With no current item the text is empty and the dialog is still accepted, so a caller has
        // to look at `scelta` as well.
        scelta = lista->currentData().toString();
        dialogo.accept();
    });
    QObject::connect(c.annulla, &QPushButton::clicked, &dialogo, [&dialogo, &scelta] {
        scelta.clear();
        dialogo.reject();
    });
    return c;
}

void ModificaRiga(db::Table &righe)
{
    // A row already being edited or inserted is left alone, so values entered before the picker
    // was opened stay.
    if (righe.State() != db::DataSetState::Browse) return;
    if (righe.IsEmpty())
        righe.Append();
    else
        righe.Edit();
}

bool ScegliPersonaInRiga(QWidget *owner, db::Table &righe)
{
    // Zero stands for no choice, which is also what a cancelled search leaves here.
    int codice = 0;
    {
        TRClienti ricerca(owner);
        ricerca.Archivio = QStringLiteral("Personale");
        if (ui::ShowModal(&ricerca) == QDialog::Accepted) codice = ricerca.CodCliScelto;
    }
    if (codice == 0) return false;
    ModificaRiga(righe);
    righe.FieldByName(QStringLiteral("COD_CLI")).SetAsInteger(codice);
    const QVariant difetti =
        Dati->Personale->Lookup(QStringLiteral("COD_CLI"), codice, QStringLiteral("COD_TAR;COD_REP"));
    // The values come back in the order they were asked for, rate and then department. Without a
    // match the row keeps the ones it had.
    if (difetti.isValid() && !difetti.isNull()) {
        righe.FieldByName(QStringLiteral("COD_TAR")).SetValue(difetti.toList().value(0));
        righe.FieldByName(QStringLiteral("COD_REP")).SetValue(difetti.toList().value(1));
    }
    return true;
}

bool ScegliTariffaInRiga(QWidget *owner, db::Table &righe)
{
    const QString codice = ScegliTariffa(owner, righe.FieldByName(QStringLiteral("COD_TAR")).AsString());
    if (codice.isEmpty()) return false;
    ModificaRiga(righe);
    righe.FieldByName(QStringLiteral("COD_TAR")).SetAsString(codice);
    return true;
}

} // namespace service
