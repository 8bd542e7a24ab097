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
class CodeBox;
}
namespace ui {
class DBGrid;
}

// "Verifica Fornitori": the articles without a standard code of a real supplier, each given a
// supplier in turn, proposed among those it was bought from.
class TVerFor : public QDialog {
    Q_OBJECT
public:
    explicit TVerFor(QWidget *owner);
    ~TVerFor() override;

    db::Query *Query1 = nullptr;   // the articles to check
    db::Query *Acquisti = nullptr; // the suppliers the current article was bought from
    ui::DBGrid *DBGrid1 = nullptr;
    QLineEdit *Edit1 = nullptr;                     // "Codice Prodotto"
    printing::CodeBox *DBLookupComboBox1 = nullptr; // "Fornitore"
    QCheckBox *CheckBox1 = nullptr;                 // "Chiedi conferma prima di accettare le modifiche"
    QPushButton *Button1 = nullptr;                 // "&Registra"
    QPushButton *Button2 = nullptr;                 // "&Esci"
    QAction *TuttiFornitori1 = nullptr;             // "Tutti i Fornitori" (F2)
    QAction *Anagrafica1 = nullptr;                 // "Anagrafica Articolo" (Ctrl+A)

    // The caption, the product code and the proposed suppliers of the current article.
    void Aggiorna();
    void TuttiFornitori1Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Apri();
};
