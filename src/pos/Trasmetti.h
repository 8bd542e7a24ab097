#pragma once

#include "pos/Trasmissione.h"

#include <QDialog>

#include <optional>

class QAction;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabBar;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

namespace pos {

// "Trasmissione Manutenzione Articoli": the waiting changes, one page for the tills and one for
// the scales, handed to the workstation's device by "&Trasmetti". Opened by the register for a
// sent batch, it lists that batch and writes it again without marking anything.
class TFTrasmetti : public QDialog {
    Q_OBJECT
public:
    explicit TFTrasmetti(QWidget *owner);
    ~TFTrasmetti() override;

    // Shows the rows of a sent batch instead of the waiting ones, for a re-send.
    void MostraLotto(const Lotto &lotto);
    bool Ritrasmissione() const { return m_lotto.has_value(); }

    void Button1Click();    // "&Trasmetti"
    void EliminaClick();    // "Elimina"
    void FrontaliniClick(); // "Stampa Frontalini ed Etichette"

    QTabBar *PageControl1 = nullptr; // "Barriera Casse", "Rete Bilance"
    ui::DBGrid *DBGrid1 = nullptr;
    db::Query *Query1 = nullptr;
    QSpinBox *SpinDalla = nullptr; // "dalla cassa"
    QSpinBox *SpinAlla = nullptr;  // "alla cassa"
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr; // "&Esci"
    QMenu *PopupMenu1 = nullptr;
    QAction *Elimina1 = nullptr, *Frontalini1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool Bilance() const;
    void Riapri();
    void Abilita();
    std::optional<Lotto> m_lotto;
    bool m_aperto = false;
};

// "Registro Trasmissioni": the sent batches; "&Dettagli" opens one for a re-send, "&Cancella"
// deletes the selected ones.
class TFRManut : public QDialog {
    Q_OBJECT
public:
    explicit TFRManut(QWidget *owner);
    ~TFRManut() override;

    void DettagliClick();
    void CancellaClick();

    ui::DBGrid *DBGrid1 = nullptr;
    db::Query *Query1 = nullptr;
    QPushButton *ButtonDettagli = nullptr, *ButtonCancella = nullptr, *ButtonEsci = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Riapri();
};

} // namespace pos
