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

// "Adozioni Istituti Scolastici": per school, the books it adopts and the classes that adopt
// each (ADOZIONI), in the main connection's transaction.
class TFAdozioni : public QDialog {
    Q_OBJECT
public:
    explicit TFAdozioni(QWidget *owner);
    ~TFAdozioni() override;

    db::Query *Istituti = nullptr;                    // the schools, by name
    db::Table *Adozioni = nullptr;                    // the adoptions of the school chosen
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Istituto"
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr;    // "&Conferma"
    QPushButton *Button2 = nullptr;    // "&Annulla"
    QPushButton *Button3 = nullptr;    // "&Esci"
    QPushButton *Button4 = nullptr;    // "Cla&sse"
    QAction *Nuovo1 = nullptr;         // "Nuovo" (Ins), through the article picker
    QAction *Anagrafica1 = nullptr;    // "Anagrafica Articolo" (Ctrl+A)
    QAction *AltreAdozioni1 = nullptr; // "Altre Adozioni" (Ctrl+D)

    // Adds the book to the school chosen unless the school adopts it already; true when added.
    bool AggiungiLibro(int codArt);
    void Nuovo1Click();
    void AltreAdozioni1Click();
    bool Button1Click(); // whether the rows were confirmed
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    static void StartTransaction();
    bool m_shown = false;
};
