#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class TFPartitari;
namespace bookkeeping {
class Fatturato;
}
namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Statistiche Fatturato": the account's documents of the ledger's period by document kind, with
// taxable amount, count, average and share; report 60. Modal, over the ledger window. A period
// that does not read stops its creation with the platform's message.
class TStatFatt : public QDialog {
    Q_OBJECT
public:
    explicit TStatFatt(TFPartitari &partitari);
    ~TStatFatt() override;

    void Stampa();
    double TotaleImporti() const;

    TFPartitari &Partitari;
    db::Query *Query1 = nullptr;
    std::unique_ptr<bookkeeping::Fatturato> Elenco;

    QLabel *Label1 = nullptr; // the group
    QLabel *Label2 = nullptr; // the sub-account
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *ButtonStampa = nullptr;
    QPushButton *Esci = nullptr;

private:
    void BuildUi();
};

// The open invoicing statistics that report 60 prints.
extern TStatFatt *StatFatt;
