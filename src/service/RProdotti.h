#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

// "Ricerca Prodotti Finiti": the modal model picker. The caller shows it and reads Scelto and
// ModelloScelto. "&Nuovo" opens the products editor on a new model through NuovoProdotto; the
// editor hands the model back with Scegli() when it is left with "&Esci".
class TRicProd : public QDialog {
    Q_OBJECT
public:
    explicit TRicProd(QWidget *owner);
    ~TRicProd() override;

    bool Scelto = false;
    QString ModelloScelto;

    QLineEdit *Edit1 = nullptr; // "Modello"
    QPushButton *Trova = nullptr;
    QPushButton *Nuovo = nullptr;
    QPushButton *Esci = nullptr;
    QTableWidget *DBGrid1 = nullptr;

    void TrovaClick();
    void NuovoClick();
    // The row chosen (double click, Enter): the picker closes with it.
    void ScegliRiga();
    // A model chosen elsewhere (the editor opened by "&Nuovo"): the picker closes with it.
    void Scegli(const QString &modello);

    // Opens the products editor owned by the picker on a new model (set by the products editor).
    static inline std::function<void(TRicProd &picker)> NuovoProdotto;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
};

// The statement and bound values of a model search: a typed prefix, or a pattern when the user
// typed "%" or "_".
QString FiltroModello(const QString &testo, QVariantList &valori);
