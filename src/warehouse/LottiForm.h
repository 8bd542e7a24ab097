#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QPushButton;

namespace db {
class Query;
class Table;
} // namespace db
namespace ui {
class DBCodeField;
class DBComboBox;
class DBEdit;
class DBLookupCombo;
class DBNavigator;
} // namespace ui

// "Gestione Lotti": the batch register LOTTI, one batch per article and number, with the label
// of its packaging unit and the movements that carried it. The window keeps one transaction on
// the main connection for its life: "&Registra" commits it, "&Annulla" rolls it back and starts
// again, "&Esci" and the close box roll it back, a deleted batch is committed at once. Callers
// set CodArt and LottoRichiesto before showing it (modeless; it frees itself when closed).
class TFLotti : public QWidget {
    Q_OBJECT
public:
    explicit TFLotti(QWidget *owner);
    ~TFLotti() override;

    int CodArt = 0;
    QString LottoRichiesto;

    db::Table *Table2 = nullptr; // LOTTI, with the calculated QUANTITA, DESCRIZIONE, SCIENTIFICA,
                                 // DETTAGLI, EAN128, CODE128
    db::Query *Ean = nullptr;    // the article's EAN codes

    ui::DBCodeField *DBLookupComboBox1 = nullptr; // "Provenienza"
    ui::DBEdit *DataVar = nullptr;                // "Ult. Aggiorn."
    ui::DBEdit *Prodotto = nullptr;
    ui::DBEdit *Scientifica = nullptr;
    ui::DBComboBox *Zona = nullptr;
    ui::DBEdit *Produzione = nullptr; // "Data Prod."
    ui::DBEdit *Scadenza = nullptr;
    ui::DBLookupCombo *CodiceEan = nullptr;
    ui::DBEdit *Colli = nullptr;
    ui::DBEdit *Imballo = nullptr;
    ui::DBEdit *Quantita = nullptr;
    ui::DBEdit *Ean128 = nullptr;
    ui::DBEdit *NumeroLotto = nullptr;
    ui::DBComboBox *TipoProdotto = nullptr;
    ui::DBComboBox *Trattamento = nullptr;
    ui::DBNavigator *DBNavigator1 = nullptr;
    QPushButton *Registra = nullptr;
    QPushButton *Annulla = nullptr;
    QPushButton *Esci = nullptr;
    QPushButton *Stampa = nullptr;
    QPushButton *Anteprima = nullptr;
    QPushButton *Trova = nullptr;
    QAction *Nuovo1 = nullptr;
    QAction *TrovaArticolo1 = nullptr;
    QAction *TrovaLotto1 = nullptr; // no action
    QAction *AnagraficaArticolo1 = nullptr;
    QAction *AnagraficaFornitore1 = nullptr;
    QAction *Tracciabilita1 = nullptr;

    void RegistraClick();
    void AnnullaClick();
    void EsciClick();
    void NuovoClick();
    void TrovaArticoloClick();
    void TrovaClick();
    void TracciabilitaClick();
    void AnagraficaArticoloClick();
    void AnagraficaFornitoreClick();
    // The label of the current batch: printed (or written as a picture when the settings say so),
    // or previewed.
    void StampaClick(bool anteprima);

    // Focuses "Provenienza", as the openers from other windows do.
    void FocusProvenienza();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildUi();
    void ApriTabelle();
    void RiapriEan();
    void Ricomincia(); // rolls back, reads the batches again and starts a new transaction
    void CalcolaRiga();
    bool Modifica() const;
    QStringList m_zone; // the zones of the list (ZonaCatt)
    bool m_shown = false;
    bool m_chiuso = false;
};

namespace warehouse {
// The batch window owned by `owner` on the batch `lotto` of article `codArt`, shown modeless with
// the focus on its provenance.
TFLotti *ApriLotto(QWidget *owner, int codArt, const QString &lotto);
} // namespace warehouse
