#pragma once

#include <QDialog>

class QAction;
class QPushButton;

namespace db {
class Query;
class Table;
} // namespace db
namespace printing {
class LookupBox;
}
namespace ui {
class DBGrid;
}

// "Attività Promozionali Vendita": the articles of each promotion and the shop where each is
// promoted (PROMOTER), in the main connection's transaction.
class TFPromoter : public QDialog {
    Q_OBJECT
public:
    explicit TFPromoter(QWidget *owner);
    ~TFPromoter() override;

    db::Query *Query1 = nullptr;                      // the promotions, by name
    db::Table *Promoter = nullptr;                    // the activities of the promotion chosen
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Periodo "
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Conferma"
    QPushButton *Button2 = nullptr; // "&Annulla"
    QPushButton *Button3 = nullptr; // "&Esci"
    QAction *Nuovo1 = nullptr;      // "Nuovo" (Ins): through the article picker, once it is wired
    QAction *Anagrafica1 = nullptr; // "Anagrafica Articolo" (Ctrl+A): the article form, once wired

    // Adds the article to the promotion chosen unless it lists it already; true when added.
    bool AggiungiArticolo(int codArt);
    bool Button1Click(); // whether the rows were confirmed
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void StartTransaction();
    bool m_shown = false;
};
