#pragma once

#include "printing/ReportForm.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Dataset;
class DisabledControls;
} // namespace db
namespace rep {
class Band;
class DatasetSource;
class Label;
class TableSource;
} // namespace rep

class TFPartitari;

namespace bookkeeping {

// The frame of the ledger and statistics reports: a page header with the company heading (logo
// and USER_LOGO, when asked), the report's heading, the print manager's header line and the
// subtitle lines; column captions; a detail line of labels that the report fills before each
// row; a page footer with the date, the page number and the print manager's footer line.
class SchedaReport : public printing::ReportForm {
public:
    ~SchedaReport() override;

    rep::Label *TestaPagina = nullptr;
    rep::Label *PiediPagina = nullptr;

    struct Intestazione {
        QString titolo;      // the report's title (job and upload file name)
        QString testata;     // the heading line ("Scheda Contabile")
        QStringList righe;   // subtitle lines
        bool azienda = true; // company heading, the print manager's lines and the footer
    };

protected:
    struct Colonna {
        QString titolo;
        double larghezza; // mm
        bool destra = false;
    };

    SchedaReport(QObject *owner, const Intestazione &intestazione);
    // The rows of a window's dataset: walked with its controls off, its record kept.
    void Righe(db::Dataset &rows);
    void Righe(rep::TableSource &rows);
    // Captions in the column header and one label per column on the detail line ("Cella<n>").
    void Colonne(const QList<Colonna> &colonne, double alto = 0);
    rep::Label &Cella(int indice) const;
    double Sinistra(int indice) const { return m_sinistre.value(indice); }

    rep::Band &Testa() const;
    rep::Band &Titoli() const;

private:
    std::unique_ptr<rep::DatasetSource> m_rows;
    QList<double> m_sinistre;
    QList<rep::Label *> m_celle;
};

// Texts shared by the ledger reports.
QString FormatoDisplay();

} // namespace bookkeeping

namespace bookkeeping {

// A ledger printed line by line: date, description, registration, debit and credit when above 0
// and the running balance from the opening one, which the captions carry forward from the day
// before `dal` on the first page.
class SchedaContabile : public SchedaReport {
protected:
    SchedaContabile(QObject *owner, const Intestazione &intestazione, db::Dataset &rows, const QString &dal,
                    double iniziale);
    // Hides the balance carried forward.
    void SenzaRiporto();

private:
    double m_saldo = 0;
    bool m_riporto = true;
};

} // namespace bookkeeping

// 25 "Partitari": the ledger window's lines in the chosen currency.
class TRepPar : public bookkeeping::SchedaContabile {
    Q_OBJECT
public:
    TRepPar(QObject *owner, TFPartitari &finestra);
};
