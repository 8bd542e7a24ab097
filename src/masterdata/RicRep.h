#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// "Ricerca Reparti": picks a department. The caller may preset CodRepScelto before showing it
// modally; afterwards it holds the department chosen, 0 when cancelled.
class TRicRep : public QDialog {
    Q_OBJECT
public:
    explicit TRicRep(QWidget *owner);
    ~TRicRep() override;

    int CodRepScelto = 0;

    QComboBox *ComboReparto = nullptr; // "Descrizione Reparto"
    QPushButton *BitBtnOk = nullptr;
    QPushButton *BitBtnAnnulla = nullptr;

    void OkClick();
    void AnnullaClick();

protected:
    void showEvent(QShowEvent *event) override;
};

namespace masterdata {
// The department picker shown modally, preset to the first department by description: the
// department chosen, 0 for none.
int ScegliReparto(QWidget *owner);
} // namespace masterdata
