#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFDocumenti;

namespace db {
class Table;
} // namespace db
namespace documents {
struct ConsegnaCarrello;
} // namespace documents
namespace ui {
class DBGrid;
} // namespace ui

namespace orders {

// The cart: the open lines a subject has on order (local Carrello). Owned by the document form
// it delivers chosen lines into it ("&Consegna"); owned by a partner form it only shows them.
class TFCarrello : public QDialog {
    Q_OBJECT
public:
    // `documento`: the document form that receives deliveries; null for a partner form's view.
    TFCarrello(QWidget *owner, TFDocumenti *documento);

    QString NomeSoggetto;
    QString SegnoSoggetto;
    int CodMas = 0;
    double CreditoSoggetto = 0;
    // The subject kind and code of the cart's query (Sogg, Nome).
    QString Sogg;
    int Nome = 0;

    db::Table *Table1 = nullptr; // the local Carrello
    ui::DBGrid *DBGrid1 = nullptr;
    QCheckBox *VisualizzaGiacenza = nullptr, *RicalcolaCondizioni = nullptr;
    QLineEdit *EditCodice = nullptr, *EditDescrizione = nullptr, *EditNumero = nullptr;
    QLabel *Progresso = nullptr, *ProgressoCodice = nullptr;
    QPushButton *Consegna = nullptr, *Stampa = nullptr, *Esci = nullptr;
    QAction *Taglia1 = nullptr, *Eliminato1 = nullptr, *Catalogo1 = nullptr, *Ordine1 = nullptr,
            *Storia1 = nullptr, *Anagrafica1 = nullptr;

    // Opens the cart table and sets what the first row's model asks for.
    void Mostra();
    void ConsegnaClick();
    void EliminatoClick();
    void CatalogoClick();
    void OrdineClick();
    void StoriaClick();
    void StampaClick();
    // A title click: orders the rows by that column when an index allows it.
    void OrdinaPer(int colonna);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildUi();
    void BuildMenu();
    void Calcola();
    void AggiornaVoci();
    void Colonne();
    void Riapri();

    TFDocumenti *m_documento = nullptr;
    QString m_colonnaCodice = QStringLiteral("Id_Art");
    QStringList m_campi; // the grid's fields, by column
};

// The open cart, which report 73 prints: its table, caption and subject's credit; null when
// no cart is open.
db::Table *CarrelloAperto(QString *didascalia = nullptr, double *crediti = nullptr);

// The document form's "&Ordini": fills the cart and shows it, delivering into the document.
void ApriCarrelloDocumento(TFDocumenti &documento, const documents::ConsegnaCarrello &carrello);
// A partner form's "&Ordini"/"&Impegnativi": the same cart as a view.
void ApriCarrelloSoggetto(QWidget *owner, const QString &fonte, int codice);

} // namespace orders
