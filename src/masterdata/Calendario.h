#pragma once

#include "masterdata/CodeTableForm.h"

class QAction;

namespace ui {
class DBCheckBox;
class DBEdit;
} // namespace ui

// "Calendario Promozioni": the promotion periods (CALENDARI). Clearing a period ("&Pulisci") or
// deleting it takes its sale price-list rows and promotional activities with it.
class TFCalendario : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFCalendario(QWidget *owner);
    ~TFCalendario() override;

    db::Table *Calendario = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;          // "Descrizione Promozione", the focus field
    QPushButton *Button6 = nullptr;         // "&Pulisci"
    QAction *ListaArticoli1 = nullptr;      // "Lista Articoli in Promozione" (report 122)
    QAction *ArticoliPromozione1 = nullptr; // "Articoli della Promozione" (report 122)

    void Button6Click(); // "&Pulisci"
    // Report 122 for one promotion (0: every promotion).
    void StampaPromozioni(int codicePromozione);

private:
    void BuildUi();
};

namespace masterdata {
// The message that refuses a period whose start falls after its end.
extern const QString kDataNonCorretta;
// Removes the sale price-list rows and the activities of a promotion, in the open transaction.
void EliminaAgganciPromozione(int codPer);
} // namespace masterdata

extern TFCalendario *FCalendario;
