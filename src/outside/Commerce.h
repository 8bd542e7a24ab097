#pragma once

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// "Commercio Elettronico": reads the web shop's order file into the local tables and hands the
// orders to "Gestione Ordini Internet".
class TFCommerce : public QDialog {
    Q_OBJECT
public:
    explicit TFCommerce(QWidget *owner = nullptr);

    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Sfoglia..."
    QLabel *Ordini = nullptr;       // "Ordini Rilevati"
    QLabel *Articoli = nullptr;     // "Articoli Ordinati"
    QLabel *Valore = nullptr;       // "Valore Ordini " + currency
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button3 = nullptr; // "&Dettagli..."
    QPushButton *Button2 = nullptr; // "&Chiudi"

    // False (after the message) when the file could not be read.
    bool LeggiFile(const QString &path);
    void Button3Click();
};

// "Gestione Ordini Internet": the orders read, marked accepted (space) or rejected (Delete), then
// registered by "&Lavorazione".
class TFInternet : public QDialog {
    Q_OBJECT
public:
    explicit TFInternet(QWidget *owner = nullptr);

    QTableWidget *Ordini = nullptr;
    QTableWidget *Articoli = nullptr;
    // The current order's buyer and terms, read only, by their captions ("Cognome", ...).
    QHash<QString, QLineEdit *> Campi;
    QPushButton *Button2 = nullptr; // "&Lavorazione"
    QPushButton *Button1 = nullptr; // "&Chiudi"
    QProgressBar *ProgressBar1 = nullptr;

    void Button2Click();
    void Segna(const char *lav, bool avanti);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Carica();
    void MostraColonne();
    void MostraOrdine();
    bool m_mostrata = false;
};

namespace outside {
// Registers "Consultazione Ordinativi"; part of RegisterOutsideForms.
void RegistraCommercio();
} // namespace outside
