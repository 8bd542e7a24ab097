#pragma once

#include <QWidget>

class QAction;
namespace orders {
struct RigaOfferta;
}
class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace db {
class Query;
}
namespace printing {
class CodeBox;
}
namespace ui {
class DBGrid;
}

// "Offerte Listino Acquisto": the purchase offers of the supplier code rows, all of them or the
// expired ones, of one supplier or of all; removes the offer of one row or of every row listed
// (folded into the supplier's standing code row of the article, or cleared). Modeless, on top;
// frees itself.
class TFOfferteA : public QWidget {
    Q_OBJECT
public:
    explicit TFOfferteA(QWidget *owner);
    ~TFOfferteA() override;

    // Builds the list from the selections and shows the number of rows found.
    void Costruisci();
    void AnagraficaArticolo1Click(); // "Anagrafica Articolo", Enter
    void EliminaSingola1Click();     // "Elimina Singola Offerta"
    void EliminaLista1Click();       // "Elimina Lista"
    void OfferteFornitore1Click();   // "Visualizza Offerte Fornitore"
    void ListaGenerale1Click();      // "Lista Generale"

    db::Query *Query1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;           // "Tutte le offerte"
    QRadioButton *RadioButton2 = nullptr;           // "Offerte scadute"
    printing::CodeBox *DBLookupComboBox1 = nullptr; // supplier
    QCheckBox *CheckBox1 = nullptr;                 // "Codice Esatto"
    QLabel *Label2 = nullptr;                       // the number of offers found
    ui::DBGrid *DBGrid1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Esci"
    QMenu *PopupMenu1 = nullptr;
    QAction *AnagraficaArticolo1 = nullptr;
    QAction *EliminaSingola1 = nullptr;
    QAction *EliminaLista1 = nullptr;
    QAction *OfferteFornitore1 = nullptr;
    QAction *ListaGenerale1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    orders::RigaOfferta RigaCorrente() const;
    // Removes a row's offer; false when a failure was reported.
    bool Elimina(const orders::RigaOfferta &riga);

    QList<QMetaObject::Connection> m_schede; // each article form opened rebuilds the list as it closes
};
