#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Dettagli Classe": the books a school adopts for a class, with code, publisher and price. A
// viewer from the adoptions form; a chooser ("&Importa") for the book import of documents.
class TFClasse : public QDialog {
    Q_OBJECT
public:
    explicit TFClasse(QWidget *owner);
    ~TFClasse() override;

    QString CodIstituto;  // the school, set by the opener
    bool Importa = false; // "&Importa" was chosen

    db::Query *Query1 = nullptr; // the class's books
    db::Query *Query3 = nullptr; // the class's pupils (customers)
    QLineEdit *Edit1 = nullptr;  // "Classe"
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Stampa"
    QPushButton *Button2 = nullptr; // "&Importa", only for the book import
    QPushButton *Button3 = nullptr; // "&Esci"
    QAction *ListaNominativi1 = nullptr;

    // The class as typed, upper case.
    QString Classe() const;
    // Builds and opens the book list for the class typed.
    void Aggiorna();
    void Button1Click();
    void Button2Click();
    void ListaNominativi1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
};

extern TFClasse *FClasse;
