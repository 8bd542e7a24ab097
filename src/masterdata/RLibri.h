#pragma once

#include <QDialog>

class QPushButton;

namespace db {
class Query;
}
namespace printing {
class LookupBox;
}

// "Selezione Istituto Scolastico": the document form's choice of a school and class whose
// adopted books become document lines. Afterwards, when Importa is true, Query1 is open on the
// class's books (DESCRIZ, DESCRIZ2, COD_EDI, COD_ART, ID_ART).
class TRLibri : public QDialog {
    Q_OBJECT
public:
    explicit TRLibri(QWidget *owner);
    ~TRLibri() override;

    bool Importa = false;
    QString IstitutoScelto; // the school's code
    QString ClasseScelta;   // the class typed

    db::Query *Istituti = nullptr;
    db::Query *Query1 = nullptr;
    printing::LookupBox *DBLookupComboBox1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Continua"
    QPushButton *Button2 = nullptr; // "&Annulla"

    void Button1Click();
};
