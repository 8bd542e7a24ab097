#pragma once

#include "platform/core/Money.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFPrimanota;
namespace bookkeeping {
class ElencoScadenze;
}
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

// "Ricerca Scadenze": the open due dates of one account up to a date (with the partner's linked
// account), the five totals of the position, report 27, and the selected due dates handed to a
// new journal window as a ready payment. Modeless, on top, owned by its opener.
class TRScadenze : public QWidget {
    Q_OBJECT
public:
    explicit TRScadenze(QWidget *owner);
    ~TRScadenze() override;

    // Opens the window for an account, as the partner forms and the journal do.
    static TRScadenze *ApriPerConto(QWidget *owner, int codMas, int codSub);
    // The same for a customer or supplier ("Clienti", "Fornitori"): the group of that source.
    static TRScadenze *ApriPerSoggetto(QWidget *owner, const QString &fonte, int codice);

    // The sub-account list follows the chosen ledger group's source.
    void Aggiorna();
    // "&Trova": the search and the totals. Failures are shown; the list stays closed.
    void EseguiQuery();
    void CalcScad();
    // "&Incasso": the selected due dates as a payment in a new journal window.
    void Registra1Click();
    // "&Dettagli": the registration of the current row.
    void Button5Click();
    // A journal window opened from here was closed: the focus goes back on "Partita", which
    // empties the list and its totals; the user searches again.
    void RitornoDalGiornale();
    void Stampa();
    void Avanzate();
    void PostIt();

    bool BilancioAutomatico = true;

    db::Query *Query1 = nullptr;
    db::Query *Sottoconti = nullptr;
    std::unique_ptr<bookkeeping::ElencoScadenze> Elenco;

    printing::CodeBox *DBLookupComboBox3 = nullptr;   // "Conto": the ledger group
    ui::DBCodeField *DBLookupComboBox1 = nullptr;     // sub-account
    printing::LookupBox *DBLookupComboBox2 = nullptr; // currency
    printing::LookupBox *DBLookupComboBox4 = nullptr; // deposit
    QLineEdit *MaskEdit2 = nullptr;                   // "Alla data"
    QCheckBox *CheckBox1 = nullptr;                   // "Includi circolarità"
    QCheckBox *CheckBox2 = nullptr;                   // "Visualizza partite regolate"
    ui::DBGrid *DBGrid1 = nullptr;
    QPlainTextEdit *Memo = nullptr; // Post-it of the current row
    QWidget *Pannello = nullptr;    // side panel
    // The five totals, in the order Scadenze, Circolarità, Sospesi, Netto, Totale a scadere.
    QLabel *Totali[5] = {};
    QLabel *LabelFido = nullptr;
    QLabel *Fido = nullptr;
    QPushButton *Trova = nullptr;
    QPushButton *ButtonStampa = nullptr;
    QPushButton *ButtonAvanzate = nullptr;
    QPushButton *ButtonPostIt = nullptr;
    QPushButton *Dettagli = nullptr;
    QPushButton *Incasso = nullptr;
    QPushButton *Esci = nullptr;

    // The journal window of the last posting (hidden when its prefill failed).
    TFPrimanota *FPrimanota = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void ChiudiElenco();
    void CambiaDivisa();
    QList<int> RigheScelte();
    QString Fonte() const;

    bool m_mostrato = false;
};

// The open "Ricerca Scadenze" that report 27 prints (the last one created).
extern TRScadenze *RScadenze;
