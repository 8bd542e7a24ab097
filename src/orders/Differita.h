#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDati;
class TFDocumenti;

namespace db {
class Query;
} // namespace db
namespace ui {
class DBGrid;
} // namespace ui

namespace orders {

struct DifferitaVista;

// "Documenti da contabilizzare": the subject's delivery documents waiting for deferred
// invoicing, copied line by line or summarised into the document being edited. Modal, on top.
class TFDifferita : public QDialog {
    Q_OBJECT
public:
    TFDifferita(TFDocumenti &documento, const QString &tipoSoggetto);

    QString TipoSoggetto;

    db::Query *Query1 = nullptr; // the documents
    ui::DBGrid *DBGrid1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QRadioButton *Analitico = nullptr, *Sintetico = nullptr;
    QCheckBox *Riferimenti = nullptr, *SoloDaContabilizzare = nullptr, *SoloCausali = nullptr,
              *Salva = nullptr;
    QComboBox *ComboDocumento = nullptr, *ComboPuntoVendita = nullptr;
    QLineEdit *Dal = nullptr, *Al = nullptr;
    QPushButton *Contabilizza = nullptr, *Esci = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QAction *Elimina1 = nullptr, *Ripristina1 = nullptr;

    void ContabilizzaClick();
    void EliminaClick();
    void RipristinaClick();
    // Rebuilds the WHERE line from the model and destination chosen and reopens the list.
    void Riapri();

protected:
    void showEvent(QShowEvent *event) override;
    // Closing stores the layout choices ("Salva impostazioni in uscita"); left by Esc, the close
    // box or "&Esci", a refused store keeps the window once.
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void AggiornaVoci();
    void Filtra();
    bool LasciaData(QLineEdit *campo);
    // Shows the options as the settings hold them.
    void MostraImpostazioni();
    // Stores the options on leaving; false when another workstation stored them first (the
    // refusal is shown and the window shows them as stored now).
    bool SalvaImpostazioni();
    // The current row as the list shows it.
    DifferitaVista Vista() const;
    // "Elimina " or "Ripristina" of the current row; the list is read again either way.
    void Cambia(const std::function<void(TDati &, const DifferitaVista &)> &cambio);

    TFDocumenti &m_documento;
    bool m_aperta = false;
    bool m_salvata = false;
    QString m_dal, m_al;            // the period the list was opened with
    QLineEdit *m_rientro = nullptr; // a refused date the focus is going back to
};

// The document form's "Docu&menti".
void ApriDifferita(TFDocumenti &documento, const QString &tipoSoggetto);

} // namespace orders
