#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Ricerca Lotti": the articles that have a batch of the typed number. Enter on a row chooses it
// (Confermato) and closes.
class TRLotti : public QDialog {
    Q_OBJECT
public:
    explicit TRLotti(QWidget *owner);

    bool Confermato = false;
    QLineEdit *Edit1 = nullptr;     // "Numero Lotto"
    QPushButton *Button1 = nullptr; // "&Cerca"
    QPushButton *Button2 = nullptr; // "&Esci"
    ui::DBGrid *DBGrid1 = nullptr;
    db::Query *Query1 = nullptr; // ID_ART, DESCRIZ, COD_ART

    void Button1Click();
    // The article of the row chosen; 0 when none.
    int CodArtScelto() const;

private:
    void BuildUi();
};
