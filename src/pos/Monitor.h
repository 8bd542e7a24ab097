#pragma once

#include "platform/core/Money.h"
#include "pos/Pagamento.h"

#include <QDialog>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pos {

// "Stampa Scontrino": the payment dialog before a till receipt. The caller sets the fields, shows
// it modally and reads Confermato and the analytic box. With the payment panel it stores the
// split in the document's FATTURE row and, for a part left on credit, books the paid part.
class TFMonitor : public QDialog {
    Q_OBJECT
public:
    explicit TFMonitor(QWidget *owner);
    ~TFMonitor() override;

    QString Modello;
    bool MostraPagamenti = false;
    bool AbilitaSospeso = true;
    int Serieprima = 0;
    int CodMastro = 0;
    QString Segno;
    Money Totale;
    bool Confermato = false;

    bool ControlloBilancio();
    bool PannelloVisibile() const { return m_pannello; }

    QLabel *LabelTotale = nullptr;
    QLabel *LabelOperatore = nullptr;
    QLineEdit *EditOperatore = nullptr;
    QWidget *Pannello = nullptr;
    std::array<QLabel *, kTipiPagamento> Didascalie{}; // "Contanti" ... "Sospeso"
    std::array<QLineEdit *, kTipiPagamento> Importi{};
    QCheckBox *CheckAnalitico = nullptr;   // "Tipo &Analitico"
    QCheckBox *CheckTransazione = nullptr; // "Identificativo Transazione"
    QAction *AzioneAnalitico = nullptr;    // F2
    QAction *AzioneTransazione = nullptr;  // F3
    QPushButton *ButtonContinua = nullptr;
    QPushButton *ButtonAnnulla = nullptr;

    void ContinuaClick();
    void AnnullaClick();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void FormaBreve();
    void DidascaliaClick(int tipo);
    void LeggiCampi();
    void MostraCampi();

    std::unique_ptr<RegistroPagamento> m_registro;
    RigaPagamento m_riga;
    bool m_pannello = false;
};

} // namespace pos
