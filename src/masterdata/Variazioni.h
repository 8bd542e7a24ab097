#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;
class QTabWidget;

namespace db {
class Query;
} // namespace db
namespace ui {
class DBGrid;
} // namespace ui

// "Storia Variazioni Prezzo": the price history of an article. With AggiornamentiRicevuti the
// supplier's received price updates of a code ("Aggiornamenti Ricevuti"), otherwise the till
// maintenance queue of the article ("Manutenzione POS"); the purchases ("Registro Acquisti")
// always. Callers set the caption and the parameters of the queries, then show it modally.
// A purchase row of "Registro Acquisti", as it is taken into a document line.
struct RigaAcquisto {
    QString divisa;
    double unitarioIE = 0, unitarioIC = 0;
    double sc1 = 0, sc2 = 0, sc3 = 0, sc4 = 0;
    double valoreOmaggioIE = 0, valoreOmaggioIC = 0;
};

class TFVariazioni : public QDialog {
    Q_OBJECT
public:
    explicit TFVariazioni(QWidget *owner);
    ~TFVariazioni() override;

    bool AggiornamentiRicevuti = true;
    // The register tab's caption (a sales document shows its sales register there).
    QString TitoloRegistro = QStringLiteral("Registro Acquisti");

    // Set by the document form that opens the history: the register opens first, and Enter on one
    // of its rows hands the row to the document's current line and closes the form.
    std::function<void(const RigaAcquisto &riga)> PrendiRiga;

    db::Query *QueryAggiornamenti = nullptr; // "Supporto": variazioni (Prod, Forn)
    db::Query *QueryAcquisti = nullptr;      // purchases (prod, forn)
    db::Query *QueryManutenzione = nullptr;  // till queue (prod)

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabAggiornamenti = nullptr;
    QWidget *TabAcquisti = nullptr;
    QWidget *TabManutenzione = nullptr;
    ui::DBGrid *GridAggiornamenti = nullptr;
    ui::DBGrid *GridAcquisti = nullptr;
    ui::DBGrid *GridManutenzione = nullptr;
    QPushButton *BitBtnChiudi = nullptr;

    // The purchases of one article from any supplier (the article form's use): the supplier
    // condition is dropped and prod is the article.
    void AcquistiArticolo(int codArt);
    // Opens the queries of the mode and shows its tab.
    void Apri();
    // Enter on a purchase row: the row to PrendiRiga, then the form closes.
    void GridAcquistiChosen();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
