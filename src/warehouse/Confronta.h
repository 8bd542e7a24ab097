#pragma once

#include "printing/ReportForm.h"
#include "warehouse/LavoriMagazzino.h"

#include <QDialog>
#include <QString>
#include <QVariantMap>

class QLabel;
class QPushButton;
class QSpinBox;
namespace db {
class Query;
}
namespace rep {
class Label;
class TableSource;
} // namespace rep

namespace warehouse {

// One article of the comparison as the selection gives it.
struct ArticoloConfronto {
    int codArt = 0;
    QString idArt, idRep, idSub;
};

// The local dBase table of the comparison, STATMESE.DBF in the workstation's local folder.
QString PercorsoStatMese();

// Fills STATMESE.DBF anew: one row per article and year from January of `anno` − 1 to December of
// `anno` with the quantity sold in each month (MESE_1 … MESE_12) and the article's stock at the
// time of the run; an article without sales in the two years has no row, one no longer in the
// archive is passed over. Returns the rows written.
int ConfrontoMensile(db::Database &main, const QList<ArticoloConfronto> &articoli, int anno,
                     const QString &percorso, const Avanzamento &avanzamento = {});

// The rows of STATMESE.DBF in the report's order: department, sub-family, description, year
// descending; each with its TOTALE of the twelve months.
QList<QVariantMap> RigheStatMese(const QString &percorso);

} // namespace warehouse

// "Confronto vendite periodo": the quantity sold per month of the selected articles in a year and
// the year before, printed as "Confronto Vendite Mensili" (139). Runs once per opening.
class TFConfronta : public QDialog {
    Q_OBJECT
public:
    explicit TFConfronta(QWidget *owner);
    ~TFConfronta() override;

    void Button1Click(); // "&Continua"

    db::Query *Query1 = nullptr;   // the selected articles
    QSpinBox *SpinEdit1 = nullptr; // "Anno di riferimento"
    QLabel *Label3 = nullptr;      // the article being worked
    QLabel *Label4 = nullptr;      // "n/m"
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Prepara(); // the year and the article selection, once the window stands on the screen

    QList<warehouse::ArticoloConfronto> m_articoli;
    bool m_mostrata = false;
};

// "Statistiche Venduto Mensile" (139): STATMESE.DBF, landscape, a group per article with its stock
// and one line per year.
class TRepSMese : public printing::ReportForm {
    Q_OBJECT
public:
    explicit TRepSMese(QObject *owner);
    ~TRepSMese() override;
    void CopiaTesti(const QString &testoTestata, const QString &testoCoda);

    rep::Label *TestaPagina = nullptr;
    rep::Label *PiediPagina = nullptr;

private:
    std::unique_ptr<rep::TableSource> m_righe;
};

namespace warehouse {
// Registers 139 with the print manager.
void RegisterConfrontoReports();
} // namespace warehouse
