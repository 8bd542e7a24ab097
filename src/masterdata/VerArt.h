#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
}
namespace printing {
class LookupBox;
}
namespace ui {
class DBGrid;
}

// "Verifica Articoli": the articles not yet reviewed, each given its final code and department,
// and walked through the sale price-list update.
class TVerArt : public QDialog {
    Q_OBJECT
public:
    explicit TVerArt(QWidget *owner);
    ~TVerArt() override;

    db::Query *Query1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QLineEdit *Edit1 = nullptr;                       // "Ricerca"
    QCheckBox *CheckBox1 = nullptr;                   // "Articoli con listino vendita non bloccato"
    QCheckBox *CheckBox2 = nullptr;                   // "Non visualizzare i codici fornitore"
    QLineEdit *Edit2 = nullptr;                       // "Codice Attuale"
    QLineEdit *Edit3 = nullptr;                       // "Nuovo Codice"
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Reparto"
    QPushButton *Button1 = nullptr;                   // "&Trova"
    QPushButton *Button2 = nullptr;                   // "&Registra" (F10)
    QPushButton *Button3 = nullptr;                   // "&Esci"
    QAction *ImpostaListino1 = nullptr;               // "Imposta Listino Vendita" (F6)
    QAction *Anagrafica1 = nullptr;                   // "Anagrafica Articolo" (Ctrl+A)

    void Cerca();
    void Button2Click();
    void ImpostaListino1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void ImpostaSql();
    void Aggiorna();
    void Didascalia();
};
