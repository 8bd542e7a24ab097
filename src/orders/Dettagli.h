#pragma once

#include "orders/FabbisognoDati.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
} // namespace db
namespace ui {
class DBGrid;
} // namespace ui

namespace orders {

// "Dettaglio fabbisogno" (commitment lines of one article) and "Ordini in corso" (its supplier
// order lines): one window, the kind chosen at creation. Modal; each write in its own
// transaction of the main connection.
class TFDettagli : public QDialog {
    Q_OBJECT
public:
    // `ordini`: the supplier-order lines ("Ordini in corso"); else the commitments with the
    // WHERE line `dettagli`.
    TFDettagli(QWidget *owner, bool ordini, const Condizione &dettagli = {});
    // A customer form opened from here passes to this window's owner, open as the user left it.
    ~TFDettagli() override;

    // Sets the article (its code and description for the history) and opens the lines.
    void Apri(int codArt, const QString &idArt, const QString &descrizione = QString());

    db::Query *Query1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QLineEdit *Edit1 = nullptr; // "Quantità" of the correction
    QLabel *LabelQuantita = nullptr;
    QPushButton *Accetta = nullptr, *Chiudi = nullptr;
    QAction *Storia1 = nullptr, *Taglia1 = nullptr, *NonDisponibile1 = nullptr, *Rettifica1 = nullptr,
            *Cliente1 = nullptr;
    // Set when a line became not available: the requirement row is then marked.
    bool Lavorato = false;

    void TagliaClick();
    void NonDisponibileClick();
    void RettificaClick();
    void AccettaClick();
    void StoriaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void Calcola();
    void Riapri();
    void NascondiRettifica();

    bool m_ordini;
    QList<QPointer<QWidget>> m_clienti; // the customer forms opened by "Anagrafica Cliente"
    int m_codArt = 0;
    QString m_idArt, m_descrizione;
};

} // namespace orders
