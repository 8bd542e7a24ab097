#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

namespace bookkeeping {
// The totals of the tax lines of a period (document dates Inizio, Fine) per register (the
// document's partner kind) and VAT code, as stored.
QStringList SqlProspetto();
// The documents of one row: Inizio, Fine, CIva, Sogg.
QStringList SqlDocumentiProspetto();
// The stock lines of one row with their amount net of the four discounts: the same parameters.
QStringList SqlMovimentiProspetto();
} // namespace bookkeeping

// "Prospetto Periodico Iva" (modeless): the VAT of a period by register and VAT code, with the
// documents and the stock lines of a row.
class TFProspetto : public QWidget {
    Q_OBJECT
public:
    explicit TFProspetto(QWidget *owner);
    ~TFProspetto() override;

    QLineEdit *MaskEdit1 = nullptr; // start
    QLineEdit *MaskEdit2 = nullptr; // end
    QPushButton *Button2 = nullptr; // "&Trova"
    QPushButton *Button1 = nullptr; // "&Chiudi"
    ui::DBGrid *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *RiepilogoDocumenti1 = nullptr;
    QAction *RiepilogoMovimenti1 = nullptr;

    db::Query *Query1 = nullptr; // the totals
    db::Query *Query2 = nullptr; // the stock lines of a row
    db::Query *Query3 = nullptr; // the documents of a row

    void MaskEdit1Enter(); // either date: the grid empties
    void MaskEdit1Exit();
    void MaskEdit2Exit();
    void Button2Click(); // "&Trova"
    void RiepilogoDocumenti1Click();
    void RiepilogoMovimenti1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    // Opens a row query with the period and the current row's VAT code and register.
    void ApriDettaglio(db::Query &query);
    bool m_shown = false;
};

// "Documenti Periodo": the documents of a row of the summary.
class TFDettDoc : public QDialog {
    Q_OBJECT
public:
    TFDettDoc(db::Query *documenti, QWidget *owner);
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Esci"
};

// "Riepilogo Movimenti Periodo": the stock lines of a row of the summary; "&Stampa" prints them
// (report 161).
class TFDettIva : public QDialog {
    Q_OBJECT
public:
    TFDettIva(db::Query *movimenti, QWidget *owner);
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Esci"
    QPushButton *Button2 = nullptr; // "&Stampa"

    void Button2Click();
};

// The open summary window, the last one created (report 161 prints its stock lines).
extern TFProspetto *FProspetto;
