#pragma once

#include <QDialog>

class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace db {
class Table;
}
namespace masterdata {
class RecordEditor;
}
namespace ui {
class DBComboBox;
class DBCheckBox;
class DBCodeField;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBNavigator;
} // namespace ui

// "Modelli Documenti": the editor of the document models (MODELLI), on the record editors'
// pattern with its own transaction on the main connection. Four pages of switches; "&Conferma"
// refuses a model whose numbering, postings, expenses or allowance are incomplete. Profiles with
// BloccoModelli browse only; with VisualizzaModelli or BloccoMag reserved models stay hidden.
class TFModelli : public QDialog {
    Q_OBJECT
public:
    explicit TFModelli(QWidget *owner);
    ~TFModelli() override;

    masterdata::RecordEditor *Editor() const { return m_editor; }

    db::Table *Modelli = nullptr;
    ui::DBNavigator *DBNavigator1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *Panel2 = nullptr; // the list panel
    ui::DBGrid *DBGrid1 = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;               // CODICE, the focus field
    ui::DBLookupCombo *ComboPuntatore = nullptr; // PUNTATORE
    ui::DBComboBox *ComboSerie = nullptr;        // SERIE
    ui::DBCheckBox *CheckRiservato = nullptr;    // RISERVATO
    ui::DBEdit *EditLogo = nullptr;              // LOGO
    QList<ui::DBLookupCombo *> CombiContabilita; // VAT combos of "Contabilità"
    QList<ui::DBCodeField *> ContiContabilita;   // sub-account fields of "Contabilità"
    QPushButton *Button1 = nullptr;              // "&Conferma"
    QPushButton *Button2 = nullptr;              // "&Annulla"
    QPushButton *Button3 = nullptr;              // "A&vanzate..." / "&Nascondi"
    QPushButton *Button4 = nullptr;              // "&Esci"
    QPushButton *Button5 = nullptr;              // "&Sfoglia..."

    void Button1Click(); // "&Conferma"
    void Button2Click(); // "&Annulla"
    void Button3Click(); // "A&vanzate..." / "&Nascondi"
    void Button4Click(); // "&Esci"
    void Button5Click(); // "&Sfoglia..."
    // Stores the chosen picture as the model's logo (in edit).
    void ImpostaLogo(const QString &path);
    // The checks of "&Conferma"; false when one failed (its warning shown).
    bool ControllaRecord();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BuildUi();
    QWidget *PaginaDatiGenerali();
    QWidget *PaginaImpostazioni();
    QWidget *PaginaAvanzate();
    QWidget *PaginaContabilita();
    void MostraLista(bool on);

    masterdata::RecordEditor *m_editor = nullptr;
    QStackedWidget *m_panels = nullptr;
    QWidget *m_pages = nullptr;
    bool m_shown = false;
    bool m_exited = false;
};

extern TFModelli *FModelli;
