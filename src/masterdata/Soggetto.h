#pragma once

#include "masterdata/Soggetti.h"

#include <QDialog>
#include <QHash>
#include <QPair>
#include <QSet>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace db {
class Query;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBNavigator;
} // namespace ui

namespace masterdata {

class RecordEditor;

// The frame the partner forms share (customers, suppliers, agents): navigator and print button
// on top, the record pages or the advanced panel ("Ordina per", the grid of the registry and the
// registry's buttons) in the middle, "A&vanzate...", "&Conferma", "&Annulla" and "&Esci" below.
// The record is edited through the record editor's pattern on the main connection's shared
// transaction; the duplicate check on confirm, the town drop-down, the search through the name
// search, the merge, printing and the hand-back on "&Esci" are the registry's rules. Shown
// modeless, on top, centred; freed on close.
class TFSoggetto : public QDialog {
    Q_OBJECT
public:
    ~TFSoggetto() override;

    Registro Archivio() const { return m_registro; }
    QString NomeArchivio() const { return NomeRegistro(m_registro); }
    RecordEditor *Editor() const { return m_editor; }
    db::Table *Tabella() const { return m_table; }

    // The subject shown when the form opens (0: the first in name order); set before showing.
    int CodCliIniziale = 0;
    // The registry's ledger group (MASTRI.FONTE), read on creation; 0 when there is none.
    int CodMas = 0;

    ui::DBNavigator *DBNavigator1 = nullptr;
    QToolButton *SpeedButton1 = nullptr; // print
    QTabWidget *PageControl1 = nullptr;  // the record pages
    QWidget *Panel3 = nullptr;           // the advanced panel
    ui::DBGrid *DBGrid1 = nullptr;
    QRadioButton *Inserimento = nullptr;
    QRadioButton *Nominativo = nullptr;
    QRadioButton *Codice = nullptr;
    QPushButton *Ritorna = nullptr;
    QPushButton *Conferma = nullptr;
    QPushButton *Annulla = nullptr;
    QPushButton *Avanzate = nullptr;
    QPushButton *Esci = nullptr;
    QAction *Trasferisci = nullptr; // pop-up "Trasferisci" (Ctrl+T)

    void ConfermaClick();
    void AnnullaClick();
    void CloseBtnClick(); // "&Esci": rolls back and hands the subject back to the owner
    void TrovaClick();    // the name search on the registry
    void StampaClick();
    void TrasferisciClick();
    void CondizioniClick(); // the subject's special sales conditions, shown modally
    // "Ordina per": 0 "Inserimento", 1 "Nominativo", 2 "Codice".
    void Ordina(int scelta);
    void MostraAvanzate();
    void NascondiAvanzate();
    // The town chosen in a town box: written into its field, then Cap and Prov from COMUNI
    // (both cleared for a town COMUNI does not know).
    void ScegliCitta(ui::DBEdit *citta, const QString &town);

protected:
    TFSoggetto(QWidget *owner, Registro registro, const QString &tableName, const QString &caption,
               int codiceReport);

    // Built by the member: its pages, its grid columns, its buttons on the advanced panel.
    QGridLayout *RecordLayout() const { return m_recordLayout; }
    QWidget *RecordPage() const { return m_recordPage; }
    QHBoxLayout *AdvancedButtons() const { return m_advancedButtons; }
    // A disabled button on the advanced panel, for a form that comes with another subsystem.
    QPushButton *AddAdvancedButton(const QString &caption, bool enabled = false);
    // The buttons that open a later folder's window on the current subject of `fonte`
    // ("Clienti", "Fornitori"): "&Partitario", "&Scadenze", "&Documenti" and the ordered-items
    // cart, captioned `carrello`. Each is enabled while its hook is set.
    void AddSubjectWindowButtons(const QString &fonte, const QString &carrello);
    // The town box: its drop-down lists COMUNI, and a town chosen fills Cap and Prov.
    void AttachTown(ui::DBEdit *citta, const QString &campoCap = QStringLiteral("CAP"),
                    const QString &campoProv = QStringLiteral("PROV"));
    // Look-up boxes whose Delete puts the record in edit and clears the field to 0 or null.
    void ZeroOnDelete(QWidget *box, const QString &field);
    void NullOnDelete(QWidget *box, const QString &field);
    // Entering the look-up box reads its shared list again (payment terms, agents).
    void RefreshOnEnter(QWidget *box, db::Query *list);

    // The duplicate question's text; empty: no duplicate check (agents).
    virtual QString DomandaDuplicato() const { return {}; }
    // Posts what is being edited before the commit (the customer posts its addresses first).
    virtual void PostPending();
    // After each move and on show (the note picture).
    virtual void RecordChanged() {}
    // The member's part of the form's creation, after the table opened.
    void FormCreate();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi(const QString &caption);
    void PostConControllo();

    Registro m_registro;
    db::Table *m_table;
    RecordEditor *m_editor;
    int m_codiceReport;
    QGridLayout *m_recordLayout = nullptr;
    QWidget *m_recordPage = nullptr;
    QHBoxLayout *m_advancedButtons = nullptr;
    QStackedWidget *m_panels = nullptr;
    bool m_shown = false;
    bool m_exited = false;
    QList<ui::DBEdit *> m_towns;
    QHash<ui::DBEdit *, QPair<QString, QString>> m_townFields; // the box's Cap and Prov fields
    QSet<ui::DBEdit *> m_townTyped;                            // typed in since the last choice
    QHash<QObject *, db::Query *> m_refreshOnEnter;
};

} // namespace masterdata
