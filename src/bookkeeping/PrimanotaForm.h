#pragma once

#include "bookkeeping/Primanota.h"

#include <QWidget>

class QComboBox;
class QFormLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class TRSot;
namespace ui {
class DBCheckBox;
class DBCodeField;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBMemo;
class DBText;
} // namespace ui
namespace bookkeeping {
struct PianoPagamento;
} // namespace bookkeeping

// "Movimenti Primanota": the editor of one journal registration at a time, modeless and on top.
// What it computes and stores lives in bookkeeping::Primanota (Movimento); the window binds its
// work tables and turns its failures into messages.
class TFPrimanota : public QWidget {
    Q_OBJECT
public:
    explicit TFPrimanota(QWidget *owner);
    ~TFPrimanota() override;

    bookkeeping::Primanota *Movimento = nullptr;
    // Set by the due-date, carrier and ledger windows that hand over a ready payment: the window
    // closes once that payment has been registered.
    bool ChiudiDopoRegistrazione = false;

    // Loads Movimento->MovimentoCorrente; a failure is reported and closes the window.
    void RiprendiMovimento();
    void CalcolaSaldo();
    // "&Registra": true when the registration was stored.
    bool Button1Click();
    void Button2Click(); // "&Annulla"
    void Naviga(bookkeeping::Primanota::Verso verso);
    void Elimina();
    // The sign column's ellipsis: by kind, the document page or the settlement of due dates.
    void SegnoEllipsis();
    // A line being edited that has its ledger is posted, and the balance computed again.
    void PostaRiga();
    void SaldaScadenze();
    void ContoEllipsis();
    // A due date's "Partita": its bank sub-account, picked under the current-account ledger.
    void PartitaEllipsis();
    // The document page: "Rubrica" (the subject's form) and "&Dettagli ..." (the document or the
    // service card of the line).
    void RubricaClick();
    void DettagliClick();
    // The commissions page: the agent's commissions enquiry, and the agent picked by name.
    void ProvvigioniClick();
    void AgenteEllipsis();
    void ApplicaLayout();
    // A document form opened from the journal ("&Dettagli ...") has closed, perhaps after
    // registering the document again: the registration shown is read anew, as the navigator's
    // refresh does (a pending line is asked about first).
    Q_INVOKABLE void DocumentoChiuso(int codiceArticolo);

    // Header.
    ui::DBEdit *DataReg = nullptr;
    ui::DBComboBox *TipoReg = nullptr;
    ui::DBLookupCombo *Divisa = nullptr;
    ui::DBEdit *DataRif = nullptr;
    ui::DBLookupCombo *CentroCosto = nullptr;
    ui::DBEdit *DataTx = nullptr;
    ui::DBText *Protocollo = nullptr;
    QLabel *Saldo = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabMovimenti = nullptr;
    QWidget *TabDocumento = nullptr;
    QWidget *TabProvvigioni = nullptr;
    QWidget *TabScadenze = nullptr;
    // Pages.
    ui::DBGrid *DBGrid1 = nullptr; // lines
    ui::DBGrid *DBGrid2 = nullptr; // commissions
    ui::DBGrid *DBGrid3 = nullptr; // due dates
    ui::DBGrid *DBGrid4 = nullptr; // small due-date grid of a new invoice
    QComboBox *Registro = nullptr;
    ui::DBCodeField *RagioneSociale = nullptr;
    ui::DBCodeField *Agente = nullptr; // "Agente" of the document: its work column Vettore
    QLabel *LabelImponibile = nullptr;
    QLabel *LabelIva = nullptr;
    QLabel *LabelAltri = nullptr;
    QWidget *BaseProvvigionale = nullptr;
    QWidget *Contrassegno = nullptr;
    ui::DBComboBox *TipoDoc = nullptr;
    ui::DBMemo *PostIt = nullptr;
    // Buttons.
    QPushButton *Button1 = nullptr; // "&Registra"
    QPushButton *Button2 = nullptr; // "&Annulla"
    QPushButton *Modelli = nullptr;
    QPushButton *Trova = nullptr;
    QPushButton *Indietro = nullptr;
    QPushButton *Avanti = nullptr;
    QPushButton *Button5 = nullptr; // "&Esci"
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildDocumentPage();
    QLayout *BuildButtons();
    // Asks about unposted edits before leaving the registration; false when the user stays.
    // `scartate` tells that they were discarded.
    bool ConfermaVariazioni(bool *scartate = nullptr);
    // The operator may change or open the line's document: refused (with the message) under
    // BloccoTx, or for a till document on or before the closing date under BloccoChiusura.
    bool DocumentoAutorizzato();
    void MostraErrore(const bookkeeping::PrimanotaError &error);
    // After a refused "&Registra": the journal in front with the keyboard, on the "Conto" of the
    // line refused (or the current one), or on the "Agente" of a commission that was refused.
    void TornaAlRifiuto();
    void AggiornaDidascalie();
    void CambiaPagina(int step);
    void TogglePostIt();

    TRSot *m_ricerca = nullptr;
    QFormLayout *m_contabili = nullptr; // " Dati Contabili " of the document page
    bool m_caricato = false;
    bool m_pulsanteSegno = false; // the sign column shows its button
    bool m_pulsanteAgente = true; // the commissions' "Agente" shows its button
};

namespace bookkeeping {
// A new journal window owned by `owner`, filled with `piano` as a ready payment or collection;
// it closes after its registration.
TFPrimanota *ApriPagamento(QWidget *owner, const PianoPagamento &piano);
// A new journal window owned by `owner` on the registration `generale`.
TFPrimanota *ApriRegistrazione(QWidget *owner, int generale);
} // namespace bookkeeping
