#pragma once

#include "printing/ReportForm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

class QSqlQuery;

namespace rep {
class Band;
class DataField;
class Expression;
class Label;
class TableSource;
} // namespace rep

// What the bookkeeping reports of due dates, journal, availability, income statement and
// document totals share: their page (header and footer texts, company line, title, period
// line, print date and page number), rows read once into memory, and small layout helpers.
namespace bookkeeping::rapporti {

constexpr double kRiga = 4.5; // height of a text line, mm

// The company's display mask for amounts (TMain.FormatoDisplay), "###,###,##0.00" when unset.
QString FormatoDisplay();
// "###,###,##0.00": the totals that keep two decimals whatever the company shows.
QString MascheraImporti();
// "Dal " + start + " Al " + end + " - Divisa " + currency.
QString RigaPeriodo(const QDate &inizio, const QDate &fine, const QString &divisa);
// The period of the parameter dialog (TFImposta.DataInizio, DataFine), which must be open.
std::pair<QDate, QDate> PeriodoImpostato();
// A switch of the workstation profile (Preferiti), false when it has no row.
bool Preferito(const QString &column);

// Every row of a query as a map from upper-case column names to values. A failing query throws
// db::Error.
QList<QVariantMap> LeggiRighe(QSqlQuery &query);

// The partner or account name of a journal line by the source of its ledger group: "Clienti",
// "Fornitori" and "Agenti" give the partner's Nominativo, "Sottoconti" the sub-account's name,
// any other source nothing. SQL columns that join those four names for a line `p`, to be put
// in the select list (NOMECLI, NOMEFOR, NOMEAGE, NOMESOT and the group's FONTE and DES_MAS),
// and the joins that go with them.
QString ColonneNomi();
QString JoinNomi(const QString &riga);
QString PartitaPerFonte(const QVariantMap &row);

// A report form with the standard page of these reports, over rows held in memory.
class TRepRapporto : public printing::ReportForm {
    Q_OBJECT
public:
    ~TRepRapporto() override;

    rep::Label *TestaPagina = nullptr;
    rep::Label *PiediPagina = nullptr;
    rep::Label *Logo = nullptr;
    rep::Label *Titolo = nullptr;
    rep::Label *Periodo = nullptr;
    rep::TableSource *Righe = nullptr;

protected:
    TRepRapporto(QObject *owner, const QString &titolo, const QString &periodo, bool landscape);

    double Larghezza() const;
    // A bold caption in a band.
    rep::Label &Didascalia(rep::Band &band, const QString &name, double left, double top, double width,
                           const QString &text, bool right = false);
    // A field of the rows, right-aligned with a mask when one is given.
    rep::DataField &Campo(rep::Band &band, const QString &field, double left, double top, double width,
                          const QString &mask = QString());
    // A right-aligned computed value.
    rep::Expression &Somma(rep::Band &band, const QString &name, double left, double top, double width,
                           const QString &expression, const QString &mask);
    // The rows the report prints; a report without rows prints nothing.
    void ImpostaRighe(const QList<QVariantMap> &rows);
};

} // namespace bookkeeping::rapporti
