/*
 * Works out new sale prices for an article whose cost changed, keeps them in a work table while
 * they are edited, and writes them to listcli. FiltraArticolo selects the rows, Prepara fills the
 * table and EseguiVariazione stores the result. In between, field handlers keep net price, VAT
 * price and mark-up in step, with m_calcoliAttivi silencing them during the code's own writes.
 * Rows marked "A" supply the base price against which rows marked "V" measure their mark-up, so
 * walks depend on row order. The sign of Catalogo carries a row's fate: positive is changed, zero
 * inserted, negative deleted.
 */
#include "masterdata/AggiornaListino.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"

#include <QSqlQuery>

#include <cmath>

namespace masterdata {

namespace {

// The second discount applies to what the first one leaves: 100 with 10 and 5 gives 90, then 85.5,
// not 85.
double Scontato(double prezzo, const Offerta &o)
{
    const double d = prezzo - prezzo * o.sconto1 / 100;
    return d - d * o.sconto2 / 100;
}

double Valuta(double value)
{
    // The trip through Money rounds the value, so that CalcFields compares prices as amounts of
    // money.
    return Money::FromDouble(value).ToDouble();
}

} // namespace

double NettoRegolaA(double prezzo, const Offerta &o)
{
    const double d = Scontato(prezzo, o);
    // The gift comes on top of the paid pieces: at 10 each, nxm 3 and omaggio 1 give 30 / 4 =
    // 7.50. The value off is taken from the total before dividing. With no quantities the
    // discounted price is returned, which also avoids a division by zero.
    if (o.nxm + o.omaggio > 0) return (o.nxm * d - o.valore) / (o.nxm + o.omaggio);
    return d;
}

double NettoRegolaB(double prezzo, const Offerta &o)
{
    const double d = Scontato(prezzo, o);
    // Here the gift is among the nxm pieces: at 10 each, nxm 3 and omaggio 1 give 20 / 3, about
    // 6.67, where NettoRegolaA gives 7.50. With nxm 1 and no gift the two rules agree.
    if (o.nxm > 0) return (d * (o.nxm - o.omaggio) - o.valore) / o.nxm;
    return d;
}

AggiornaListino::AggiornaListino(QObject *parent) : QObject(parent)
{
    m_query1 = new db::Query(Dati->Database2, this);
    // One string per SQL line: FiltraArticolo replaces the line at index 2, so the "where" has to
    // stay third.
    m_query1->SetSQL(QStringList{
        QStringLiteral("select cod_art,catalogo,ultvar,listino,prezzoie,prezzoic,divisa,sconto1,sconto2,nxm,"
                       "qntomaggio,valoreie,id_for,note,cod_per,provv"),
        QStringLiteral("from listcli c"), QStringLiteral("where catalogo<>0"),
        QStringLiteral("order by listino")});

    m_query3 = new db::Query(Dati->Database2, this);
    m_query3->SetSQL(
        // A period without an end has not ended: it runs on.
        QStringList{QStringLiteral("select * from calendari"),
                    QStringLiteral("where fine>:data or fine is null")});
    // The text shown for a promotion: its name, " dal " and the start, then " al " and the end
    // when there is one. The "Promozione" lookup of the work table displays it.
    m_query3->AddCalcField(QStringLiteral("PERIODO"), db::FieldType::String, 80);
    m_query3->OnCalcFields = [](db::Dataset &ds) {
        ds[QStringLiteral("PERIODO")].SetAsString(
            ds[QStringLiteral("PROMOZIONE")].AsString() + QStringLiteral(" dal ") +
            DayText(ds[QStringLiteral("INIZIO")].Value()) +
            (ds[QStringLiteral("FINE")].IsNull()
                 ? QString()
                 : QStringLiteral(" al ") + DayText(ds[QStringLiteral("FINE")].Value())));
    };
    // Bound once, so the promotions offered are those selected on the day this object was built.
    m_query3->ParamByName(QStringLiteral("data")).SetAsDate(QDate::currentDate());
    m_query3->Open();

    m_table1 = new db::Table(Dati->Database3, QStringLiteral("Listino"), this);
    m_table1->SetIndexFieldNames(QStringLiteral("Riga"));
    // The fields must exist before DeclareHandlers looks them up by name to attach its handlers.
    DeclareFields();
    DeclareHandlers();
    // Protection depends on the current row, so it is renewed both when the cursor moves and when
    // the data is reloaded.
    connect(m_table1, &db::Dataset::CurrentChanged, this, &AggiornaListino::ProteggiRiga);
    connect(m_table1, &db::Dataset::DataReset, this, &AggiornaListino::ProteggiRiga);
}

void AggiornaListino::ProteggiRiga()
{
    // A row tied to a supplier code is never written back: its VAT-included proposal is not typed.
    db::Table &t = *m_table1;
    // During the fill the field stays writable whatever the row, because Prepara itself writes
    // Proposto2. A closed or empty table has no row to protect.
    const bool legata = !m_riempimento && t.Active() && !t.IsEmpty() &&
                        !t[QStringLiteral("Id_For")].AsString().trimmed().isEmpty();
    t.FieldByName(QStringLiteral("Proposto2")).SetReadOnly(legata);
}

AggiornaListino::~AggiornaListino() = default;

void AggiornaListino::DeclareFields()
{
    db::Table &t = *m_table1;
    t.AddField(QStringLiteral("Riga")).SetVisible(false);
    t.AddField(QStringLiteral("Listino")).SetDisplayLabel(QStringLiteral("List.")).OnChange =
        [this](db::Field &) { ListinoChange(); };
    // Giving a row a promotion, or taking it away, changes which base price it sets or is measured
    // against, so the affiliate mark-ups are worked out again.
    t.AddField(QStringLiteral("Cod_Per")).OnChange = [this](db::Field &) { Ricalcola(); };
    for (const char *name : {"Prezzo", "Prezzo2", "Proposto", "Proposto2"})
        Dati->Display(t.AddField(QLatin1String(name), db::FieldType::Float));
    t.AddField(QStringLiteral("VRic"), db::FieldType::Float).SetDisplayFormat(QStringLiteral("####0.00"));
    t.AddField(QStringLiteral("ARic"), db::FieldType::Float).SetDisplayFormat(QStringLiteral("####0.00"));
    t.AddField(QStringLiteral("NRic"), db::FieldType::Float).SetDisplayFormat(QStringLiteral("####0.00"));
    t.AddField(QStringLiteral("Provv"), db::FieldType::Float).SetDisplayFormat(QStringLiteral("##0.00"));
    t.AddCalcField(QStringLiteral("Eliminato"), db::FieldType::String, 2);
    t.AddCalcField(QStringLiteral("Sconto"), db::FieldType::Integer)
        .SetDisplayFormat(QStringLiteral("##0.00"));
    t.AddLookupField(QStringLiteral("Promozione"), db::FieldType::String, 60, m_query3,
                     QStringLiteral("Cod_Per"), QStringLiteral("COD_PER"), QStringLiteral("PERIODO"));
    // Hides the rows that Elimina marked with a negative Catalogo. They remain in the table until
    // EseguiVariazione, which turns the filter off to reach them.
    t.Filter = [](db::Dataset &ds) { return ds[QStringLiteral("Catalogo")].AsInteger() >= 0; };
    t.OnCalcFields = [this](db::Dataset &ds) { CalcFields(ds); };
    // Silenced, because setting Cod_Per on the new row would otherwise start Ricalcola, which
    // posts the row and walks the table.
    t.OnNewRecord = [this](db::Dataset &ds) { Silenziato([&] { NuovaRiga(ds); }); };
}

void AggiornaListino::NuovaRiga(db::Dataset &ds)
{
    {
        ds[QStringLiteral("Affiliato")].SetAsString(QString());
        // Zero marks a row with no listcli record yet: EseguiVariazione inserts it, and Elimina
        // deletes it outright.
        ds[QStringLiteral("Catalogo")].SetAsInteger(0);
        ds[QStringLiteral("Acquisto")].SetAsFloat(m_costoNuovo);
        ds[QStringLiteral("Provv")].SetAsFloat(0);
        ds[QStringLiteral("Cod_Per")].SetAsInteger(0);
        ds[QStringLiteral("Cod_Art")].SetAsInteger(ingressi.codArt);
        ds[QStringLiteral("Divisa")].SetAsString(ingressi.divisa);
    }
}

void AggiornaListino::DeclareHandlers()
{
    db::Table &t = *m_table1;
    t.FieldByName(QStringLiteral("Proposto")).OnChange = [this](db::Field &) { PropostoChange(); };
    t.FieldByName(QStringLiteral("Proposto2")).OnChange = [this](db::Field &) { Proposto2Change(); };
    t.FieldByName(QStringLiteral("NRic")).OnChange = [this](db::Field &) { NRicChange(); };
}

void AggiornaListino::FiltraArticolo()
{
    // Closing matters beyond the change of text: Prepara opens the query only when it is closed,
    // so this is what makes it read the new article.
    m_query1->Close();
    QString where = QStringLiteral("where catalogo<>0 and cod_art=:cod_art");
    const bool avanzati = app::SettingYes(QStringLiteral("GestioneAvanzataListini"));
    if (avanzati) where += QStringLiteral(" and cod_alt=:cod_alt");
    m_query1->SetSQLLine(2, where);
    m_query1->ParamByName(QStringLiteral("cod_art")).SetAsInteger(ingressi.codArt);
    // The parameter exists only when the condition was added above, so it is bound under the same
    // test.
    if (avanzati) m_query1->ParamByName(QStringLiteral("cod_alt")).SetAsInteger(ingressi.codAlt);
}

template <class Work> void AggiornaListino::Silenziato(Work work)
{
    // The earlier state is restored, not simply true, so calls can nest: a row appended during the
    // fill leaves the handlers off. An exception restores it as well before going on.
    const bool attivi = m_calcoliAttivi;
    m_calcoliAttivi = false;
    // The handlers derive the VAT-included proposal of every row, typed or not.
    m_table1->FieldByName(QStringLiteral("Proposto2")).SetReadOnly(false);
    try {
        work();
    } catch (...) {
        ProteggiRiga();
        m_calcoliAttivi = attivi;
        throw;
    }
    ProteggiRiga();
    m_calcoliAttivi = attivi;
}

QString AggiornaListino::Affiliato(int listino) const
{
    QString affiliato;
    if (listino == app::SettingInteger(QStringLiteral("AFFILIATOVENDITA"))) affiliato = QStringLiteral("V");
    // Tested last, so a list named by both settings counts as "A".
    if (listino == app::SettingInteger(QStringLiteral("AFFILIATOACQUISTO"))) affiliato = QStringLiteral("A");
    return affiliato;
}

Offerta AggiornaListino::OffertaCorrente() const
{
    const db::Table &t = *m_table1;
    // Filled by position, so the order here has to follow the members of Offerta.
    return Offerta{t[QStringLiteral("Sconto1")].AsFloat(), t[QStringLiteral("Sconto2")].AsFloat(),
                   t[QStringLiteral("Nxm")].AsFloat(), t[QStringLiteral("QntOmaggio")].AsFloat(),
                   t[QStringLiteral("ValoreIE")].AsFloat()};
}

void AggiornaListino::Prepara()
{
    db::Database &main = *Dati->Database2;
    {
        QSqlQuery articolo =
            main.Run(QStringLiteral("select note, spese from articoli where cod_art=?"), {ingressi.codArt});
        m_nota.clear();
        if (db::Avanti(articolo)) {
            m_nota = ValueText(articolo.value(0)).trimmed();
            // The article's own percentage is used only when the caller gave none; a null one
            // leaves it at zero.
            if (ingressi.percSpese.IsZero() && !articolo.value(1).isNull())
                ingressi.percSpese = Money::FromDouble(articolo.value(1).toDouble());
        }
    }

    db::Table &t = *m_table1;
    // The rows are deleted directly in the database, so the table is closed first and opened again
    // empty.
    t.Close();
    Dati->Database3->ExecSQL(QStringLiteral("delete from Listino"));
    t.SetFiltered(false);
    t.Open();
    // Prezzo, ARic and UltVar are read-only for the clerk, but the fill has to write them.
    SolaLettura(false);
    m_calcoliAttivi = false;
    m_prezzoAffiliato = Money();
    m_prezzoAffiliatoPromo = Money();
    m_prezziLetti.clear();

    const bool spese = app::SettingYes(QStringLiteral("CALCOLASPESE"));
    // A percentage of 5 gives a factor of 1.05. With CALCOLASPESE on, it loads the old and the new
    // cost alike, so their ratio is not distorted.
    const double fattoreSpese = (100 + ingressi.percSpese.ToDouble()) / 100;
    m_costoRiferimento = ingressi.ultimoCosto;
    if (spese) m_costoRiferimento = Money::FromDouble(ingressi.ultimoCosto.ToDouble() * fattoreSpese);
    const double r = m_costoRiferimento.ToDouble();
    // Unit cost from the total: 120 for 10 pieces is 12, or 12.60 with 5% of accessory costs. The
    // quantity must not be zero.
    m_costoNuovo = ingressi.valoreAcquisto.ToDouble() / ingressi.quantitaAcquisto;
    if (spese) m_costoNuovo *= fattoreSpese;
    const double c = m_costoNuovo;

    const QDate oggi = QDate::currentDate();
    db::Query &q = *m_query1;
    if (!q.Active()) q.Open();
    q.First();
    m_riempimento = true;
    // Clears the flag even when the fill throws; left set, it would keep CalcFields switched off
    // from then on.
    struct FineRiempimento {
        bool &flag;
        ~FineRiempimento() { flag = false; }
    } fine{m_riempimento};
    db::DisabledControls quiet(t);
    for (; !q.Eof(); q.Next()) {
        const int p = q[QStringLiteral("cod_per")].AsInteger();
        if (p < 0) continue;
        if (p > 0) {
            QSqlQuery periodo = main.Run(QStringLiteral("select fine from calendari where cod_per=?"), {p});
            // The last day still counts, a null end never expires, and a period no longer in
            // calendari makes the row be skipped.
            const bool valido =
                db::Avanti(periodo) && (periodo.value(0).isNull() || oggi <= periodo.value(0).toDate());
            if (!valido) continue;
        }
        // Kept as read, before any currency conversion, because ControllaPrezziLetti compares them
        // with the same raw columns at the time of writing.
        m_prezziLetti.insert(q[QStringLiteral("catalogo")].AsInteger(),
                             {q[QStringLiteral("prezzoie")].Value(), q[QStringLiteral("prezzoic")].Value()});
        t.Append();
        t[QStringLiteral("Cod_Per")].SetAsInteger(p);
        for (const char *name : {"Id_For", "Note", "Cod_Art", "Catalogo", "Listino", "Provv", "UltVar",
                                 "Sconto1", "Sconto2", "Nxm", "QntOmaggio"})
            t[QLatin1String(name)].SetValue(q[QLatin1String(name)].Value());
        if (t[QStringLiteral("Id_For")].IsNull()) t[QStringLiteral("Id_For")].SetAsString(QString());
        t[QStringLiteral("Divisa")].SetAsString(ingressi.divisa);
        t[QStringLiteral("Acquisto")].SetAsFloat(c);
        // A row without a currency of its own is in the costs' currency.
        QString divisaRiga = q[QStringLiteral("divisa")].AsString().trimmed();
        if (divisaRiga.isEmpty()) divisaRiga = ingressi.divisa;
        // Amounts are brought into the currency of the costs, since the mark-ups below relate the
        // two. Percentages and quantities were copied unchanged.
        auto cambia = [&](const char *from) {
            return Dati->Cambia(divisaRiga, ingressi.divisa, q[QLatin1String(from)].AsFloat());
        };
        t[QStringLiteral("Prezzo2")].SetAsFloat(cambia("prezzoic"));
        t[QStringLiteral("Prezzo")].SetAsFloat(cambia("prezzoie"));
        t[QStringLiteral("ValoreIE")].SetAsFloat(cambia("valoreie"));
        const QString affiliato = Affiliato(t[QStringLiteral("Listino")].AsInteger());
        t[QStringLiteral("Affiliato")].SetAsString(affiliato);

        // Rows tied to a supplier code get no proposal or mark-up; they are there to be seen.
        if (t[QStringLiteral("Id_For")].AsString().trimmed().isEmpty()) {
            const double prezzo = t[QStringLiteral("Prezzo")].AsFloat();
            const double prezzo2 = t[QStringLiteral("Prezzo2")].AsFloat();
            // The price moves in proportion to the cost: from 10 to 12, a price of 15 becomes 12 *
            // 15 / 10 = 18. With no previous cost there is no ratio, and the current price is
            // proposed unchanged.
            t[QStringLiteral("Proposto")].SetAsFloat(r != 0 ? c * prezzo / r : prezzo);
            t[QStringLiteral("Proposto2")].SetAsFloat(r != 0 ? c * prezzo2 / r : prezzo2);

            const Offerta offerta = OffertaCorrente();
            const double attuale = NettoRegolaA(prezzo, offerta);
            // With costs 10 and 12 and a net price of 15, VRic is 50 over the old cost and ARic is
            // 25 over the new one. The proposal of 18 brings NRic back to 50. A zero cost leaves
            // its mark-up unset.
            if (r != 0) t[QStringLiteral("VRic")].SetAsFloat((attuale - r) / r * 100);
            if (c != 0) t[QStringLiteral("ARic")].SetAsFloat((attuale - c) / c * 100);
            if (affiliato == QLatin1String("A")) m_prezzoAffiliatoPromo = Money::FromDouble(attuale);
            // On a "V" row the current mark-up is taken over the price kept from an "A" row met
            // earlier, replacing the one over cost. Without such a price the figure over cost
            // stands.
            if (affiliato == QLatin1String("V") && !m_prezzoAffiliatoPromo.IsZero()) {
                const double base = m_prezzoAffiliatoPromo.ToDouble();
                t[QStringLiteral("ARic")].SetAsFloat((attuale - base) / base * 100);
            }
            const double nuovo = NettoRegolaA(t[QStringLiteral("Proposto")].AsFloat(), offerta);
            if (c != 0) t[QStringLiteral("NRic")].SetAsFloat((nuovo - c) / c * 100);
            // Comes after NRic is set, because on a "V" row it replaces that value.
            PassoAffiliato(nuovo);
        }
        t.Post();
    }
    // Cleared before Refresh rather than left to the guard: CalcFields does nothing while it is
    // set, and the refresh would leave the calculated columns empty.
    m_riempimento = false;
    t.SetFiltered(true);
    t.Refresh();
    t.First();
    SolaLettura(true);
    m_calcoliAttivi = true;
}

void AggiornaListino::SolaLettura(bool on)
{
    // The current prices, their mark-up and the date of the last change are shown, not typed.
    for (const char *name : {"Prezzo", "ARic", "UltVar"})
        m_table1->FieldByName(QLatin1String(name)).SetReadOnly(on);
    if (on)
        ProteggiRiga();
    else
        m_table1->FieldByName(QStringLiteral("Proposto2")).SetReadOnly(false);
}

void AggiornaListino::PassoAffiliato(double netto)
{
    db::Table &t = *m_table1;
    const QString affiliato = t[QStringLiteral("Affiliato")].AsString();
    const int p = t[QStringLiteral("Cod_Per")].AsInteger();
    // An "A" row only stores its net price as a base, one for normal prices and one for
    // promotions. A promotion whose net price is zero falls back on the normal base.
    if (affiliato == QLatin1String("A")) {
        if (p == 0) {
            m_prezzoAffiliato = Money::FromDouble(netto);
        } else if (p > 0) {
            m_prezzoAffiliatoPromo = Money::FromDouble(netto);
            if (m_prezzoAffiliatoPromo.IsZero()) m_prezzoAffiliatoPromo = m_prezzoAffiliato;
        }
    } else if (affiliato == QLatin1String("V")) {
        const Money acquisto = Money::FromDouble(t[QStringLiteral("Acquisto")].AsFloat());
        // With no "A" price so far, cost becomes the base, and it stays in the member for the rows
        // that follow.
        if (m_prezzoAffiliato.IsZero()) m_prezzoAffiliato = acquisto;
        if (m_prezzoAffiliatoPromo.IsZero()) m_prezzoAffiliatoPromo = acquisto;
        const Money base = p == 0 ? m_prezzoAffiliato : m_prezzoAffiliatoPromo;
        // A net price of 25 over a base of 20 gives 25. This overwrites the mark-up over cost that
        // the callers may have set.
        if (p >= 0 && !base.IsZero())
            t[QStringLiteral("NRic")].SetAsFloat((netto - base.ToDouble()) / base.ToDouble() * 100);
    }
}

void AggiornaListino::DopoProposto(double netto)
{
    db::Table &t = *m_table1;
    const double acquisto = t[QStringLiteral("Acquisto")].AsFloat();
    // Set over cost first; PassoAffiliato then replaces it on "V" rows. A changed "A" row finally
    // sends its new base to the "V" rows, so that step has to come last.
    if (acquisto != 0) t[QStringLiteral("NRic")].SetAsFloat((netto - acquisto) / acquisto * 100);
    PassoAffiliato(netto);
    if (t[QStringLiteral("Affiliato")].AsString() == QLatin1String("A")) ControllaAffiliati();
}

void AggiornaListino::PropostoChange()
{
    // The other handlers write this field too; the test keeps those writes from setting off a
    // chain of recalculations.
    if (!m_calcoliAttivi) return;
    Silenziato([this] {
        db::Table &t = *m_table1;
        const double proposto = t[QStringLiteral("Proposto")].AsFloat();
        t[QStringLiteral("Proposto2")].SetAsFloat(proposto * (ingressi.aliquotaIva + 100) / 100);
        DopoProposto(NettoRegolaB(proposto, OffertaCorrente()));
    });
}

void AggiornaListino::Proposto2Change()
{
    if (!m_calcoliAttivi) return;
    Silenziato([this] {
        db::Table &t = *m_table1;
        // Takes the VAT off: at 22, 122 / 1.22 = 100. The 100.0 forces a floating division, since
        // with whole numbers 122 / 100 would be 1.
        const double proposto =
            t[QStringLiteral("Proposto2")].AsFloat() / ((ingressi.aliquotaIva + 100) / 100.0);
        t[QStringLiteral("Proposto")].SetAsFloat(proposto);
        DopoProposto(NettoRegolaA(proposto, OffertaCorrente()));
    });
}

void AggiornaListino::NRicChange()
{
    if (!m_calcoliAttivi) return;
    Silenziato([this] {
        db::Table &t = *m_table1;
        const QString affiliato = t[QStringLiteral("Affiliato")].AsString();
        const int p = t[QStringLiteral("Cod_Per")].AsInteger();
        // The reverse of the mark-up: 50 over a base of 12 gives 1.5 * 12 = 18. On "V" rows the
        // base is the stored "A" price instead of the cost.
        const double fattore = (t[QStringLiteral("NRic")].AsFloat() + 100) / 100;
        double base = t[QStringLiteral("Acquisto")].AsFloat();
        if (affiliato == QLatin1String("V"))
            base = (p == 0 ? m_prezzoAffiliato : m_prezzoAffiliatoPromo).ToDouble();
        const double prezzo = fattore * base;
        if (affiliato == QLatin1String("A")) {
            if (p == 0) {
                // The price of an "A" row is stored as the new base before ControllaAffiliati
                // measures the "V" rows against it.
                m_prezzoAffiliato = Money::FromDouble(prezzo);
            } else if (p > 0) {
                m_prezzoAffiliatoPromo = Money::FromDouble(prezzo);
                if (m_prezzoAffiliatoPromo.IsZero()) m_prezzoAffiliatoPromo = m_prezzoAffiliato;
            }
        }
        t[QStringLiteral("Proposto")].SetAsFloat(prezzo);
        t[QStringLiteral("Proposto2")].SetAsFloat(prezzo * (ingressi.aliquotaIva + 100) / 100);
        if (affiliato == QLatin1String("A")) ControllaAffiliati();
    });
}

void AggiornaListino::ListinoChange()
{
    db::Table &t = *m_table1;
    if (!m_calcoliAttivi) return;
    Silenziato([&] {
        t[QStringLiteral("Affiliato")].SetAsString(Affiliato(t[QStringLiteral("Listino")].AsInteger()));
    });
    // Called outside Silenziato, because Ricalcola returns at once while the handlers are off.
    Ricalcola();
}

void AggiornaListino::ControllaAffiliati()
{
    db::Table &t = *m_table1;
    // The row being edited is written first, so that the walk can leave it.
    if (t.State() != db::DataSetState::Browse) t.Post();
    // Taken after the post, so that the walk can return to the row the clerk was on. Callers have
    // silenced the handlers already, otherwise each edit below would start them again.
    const db::Bookmark corrente = t.GetBookmark();
    {
        db::DisabledControls quiet(t);
        for (t.First(); !t.Eof(); t.Next()) {
            if (t[QStringLiteral("Affiliato")].AsString() != QLatin1String("V")) continue;
            t.Edit();
            const double proposto = t[QStringLiteral("Proposto")].AsFloat();
            t[QStringLiteral("Proposto2")].SetAsFloat((ingressi.aliquotaIva + 100) / 100.0 * proposto);
            const double netto = NettoRegolaA(proposto, OffertaCorrente());
            const Money base =
                t[QStringLiteral("Cod_Per")].AsInteger() == 0 ? m_prezzoAffiliato : m_prezzoAffiliatoPromo;
            if (!base.IsZero())
                t[QStringLiteral("NRic")].SetAsFloat((netto - base.ToDouble()) / base.ToDouble() * 100);
            t.Post();
        }
        t.GotoBookmark(corrente);
    }
    // The change that led here was made in an edit, which the post above ended; the row is put
    // back into edit state so that the clerk can go on.
    if (!t.IsEmpty()) t.Edit();
}

void AggiornaListino::Ricalcola()
{
    if (!m_calcoliAttivi) return;
    db::Table &t = *m_table1;
    m_calcoliAttivi = false;
    try {
        if (t.State() != db::DataSetState::Browse) t.Post();
        db::DisabledControls quiet(t);
        // Both bases start again from zero and are rebuilt from the "A" rows as the walk meets
        // them. A "V" row met before them falls back on its cost.
        m_prezzoAffiliato = Money();
        m_prezzoAffiliatoPromo = Money();
        for (t.First(); !t.Eof(); t.Next()) {
            const QString affiliato = t[QStringLiteral("Affiliato")].AsString();
            if (affiliato != QLatin1String("A") && affiliato != QLatin1String("V")) continue;
            const double netto = NettoRegolaA(t[QStringLiteral("Proposto")].AsFloat(), OffertaCorrente());
            if (affiliato == QLatin1String("A")) {
                // No Edit is needed: on an "A" row this changes only the stored bases, not the
                // record.
                PassoAffiliato(netto);
                continue;
            }
            t.Edit();
            // Zeroed first, so that no old mark-up remains when PassoAffiliato finds no base to
            // measure against.
            t[QStringLiteral("NRic")].SetAsFloat(0);
            PassoAffiliato(netto);
            t.Post();
        }
        t.First();
    } catch (...) {
        // True is the right value to restore, since the method goes past its first test only when
        // the handlers were on.
        m_calcoliAttivi = true;
        throw;
    }
    m_calcoliAttivi = true;
}

void AggiornaListino::Elimina()
{
    db::Table &t = *m_table1;
    if (t.IsEmpty()) return;
    // A row still being inserted is not in the table yet, so cancelling is enough.
    if (t.State() == db::DataSetState::Insert) {
        t.Cancel();
        return;
    }
    const int catalogo = t[QStringLiteral("Catalogo")].AsInteger();
    if (catalogo == 0) {
        t.Delete();
        return;
    }
    Silenziato([&] {
        if (t.State() == db::DataSetState::Browse) t.Edit();
        // A stored row is only marked: 57 becomes -57, which hides it now and tells
        // EseguiVariazione to delete record 57. Ignoring the form therefore leaves the price list
        // as it was.
        t[QStringLiteral("Catalogo")].SetAsInteger(-catalogo);
        t.Post();
        t.Refresh(); // the filter hides the row now
    });
    Ricalcola();
}

void AggiornaListino::TogliPromozione()
{
    db::Table &t = *m_table1;
    if (t.IsEmpty()) return;
    if (t.State() == db::DataSetState::Browse) t.Edit();
    // No post is needed here: the change handler runs Ricalcola, which posts the row.
    t[QStringLiteral("Cod_Per")].SetAsInteger(0);
}

void AggiornaListino::CalcFields(db::Dataset &ds)
{
    // While the proposals are being filled the rows are read again at the end instead.
    if (m_riempimento) return;
    const int codArt = ds[QStringLiteral("Cod_Art")].AsInteger();
    const QString idFor = ds[QStringLiteral("Id_For")].AsString();
    if (!idFor.trimmed().isEmpty())
        ds[QStringLiteral("Eliminato")].SetValue(Dati->Database2->SelectValue(
            QStringLiteral("select eliminato from listfor where cod_art=? and id_for=?"), {codArt, idFor}));
    // The percentage off compares a promotion with the normal price, so rows without one leave it
    // empty.
    if (ds[QStringLiteral("Cod_Per")].AsInteger() <= 0) return;
    const double nxm = ds[QStringLiteral("Nxm")].AsFloat();
    double promo = ds[QStringLiteral("Proposto2")].AsFloat();
    // Take nxm and pay for nxm less the gift: at 12.00, 3 with 1 free comes to 8.00 each.
    if (nxm != 0) promo = promo * (nxm - ds[QStringLiteral("QntOmaggio")].AsFloat()) / nxm;
    promo = Valuta(promo);
    // The normal price of the same list is read from the work table by SQL. When there is none the
    // result is 0, and the division below is skipped.
    const double normale = Valuta(
        Dati->Database3
            ->SelectValue(QStringLiteral("select Proposto2 from Listino where Listino=? and Cod_Per=0"),
                          {ds[QStringLiteral("Listino")].AsInteger()})
            .toDouble());
    if (normale != 0)
        ds[QStringLiteral("Sconto")].SetAsInteger(int(std::nearbyint((promo - normale) / normale * 100)));
}

void AggiornaListino::ControllaPrezziLetti(db::Database &main, int catalogo) const
{
    const auto letti = m_prezziLetti.constFind(catalogo);
    // A record that Prepara did not read has no earlier price to compare with.
    if (letti == m_prezziLetti.constEnd()) return;
    // Read under lock, so that the row cannot change between the check and the write.
    QSqlQuery ora = main.Run(
        QStringLiteral("select prezzoie, prezzoic from listcli where catalogo=? with lock"), {catalogo});
    // No row means that someone else deleted the record after Prepara read it.
    if (!db::Avanti(ora)) throw db::Error(db::DeletedByOther);
    const auto uguale = [](const QVariant &prima, const QVariant &adesso) {
        // Null equals only null, so a price that was filled in or emptied meanwhile counts as
        // changed.
        return prima.isNull() == adesso.isNull() && (prima.isNull() || prima.toDouble() == adesso.toDouble());
    };
    if (!uguale(letti->first, ora.value(0)) || !uguale(letti->second, ora.value(1)))
        throw db::Error(db::ChangedByOther, db::ServerFault::Conflict);
}

void AggiornaListino::EseguiVariazione()
{
    db::Database &main = *Dati->Database2;
    db::Table &t = *m_table1;
    // The row still being edited is posted first, otherwise its last values would not be written.
    if (t.State() != db::DataSetState::Browse) t.Post();
    db::OwnTransaction transaction(main);
    const QDate oggi = QDate::currentDate();
    const QString blinda = app::Setting(QStringLiteral("BLINDALISTINI"));
    int ultimoArticolo = 0;
    {
        db::DisabledControls quiet(t);
        // Rows marked for deletion are hidden by the filter, and the walk has to reach them.
        t.SetFiltered(false);
        try {
            for (t.First(); !t.Eof(); t.Next()) {
                // Noted before the supplier rows are skipped, so they count too. An empty table
                // leaves it at 0 and no article is updated.
                ultimoArticolo = t[QStringLiteral("Cod_Art")].AsInteger();
                if (!t[QStringLiteral("Id_For")].AsString().trimmed().isEmpty()) continue;
                const int catalogo = t[QStringLiteral("Catalogo")].AsInteger();
                const QVariant proposto = t[QStringLiteral("Proposto")].AsFloat();
                const QVariant proposto2 = t[QStringLiteral("Proposto2")].AsFloat();
                const int codPer = t[QStringLiteral("Cod_Per")].AsInteger();
                // Rows to delete carry the number with its sign turned, hence abs. New rows have
                // no stored price to check. A conflict throws and ends the whole update, not just
                // this row.
                if (catalogo != 0) ControllaPrezziLetti(main, std::abs(catalogo));
                if (catalogo < 0) {
                    main.ExecSQL(QStringLiteral("delete from listcli where catalogo=?"), {-catalogo});
                } else if (catalogo > 0) {
                    // Arguments go by position, so their order must match the procedure's.
                    main.ExecSQL(QStringLiteral("execute procedure MODLISTVEN(?,?,?,?,?,?,?,?,?,?)"),
                                 {catalogo, proposto, proposto2, QDateTime(oggi, QTime(0, 0)),
                                  t[QStringLiteral("Note")].Value(), ingressi.codArt, blinda, ingressi.divisa,
                                  codPer, t[QStringLiteral("Provv")].AsFloat()});
                } else {
                    // A new price starts without an offer: nxm 1, no gift and no discounts, which
                    // makes its net price equal its price. The empty id_for marks it as not tied
                    // to a supplier.
                    main.ExecSQL(
                        QStringLiteral("insert into listcli (listino, cod_per, note, provv, cod_art, "
                                       "cod_alt, divisa, ultvar, id_for, nxm, sconto1, sconto2, "
                                       "qntomaggio, valoreic, valoreie, tabella, prezzoie, prezzoic) "
                                       "values (?,?,?,?,?,?,?,?,'',1,0,0,0,0,0,0,?,?)"),
                        {t[QStringLiteral("Listino")].AsInteger(), codPer, t[QStringLiteral("Note")].Value(),
                         t[QStringLiteral("Provv")].AsFloat(), ingressi.codArt, ingressi.codAlt,
                         ingressi.divisa, QDateTime(oggi, QTime(0, 0)), proposto, proposto2});
                }
            }
        } catch (...) {
            // The filter comes back on after a failure too, so the marked rows do not reappear in
            // the grid.
            t.SetFiltered(true);
            throw;
        }
        t.SetFiltered(true);
    }
    // A cleared Ult_Tx marks the article as changed since it was last sent to the tills.
    if (ultimoArticolo != 0)
        main.ExecSQL(QStringLiteral("update articoli set ult_tx=null where cod_art=?"), {ultimoArticolo});
    // Reached only when every statement succeeded, the article's Ult_Tx included.
    transaction.Commit();
}

} // namespace masterdata
