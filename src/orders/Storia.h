#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class TDati;

namespace db {
class Query;
} // namespace db

namespace orders {

// "Storia articolo ordinato": a text box that its opener fills (the plain memo, or the formatted
// area in its place) and shows modally. "&Riproponi" re-dates the order SerieprimaOrdine.
class TFStoria : public QDialog {
    Q_OBJECT
public:
    explicit TFStoria(QWidget *owner);

    // The order that "&Riproponi" re-dates; 0 keeps the button disabled.
    int SerieprimaOrdine = 0;
    // The supplier orders that hold the article `Prodotto`, with their state.
    db::Query *Query2 = nullptr;

    QPlainTextEdit *Memo1 = nullptr;
    QTextEdit *RMemo1 = nullptr;    // the formatted area, hidden until asked for
    QPushButton *Button1 = nullptr; // "&Chiudi"
    QPushButton *Button2 = nullptr; // "&Riproponi"

    // Shows the formatted area instead of the plain memo.
    void MostraFormattato();
    void RiproponiClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
};

// The history window with these lines in its plain memo, modal; "&Riproponi" re-dates the order
// `serieprimaOrdine` (0: none). What the openers of the other order windows call.
void MostraStoria(QWidget *owner, const QStringList &righe, int serieprimaOrdine);

// The state word of an order in the history texts, or "NON DISPONIBILE" for a line that is not.
QString StatoOrdineStoria(const QString &inoltrato, const QString &disponibile = QString());

// The line of the document search whose history is asked for.
struct RigaStoria {
    QString codice, descrizione, note;
    double quantita = 0, evaso = 0, giacenza = 0;
    int rifDoc = 0;           // the delivering document
    int riferimentoBolle = 0; // the document's FATTURE.RiferimentoBolle
    QList<int> altriRifDoc;   // the RifDoc of the document's lines, in line order
    QString stato;            // the document's Inoltrato
    QString disponibile;      // the line's Disponibile
    bool impegnativo = false; // a commitment: the line's availability and the orders in progress
    int codArt = 0;
};
// The history text of "Storia Ordine..." for the line.
QStringList TestoStoria(TDati &dati, const RigaStoria &riga);

// "Ordini in Corso" of the article picker: the article's description and its supplier orders.
void MostraOrdiniInCorso(QWidget *owner, int codArt, const QString &descrizione);

// "Informazioni Interne" of the article picker, in the formatted area: an article (`codArt` above
// 0, `codice` its Id_Art) or a catalogue product (`codice` its code, `fornitore` the supplier's
// name), with the article's sale prices when it has been imported.
void MostraInformazioniInterne(QWidget *owner, int codArt, const QString &codice, const QString &descrizione,
                               const QString &fornitore);

// One line per sale price row of the article, as the information box lists them; a locked
// article (Blindato "S") leaves out the rows of a linked code.
QStringList RigheListinoVendita(TDati &dati, int codArt, bool blindato);

// "&Riproponi": the order's date becomes today, in one transaction of the main connection.
// Throws "Record documento non trovato!" (rolled back) when the order is gone.
void RidataOrdine(TDati &dati, int serieprima, const QDate &oggi);

} // namespace orders
