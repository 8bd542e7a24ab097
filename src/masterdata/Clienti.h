#pragma once

#include "masterdata/Soggetto.h"

class QLabel;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DBMemo;
}

// "Anagrafica Clienti": the customer registry CLIENTI with each customer's delivery addresses
// (DESTINAZIONI) and, per address, the suppliers' codes (TFCoditte). Callers set CodCliIniziale
// and show it modeless; "&Esci" hands the customer shown back to the document form, the
// order-request form or the name search that owns it.
class TFClienti : public masterdata::TFSoggetto {
    Q_OBJECT
public:
    explicit TFClienti(QWidget *owner);
    ~TFClienti() override;

    db::Table *Clienti = nullptr;
    db::Table *Destinazioni = nullptr;
    db::Query *Query4 = nullptr; // schools

    ui::DBEdit *DBEdit1 = nullptr; // "Codice" Id_Cli
    ui::DBEdit *DBEdit2 = nullptr; // "Nominativo", the focus field
    ui::DBEdit *Citta = nullptr;   // "Città"
    ui::DBEdit *Cap = nullptr;
    ui::DBEdit *Prov = nullptr;
    ui::DBEdit *PartitaIva = nullptr;
    ui::DBLookupCombo *Categoria = nullptr;
    ui::DBLookupCombo *Agente = nullptr;
    ui::DBLookupCombo *Pagamento = nullptr;
    ui::DBLookupCombo *Magazzino = nullptr;
    ui::DBLookupCombo *Circolarita = nullptr;
    ui::DBLookupCombo *Vettore = nullptr;
    ui::DBLookupCombo *Divisa = nullptr;
    ui::DBLookupCombo *AliquotaIva = nullptr;
    ui::DBLookupCombo *Istituto = nullptr;
    QLabel *IstitutoLabel = nullptr;
    ui::DBEdit *Validita = nullptr; // "Data Validità"
    ui::DBEdit *DataReg = nullptr;  // "Data Reg."
    ui::DBMemo *Informazioni = nullptr;
    QToolButton *Note = nullptr; // the note picture
    QWidget *PaginaInformazioni = nullptr;
    QWidget *PaginaDestinazioni = nullptr;
    ui::DBGrid *DBGrid2 = nullptr; // the delivery addresses
    QPushButton *Salva = nullptr;
    QPushButton *Importa = nullptr; // "I&mporta"
    QAction *EliminaDestinazione = nullptr;
    QAction *CodiciFornitori = nullptr;

    void SalvaClick();
    void ImportaClick();
    void CodiciFornitoriClick();
    void EliminaDestinazioneClick();
    void NoteClick();

protected:
    QString DomandaDuplicato() const override;
    void PostPending() override;
    void RecordChanged() override;

private:
    void BuildUi();
};

extern TFClienti *FClienti;
