/*
 * Lets the user choose a target article and code row, then transfers the source code to it or
 * merges the two. The source, CodArt and CodAlt, is set from outside before the form is shown.
 * RubricaClick runs the picker and passes its choice to ImpostaDestinazione, which stores the
 * target and shows its description. ConfermaClick works only with a complete target and hands all
 * four codes to TrasferisciCodice, together with the merge choice.
 */
#include "masterdata/Trasferisci.h"

#include "app/Dati.h"
#include "masterdata/ArticoliAzioni.h"
#include "masterdata/RArticoli.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFTrasferisci::TFTrasferisci(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FTrasferisci"));
    setWindowTitle(QStringLiteral("Trasferimento codice prodotto"));
    auto *layout = new QVBoxLayout(this);
    LabelCodice = new QLabel(this);
    LabelDescrizione = new QLabel(this);
    layout->addWidget(LabelCodice);
    layout->addWidget(LabelDescrizione);
    auto *form = new QFormLayout;
    EditNuova = new QLineEdit(this);
    EditNuova->setReadOnly(true);
    BitBtnRubrica = new QPushButton(QStringLiteral("Rubrica"), this);
    auto *riga = new QHBoxLayout;
    riga->addWidget(EditNuova, 1);
    riga->addWidget(BitBtnRubrica);
    form->addRow(QStringLiteral("Nuova Anagrafica"), riga);
    layout->addLayout(form);
    CheckUnifica = new QCheckBox(QStringLiteral("Unifica codici prodotto"), this);
    layout->addWidget(CheckUnifica);
    BitBtnConferma = new QPushButton(QStringLiteral("&Conferma"), this);
    BitBtnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    layout->addLayout(ui::ButtonRow({BitBtnConferma, BitBtnAnnulla}));
    connect(BitBtnRubrica, &QPushButton::clicked, this, &TFTrasferisci::RubricaClick);
    connect(BitBtnConferma, &QPushButton::clicked, this, &TFTrasferisci::ConfermaClick);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    ui::SetCancelButton(this, BitBtnAnnulla);
    auto *ricerca = new QAction(QStringLiteral("Ricerca"), this);
    ricerca->setShortcut(QKeySequence(Qt::Key_F5));
    connect(ricerca, &QAction::triggered, this, &TFTrasferisci::RubricaClick);
    addAction(ricerca);
}

TFTrasferisci::~TFTrasferisci() = default;

void TFTrasferisci::RubricaClick()
{
    // The former target is dropped before the picker opens, so a picker that returns article 0
    // leaves the form with no target rather than the old one.
    ImpostaDestinazione(0, 0);
    int codArt = 0, codAlt = 0;
    {
        // The picker lives only in this block: its two codes are copied out before it is
        // destroyed, and the target is set afterwards.
        TRArticoli picker(this);
        ui::ShowModal(&picker);
        codArt = picker.CodArtScelto();
        codAlt = picker.CodAltScelto();
    }
    ImpostaDestinazione(codArt, codAlt);
}

void TFTrasferisci::ImpostaDestinazione(int codArt, int codAlt)
{
    CodArtNuovo = codArt;
    CodAltNuovo = codAlt;
    EditNuova->clear();
    if (codArt == 0) return;
    QVariant descrizione;
    ui::Guarded([&] {
        descrizione = Dati->Database2->SelectValue(
            QStringLiteral("SELECT DESCRIZ FROM ARTICOLI WHERE COD_ART = ?"), {codArt});
    });
    // The variant stays invalid when the read throws before assigning it. The article is then
    // reset to 0, which makes ConfermaClick refuse the target even though CodAltNuovo keeps its
    // value.
    if (descrizione.isValid())
        EditNuova->setText(descrizione.toString());
    else
        CodArtNuovo = 0;
}

void TFTrasferisci::ConfermaClick()
{
    // Both halves of the target are needed: article 120 with code row 0 does nothing, and the form
    // stays open without a message.
    if (CodArtNuovo == 0 || CodAltNuovo == 0) return;
    // Any answer but Yes returns to the form with the chosen target kept.
    if (ui::MessageDlg(masterdata::kConfermaTrasferimento, ui::DialogType::Confirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    {
        ui::BusyCursor busy;
        ui::Guarded([this] {
            masterdata::TrasferisciCodice(CodArt, CodAlt, CodArtNuovo, CodAltNuovo,
                                          CheckUnifica->isChecked());
        });
    }
    accept();
}
