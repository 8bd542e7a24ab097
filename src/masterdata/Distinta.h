#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace ui {
class DBGrid;
} // namespace ui

namespace masterdata {
class ArchivioDistinta;
class RecordEditor;
} // namespace masterdata

// "Distinta Base": the kit articles and their components, with the kit cost, the kits the
// component stock allows, the printed bills (report 49) and the kit's sale prices. Modeless,
// owned by the main window or the article form; it frees itself when closed.
class TFDistinta : public QDialog {
    Q_OBJECT
public:
    explicit TFDistinta(QWidget *owner);
    ~TFDistinta() override;

    int CodArtIniziale = 0; // the kit shown first; 0 = the first kit

    masterdata::ArchivioDistinta *Archivio = nullptr;
    masterdata::RecordEditor *Editor() const { return m_editor; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabComponenti = nullptr; // "Elenco Componenti"
    QWidget *TabAvanzate = nullptr;   // "Proprietà Avanzate"
    ui::DBGrid *DBGrid1 = nullptr;    // kits
    ui::DBGrid *DBGrid2 = nullptr;    // components
    QLabel *LabelDescrizione = nullptr;
    QLabel *LabelCosto = nullptr;          // "Costo Distinta"
    QLabel *LabelDisponibilita = nullptr;  // "Disponibilità teorica"
    QComboBox *ComboOrdinamento = nullptr; // "Ordinamento Articoli"
    QCheckBox *CheckOrdineColonne = nullptr;
    QCheckBox *CheckScorta = nullptr;
    QCheckBox *CheckPosizione = nullptr;
    QCheckBox *CheckConfezione = nullptr;
    QCheckBox *CheckDistinta = nullptr;
    QPushButton *BitBtnConferma = nullptr;
    QPushButton *BitBtnAnnulla = nullptr;
    QPushButton *BitBtnTrova = nullptr;
    QPushButton *BitBtnEsci = nullptr;

    void CalcDis();
    bool ConfermaClick();
    void AnnullaClick();
    void TrovaClick();
    void EsciClick();
    void StampaClick();         // F4: report 49
    void AnagraficaClick();     // Ctrl+A
    void ImpostaListinoClick(); // F6
    void ScegliComponente();    // the ellipsis of "Codice"
    void ApplicaClick();        // "A&pplica"
    void RipristinaClick();     // "&Ripristina"

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildComponenti();
    QWidget *BuildAvanzate();

    masterdata::RecordEditor *m_editor = nullptr;
    bool m_shown = false;
    bool m_exited = false;
};

namespace masterdata {
// Enables "&Distinta Base" in the main window, report 49 and the article form's "&Distinta".
void RegisterDistintaForms();
// The bill-of-materials form owned by the caller, modeless, on the kit given.
void ApriDistinta(QWidget *owner, int codArt);
} // namespace masterdata
