#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QCheckBox;
namespace db {
class Query;
}

namespace warehouse {

// Opens the article-selection dialog owned by `owner`, with its pages "Generale" and "Avanzate"
// hidden, and writes its lines over `destinazione`: false when the user cancelled.
bool SelezionaArticoli(QWidget *owner, db::Query *destinazione);

// The articles of the opened selection: their keys and codes, in list order.
struct ArticoloSelezionato {
    int codArt = 0;
    QString idArt;
};
QList<ArticoloSelezionato> ArticoliSelezionati(db::Query &query);

} // namespace warehouse

// "Impostazione Livelli Sottoscorta": every selected article's reorder level becomes the
// quantity sold in the last N weeks. Runs once per opening.
class TFSottoscorta : public QDialog {
    Q_OBJECT
public:
    explicit TFSottoscorta(QWidget *owner);
    ~TFSottoscorta() override;

    void Button1Click(); // "&Continua"

    db::Query *Query1 = nullptr; // the selected articles
    QSpinBox *SpinEdit1 = nullptr;
    QCheckBox *CheckBox2 = nullptr; // "Compreso ultima settimana"
    QCheckBox *CheckBox1 = nullptr; // "Imposta tutti gli articoli elaborati"
    QLabel *Label3 = nullptr;       // the article being worked
    QLabel *Label4 = nullptr;       // "n/m"
    QPushButton *Button1 = nullptr; // "&Continua"
    QPushButton *Button2 = nullptr; // "&Esci"

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The article selection and what follows it, after the first showing.
    void Prepara();
    QList<warehouse::ArticoloSelezionato> m_articoli;
    bool m_mostrata = false;
};

// "Procedura azzeramento giacenze articoli": one inventory document that brings the stock of the
// selected articles in one deposit to zero at a date. Runs once per opening.
class TFAzzera : public QDialog {
    Q_OBJECT
public:
    explicit TFAzzera(QWidget *owner);
    ~TFAzzera() override;

    void Button1Click(); // "&Continua"

    db::Query *Query2 = nullptr;    // the selected articles
    QLineEdit *MaskEdit1 = nullptr; // "Data "
    QLineEdit *Edit1 = nullptr;     // "Deposito"
    QLabel *Label1 = nullptr;       // the explanation
    QProgressBar *Gauge1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Continua"
    QPushButton *Button2 = nullptr; // "&Esci"

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The article selection and what follows it, after the first showing.
    void Prepara();
    QList<warehouse::ArticoloSelezionato> m_articoli;
    bool m_mostrata = false;
};
