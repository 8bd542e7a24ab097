#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace db {
class Query;
class Table;
} // namespace db
namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

// "Configurazione Sistema ": the one editor of the settings record PUNTATORI, the workstation
// profile, the user profiles PREFERITI, the currencies, the numbering keys and the registration
// templates MODREG. It keeps one transaction on the main connection for its whole life: started
// at creation, committed by "&Applica", rolled back by "&Ripristina" and "&Chiudi". PUNTATORI
// lives on the System connection and is posted by "&Applica" before that commit.
class TConfigura : public QDialog {
    Q_OBJECT
public:
    explicit TConfigura(QWidget *owner);
    ~TConfigura() override;

    // --- Datasets of its own -------------------------------------------------------------------
    db::Table *Configurazioni = nullptr; // PREFERITI: the profile list and "Abilitazioni"
    db::Table *ModReg = nullptr;         // MODREG
    db::Query *Query1 = nullptr;         // internal customers that can be chosen as operator
    db::Query *Sottoconti = nullptr;     // the editor's own sub-account list, narrowed by ledger

    // --- Controls ------------------------------------------------------------------------------
    QTabWidget *PageControl1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Applica"
    QPushButton *BitBtn2 = nullptr; // "&Ripristina"
    QPushButton *BitBtn3 = nullptr; // "&Chiudi"

    // The profile group " Configurazioni ": on "Preferenze" (0) and on "Installazione Moduli" (1).
    struct ProfileGroup {
        QGroupBox *group = nullptr;
        QLineEdit *nome = nullptr; // "Nome Utente"
        QLineEdit *mail = nullptr; // "Mail Utente"
        ui::DBGrid *grid = nullptr;
        QPushButton *salva = nullptr;
        QPushButton *rimuovi = nullptr;
    };
    ProfileGroup Profili[2];

    QLineEdit *NuovaPassword = nullptr;   // "Nuova Password", write-only
    QPushButton *SpeedButton1 = nullptr;  // the caption-less button of "Installazione Moduli"
    QPushButton *SfogliaBackup = nullptr; // "&Sfoglia..." beside "Procedura Backup"
    // "&Sfoglia..." beside each picture of "Catalogo Prodotti", by column.
    QHash<QString, QPushButton *> SfogliaCatalogo;
    QSpinBox *SpinLarghezza = nullptr, *SpinAltezza = nullptr;
    QSpinBox *SpinDecimali = nullptr, *SpinDecimaliPrezzo = nullptr;
    QLineEdit *Valore = nullptr;         // ValoreTolleranza, "##0.00"
    QLineEdit *Coefficente = nullptr;    // "Coefficente caricamento su importo fatturato", "##0.0000"
    QTabWidget *PagineTestata = nullptr; // "Intestazione", "Piè di Pagina", "Temp"
    QListWidget *Intestazione = nullptr, *PieDiPagina = nullptr, *Disponibili = nullptr;
    QToolButton *Frecce[4] = {};      // to the list, back to the available items, up, down
    QLabel *Immagine = nullptr;       // the logo preview
    QLabel *AnteprimaTesto = nullptr; // the heading preview of USER_LOGO
    QPushButton *Elimina = nullptr;   // " File Supporto": "&Elimina"
    QProgressBar *Gauge1 = nullptr;
    QLabel *Fornitore = nullptr;
    QPushButton *SvuotaCestino = nullptr; // "&Svuota Cestino"
    ui::DBNavigator *NavProgressivi = nullptr;

    // The page of a tab by its title (blanks around it ignored), and whether its tab is shown.
    QWidget *Pagina(const QString &title) const;
    bool PaginaVisibile(const QString &title) const;
    // The control bound to a column of the settings record or of the workstation profile.
    QWidget *Controllo(const QString &column) const;

    // --- Handlers ------------------------------------------------------------------------------
    void BitBtn1Click(); // "&Applica"
    void BitBtn2Click(); // "&Ripristina"
    void BitBtn3Click(); // "&Chiudi"
    void SalvaClick();
    void RimuoviClick(int copy);
    void GrigliaDblClick(int copy);
    void NomeUtenteExit(int copy);
    void CaricaProfilo(const QString &name);
    static QString ExBoolean(bool value);
    void AnteprimaLogo();
    void FrecciaClick(int which);
    void EliminaClick();
    void SvuotaCestinoClick();
    void SpeedButton1Click();
    void MultilivelloClick(bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc and the close box: as "&Chiudi"

private:
    void BuildUi();
    void BuildFieldPages();
    void BuildSpecialControls();
    void FormCreate();
    void MostraValori(); // the values of the controls not bound to a field
    void EditSettings();
    void StoreNumber(QLineEdit *edit, const QString &column, const QString &mask);
    void LoadProfile(const QString &name);
    QWidget *Page(const QString &title);
    void MostraPagina(int tab, bool shown);

    QList<QWidget *> m_tabs;              // every tab's page, in the order of m_titles
    QHash<QString, QWidget *> m_pages;    // by trimmed title
    QHash<QString, QWidget *> m_controls; // by upper-case column
    QStringList m_titles;
    bool m_shown = false;
    bool m_closing = false;
    bool m_nomeEdited[2] = {false, false};
};
