#pragma once

#include "app/SubjectReceiver.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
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

namespace orders {

// What an opener of the request form knows of the article it signals.
struct RichiestaLista {
    bool ordine = true;          // a supplier order; false: a customer commitment
    int codArt = 0;              // ARTICOLI.Cod_Art
    int codAlt = 0;              // the LISTFOR row the request is for
    QString codice;              // the article's code, as the opener shows it
    QString descrizione;         // the article's description
    int soggetto = 0;            // the preset supplier or customer; 0: none
    double quantitaProposta = 0; // an order's proposed quantity; 0 proposes 1
    QString prezzo;              // a preset price text; empty: "0,00"
    // The document's "Prezzi iva compresa", for the orders-in-progress window; empty: the
    // workstation's own settings.
    std::optional<bool> ivaCompresa;
};

// "Segnalazione articoli da ordinare": records one article on a supplier order or a customer
// commitment, as a new provisional document or added to an open one of the subject, with an
// optional deposit. Modal, on top, at the right edge of the screen. The opener sets the inputs
// (or lets PreparaLista do it), shows it and frees it.
class TFLista : public QDialog, public app::SubjectReceiver {
    Q_OBJECT
public:
    explicit TFLista(QWidget *owner);
    ~TFLista() override;

    // Inputs.
    int CodAlt = 0;
    QString DescrizioneArticolo;
    double QuantitaProposta = 1;
    bool Ordine() const;

    // Query1: the open documents of the chosen subject; Query2 (parameters Tipo, Prodotto): the
    // documents of the request's kind that hold the article; Query3 (Prodotto): any order or
    // commitment that holds it. Openers replace the FROM line (second) of Query1 and Query2.
    db::Query *Query1 = nullptr;
    db::Query *Query2 = nullptr;
    db::Query *Query3 = nullptr;

    printing::LookupBox *DBLookupComboBox1 = nullptr; // the subject
    QPushButton *BitBtn1 = nullptr;                   // "Rubrica"
    ui::DBGrid *DBGrid1 = nullptr;                    // the open documents
    QRadioButton *RadioButton1 = nullptr;             // "&Crea nuovo ordine"
    QRadioButton *RadioButton2 = nullptr;             // "&Aggiungi ad ordine esistente"
    QLineEdit *Edit5 = nullptr;                       // "Giacenza"
    QLineEdit *Edit2 = nullptr;                       // "Quantità"
    QLineEdit *MaskEdit2 = nullptr;                   // "Prezzo"
    QLineEdit *Edit3 = nullptr;                       // "Omaggio"
    QLineEdit *Edit1 = nullptr;                       // "Annotazioni"
    QLineEdit *MaskEdit1 = nullptr;                   // "Acconto"
    QLineEdit *Edit4 = nullptr;                       // "Modifica quantità sottoscorta"
    QPushButton *Button1 = nullptr;                   // "&Segnala"
    QPushButton *Button2 = nullptr;                   // "&Esci"
    QAction *ListinoVendita1 = nullptr;               // F2
    QAction *OrdiniInCorso1 = nullptr;                // F8
    QAction *Anagrafica1 = nullptr;                   // F5

    // The subject combo was chosen (also called by the customer form).
    void DBLookupComboBox1Click();
    // Refills the open documents of the chosen subject and proposes "new" or "add".
    void EseguiQuery();
    // "&Segnala": checks the request, posts it, books the deposit, closes. A failed posting keeps
    // the form open with what was typed.
    void Button1Click();
    // The deposit typed in "Acconto" booked on the document, with its receipts; failures are
    // reported by the booking itself.
    void RegistraAcconto(int serieprima);
    void ListinoVendita1Click();
    void OrdiniInCorso1Click();
    void Anagrafica1Click();

    void RiceviSoggetto(const QString &archivio, int codCli) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void FormShow();
    void Proponi(bool ultimaRiga);
    void Formatta(QLineEdit *campo, const QString &formato);

    bool m_mostrato = false;
    int m_codArt = 0;
    QString m_idFor;
    double m_scortaMin = 0;
    double m_giacenza = 0;
    QString m_formatoPrezzo;
};

// A request form for the article, owned by `owner`: its subject list, its queries' FROM lines
// and parameters set for the kind, Query2 and Query3 open, the subject and quantity preset.
TFLista *PreparaLista(QWidget *owner, const RichiestaLista &richiesta);

// Shows the request form for the article at once, modally, with no warning first (the purchase
// guide, whose opener already showed the orders in progress); frees it.
void ApriLista(QWidget *owner, const RichiestaLista &richiesta);

// How "Segnala..." warns that the article already sits in an order or commitment: the orders in
// progress (article form, explorer, document form) or the question "Articolo già presente in
// ..." (supplier price list).
enum class AvvisoLista { Situazione, Domanda };

// The gate in front of the request form: the orders-in-progress window, answering whether the
// request goes on. While it is empty the question "Articolo già presente in ..." stands in.
struct VarcoLista {
    static inline std::function<bool(QWidget *owner, TFLista &lista, const RichiestaLista &richiesta)>
        Situazione;
};

// "Segnala..." > "Ordini" / "Impegnativi": prepares the request form, shows the warning the
// opener asks for when the article already sits in a document, then the form, modally; frees it.
void Segnala(QWidget *owner, const RichiestaLista &richiesta, AvvisoLista avviso = AvvisoLista::Situazione);

} // namespace orders
