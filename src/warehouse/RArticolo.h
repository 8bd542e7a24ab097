#pragma once

#include "warehouse/Redditivita.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Redditività Articolo": the stock account in quantities and values of one article in a year and
// the year before, the indices of both years with their change, and the sales by causale. The
// caller sets CodArt and the caption of Label28 and shows it modally; it computes on show with
// the current year and again whenever the year changes.
class TReddArt : public QDialog {
    Q_OBJECT
public:
    explicit TReddArt(QWidget *owner);
    ~TReddArt() override;

    void Calcola(int anno);
    void DettaglioClick(); // "Dettaglio Vendite"
    void QuadroClick();    // "Quadro Generale"

    int CodArt = 0;
    const warehouse::Redditivita &Risultato() const { return m_risultato; }
    // The text of an index cell: row 0..5 as the panel lists them, column 0 P, 1 Y, 2 "+/- %".
    QString Indice(int riga, int colonna) const;

    QSpinBox *SpinEdit1 = nullptr; // "Riferimento"
    QLabel *Label28 = nullptr;     // beside "Prodotto"
    db::Query *Query1 = nullptr;   // the accounts of P
    db::Query *Query2 = nullptr;   // the accounts of Y
    db::Query *Query6 = nullptr;   // sales by causale of P
    db::Query *Query7 = nullptr;   // sales by causale of Y
    ui::DBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr, *DBGrid3 = nullptr, *DBGrid4 = nullptr;
    QStackedWidget *Pannelli = nullptr; // the indices, or the sales by causale
    QPushButton *Dettaglio = nullptr;
    QPushButton *Quadro = nullptr;
    QPushButton *Uscita = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void DeclareFields(db::Query *query);
    void DeclareCausali(db::Query *query, bool anno);
    void MostraIndici();

    warehouse::Redditivita m_risultato;
    QList<QList<QLabel *>> m_indici; // [row][P, Y, +/- %]
    QList<QLabel *> m_anni;          // the captions of the year columns
    bool m_mostrata = false;
};
