#pragma once

#include <QDialog>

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
class TFVariazioni : public QDialog {
    Q_OBJECT
public:
    explicit TFVariazioni(QWidget *owner);
    ~TFVariazioni() override;

    bool AggiornamentiRicevuti = true;
    // The register tab's caption (a sales document shows its sales register there).
    QString TitoloRegistro = QStringLiteral("Registro Acquisti");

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
