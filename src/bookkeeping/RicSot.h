#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QListWidget;

// "Ricerca Sottoconti": a ledger group and one of its sub-accounts, listed from the table the
// group's source names (sub-accounts, customers, suppliers or agents).
class TRSot : public QDialog {
    Q_OBJECT
public:
    explicit TRSot(QWidget *owner);

    int MastroScelto = 0;     // in: the group to preselect (0 or less: the first); out: 0 when cancelled
    int SottocontoScelto = 0; // out: the chosen sub-account, 0 when cancelled

    QComboBox *Mastro = nullptr;
    QListWidget *Sottoconto = nullptr;

    // Lists the sub-accounts of the group shown.
    void AggWindSott();

    // Any way out but "&OK" (Esc, the close box) is a cancel: nothing chosen.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void Conferma();
    void Annulla();
};
