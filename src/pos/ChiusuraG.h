#pragma once

#include "pos/Chiusura.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Chiusura Giornata": closes the cash of one day, or shows a day already closed, and prints its
// register (124), the hourly statistics (125) and the documents whose payments do not match
// their total (138). The reports read FChiusuraG while it is open. Modal.
class TFChiusuraG : public QDialog {
    Q_OBJECT
public:
    explicit TFChiusuraG(QWidget *owner);
    ~TFChiusuraG() override;

    void Button4Click(); // "Calcola"
    void Button1Click(); // "&Conferma"
    void Button3Click(); // "&Stampa"

    // Read by the reports.
    QDate Data() const { return m_data; }
    const pos::Incassi &Query1() const { return m_incassi; }
    bool ProForma() const; // a new closing not recorded yet
    Money RestaPrecedenteContanti, RestaPrecedenteAssegni;

    QLineEdit *DBEdit1 = nullptr;   // "Data ultima chiusura effettuata"
    QLineEdit *MaskEdit1 = nullptr; // "Data chiusura richiesta"
    QLineEdit *DBEdit10 = nullptr;  // cash that stays
    QLineEdit *DBEdit11 = nullptr;  // cheques that stay
    QLineEdit *DBEdit12 = nullptr;  // "Importo prelevamento"
    std::array<QLabel *, 2> Precedente{};
    std::array<QLabel *, 8> Giornata{};
    QLabel *TotaleGiornata = nullptr;
    QLabel *Resta = nullptr;
    QCheckBox *CheckBox2 = nullptr; // "Stampa chiusura analitica"
    QCheckBox *CheckBox3 = nullptr; // "Stampa rapporto statistico giornata"
    QCheckBox *CheckBox4 = nullptr; // "Stampa lista documenti sbilancianti"
    QPushButton *Button4 = nullptr; // "Calcola"
    QPushButton *Button1 = nullptr; // "&Conferma"
    QPushButton *Button3 = nullptr; // "&Stampa"
    QPushButton *Button2 = nullptr; // "&Esci"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void ControllaResta(bool contanti);
    void Aggiorna();
    void Stampa();

    QDate m_data;
    pos::Incassi m_incassi;
    pos::UltimaChiusura m_ultima;
    Money m_restaContanti, m_restaAssegni;
};

// The open closing form, read by its reports; null while none is open.
extern TFChiusuraG *FChiusuraG;

namespace pos {
// Registers "Chiusura Giornata" and the reports 124-127, 138, 148 and 149.
void RegisterChiusuraForms();
} // namespace pos
