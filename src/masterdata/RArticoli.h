#pragma once

#include <utility>

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTabWidget;

namespace db {
class Query;
} // namespace db
namespace ui {
class DBGrid;
} // namespace ui

namespace masterdata {
class RicercaArticoli;
struct Criteri;
} // namespace masterdata

// "Ricerca Articoli", the one article search of the program. A caller creates it owned by
// itself and either shows it modally, or fills Edit1, calls Ricerca and, when SceltaManuale is
// false, takes the single row with the double click of the list GrigliaRisultato names, without
// showing it. The choice is CodArtScelto (0: none) and CodAltScelto.
class TRArticoli : public QDialog {
    Q_OBJECT
public:
    explicit TRArticoli(QWidget *owner);
    ~TRArticoli() override;

    masterdata::RicercaArticoli *Logica = nullptr;
    db::Query *Query1 = nullptr;
    db::Query *Query2 = nullptr;
    db::Query *Query3 = nullptr;

    int CodArtScelto() const;
    int CodAltScelto() const;
    void SetCodArtScelto(int codArt);
    void SetCodAltScelto(int codAlt);
    bool SceltaManuale() const;
    int GrigliaRisultato() const;

    bool NuovoArticolo = false;
    bool MostraPrezzi = false;
    bool ModoImportazione = false;
    int AliquotaStandard = 0; // rate of the workstation's standard VAT code, read when shown

    QTabWidget *PageControl1 = nullptr; // "Informazioni", "Avanzate"
    QLineEdit *Edit1 = nullptr;         // "Valore da cercare"
    QComboBox *ComboReparto = nullptr;  // the department in extraction mode
    QComboBox *ComboBox1 = nullptr;     // "Campo di ricerca"
    QComboBox *ComboBox2 = nullptr;     // "Mostra risultati ordinati per"
    QComboBox *ComboTipo = nullptr;     // "Tipo di ricerca"
    ui::DBGrid *DBGrid1 = nullptr;      // articles with codes
    ui::DBGrid *DBGrid2 = nullptr;      // supplier catalogue
    ui::DBGrid *DBGrid3 = nullptr;      // articles
    QPushButton *BitBtnInizia = nullptr;
    QPushButton *BitBtnStampa = nullptr;
    QPushButton *BitBtnChiudi = nullptr;
    QPushButton *BitBtnImporta = nullptr;
    QPushButton *BitBtnNuovo = nullptr;

    // Runs the search of the text, field and mode shown; a failure is shown, the window
    // keeps its size and place.
    void Ricerca();
    void DBGrid1DblClick();
    void DBGrid2DblClick();
    void DBGrid3DblClick();
    // Imports the current catalogue row, or every selected one, then closes the picker with the
    // imported article as the choice (none when the import failed).
    void ImportaArticolo();
    void IniziaClick();     // "&Inizia "
    void StampaClick();     // "&Stampa"
    void ChiudiClick();     // "&Chiudi"
    void NuovoClick();      // "&Nuovo"
    void AnagraficaClick(); // "Anagrafica" (Ctrl+A)
    void ContinuaRicerca(); // "Continua Ricerca" (F5)
    void TipoRicercaChange();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void BuildUi();
    void Posiziona(int altezza);
    void MostraRisultato();
    // The pictures the three result grids draw in their cells.
    void ImpostaFigure();
    void TitoliCatalogo();
    masterdata::Criteri CriteriCorrenti() const;
    QAction *MenuItem(QWidget *grid, const QString &caption, const QKeySequence &key);
    void InformazioniInterne(ui::DBGrid *grid); // F2 on the grid's row
    void OrdiniInCorso(ui::DBGrid *grid);       // F8 on the grid's article

    QStackedLayout *m_griglie = nullptr;
    QLabel *m_nessuna = nullptr; // in place of the grids when a search found nothing
    bool m_cercato = false;      // a search has run
};

extern TRArticoli *RArticoli;

namespace masterdata {
// The article picker shown modally by the caller: the article chosen, 0 for none.
int ScegliArticolo(QWidget *owner);
// The picker with its search by "Descrizione Estesa" on the text run, then shown modally: the
// article and the code chosen, zeros for none.
std::pair<int, int> CercaDescrizioneEstesa(QWidget *owner, const QString &testo);
} // namespace masterdata
