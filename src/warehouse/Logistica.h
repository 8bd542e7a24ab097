#pragma once

#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Informazioni Unità Logistiche": a pallet found again from its typed or scanned SSCC, with its
// document, holder, destination and contents (batch, expiry, zone); prints its pallet report (76),
// opens its document or a content row's batch. Modeless; frees itself when closed.
class TFLogistica : public QWidget {
    Q_OBJECT
public:
    explicit TFLogistica(QWidget *owner);
    ~TFLogistica() override;

    QLineEdit *Edit1 = nullptr; // "Codice Ean"
    QPushButton *Trova = nullptr;
    QLineEdit *NrId = nullptr; // "Nr. Id."
    QLineEdit *TipoDocumento = nullptr;
    QLineEdit *Numero = nullptr;
    QLineEdit *Data = nullptr;
    QLineEdit *Nominativo = nullptr;
    QLineEdit *Indirizzo = nullptr;
    QLineEdit *Citta = nullptr;
    QLineEdit *DestinazioneMerce = nullptr;
    QLineEdit *DestinazioneIndirizzo = nullptr;
    QLineEdit *DestinazioneCitta = nullptr;
    ui::DBGrid *DBGrid1 = nullptr; // "Contenuto dell'unità logistica"
    QPushButton *Stampa = nullptr;
    QPushButton *Esci = nullptr;
    QAction *Stampa1 = nullptr;
    QAction *DettagliDocumento1 = nullptr;
    QAction *DettagliLotto1 = nullptr;

    db::Query *Query1 = nullptr; // the document
    db::Query *Query2 = nullptr; // the pallet's contents

    void TrovaClick();
    void StampaClick();
    void DettagliDocumento1Click();
    void DettagliLotto1Click();
    // The pallet number found ("Nr. Id." as a number).
    int Pallet() const { return m_pallet; }

private:
    void BuildUi();
    void Svuota();
    void Aggiorna();
    int m_pallet = 0;
};
