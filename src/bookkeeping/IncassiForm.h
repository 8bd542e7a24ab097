#pragma once

#include "platform/core/Money.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace db {
class Table;
}
namespace ui {
class DBEdit;
}

// "Registrazione Incassi": the collection of one open till item, its amount split over six
// means of payment. The list window sets the public fields before showing it modally and reads
// Registrato afterwards.
class TFIncassi : public QDialog {
    Q_OBJECT
public:
    explicit TFIncassi(QWidget *owner);
    ~TFIncassi() override;

    // Set by the list before showing.
    Money ImportoSospeso; // the open amount in the list's currency
    int SeriescadSospeso = 0;
    int DistintaSospeso = 0, BancaSospeso = 0; // the due date's bank batch as the list showed it
    QString DivisaDocumento;                   // the currency of the due date
    QString RiferimentoDocumento;
    int Cliente = 0;
    QString Divisa; // the list's currency
    // True once "Continua" passed the balance check and the posting ran.
    bool Registrato = false;

    db::Table *Incassi = nullptr; // the work row (local "Incassi")
    ui::DBEdit *Totale = nullptr; // "Importo Incassato"
    ui::DBEdit *Contanti = nullptr;
    ui::DBEdit *Assegni = nullptr;
    ui::DBEdit *Bancomat = nullptr;
    ui::DBEdit *CarteCredito = nullptr;
    ui::DBEdit *Finanziamenti = nullptr;
    ui::DBEdit *UtilizzoBuoni = nullptr;
    ui::DBEdit *Data = nullptr;          // "Data Incasso"
    QPushButton *SpeedButton1 = nullptr; // "Continua"
    QPushButton *Annulla = nullptr;

    // The six means to 0.
    void ResetDati();
    // The exit rule of the amount and date fields; false when the amount was refused.
    bool DBEdit7Exit();
    // The split makes up the amount; otherwise warns and returns false.
    bool ControlloBilancio();
    void RegistraIncasso();
    void SpeedButton1Click();
    // A means caption clicked: the whole amount onto that means.
    void MezzoClick(ui::DBEdit *mezzo);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void Modifica();
    Money Valore(const char *field) const;
    void Imposta(const char *field, Money value);

    QList<QLabel *> m_didascalie;
    QHash<QLabel *, ui::DBEdit *> m_mezzi;
};
