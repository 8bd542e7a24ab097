#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Trasferimento codice prodotto": moves a code row of an article to another article, or merges
// it into a code row of that article. The article form sets CodArt and CodAlt and the two
// header labels, then shows it modally.
class TFTrasferisci : public QDialog {
    Q_OBJECT
public:
    explicit TFTrasferisci(QWidget *owner);
    ~TFTrasferisci() override;

    int CodArt = 0;
    int CodAlt = 0;
    int CodArtNuovo = 0; // the target chosen through "Rubrica"; 0 = none
    int CodAltNuovo = 0;

    QLabel *LabelCodice = nullptr;
    QLabel *LabelDescrizione = nullptr;
    QLineEdit *EditNuova = nullptr;    // "Nuova Anagrafica", read-only
    QCheckBox *CheckUnifica = nullptr; // "Unifica codici prodotto"
    QPushButton *BitBtnRubrica = nullptr;
    QPushButton *BitBtnConferma = nullptr;
    QPushButton *BitBtnAnnulla = nullptr;

    void RubricaClick(); // "Rubrica" and "Ricerca" (F5)
    // Sets the target as the picker would (the description is read from the articles).
    void ImpostaDestinazione(int codArt, int codAlt);
    void ConfermaClick(); // "&Conferma"
};
