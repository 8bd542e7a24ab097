#pragma once

#include "warehouse/ControlloGiacenze.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace db {
class Query;
}
namespace printing {
class LookupBox;
}

// "Controllo Giacenze Articoli": the stock of the selected articles at two dates, listing those
// whose stock differs, then report 109. One job per opening.
class TCGiacenze : public QDialog {
    Q_OBJECT
public:
    explicit TCGiacenze(QWidget *owner);
    ~TCGiacenze() override;

    void Button1Click(); // "&Continua"

    db::Query *Query1 = nullptr; // the selected articles
    QLineEdit *MaskEdit1 = nullptr;
    QLineEdit *MaskEdit2 = nullptr;
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Magazzino"
    QCheckBox *CheckBox1 = nullptr; // "Visualizza solamente gli articoli con differenze tra le due date"
    QLabel *Label1 = nullptr;       // "Articoli selezionati" / "Articoli esaminati"
    QLabel *Label2 = nullptr;       // the count
    QLabel *Label3 = nullptr;       // "Differenze"
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Continua"
    QPushButton *Button2 = nullptr; // "&Esci"

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The article selection and what follows it, after the first showing.
    void Prepara();
    QList<warehouse::ArticoloControllo> m_articoli;
    bool m_mostrata = false;
};

// The stock-check window open now (report 109 reads it); null when there is none.
extern TCGiacenze *CGiacenze;
