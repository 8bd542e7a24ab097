#pragma once

#include "platform/core/Money.h"

#include <QWidget>

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TFPrimanota;
namespace bookkeeping {
class Partitario;
struct CriteriPartitario;
} // namespace bookkeeping
namespace db {
class Query;
}
namespace printing {
class CodeBox;
class LookupBox;
} // namespace printing
namespace ui {
class DBCodeField;
class DBGrid;
} // namespace ui

// "Partitari": the journal lines of one account in a period with the balances before and at the
// end of it, switching to the account's open due dates; from it the registrations, the due-date
// search and the group's statistics open, and reports 25 and 42 print. Modeless, on top, owned
// by its opener.
class TFPartitari : public QWidget {
    Q_OBJECT
public:
    explicit TFPartitari(QWidget *owner);
    ~TFPartitari() override;

    // Opens the window on an account, ready for "&Trova" (the journal's lines).
    static TFPartitari *ApriPerConto(QWidget *owner, int codMas, int codSub);
    // The same for a partner of "Clienti" or "Fornitori": the first group of that source.
    static TFPartitari *ApriPerSoggetto(QWidget *owner, const QString &fonte, int codice);

    // The sub-account list follows the chosen group's source; nothing is loaded.
    void Aggiorna();
    // "&Trova": the lines of the period and the two balances. Failures are shown; the view stays
    // empty.
    void EseguiQuery();
    void CalcScad();
    void CalcDisp();
    // "S&ospesi" / "P&artitario": switches between the lines and the open due dates.
    void Sospesi();
    // "&Dettagli": the registration of the current row in the journal window.
    void Dettagli();
    // "S&cadenze": the due-date search on the same account.
    void Scadenze();
    void PostIt();
    void Stampa();
    // "&Info": the group's statistics.
    void Info();
    void Avanzate();
    // Entering a selection field: both views closed, balances back to "0,00 A".
    void ChiudiViste();
    // The journal window opened from here was closed: the focus goes back on "Partita".
    void RitornoDalGiornale();
    // "N°.Reg. " + the registration number of the current line's document.
    QString TestoNumReg();

    bool VistaSospesi() const;
    Money SaldoInizioPeriodo() const;
    Money SaldoFinePeriodo() const;
    // The window's selection read from its fields; a date that does not read throws.
    bookkeeping::CriteriPartitario Criteri() const;

    db::Query *Query1 = nullptr; // the lines
    db::Query *Query2 = nullptr; // the open due dates
    db::Query *Sottoconti = nullptr;
    std::unique_ptr<bookkeeping::Partitario> Conto;

    printing::CodeBox *DBLookupComboBox3 = nullptr;   // "Conto": the group
    ui::DBCodeField *DBLookupComboBox1 = nullptr;     // "Partita": the sub-account
    QLineEdit *MaskEdit1 = nullptr;                   // "Dal"
    QLineEdit *MaskEdit2 = nullptr;                   // "al"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Divisa"
    printing::LookupBox *DBLookupComboBox4 = nullptr; // "Centro di Costo"
    ui::DBGrid *DBGrid1 = nullptr;                    // the lines
    ui::DBGrid *DBGrid2 = nullptr;                    // the due dates
    QWidget *Panel3 = nullptr;                        // the advanced panel
    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label5 = nullptr;  // opening balance, or the due dates' difference
    QLabel *Label6 = nullptr;  // closing balance, or the balance once they are settled
    QLabel *Label10 = nullptr; // closing balance
    QLabel *Label7 = nullptr;  // "Post-it®"
    QPlainTextEdit *DBMemo1 = nullptr;
    QPushButton *Trova = nullptr;
    QPushButton *ButtonStampa = nullptr;
    QPushButton *ButtonAvanzate = nullptr;
    QPushButton *ButtonInfo = nullptr;
    QPushButton *Esci = nullptr;
    QPushButton *ButtonScadenze = nullptr;
    QPushButton *ButtonDettagli = nullptr;
    QPushButton *ButtonSospesi = nullptr;
    QPushButton *ButtonPostIt = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *NumReg1 = nullptr;

    TFPrimanota *FPrimanota = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void MostraSaldo(QLabel *label, Money valore);
    void MostraRighe(bool righe);

    bool m_mostrato = false;
};

// The open ledger window that reports 25 and 42 and the statistics print (the last one created).
extern TFPartitari *FPartitari;
