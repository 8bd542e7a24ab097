#pragma once

#include "pos/Vendite.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace pos {

// "Rapporto del Venduto ": the posting of the sales file of the tills or of the scales, with its
// running summary; "&Stampa" prints it as report 90.
class TFRapporto : public QDialog {
    Q_OBJECT
public:
    TFRapporto(QWidget *owner, Periferica tipo);
    ~TFRapporto() override;

    void Button3Click(); // "&Continua"
    void Button1Click(); // "&Stampa"
    void Leggi();

    QString TipoPeriferica() const { return NomePeriferica(m_tipo); }
    QDate DataVenduto;
    // "Chiusura " + kind + " del " + date.
    QString TestoChiusura() const;
    // The texts of the ten monitor figures, in the order of the report: "Importo venduto",
    // "Imponibile articoli", "Venduto a reparto", "Totale ricavi", "Referenze vendute",
    // "Referenze non trovate", the two offer percentages, "% Ricarica", "% Aliquota Media".
    QStringList FigureMonitor() const;
    const MonitorChiusura &Monitor() const { return m_monitor; }

    QLabel *LabelFile = nullptr, *LabelChiusura = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QGroupBox *GroupCorrente = nullptr; // " Referenza Corrente "
    QLabel *LabelCodice = nullptr, *LabelDescrizione = nullptr, *LabelQuantita = nullptr,
           *LabelImporto = nullptr;
    QLabel *ImportoVenduto = nullptr, *ImponibileArticoli = nullptr, *VendutoReparto = nullptr,
           *TotaleRicavi = nullptr, *ReferenzeLette = nullptr, *ReferenzeNonTrovate = nullptr,
           *OffertaValore = nullptr, *OffertaReferenze = nullptr, *Ricarica = nullptr,
           *AliquotaMedia = nullptr;
    QPushButton *Button3 = nullptr; // "&Continua"
    QPushButton *Button1 = nullptr; // "&Stampa"
    QPushButton *Button2 = nullptr; // "&Esci"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Apri();
    void MostraMonitor(const MonitorChiusura &m);
    bool ModelloPosta() const;

    Periferica m_tipo;
    ImpostazioniVendite m_impostazioni;
    MonitorChiusura m_monitor;
    bool m_aperto = false;
};

// The posting form for the kind, shown modally and freed.
void MostraRapporto(QWidget *owner, Periferica tipo);

// The form being shown, which report 90 reads; nullptr when none.
TFRapporto *RapportoAperto();

} // namespace pos
