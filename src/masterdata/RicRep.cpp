/*
 * Lets the user pick a department from a combo box filled from the shared department query. The
 * box is filled once, in the constructor; the preset code is selected when the dialog is shown, so
 * a caller can change it in between. Each choice also moves the shared query to that department,
 * and the buttons leave the result in CodRepScelto.
 */
#include "masterdata/RicRep.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TRicRep::TRicRep(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RicRep"));
    setWindowTitle(QStringLiteral("Ricerca Reparti"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    ComboReparto = new QComboBox(this);
    form->addRow(QStringLiteral("Descrizione Reparto"), ComboReparto);
    layout->addLayout(form);
    BitBtnOk = new QPushButton(QStringLiteral("&OK"), this);
    BitBtnOk->setDefault(true);
    BitBtnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    layout->addLayout(ui::ButtonRow({BitBtnOk, BitBtnAnnulla}));
    connect(BitBtnOk, &QPushButton::clicked, this, &TRicRep::OkClick);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &TRicRep::AnnullaClick);
    ui::SetCancelButton(this, BitBtnAnnulla);

    ui::Guarded([this] {
        db::Query &reparti = *Dati->Reparti;
        TDati::RefreshQuery(&reparti);
        reparti.First();
        // Presets the first department; on an empty list the code stays 0.
        if (!reparti.IsEmpty()) CodRepScelto = reparti.FieldByName(QStringLiteral("COD_REP")).AsInteger();
        const int current = reparti.CurrentRow();
        // Rows are fetched in blocks of 64 as the loop reaches the end of those at hand. With 64
        // fetched of 70, row 64 asks for more; the second test ends the loop when a fetch brings
        // nothing.
        for (int row = 0; row < reparti.FetchedCount() || reparti.CanFetchMore(); ++row) {
            if (row >= reparti.FetchedCount()) reparti.FetchMore(64);
            if (row >= reparti.FetchedCount()) break;
            ComboReparto->addItem(
                reparti.ValueAt(row, reparti.FieldByName(QStringLiteral("DES_REP")).Index()).toString(),
                reparti.ValueAt(row, reparti.FieldByName(QStringLiteral("COD_REP")).Index()));
        }
        // Puts the shared query back on the row it had before the list was read.
        if (current >= 0) reparti.SetCurrentRow(current);
    });
    // Choosing in the list makes that department the shared list's current one.
    connect(ComboReparto, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Connected after the filling, so adding the first item does not move the shared query. An
        // index of -1 means no selection.
        if (index >= 0)
            ui::Guarded(
                [&] { Dati->Reparti->Locate(QStringLiteral("COD_REP"), ComboReparto->itemData(index)); });
    });
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TRicRep::~TRicRep() = default;

void TRicRep::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A code that is not in the list gives -1 and leaves the selection as it was.
    const int index = ComboReparto->findData(CodRepScelto);
    if (index >= 0) ComboReparto->setCurrentIndex(index);
    ComboReparto->setFocus();
}

void TRicRep::OkClick()
{
    // With an empty list there is no current data and the result is 0, the same as no choice.
    CodRepScelto = ComboReparto->currentData().toInt();
    accept();
}

void TRicRep::AnnullaClick()
{
    CodRepScelto = 0;
    reject();
}

namespace masterdata {

// Closing the window without a button does not pass through AnnullaClick and leaves the preset
// code in place, so the dialog's result is tested too.
int ScegliReparto(QWidget *owner)
{
    TRicRep picker(owner);
    // Closed any other way than "&OK" it chose nothing.
    return ui::ShowModal(&picker) == QDialog::Accepted ? picker.CodRepScelto : 0;
}

} // namespace masterdata
