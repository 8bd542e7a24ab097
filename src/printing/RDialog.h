#pragma once

#include "app/ReportRegistry.h"
#include "platform/report/Printing.h"
#include "printing/PrintBuffer.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace db {
class Query;
class Table;
} // namespace db
namespace rep {
class PreparedReport;
}
namespace printing {
class LookupBox;
}

// The print manager "Gestione Stampa": every report of the program goes through it. A caller
// creates it, sets CodiceReport and the fields its code needs, and shows it (StampaReport in
// printing/Stampa.h); the document form may instead run Inizializzazione and BitBtn1Click on
// a dialog it never shows. The report forms of the code are created by the opener registered
// for it (app/ReportRegistry.h), owned by the dialog, from the context it builds (Contesto).
class TQRDialog : public QDialog, public printing::ContestoDocumento {
    Q_OBJECT
public:
    explicit TQRDialog(QWidget *owner);
    ~TQRDialog() override;

    // --- Set by callers, read by report forms --------------------------------------------------
    int CodiceReport = 0; // 0: nothing to print
    int CodicePromozione = 0;
    int SeriePrimaDocumento = 0;
    int CodiceArticoloSegnalazioni = 0;
    QString Riferimento;  // the documents a loading list covers, for its reference line
    QString TestoTestata; // page header line, built by Inizializzazione
    QString TestoCoda;    // page footer line, built by Inizializzazione
    // E-mail target, "address#C#" or "address#F#"; empty = no outbox export.
    QString DestinatarioPosta;
    QString NomeVettore; // the carrier's name, for the consignment note and the package labels
    // The job's name, and the name the PDF file target proposes; empty: the report's title.
    QString TitoloStampa;
    std::array<rep::Bin, 14> Alimentazioni{}; // bin of each position of ComboBox2
    int NumeroPagina = 0, RigheCorpo = 0;     // state of a text-mode print

    // --- Controls --------------------------------------------------------------------------------
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // "Lavoro"
    QWidget *TabSheet2 = nullptr; // "Avanzate"
    QWidget *TabSheet3 = nullptr; // "E-Mail"
    QWidget *TabSheet4 = nullptr; // "Note     ", tab hidden unless a caller shows it
    QLabel *Label1 = nullptr;     // first description line
    QLabel *Label2 = nullptr;     // second description line
    QLabel *Label7 = nullptr;     // "Stampante: " and the printer
    QPlainTextEdit *Memo1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QListWidget *ListBox2 = nullptr; // linked-document lines of a document print
    QComboBox *ComboBox1 = nullptr;  // printers
    QComboBox *ComboBox2 = nullptr;  // paper bins
    QSpinBox *SpinEdit1 = nullptr;   // copies
    QCheckBox *CheckBox1 = nullptr;  // intranet
    QCheckBox *CheckBox2 = nullptr;  // e-mail
    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // "Cliente"
    QRadioButton *RadioButton2 = nullptr; // "Fornitore"
    printing::LookupBox *DBLookupComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;     // recipient address
    QCheckBox *CheckBox3 = nullptr; // send only
    QLineEdit *Edit2 = nullptr;     // notes
    QPushButton *BitBtn1 = nullptr; // "&OK"
    QPushButton *BitBtn2 = nullptr; // "Ante&prima"
    QPushButton *BitBtn3 = nullptr; // "&Annulla"
    db::Query *Query4 = nullptr;    // e-mail recipients
    db::Table *Table10 = nullptr;   // "cmr.db": one row per copy of the consignment note

    void SetTabVisible(QWidget *sheet, bool visible);
    bool TabVisible(QWidget *sheet) const;

    // --- Operations ------------------------------------------------------------------------------
    // Builds the page header and footer, then opens the report of CodiceReport.
    void Inizializzazione();
    // Makes the report before the window shows: a report that cannot be made is explained with
    // no empty "Gestione Stampa" behind the message. False when it could not be made (the user
    // was told why). Showing the window prepares it when nobody did.
    bool Prepara();
    void ApriReport();
    // The header or footer line of a settings column ("Testata" or "Coda").
    QString ImpostaPagina(const QString &column) const;
    // "&OK": the checks, the output by code, then the dialog closes. A refused check shows its
    // message and leaves the dialog open. Output failures propagate (rep::Error, db::Error).
    void BitBtn1Click();
    // "Ante&prima": the notes check, then the preview by code; the dialog stays open.
    void BitBtn2Click();
    // The last "&OK" ended in an error the user was shown: nothing, or not all, was printed.
    bool StampaFallita() const { return m_stampaFallita; }
    // "&OK" printed or exported the report: false after a preview only, a manager left by
    // "&Annulla", Esc or its close box, or a print that failed.
    bool Stampata() const { return m_stampata; }

    // The output routines of one report, a composite, and the report once per row of copies.
    // Each is true when the report went out (printed, or exported to the outbox or the group's
    // folder): false for a preview, a report without pages, a file name not given.
    bool Output(rep::Report &report, bool preview);
    bool Output2(rep::CompositeReport &composite, bool preview);
    bool Output3(rep::Report &report, db::Dataset &copies);
    void Output4(rep::Report &report, db::Dataset &copies);

    // What the openers read, built from the fields above and the controls.
    app::ReportContext Contesto();
    // What the opener of the code made (empty before ApriReport or for a code without one).
    const app::ReportJob &Job() const { return m_job; }

    // The document print buffer (Table1..Table6 on the document form's copies), made on first
    // use; its print context is this dialog's ContestoDocumento.
    printing::BufferDocumento &Buffer();
    bool HasBuffer() const { return m_buffer != nullptr; }

    // Where prints go: the installed printers. Tests point it at a PDF-file printer.
    // True when the job was made (a PDF file whose name the user did not give is not).
    std::function<bool(const rep::PreparedReport &, const rep::PrintOptions &)> Stampante;

protected:
    void showEvent(QShowEvent *event) override; // FormShow

private:
    void BuildUi();
    void FormCreate();
    bool OutputByCode(bool preview);
    bool NotesRefused();
    rep::PrintOptions ChosenPrintOptions() const;
    void TakeRecipientFromBox();
    void StoreBin();
    void PrinterChanged();
    void IntranetClicked(bool checked);
    void EmailClicked(bool checked);
    void LoadRecipients(bool clienti);
    void RecipientPicked();
    void OkClicked();
    void PreviewClicked();

    app::ReportJob m_job;
    printing::BufferDocumento *m_buffer = nullptr;
    QString m_fromBox; // the last target the e-mail box gave DestinatarioPosta
    bool m_formShown = false;
    bool m_prepared = false;
    bool m_stampaSubito = false; // the deposit receipt prints as soon as the window is up
    bool m_stampaFallita = false;
    bool m_stampata = false;
    int m_heightWithoutEmail = 0; // the window's height before the e-mail box enlarged it
};

extern TQRDialog *QRDialog;
