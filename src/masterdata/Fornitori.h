#pragma once

#include "masterdata/Soggetto.h"

class QToolButton;

namespace ui {
class DBComboBox;
class DBMemo;
} // namespace ui

// "Anagrafica Fornitori": the supplier registry FORNITORI with the settings by which orders to
// each supplier are written as files. A supplier needs a VAT number. Callers set CodCliIniziale
// and show it modeless; "&Esci" hands the supplier back to the document form, the order-request
// form or the name search that owns it.
class TFFornitori : public masterdata::TFSoggetto {
    Q_OBJECT
public:
    explicit TFFornitori(QWidget *owner);
    ~TFFornitori() override;

    db::Table *Fornitori = nullptr;

    ui::DBEdit *DBEdit1 = nullptr; // "Codice", the focus field
    ui::DBEdit *DBEdit2 = nullptr; // "Nominativo"
    ui::DBEdit *Citta = nullptr;
    ui::DBEdit *PartitaIva = nullptr;
    ui::DBLookupCombo *Gruppo = nullptr;
    ui::DBLookupCombo *Circolarita = nullptr;
    ui::DBLookupCombo *Divisa = nullptr;
    ui::DBLookupCombo *Pagamento = nullptr;
    ui::DBLookupCombo *Magazzino = nullptr; // "Magazzino Riferimento"
    ui::DBComboBox *TipoTracciato = nullptr;
    ui::DBMemo *Informazioni = nullptr;
    QToolButton *Note = nullptr;
    QWidget *PaginaNote = nullptr;
    QPushButton *Salva = nullptr;

    // The order-file layouts offered by "Tipo Tracciato".
    static const QStringList &Tracciati();

    void SalvaClick();
    void MostraNote();

protected:
    QString DomandaDuplicato() const override;
    void RecordChanged() override;

private:
    void BuildUi();
};

extern TFFornitori *FFornitori;
