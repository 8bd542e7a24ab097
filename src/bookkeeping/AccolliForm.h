#pragma once

#include "bookkeeping/Accolli.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace db {
class Query;
class Table;
} // namespace db
namespace printing {
class CodeBox;
}
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

// "Gestione Finanziamenti": an agent's customer documents of a period are financed by a
// financing party and repaid in instalments.
class TFAccolli : public QWidget {
    Q_OBJECT
public:
    explicit TFAccolli(QWidget *owner);
    ~TFAccolli() override;

    db::Query *Documenti = nullptr;
    db::Table *Accolli = nullptr; // the parameter row (local "Accolli")

    printing::CodeBox *Agente = nullptr;
    QLineEdit *Dal = nullptr;
    QLineEdit *Al = nullptr;
    QPushButton *Trova = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    ui::DBEdit *Selezione = nullptr;
    ui::DBEdit *Coefficente = nullptr;
    ui::DBEdit *Finanziamento = nullptr;
    ui::DBEdit *Inizio = nullptr;
    ui::DBEdit *Pagamenti = nullptr;
    ui::DBEdit *Fine = nullptr;
    ui::DBEdit *Prima = nullptr;
    ui::DBEdit *Ultima = nullptr;
    printing::CodeBox *Intestazione = nullptr;
    QComboBox *TipoScadenza = nullptr;
    ui::DBEdit *Data = nullptr;
    ui::DBEdit *Provvigione = nullptr;
    QCheckBox *FineMese = nullptr; // "F.M."
    QPushButton *Calcola = nullptr;
    QPushButton *Registra = nullptr;
    QPushButton *Esci = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    void TrovaClick();
    void CalcolaClick();
    void Button3Click(); // "&Registra"

    // The parameter row as it stands.
    bookkeeping::ParametriFinanziamento Parametri();
    // The selected rows of the document list, in the order selected.
    QList<bookkeeping::DocumentoFinanziato> Selezionati();

private:
    void BuildUi();
    void NuovaRiga(Money selezione);
    void ChiudiLista();
    void ScriviRiga();
};
