#pragma once

#include "platform/ui/DBGrid.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace db {
class Dataset;
class Query;
class Table;
} // namespace db

namespace masterdata {
// The article columns of a list chosen on a page of advanced properties: the two fixed columns
// (the sort column first when asked), then the optional ones in a fixed order. The bill of
// materials lists its articles the same way.
struct ColonneArticoli {
    bool perDescrizione = false; // "Ordinamento Articoli": "Descrizione" instead of "Codice"
    bool ordineColonne = true;   // "Cambia ordine visualizzazione colonne"
    bool confezione = false, scortaMinima = false, posizione = false, aliquotaIva = false;
};
QList<ui::GridColumn> Colonne(const ColonneArticoli &scelta);
// Applies the columns to a grid: 80 wide, the description 240, none narrower than its title.
void ApplicaColonne(ui::DBGrid &grid, const ColonneArticoli &scelta);
// "&Listini" of the article form: the price-list view, modeless, on the article.
void ApriListini(QWidget *owner, int codArt);
} // namespace masterdata

// "Gestione Listini": a read-only browser of the articles, the purchase conditions of the
// current article and the sale price lists of the current supplier code.
class TLFornitori : public QDialog {
    Q_OBJECT
public:
    explicit TLFornitori(QWidget *owner);
    ~TLFornitori() override;

    int CodArtIniziale = 0; // the article shown first; 0 = none

    db::Table *Table1 = nullptr; // ARTICOLI
    db::Query *Table2 = nullptr; // LISTFOR of the article
    db::Query *Table3 = nullptr; // LISTCLI of the article (and of the code row, with advanced lists)
    db::Query *Fornitori = nullptr;
    QTabWidget *PageControl1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    ui::DBGrid *DBGrid2 = nullptr;
    ui::DBGrid *DBGrid3 = nullptr;
    QRadioButton *RadioCodice = nullptr, *RadioDescrizione = nullptr;
    QCheckBox *CheckOrdine = nullptr, *CheckScorta = nullptr, *CheckPosizione = nullptr,
              *CheckConfezione = nullptr, *CheckIva = nullptr;
    QPushButton *Button1 = nullptr; // "&Stampa"
    QPushButton *Button2 = nullptr; // "&Info..."
    QPushButton *Button3 = nullptr; // "&Trova..."
    QPushButton *Button4 = nullptr; // "&Esci"
    QAction *Articoli1 = nullptr, *Anagrafica1 = nullptr, *Ordine1 = nullptr, *Impegnativi1 = nullptr,
            *Info1 = nullptr, *Trova1 = nullptr;

    void ApplicaClick();            // "A&pplica"
    void RipristinaClick();         // "&Ripristina"
    void Button1Click();            // "&Stampa"
    void InfoClick();               // "&Info...", "Info" (F12)
    void SegnalaClick(bool ordine); // "Ordini" (Ctrl+O), "Impegnativi" (Ctrl+G)

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void OpenDatasets();
    bool m_shown = false;
};

extern TLFornitori *LFornitori;
