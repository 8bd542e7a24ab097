#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;
class TFDocumenti;

namespace db {
class Table;
}
namespace printing {
class LookupBox;
}
namespace ui {
class DBGrid;
}

// "Rilevazione articoli con giacenza negativa": the articles with negative stock ("Standard",
// "Documenti") or in stock in one deposit ("Giacenze", captioned "Rilevazione Giacenze"), listed
// in the local Carrello; in the two document modes "&Consegna" appends them to the document.
// Modeless; frees itself on closing.
class TFInventario : public QDialog {
    Q_OBJECT
public:
    explicit TFInventario(QWidget *owner);
    ~TFInventario() override;

    // "Standard", "Documenti" or "Giacenze"; set before Show.
    QString Modalita = QStringLiteral("Standard");
    // The document the two document modes feed (the owner that opened the window).
    QPointer<TFDocumenti> Documento;

    void Analizza();      // the negative-stock scan
    void Analizza2();     // "&Avvia": the deposit survey
    void ConsegnaClick(); // "&Consegna", Enter
    void StampaClick();   // "&Stampa", Ctrl+S: report 69
    void InfoClick();     // "Info...", Ctrl+F, double click
    void OrdinaPer(int colonna);

    db::Table *Query1 = nullptr; // Carrello
    ui::DBGrid *DBGrid1 = nullptr;
    QWidget *GroupRicerca = nullptr;
    QLineEdit *EditCodice = nullptr;
    QLineEdit *EditDescrizione = nullptr;
    QLabel *LabelDeposito = nullptr;
    printing::LookupBox *DBLookupComboBox1 = nullptr; // the deposit
    QSpinBox *SpinEdit1 = nullptr;                    // "Max"
    QLabel *Label1 = nullptr;                         // the progress panel
    QProgressBar *Gauge1 = nullptr;
    QLabel *LabelArticoli = nullptr;
    QLabel *Contatore = nullptr;
    QPushButton *Avvia = nullptr;
    QPushButton *Consegna = nullptr;
    QPushButton *Stampa = nullptr;
    QPushButton *Esci = nullptr;
    QAction *Info1 = nullptr;
    QAction *Stampa1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void Colonne();
    void Riapri();
    void Progresso(bool visibile, int massimo = 0);

    QStringList m_campi;
    QString m_ordine = QStringLiteral("Id_Art");
    int m_deposito = 0;
    bool m_mostrata = false;
};

namespace warehouse {
// Opens the scan window for the document form: "Documenti" analyses at once, "Giacenze" waits
// for "&Avvia".
void ApriInventario(TFDocumenti &documento, const QString &modalita);
} // namespace warehouse
