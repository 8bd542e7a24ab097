#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace bookkeeping {
class RicercaProvvigioni;
}
namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Ricerca Provvigioni": the commissions of one agent in a period, as sold, matured or
// suspended, with their totals; modeless and on top. What it lists and sums lives in
// bookkeeping::RicercaProvvigioni; the commissions report reads this window while it is open.
class TRProvvigioni : public QWidget {
    Q_OBJECT
public:
    explicit TRProvvigioni(QWidget *owner);
    ~TRProvvigioni() override;

    bookkeeping::RicercaProvvigioni *Ricerca = nullptr;
    db::Query *Query1 = nullptr;

    // Top strip.
    QComboBox *DBLookupComboBox1 = nullptr; // agent
    QLineEdit *MaskEdit1 = nullptr;         // "Dalla data"
    QLineEdit *MaskEdit2 = nullptr;         // "Alla data"
    QComboBox *DBLookupComboBox2 = nullptr; // currency
    QRadioButton *RadioButton1 = nullptr;   // "Venduto"
    QRadioButton *RadioButton2 = nullptr;   // "Maturato"
    QRadioButton *RadioButton3 = nullptr;   // "Sospeso"
    QCheckBox *CheckBox1 = nullptr;         // "Non Contabili"
    ui::DBGrid *DBGrid1 = nullptr;
    // Totals.
    QLabel *Label7 = nullptr; // commissions + extra
    QLabel *Label8 = nullptr; // "% Media"
    QLabel *Label5 = nullptr; // base
    QLabel *Label1 = nullptr; // commissions
    QLabel *Label6 = nullptr; // extra
    QWidget *Avanzate = nullptr;
    QPushButton *Trova = nullptr;
    QPushButton *Stampa = nullptr;
    QPushButton *BottoneAvanzate = nullptr;
    QPushButton *Dettagli = nullptr;
    QPushButton *Esci = nullptr;

    // Selects an agent by Cod_Cli.
    void ImpostaAgente(int agente);
    // "&Trova": a date that does not convert is reported and leaves the list closed.
    void EseguiQuery();
    void CalcScad();
    // The mode's caption: "Venduto", "Maturato" or "Sospeso".
    QString Modalita() const;
    QString NomeAgente() const;
    QString DescrizioneDivisa() const;
    void ApriDettagli();
    void StampaProvvigioni();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void ChiudiLista();
    void CambiaModo();
    void CambiaDivisa();
};

// The open commissions window, read by its reports.
extern TRProvvigioni *RProvvigioni;
