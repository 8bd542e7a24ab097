#pragma once

#include "warehouse/InfoArticolo.h"

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class QRadioButton;
namespace db {
class Query;
}
namespace printing {
class LookupBox;
}
namespace ui {
class DBGrid;
}

// "Informazioni su articoli": one article's stock per deposit, its sales per week, month or year,
// its purchase documents and its sale price lists. The caller sets CodArt and the caption and
// shows it modally. From here: the stock detail, the sales chart, the profitability, the
// purchase documents, and the zeroing of a negative stock in one deposit.
class TFInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFInfo(QWidget *owner);
    ~TFInfo() override;

    int CodArt = 0;

    void CambiaPeriodo(warehouse::Periodo periodo);
    void CambiaDeposito();
    void GraficoClick();        // "Visualizza Grafico", double click on the sales
    void AvanzateClick();       // "&Avanzate", Enter on the stock
    void RedditivitaClick();    // "Redditività"
    void AcquistoClick();       // double click on the purchases
    void AzzeraGiacenzaClick(); // "Azzera Giacenza" F10

    warehouse::Periodo PeriodoScelto() const { return m_periodo; }

    db::Query *Query1 = nullptr; // stock per deposit
    db::Query *Query2 = nullptr; // purchase documents
    db::Query *Query3 = nullptr; // sales per period
    db::Query *Query6 = nullptr; // the first year with sales

    QLabel *LabelCodice = nullptr; // "Codice articolo"
    ui::DBGrid *DBGrid1 = nullptr; // " Giacenze "
    ui::DBGrid *DBGrid2 = nullptr; // " Vendite "
    ui::DBGrid *DBGrid3 = nullptr; // " Acquisti "
    ui::DBGrid *DBGrid4 = nullptr; // " Ricariche "
    QRadioButton *Settimanale = nullptr;
    QRadioButton *Mensile = nullptr;
    QRadioButton *Annuale = nullptr;
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "P.V."
    QPushButton *Esci = nullptr;
    QPushButton *Avanzate = nullptr;
    QPushButton *Redditivita = nullptr;
    QAction *AzzeraGiacenza1 = nullptr;
    QAction *VisualizzaGrafico1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void DeclareFields();
    void FormShow();
    void Riapri(db::Query *query);
    void ColonnaPeriodo();
    void AggiornaAzzera();
    void AggiornaSuggerimento();

    warehouse::Periodo m_periodo = warehouse::Periodo::Settimanale;
    double m_giacenzaCentrale = 0;
    int m_primoAnno = 0;
    int m_nrWeek = 0;
    bool m_mostrata = false;
};
