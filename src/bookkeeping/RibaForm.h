#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bookkeeping {
class Riba;
}
namespace ui {
class DBGrid;
}

// "Gestione Appunti": a customer's due dates outside any batch are replaced by new bills.
class TFRiba : public QDialog {
    Q_OBJECT
public:
    explicit TFRiba(QWidget *owner);
    ~TFRiba() override;

    bookkeeping::Riba &Logica() { return *m_riba; }

    QLineEdit *PartitaIva = nullptr;
    QPushButton *Trova = nullptr;
    QLabel *Nominativo = nullptr;
    ui::DBGrid *DBGrid1 = nullptr; // the selection
    ui::DBGrid *DBGrid2 = nullptr; // the new bills
    QLabel *TotaleSelezione = nullptr;
    QLabel *TotaleAppunti = nullptr;
    QLabel *Differenza = nullptr;
    QComboBox *TipoAppunto = nullptr;
    QPushButton *Button1 = nullptr; // "&Registra"
    QPushButton *Chiudi = nullptr;

    void PreparaSelezione();
    void TrovaClick();
    void Button1Click();
    // Shows the totals.
    void MostraTotali();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    std::unique_ptr<bookkeeping::Riba> m_riba;
};
