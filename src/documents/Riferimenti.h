#pragma once

#include "documents/RiferimentiCalcoli.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPushButton;

namespace db {
class Dataset;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

// "Dettagli Movimento ": the details of one document line (lots, pallets, references) and the
// packages they give back to the line. Opened by the document form that owns the details, it
// edits them; opened with a movement key, it shows the registered details of that movement
// read-only.
class TFRiferimenti : public QDialog {
    Q_OBJECT
public:
    // Document mode: the details of `riga` in the form's details copy.
    TFRiferimenti(QWidget *owner, documents::TabelleDocumento *tabelle, const documents::RigaDettagli &riga,
                  const QString &descrizione);
    // Read-only mode: the registered details of movement `rif`.
    TFRiferimenti(QWidget *owner, int rif, const QString &descrizione);
    ~TFRiferimenti() override;

    // Set by the caller.
    double QuantitaPrevista = 0;
    QString TipoMovimento; // "Carico" or "Scarico"
    bool SoloTotaleQuantita = false;
    bool SenzaOmaggio = true;
    // Computed by "&Ritorna".
    int Colli = 0;
    double Confezione = 0;
    int ColliOmaggio = 0;
    double ConfezioneOmaggio = 0;
    double TotaleQuantita = 0;
    double TotaleOmaggio = 0;
    bool Calcolato = false; // "&Ritorna" computed the line
    bool ControllaDettagli = true;

    bool SolaLettura() const { return m_tabelle == nullptr; }

    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Ritorna"
    QMenu *PopupMenu1 = nullptr;
    QAction *ImportaDettagli1 = nullptr;   // "Importa Dettagli" Ctrl+D
    QAction *Ritorna1 = nullptr;           // "Ritorna" F10
    QAction *InformazioniLotto1 = nullptr; // "Informazioni Lotto" Ctrl+L, shown while its hook is set

    void ImportaDettagli1Click();
    void InformazioniLotto1Click();
    // "&Ritorna": computes the line's packages (CalcPezzi) and closes.
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void BuildUi(const QString &descrizione);
    void FormShow();
    void DettaglioSuccessivo();
    void CollegaDettagli();
    void Scollega();
    void Esistenze();

    documents::TabelleDocumento *m_tabelle = nullptr;
    documents::RigaDettagli m_riga;
    int m_rif = 0;
    db::Query *m_registrati = nullptr;
    bool m_mostrato = false;
    bool m_collegato = false;
    QHash<QString, double> m_giacenze; // lot stock, shown in Esistenza
    // The details copy's own handlers, put back at close.
    std::function<bool(db::Dataset &)> m_filtro;
    std::function<void(db::Dataset &)> m_nuovo, m_primaDelSalvataggio, m_calcolati;
};
