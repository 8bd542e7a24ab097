#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
namespace db {
class Query;
}
namespace printing {
class CodeBox;
class LookupBox;
} // namespace printing
namespace ui {
class DBGrid;
}
namespace warehouse {
class ElencoMovimenti;
struct FiltriMagazzino;
} // namespace warehouse

// "Ricerca Magazzino": the registered stock movements by article, batch, subject, causale,
// department, promotion, period and free text, every movement ("Analitica") or one total per
// article ("Sintetica"); opens a movement's document or its article and prints the list (77 or
// 87). Modeless, on top; frees itself when closed.
class TRMagazzino : public QWidget {
    Q_OBJECT
public:
    explicit TRMagazzino(QWidget *owner);
    ~TRMagazzino() override;

    // Builds and opens the query of the chosen mode, after the confirmation when nothing was
    // selected; false when it was not opened.
    bool EseguiQuery();
    void Button1Click();    // "&Trova"
    void RubricaClick();    // F5, "Rubrica", "Ricerca Articoli"
    void DettagliClick();   // "&Dettagli", double click, Enter
    void AnagraficaClick(); // "Anagrafica Articoli"
    void ConfrontaClick();  // "Confronta": the purchase guide of the current row's article
    void StampaClick();     // "&Stampa"

    int CodArt = 0;

    db::Query *Query1 = nullptr; // detail mode
    db::Query *Query2 = nullptr; // summary mode
    db::Query *Query3 = nullptr; // sub-families of the department
    std::unique_ptr<warehouse::ElencoMovimenti> Elenco;

    QTabWidget *Schede = nullptr;
    QLineEdit *Edit1 = nullptr; // "Articolo"
    QLineEdit *Edit2 = nullptr; // "Dettaglio"
    QLineEdit *Edit3 = nullptr; // "Riferimento"
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Rubrica = nullptr;
    QComboBox *ComboBox1 = nullptr;                   // "Soggetto"
    printing::CodeBox *DBLookupComboBox1 = nullptr;   // "Ragione Sociale"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Causale"
    QRadioButton *RadioButton1 = nullptr;             // "Tutti i movimenti"
    QRadioButton *RadioButton2 = nullptr;             // "Solo periodo selezionato"
    QLineEdit *MaskEdit1 = nullptr;                   // "dal"
    QLineEdit *MaskEdit2 = nullptr;                   // "al"
    QRadioButton *Analitica = nullptr;
    QRadioButton *Sintetica = nullptr;
    QCheckBox *CheckBox1 = nullptr;                   // "Escludi i movimenti di trasferimento"
    printing::LookupBox *DBLookupComboBox3 = nullptr; // "Reparto"
    printing::LookupBox *DBLookupComboBox4 = nullptr; // "Sub-Famiglia"
    QLineEdit *Edit4 = nullptr;                       // "Descrizione"
    printing::LookupBox *DBLookupComboBox5 = nullptr; // promotion
    QWidget *SubFamiglia = nullptr;
    QWidget *DescrizionePromozione = nullptr;
    QRadioButton *DataRegistrazione = nullptr;
    QRadioButton *DataFattura = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    ui::DBGrid *DBGrid2 = nullptr;
    QPushButton *Button1 = nullptr; // "&Trova"
    QPushButton *Dettagli = nullptr;
    QPushButton *Stampa = nullptr;
    QPushButton *Esci = nullptr;
    QAction *Anagrafica1 = nullptr;
    QAction *Confronta1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void CambiaModo();
    void ChiudiElenco();
    void SvuotaArticolo();
    warehouse::FiltriMagazzino Filtri() const;

    // The height the window first stood at on the screen (its layout may ask more than it was
    // given); 0 until then. The first search enlarges a window still that high.
    int m_altezzaMostrata = 0;
};

// The open "Ricerca Magazzino" that reports 77 and 87 print (the last one created).
extern TRMagazzino *RMagazzino;
