#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

namespace db {
class Table;
}
namespace printing {
class LookupBox;
}
namespace ui {
class DBGrid;
class DBMemo;
} // namespace ui
namespace service {
class CacheTariffe;
class CopiaLocale;
struct PresenzeLette;
struct OpzioniFiltro;
} // namespace service

// "Presenze Personale": the daily attendance sheet. It reads one day of PRESENZE into a working
// copy of its own, lets the user edit the spans (pickers on Enter, pricing on leaving the rate
// and amount columns) and writes every row back on "&Conferma".
class TFPresenze : public QDialog {
    Q_OBJECT
public:
    explicit TFPresenze(QWidget *owner);
    ~TFPresenze() override;

    // The day shown; set by an opener before showing the sheet.
    void SetData(const QDate &data);
    QDate Data() const { return m_data; }
    QString Divisa() const;

    void LeggiGiornata();
    // Writes the sheet back; false when the write failed (the error was shown).
    bool RegistraGiornata();
    void CalcPers();
    void Annulla();  // "&Annulla"
    void Avanzate(); // "A&vanzate..." / "&Ritorna"
    void PostIt();   // "Post-it®"
    void Applica();  // "A&pplica"
    void Conteggi(); // "C&onteggi..."
    void Stampa();   // "&Stampa..."
    // The picker of a grid column (Enter or the ellipsis); column names as the grid's fields.
    void ApriSelettore(const QString &colonna);
    // Pricing when the grid leaves a column while the row is edited.
    void ColExit(const QString &colonna);

    db::Table *Table1 = nullptr;                      // the sheet
    QLineEdit *MaskEdit1 = nullptr;                   // the date
    QLabel *Label2 = nullptr;                         // the date written out
    printing::LookupBox *DBLookupComboBox1 = nullptr; // the sheet's currency
    QLineEdit *MaskEdit2 = nullptr;                   // "Costo"
    ui::DBGrid *DBGrid1 = nullptr;
    QWidget *Panel3 = nullptr; // the options panel
    ui::DBMemo *DBMemo1 = nullptr;
    QRadioButton *RadioNominativo = nullptr;
    QRadioButton *RadioTariffa = nullptr;
    QRadioButton *RadioInserimento = nullptr;
    QRadioButton *RadioReparto = nullptr;
    QCheckBox *CheckNonValorizzati = nullptr;
    QCheckBox *CheckSenzaLavoro = nullptr;
    QCheckBox *CheckSoloAttivita = nullptr;
    QCheckBox *CheckSoloPresenze = nullptr;
    QPushButton *BitBtnApplica = nullptr;
    QPushButton *Button2 = nullptr; // "&Conferma"
    QPushButton *Button3 = nullptr; // "&Annulla"
    QPushButton *Button4 = nullptr; // "A&vanzate..." / "&Ritorna"
    QPushButton *Button5 = nullptr; // "C&onteggi..."
    QPushButton *Button6 = nullptr; // "&Stampa..."
    QPushButton *BitBtnEsci = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    QString LavoroPrecedente;
    QString NotePrecedenti;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void BuildTable();
    void CambiaData();
    void EliminaRiga();
    QString ColonnaCorrente() const;
    void VaiAColonna(const QString &campo);
    void ChiudiPannello();
    void ApriPannello();

    std::unique_ptr<service::CopiaLocale> m_copia;
    std::unique_ptr<service::CacheTariffe> m_tariffe;
    std::unique_ptr<service::OpzioniFiltro> m_filtro;
    // The day's rows as read: what the write-back and a deletion compare.
    std::unique_ptr<service::PresenzeLette> m_lette;
    QDate m_data;
    bool m_shown = false;
    // The panel states saved when it opens, put back by "&Ritorna".
    struct Stati {
        int ordine = 2;
        bool nonValorizzati = false, senzaLavoro = false;
    } m_salvati;
};

extern QPointer<TFPresenze> FPresenze;

namespace service {
// Registers report 37 (the day's sheet).
void RegisterFoglioReports();
} // namespace service
