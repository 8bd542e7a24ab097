#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace db {
class Query;
class Table;
} // namespace db
namespace printing {
class LookupBox;
}
namespace ui {
class DBCodeField;
class DBGrid;
} // namespace ui
namespace service {
class CacheTariffe;
class CopiaLocale;
struct CopieCantiere;
struct TestataCantiere;
} // namespace service

// "Rapporti Giornalieri di Cantiere": one daily report of a job site (customer and site, workers
// and their spans, non-conformity spans, material, expenses) held in working copies of its own
// and registered as a document of the job-site model.
class TFCommesse : public QDialog {
    Q_OBJECT
public:
    explicit TFCommesse(QWidget *owner);
    ~TFCommesse() override;

    // The registered report to edit; set by an opener before showing the form.
    int Serieprima = 0;
    int Protocollo = 0;

    void InitModello(const QString &modello);
    // Fills the current material line from an article.
    void Elabora(int codArt);
    void CalcDoc();
    // "&Importa": the lines of a registered purchase document.
    void Importa();
    // "&Nuovo": an empty report on new working copies.
    void Nuovo();
    void Stampa();
    // "&Registra"; false when the registration failed (the message was shown).
    bool RegistraDocumento();
    // "Registra" (F10) of the pop-up menu and "&Registra".
    void Registra() { RegistraDocumento(); }
    void RecuperaDocumento();

    // Customer and site choices, as the combos run them.
    void ClienteScelto(int codice);
    void CantiereScelto();

    db::Table *Table2 = nullptr; // material lines
    db::Table *Table3 = nullptr; // worker spans
    db::Table *Table4 = nullptr; // non-conformity spans
    db::Query *Query1 = nullptr; // the customer's sites

    QLineEdit *EditNumero = nullptr;
    QLineEdit *EditData = nullptr;
    ui::DBCodeField *ComboCliente = nullptr;
    QLineEdit *EditIndirizzo = nullptr;
    QLineEdit *EditCitta = nullptr;
    printing::LookupBox *ComboCantiere = nullptr;
    QLineEdit *EditDestIndirizzo = nullptr;
    QLineEdit *EditDestCitta = nullptr;
    QTabWidget *Pagine = nullptr;
    printing::LookupBox *ComboDivisa = nullptr;
    QLineEdit *EditPreventivo = nullptr;
    QPlainTextEdit *MemoIntervento = nullptr;
    ui::DBGrid *DBGrid2 = nullptr;
    ui::DBGrid *DBGrid3 = nullptr;
    ui::DBGrid *DBGrid4 = nullptr;
    ui::DBCodeField *ComboFornitore = nullptr;
    QLineEdit *EditNumeroAcquisto = nullptr;
    QLineEdit *EditDataAcquisto = nullptr;
    QComboBox *ComboTipoDocumento = nullptr;
    QPushButton *Button2 = nullptr; // "&Importa"
    QLabel *LabelOre = nullptr;
    QLabel *LabelRisorse = nullptr;
    QLabel *LabelMateriale = nullptr;
    QLabel *LabelPersonale = nullptr;
    QLineEdit *EditSpesa1 = nullptr;
    QLabel *LabelImponibile = nullptr;
    QLineEdit *EditAutomezzo = nullptr;
    QLineEdit *EditKm = nullptr;
    QPushButton *BtnRegistra = nullptr;
    QPushButton *BtnAnnulla = nullptr;
    QPushButton *BtnNuovo = nullptr;
    QPushButton *BtnStampa = nullptr;
    QPushButton *BtnEsci = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The report has no cancel key: Esc would close it and lose what was typed.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildUi();
    void BuildTables();
    void CreaTabelle();
    void ApriTabelle();
    void ChiudiTabelle();
    void NuovaTestata();
    QString Divisa() const;
    QDate Data() const;
    void ScegliArticolo();
    // Enter past the code column of the material grid.
    void ColonnaSuccessiva();
    void ApriSelettore(const QString &colonna);
    void ColExit(const QString &colonna);
    void EliminaRiga(db::Table *table);
    void VaiAColonna(ui::DBGrid *grid, int colonna);
    bool ScriviPendenti();
    // "&Stampa" and its menu item, for a registered report only.
    void AbilitaStampa(bool abilita);

    std::unique_ptr<service::CopiaLocale> m_mov, m_pres, m_pres0;
    std::unique_ptr<service::CacheTariffe> m_tariffe;
    std::unique_ptr<service::TestataCantiere> m_testata;
    // The registered report's version as reloaded or last registered here.
    QString m_versione;
    bool m_shown = false;
    QAction *m_stampa = nullptr;
};

namespace service {
// Opens the registered job-site report `serieprima`, modeless.
void ApriCantiere(QWidget *owner, int serieprima);
// Registers the job-site command of the main window and the job-site hook.
void RegisterCommesseForms();
} // namespace service
