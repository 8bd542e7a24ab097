#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
namespace bookkeeping {
class VerificaPrimanota;
}
namespace ui {
class DBGrid;
}

// "Verifica Movimenti Primanota": the registrations whose lines do not balance; modeless and on
// top. A journal window opened from here refreshes the list when it closes.
class TVerPrima : public QWidget {
    Q_OBJECT
public:
    explicit TVerPrima(QWidget *owner);
    ~TVerPrima() override;

    bookkeeping::VerificaPrimanota *Verifica = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Massima precisione"
    QLabel *Label2 = nullptr;       // the count beside "Movimenti sbilanciati"
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Dettagli = nullptr;
    QPushButton *Esci = nullptr;

    void RefreshQuery();
    // "&Dettagli": the journal on the current registration, owned by this window.
    void ApriDettagli();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
};

extern TVerPrima *VerPrima;
