#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace db {
class Query;
}

// "Creazione File " + the export kind (modal): writes the customer invoices and credit notes
// registered in the period of the report-parameter dialog into the import files of the outside
// accounting program named by PUNTATORI.EsportaTipo. One run per opening.
class TFSispac : public QDialog {
    Q_OBJECT
public:
    // Reads the period of FImposta and the documents; a date that does not read refuses the
    // window (db::Error).
    explicit TFSispac(QWidget *owner);
    ~TFSispac() override;

    QProgressBar *Gauge1 = nullptr;
    QLabel *Label1 = nullptr;       // hidden until a run starts
    QPushButton *Button1 = nullptr; // "&Avvia"
    QPushButton *Button2 = nullptr; // "&Esci"

    db::Query *Query1 = nullptr; // the documents
    db::Query *Query2 = nullptr; // the tax lines of one document

    // "&Avvia": the run of the export kind; any other kind does nothing.
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();

    QString m_tipo;
};
