#pragma once

#include <QDialog>
#include <QPointer>

#include "service/Riepilogo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace db {
class Dataset;
class Query;
} // namespace db
namespace printing {
class LookupBox;
}
namespace ui {
class DBGrid;
}

// "Riepilogo Costo Personale": the attendance diary summed over a period with the balance
// brought forward, for one worker (pay mode) or for the firm (cost mode, no worker), row by row
// ("Analitico") or by rate ("Sintetico"). Report 38 prints what it shows.
class TRPresenze : public QDialog {
    Q_OBJECT
public:
    explicit TRPresenze(QWidget *owner);
    ~TRPresenze() override;

    // The worker of the summary, set by the opener before showing it (above 0: pay mode).
    void SetDipendente(int codCli);
    bool ModoPaga() const { return m_paga; }

    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Dipendente"
    QLabel *LabelDipendente = nullptr;
    QLineEdit *MaskEdit1 = nullptr;                   // "Dalla data"
    QLineEdit *MaskEdit2 = nullptr;                   // "Alla data"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Rif.Lavoro"
    printing::LookupBox *DBLookupComboBox3 = nullptr; // "Divisa"
    QRadioButton *RadioSintetico = nullptr;
    QRadioButton *RadioAnalitico = nullptr;
    QPushButton *BitBtnEsegui = nullptr;
    QPushButton *BitBtnStampa = nullptr;
    QPushButton *BitBtnGiornata = nullptr;
    QPushButton *BitBtnChiudi = nullptr;
    ui::DBGrid *DBGrid1 = nullptr; // analytic
    ui::DBGrid *DBGrid2 = nullptr; // synthetic
    QLabel *LabelRiporto = nullptr;
    QLabel *ValoreRiporto = nullptr;
    QLabel *LabelTotale = nullptr;
    QLabel *ValoreTotale = nullptr;
    QLabel *LabelSuccessivi = nullptr;
    QLabel *ValoreSuccessivi = nullptr;
    db::Query *Query1 = nullptr; // the rows
    db::Query *Query2 = nullptr; // the totals by rate and currency

    // "&Esegui"; false when a date was refused.
    bool PreparaQuery();
    void Giornata(); // "&Giornata..."
    void Stampa();   // "&Stampa"
    void ChiudiQuery();
    bool Sintetico() const;
    QString Divisa() const;
    QString Lavoro() const;
    const service::EsitoRiepilogo &Esito() const { return m_esito; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void Campi(db::Query &query, bool righe);
    void CambiaVista();
    service::ParametriRiepilogo Parametri(bool &ok) const;
    int m_dipendente = 0;
    bool m_paga = false;
    bool m_shown = false;
    service::EsitoRiepilogo m_esito;
};

extern QPointer<TRPresenze> RPresenze;

namespace service {
// Registers report 38 (the summary's register).
void RegisterRiepilogoReports();
} // namespace service
