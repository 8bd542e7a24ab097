#pragma once

#include "masterdata/CodeTableForm.h"

#include <QString>

class QCheckBox;
class QComboBox;

namespace db {
class Query;
}
namespace printing {
class LookupBox;
}
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

// "Condizioni di Vendita": the sales agreements (CONDIZIONI), edited on typing, with the search
// panel " Ricerca Condizioni " ("&Trova") and the multi-level targets of agents' agreements.
class TFCondizioni : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFCondizioni(QWidget *owner);
    ~TFCondizioni() override;

    db::Table *Condizioni = nullptr;
    db::Query *Query1 = nullptr;   // the filtered agreements of "A&pplica"
    ui::DBEdit *DBEdit1 = nullptr; // "Codice", the focus field
    // The search panel.
    QComboBox *ComboSoggetto = nullptr;
    QComboBox *ComboApplica = nullptr;
    printing::LookupBox *LookupCategoria = nullptr;
    printing::LookupBox *LookupFornitore = nullptr;
    printing::LookupBox *LookupReparto = nullptr;
    QComboBox *ComboOrdina = nullptr;
    QCheckBox *CheckTutto = nullptr; // "Visualizza tutto"
    QPushButton *ButtonApplica = nullptr;
    QPushButton *ButtonMultilivello = nullptr;

    // The dataset the grid shows (the table or the filtered query): report 20 prints it.
    db::Dataset *Elenco() const;
    void Trova();        // "&Trova"
    void ApplicaClick(); // "A&pplica"
    void MultilivelloClick();

protected:
    void ShowListPanel() override;
    void HideListPanel() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void BuildSearch();
    bool m_destroying = false;
};

namespace masterdata {
// The checks of "&Multilivello" on an agreement; the warning to show, empty when it may go on.
QString ControlloMultilivello(bool multilivelloAbilitato, const QString &soggetto, const QString &applica);
// "A&pplica": the filter query's three lines and its bound values.
struct FiltroCondizioni {
    QString soggetto, applica;
    int categoria = 0, fornitore = 0, reparto = 0;
    QString ordina; // one of the "Ordina per" texts
};
QStringList RigheFiltroCondizioni(const FiltroCondizioni &filtro, QVariantMap &parametri);
// "&Condizioni" of the agent form: the agreements editor, its search run at once.
void ApriCondizioniVendita(QWidget *owner);
} // namespace masterdata

extern TFCondizioni *FCondizioni;
