#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
} // namespace db
namespace ui {
class DBGrid;
} // namespace ui

namespace orders {

// "Ordinativi in corso...": the open commitments and supplier orders of one article, with its
// stock, as a gate in front of the request form ("&Continua" / "&Rinuncia") or as a view.
// Modal, on top; its opener frees it.
class TFSituazione : public QDialog {
    Q_OBJECT
public:
    explicit TFSituazione(QWidget *owner);

    bool Prosegui = false;
    bool VenditaIvaCompresa = false;
    bool AcquistoIvaCompresa = false;
    bool GrigliaOrdini = false;
    // Shown as the gate in front of a request form (not as a view): its purchase guide may order.
    bool Cancello = false;

    // Sets the article (both "Prodotto" parameters) and the labels.
    void Imposta(int codArt, const QString &codice, const QString &descrizione);

    QLabel *Label1 = nullptr; // the article code
    QLabel *Label2 = nullptr; // its description
    QLabel *Giacenza = nullptr, *Scorta = nullptr;
    QLabel *ContaImpegnativi = nullptr, *TotaleImpegnativi = nullptr;
    QLabel *ContaOrdini = nullptr, *TotaleOrdini = nullptr;
    db::Query *Query1 = nullptr; // commitments
    db::Query *Query2 = nullptr; // orders
    ui::DBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    QLineEdit *Edit1 = nullptr; // "Quantità" of the correction
    QLabel *LabelQuantita = nullptr;
    QPushButton *Accetta = nullptr, *Continua = nullptr, *Rinuncia = nullptr;
    QAction *Taglia1 = nullptr, *StampaRicevuta1 = nullptr, *Rettifica1 = nullptr, *Guida1 = nullptr,
            *Storia1 = nullptr;

    void TagliaClick();
    void StampaRicevutaClick();
    void RettificaClick();
    void AccettaClick();
    void GuidaClick();
    void StoriaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void BuildMenu();
    void CalcolaImpegnativo();
    void CalcolaOrdine();
    void Riapri();
    void Totali();
    void AggiornaVoci();
    void AggiornaSuggerimento();
    void NascondiRettifica();

    int m_codArt = 0;
    bool m_aperta = false;
};

// The purchase guide as the orders-in-progress window opens it (owner, article, its code and
// description, the quantity asked for). Set by the guide's own unit; empty, the entry stays
// disabled.
struct GuidaAcquisto {
    static inline std::function<void(QWidget *owner, int codArt, const QString &codice,
                                     const QString &descrizione, double quantita)>
        Apri;
};

// Shows the orders-in-progress window of the article and returns its answer (Prosegui). The
// VAT switches default to the workstation profile; a document passes its own.
bool MostraSituazione(QWidget *owner, int codArt, const QString &codice, const QString &descrizione,
                      std::optional<bool> venditaIvaCompresa = {},
                      std::optional<bool> acquistoIvaCompresa = {});

// The gate in front of the request form: `richiesta` runs at once when the article is on no
// order or commitment, else only after "&Continua" in the orders-in-progress window. Returns
// whether it ran.
bool CancelloRichiesta(QWidget *owner, int codArt, const QString &codice, const QString &descrizione,
                       const std::function<void()> &richiesta, std::optional<bool> venditaIvaCompresa = {},
                       std::optional<bool> acquistoIvaCompresa = {});

} // namespace orders
