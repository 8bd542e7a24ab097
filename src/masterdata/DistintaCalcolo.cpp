/*
 * Works out what a kit costs and how many kits the stock allows, and holds the two datasets behind
 * the form. Query1 is the master and Table2 its detail: CalcolaComponente fills the computed
 * fields of a component row, then CalcDis reads them back for CalcolaKit. Edits run in a
 * transaction on Dati->Database2, so Apri has to come before any change, and Conferma, Annulla or
 * Esci settles what is pending. DistintaAperta points to the archive built last until that one is
 * destroyed.
 */
#include "masterdata/DistintaCalcolo.h"

#include "app/Dati.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QSqlQuery>

#include <cmath>

namespace masterdata {

const QString kDistintaImpossibile =
    QStringLiteral("Impossibile creare una distinta base per il codice articolo selezionato.");

ArchivioDistinta *DistintaAperta = nullptr;

namespace {
// The kit availability starts here; a value left there means no component set it.
constexpr double kNessunLimite = 99999999.0;
} // namespace

// Fractions are kept: 10 in stock at 4 per kit gives 2.5. The test also keeps a row whose quantity
// is still 0 from dividing by zero.
double KitDaGiacenza(double giacenza, double pezzi)
{
    return pezzi > 0 ? giacenza / pezzi : giacenza;
}

// Expects giacenza already divided by pezzi. Two rows, 2 pieces at 1.50 allowing 5 kits and 1
// piece at 4.00 allowing 3, give a cost of 7.00 and an availability of 3.
TotaliKit CalcolaKit(const QList<ComponenteKit> &componenti)
{
    TotaliKit totali;
    double minimo = kNessunLimite;
    for (const ComponenteKit &c : componenti) {
        totali.costo += c.costo * c.pezzi;
        // A row with no quantity limits nothing: its giacenza is plain stock from KitDaGiacenza
        // and must not compete with kit counts.
        if (c.pezzi > 0 && c.giacenza < minimo) minimo = c.giacenza;
    }
    if (minimo != kNessunLimite) totali.disponibilita = minimo;
    return totali;
}

QString TestoDisponibilita(const TotaliKit &totali)
{
    // Tests whether a value is present, not whether it is zero: an availability of 0 is shown as
    // "0".
    if (!totali.disponibilita) return QStringLiteral("N/D");
    return FormatFloat(QStringLiteral("#####0"), *totali.disponibilita);
}

ArchivioDistinta::ArchivioDistinta(QObject *parent) : QObject(parent)
{
    using db::FieldType;
    Query1 = new db::Query(Dati->Database2, this);
    // Ordina replaces the line at index 2, so the order clause must stay third and alone on its
    // line.
    Query1->SetSQL(QStringList{QStringLiteral("select * from articoli"),
                               QStringLiteral("where distinta='Si'"), QStringLiteral("order by id_art")});
    Table2 = new db::Table(Dati->Database2, QStringLiteral("DISTINTA"), this);
    Table2->SetIndexFieldNames(QStringLiteral("COD_ART"));
    Table2->SetMasterSource(Query1, QStringLiteral("COD_ART"), QStringLiteral("COD_ART"));
    Table2->AddCalcField(QStringLiteral("CODICE"), FieldType::String, 20);
    Table2->AddCalcField(QStringLiteral("DESCRIZIONE"), FieldType::String, 30);
    Table2->AddCalcField(QStringLiteral("COSTO"), FieldType::Float);
    Table2->AddCalcField(QStringLiteral("GIACENZA"), FieldType::Float);
    // For the printed bill: the component's article code and the kit's description.
    Table2->AddCalcField(QStringLiteral("ID_ART"), FieldType::String, 20);
    Table2->AddCalcField(QStringLiteral("KIT"), FieldType::String, 40);
    Table2->OnCalcFields = [this](db::Dataset &ds) { CalcolaComponente(ds); };
    // Throwing here stops a component row from being started without a kit to belong to. Otherwise
    // the row takes the kit's COD_ART, the field that ties it to the master.
    Table2->OnNewRecord = [this](db::Dataset &ds) {
        if (Query1->IsEmpty() ||
            Query1->FieldByName(QStringLiteral("DISTINTA")).AsString() != QStringLiteral("Si"))
            throw db::Error(kDistintaImpossibile);
        ds.FieldByName(QStringLiteral("COD_ART"))
            .SetValue(Query1->FieldByName(QStringLiteral("COD_ART")).Value());
    };
    StoredProc7 = new db::StoredProc(Dati->Database2, QStringLiteral("ACQUISTI"), this);
    StoredProc7->DeclareParams({QStringLiteral("ART"), QStringLiteral("GIA"), QStringLiteral("FIN")},
                               {QStringLiteral("LIFO"), QStringLiteral("ULT"), QStringLiteral("GIO"),
                                QStringLiteral("FORN"), QStringLiteral("PEZ"), QStringLiteral("QUA")});
    DistintaAperta = this;
}

ArchivioDistinta::~ArchivioDistinta()
{
    // A second archive may have taken over the pointer; without the test, destroying the first
    // would drop the second while still in use.
    if (DistintaAperta == this) DistintaAperta = nullptr;
}

void ArchivioDistinta::Apri()
{
    Query1->Open();
    Table2->Open();
    Table2->FieldByName(QStringLiteral("PEZZI")).SetDisplayFormat(QStringLiteral("####0.00"));
    Table2->FieldByName(QStringLiteral("COSTO")).SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    // Checked here: the server's NOT NULL does not refuse an empty code, as the client library
    // sends a NULL bound to a NOT NULL column as 0.
    Table2->FieldByName(QStringLiteral("COD_ALT")).SetRequired(true);
    EditingSession(*Dati->Database2).Begin();
}

// The stock is read first because both the kit count and the ACQUISTI call need it. A row without
// a component returns before any computed field is set or any query is run.
void ArchivioDistinta::CalcolaComponente(db::Dataset &ds)
{
    const int componente = ds.FieldByName(QStringLiteral("COMPONENTE")).AsInteger();
    if (componente <= 0) return;
    const double g = Money::FromDouble(Dati->Giacenza(componente)).ToDouble();
    ds.FieldByName(QStringLiteral("GIACENZA"))
        .SetValue(KitDaGiacenza(g, ds.FieldByName(QStringLiteral("PEZZI")).AsFloat()));
    ds.FieldByName(QStringLiteral("CODICE"))
        .SetValue(Dati->Database2->SelectValue(QStringLiteral("SELECT ID_FOR FROM LISTFOR WHERE COD_ALT = ?"),
                                               {ds.FieldByName(QStringLiteral("COD_ALT")).Value()}));
    QSqlQuery articolo = Dati->Database2->Run(
        QStringLiteral("SELECT DESCRIZ, ID_ART FROM ARTICOLI WHERE COD_ART = ?"), {componente});
    if (db::Avanti(articolo)) {
        ds.FieldByName(QStringLiteral("DESCRIZIONE")).SetValue(articolo.value(0));
        ds.FieldByName(QStringLiteral("ID_ART")).SetValue(articolo.value(1));
    }
    ds.FieldByName(QStringLiteral("KIT")).SetValue(Query1->FieldByName(QStringLiteral("DESCRIZ")).Value());
    StoredProc7->ParamByName(QStringLiteral("ART")).SetAsInteger(componente);
    // A stock of 0 is passed as 1; other values, negative ones included, go through as they are.
    StoredProc7->ParamByName(QStringLiteral("GIA")).SetAsFloat(g == 0 ? 1.0 : g);
    StoredProc7->ParamByName(QStringLiteral("FIN")).SetAsDate(QDate::currentDate());
    StoredProc7->ExecProc();
    ds.FieldByName(QStringLiteral("COSTO"))
        .SetValue(std::abs(StoredProc7->ParamByName(QStringLiteral("ULT")).AsFloat()));
}

// A table that is not open gives default totals, so the availability reads "N/D". Unread rows are
// fetched first, since the loop runs only to FetchedCount and would leave them out of the totals.
TotaliKit ArchivioDistinta::CalcDis()
{
    QList<ComponenteKit> componenti;
    if (!Table2->Active()) return {};
    // Walking the rows read so far keeps the current row and needs no repaint.
    while (Table2->CanFetchMore())
        Table2->FetchMore(256);
    const int pezzi = Table2->FieldByName(QStringLiteral("PEZZI")).Index();
    const int costo = Table2->FieldByName(QStringLiteral("COSTO")).Index();
    const int giacenza = Table2->FieldByName(QStringLiteral("GIACENZA")).Index();
    for (int row = 0; row < Table2->FetchedCount(); ++row) {
        ComponenteKit c;
        c.pezzi = Table2->ValueAt(row, pezzi).toDouble();
        c.costo = Money::FromDouble(Table2->ValueAt(row, costo).toDouble());
        c.giacenza = Table2->ValueAt(row, giacenza).toDouble();
        componenti << c;
    }
    return CalcolaKit(componenti);
}

void ArchivioDistinta::ImpostaComponente(int codArt, int codAlt)
{
    // A row already in edit or insert keeps its state. On an empty table Append brings in
    // OnNewRecord, which throws when there is no kit, and then neither code is set.
    if (Table2->State() == db::DataSetState::Browse) {
        if (Table2->IsEmpty())
            Table2->Append();
        else
            Table2->Edit();
    }
    Table2->FieldByName(QStringLiteral("COMPONENTE")).SetAsInteger(codArt);
    // An article with only its internal code has no code row to point at: the code stays empty,
    // so the required field refuses the row instead of storing a code nothing can show.
    db::Field &codice = Table2->FieldByName(QStringLiteral("COD_ALT"));
    if (codAlt > 0)
        codice.SetAsInteger(codAlt);
    else
        codice.Clear();
}

void ArchivioDistinta::Conferma()
{
    EditingSession sessione(*Dati->Database2);
    sessione.Conferma({Table2});
    // Reached only if the commit did not throw; further edits on the open form need a new
    // transaction.
    sessione.Begin();
}

void ArchivioDistinta::Annulla()
{
    EditingSession(*Dati->Database2).Annulla({Table2});
}

void ArchivioDistinta::Esci()
{
    EditingSession(*Dati->Database2).Esci({Table2});
}

void ArchivioDistinta::Ordina(bool perDescrizione)
{
    // Read before Close, as KitCorrente gives 0 on a closed query. Reopening loses the position,
    // so Locate brings the same kit back at its new place in the order.
    const int kit = KitCorrente();
    Query1->Close();
    Query1->SetSQLLine(2, perDescrizione ? QStringLiteral("Order by Descriz")
                                         : QStringLiteral("Order by Id_Art"));
    Query1->Open();
    if (kit > 0) Query1->Locate(QStringLiteral("COD_ART"), kit);
}

int ArchivioDistinta::KitCorrente() const
{
    return Query1->Active() && !Query1->IsEmpty() ? Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger()
                                                  : 0;
}

} // namespace masterdata
