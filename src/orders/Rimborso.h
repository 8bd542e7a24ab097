#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orders {

// "Rimborso Crediti": pays back part of a customer's credit on a date. Modal; the opener sets
// the customer and the proposed amount, then frees it.
class TFRimborso : public QDialog {
    Q_OBJECT
public:
    explicit TFRimborso(QWidget *owner);

    int CodMas = 0;
    int CodSub = 0;
    // The credit the opener showed (with the name in Label3): the refund is refused when another
    // workstation has changed it since.
    std::optional<double> Credito;
    // "&Conteggia": posts the refund and closes; a zero amount keeps the form open.
    void RegistraRimborso();

    QLabel *Label3 = nullptr;       // the customer's name
    QLineEdit *MaskEdit1 = nullptr; // "Data"
    QLineEdit *MaskEdit2 = nullptr; // "Importo"
    QPushButton *Conteggia = nullptr;
    QPushButton *Annulla = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void LasciaImporto();
};

// Opens the refund of a customer's credit, modal: `nome` and `credito` are shown.
void ApriRimborso(QWidget *owner, const QString &nome, double credito, int codMas, int codSub);

} // namespace orders
