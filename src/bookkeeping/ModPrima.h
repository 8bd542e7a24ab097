#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TFPrimanota;
namespace bookkeeping {
class ModelliPrimanota;
}
namespace ui {
class DBEdit;
class DBGrid;
class DBNavigator;
} // namespace ui

// "Modelli Primanota": journal templates, applied to the owning journal window's entry or made
// from it; modal and on top. The templates live on the settings connection (ModelliPrimanota).
class TFModPrima : public QDialog {
    Q_OBJECT
public:
    explicit TFModPrima(TFPrimanota *journal);
    ~TFModPrima() override;

    bookkeeping::ModelliPrimanota *Modelli = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabModelli = nullptr;
    QWidget *TabAvanzate = nullptr;
    QLineEdit *Ricerca = nullptr;
    ui::DBGrid *DBGrid1 = nullptr; // templates
    ui::DBEdit *DBEdit1 = nullptr; // "Descrizione Modello"
    ui::DBNavigator *DBNavigator1 = nullptr;
    ui::DBGrid *DBGrid2 = nullptr; // lines
    QPushButton *Applica = nullptr;
    QPushButton *Importa = nullptr;
    QPushButton *Annulla = nullptr;

    // "A&pplica": the window closes whatever happens.
    void ApplicaModello();
    // "&Importa".
    void ImportaMovimento();
    // "Conto": the sub-account search for the current line.
    void ScegliConto();

    // Esc, "&Annulla" and the close box: nothing of what is being typed is stored.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();

    TFPrimanota *m_journal;
    bool m_lasciata = false; // left: the name box losing the focus as the window hides posts nothing
};
