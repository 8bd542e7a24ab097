#pragma once

#include "bookkeeping/StatVendDati.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class TFPartitari;

// "Statistiche Venduto": the ledger's lines by weekday and by month, with counts, averages and
// shares; report 59. Modal, over the ledger window whose lines it sums.
class TStatVend : public QDialog {
    Q_OBJECT
public:
    explicit TStatVend(TFPartitari &partitari);
    ~TStatVend() override;

    // Sums the ledger's lines into the tables and the workstation's copies.
    void CalcolaTotali();
    // Shows the weekday (0) or month (1) figures.
    void AggiornaValori(int vista);
    void Stampa();

    TFPartitari &Partitari;
    bookkeeping::StatisticheVenduto Valori;

    QLabel *Label1 = nullptr; // the group
    QLabel *Label2 = nullptr; // the sub-account
    QLabel *Etichetta[13] = {};
    QLabel *Importo[13] = {};
    QLabel *Numero[13] = {};
    QLabel *Media[13] = {};
    QLabel *Inc[13] = {};
    QRadioButton *RadioButton1 = nullptr; // "Giornaliero"
    QRadioButton *RadioButton2 = nullptr; // "Mensile"
    QPushButton *ButtonStampa = nullptr;
    QPushButton *Esci = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
};

// The open sales statistics that report 59 prints.
extern TStatVend *StatVend;
