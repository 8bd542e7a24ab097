/*
 * Computes the totals of a document from the local copies of its lines and writes them to the
 * header, the VAT summary and the due dates. CalcDoc leads: it groups the lines, applies the
 * discounts, adds the charges, rewrites the VAT rows, reads them back with their tax and ends by
 * calling AggiornaScadenze with the amount due. The free functions hold the arithmetic for tax and
 * instalments. StatoTotali carries options in and results out, while m_codici caches the VAT codes
 * shared by CalcDoc, RigheIva and the calculated fields.
 */
#include "documents/Totali.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Tabelle.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace documents {

namespace {

// Quotes a table name for use in SQL text, where a name can't be a bound value.
QString Nome(const QString &tabella)
{
    return QLatin1Char('"') + tabella + QLatin1Char('"');
}

Money M(double value)
{
    return Money::FromDouble(value);
}

// Integer part plus one unit away from zero for an amount with a fraction: a tax that is never
// rounded down.
double UnitaSuperiore(double valore)
{
    const double intero = std::trunc(valore);
    // The comparison is made in Money, so a residue of floating point too small for Money doesn't
    // count as a fraction. 12.30 gives 13, -12.30 gives -13 and 12 stays 12.
    if (M(valore) == M(intero)) return intero;
    return valore > 0 ? intero + 1 : intero - 1;
}

// The DocIva rows of one run, in the order they were first met.
class SommarioIva {
public:
    // Finds the row of a code or appends one at zero. The reference points into the list, and a
    // later call that appends may move its elements, so use it at once and don't keep it.
    Money &Di(int codIva)
    {
        for (auto &riga : m_righe)
            if (riga.first == codIva) return riga.second;
        m_righe.append({codIva, Money()});
        return m_righe.last().second;
    }
    // Handed out as modifiable because CalcDoc applies the discounts to the amounts in place.
    QList<QPair<int, Money>> &Righe() { return m_righe; }

private:
    QList<QPair<int, Money>> m_righe;
};

} // namespace

OpzioniTotali OpzioniTotali::DaImpostazioni(bool ivaCompresa, bool arrotonda)
{
    OpzioniTotali opzioni;
    opzioni.ivaCompresa = ivaCompresa;
    opzioni.arrotonda = arrotonda;
    opzioni.leggeIva = app::Setting(QStringLiteral("LEGGEIVA"));
    const QVariant decimali = app::SettingValue(QStringLiteral("DECIMALI"));
    // Without the setting, amounts have 2 decimals; an explicit 0 is respected.
    opzioni.decimali = decimali.isNull() ? 2 : decimali.toInt();
    return opzioni;
}

void Rileggi(db::Table *tabella)
{
    // A closed table is left closed: there is nothing on display to bring up to date.
    if (!tabella->Active()) return;
    tabella->Refresh();
    tabella->RecordCount();
}

// Values are read by position, so the order of the SELECT list and the indexes below must change
// together. A null rate counts as 0 and a null department as 1. If a code came twice, the later
// row would replace the earlier.
QHash<int, CodiceIva> LeggiCodiciIva(db::Database &main)
{
    QHash<int, CodiceIva> codici;
    QSqlQuery q =
        main.Run(QStringLiteral("SELECT COD_IVA, DES_IVA, ID_IVA, ALI_IVA, OMAGGIO, REPARTO FROM IVA"));
    while (db::Avanti(q)) {
        CodiceIva c;
        c.codice = q.value(0).toInt();
        c.descrizione = q.value(1).toString();
        c.id = q.value(2).toString();
        c.aliquota = q.value(3).isNull() ? 0 : q.value(3).toDouble();
        c.reparto = q.value(5).isNull() ? 1 : q.value(5).toInt();
        c.omaggio = q.value(4).toString().trimmed() == QLatin1String("S");
        codici.insert(c.codice, c);
    }
    return codici;
}

// Splits or adds the tax according to ivaCompresa, then rounds to whole units if asked, and
// handles gifts last. At 22%, a tax-included 122 gives 100 net and 22 tax, and a tax-excluded 100
// gives the same pair.
ImpostaIva CalcolaIva(double imponibile, double aliquota, bool omaggio, const OpzioniTotali &o)
{
    const auto R = [&](double v) { return ArrotondaImporto(v, o.decimali); };
    ImpostaIva r;
    const double I = imponibile;
    if (o.ivaCompresa) {
        const double scorporo = I / ((aliquota + 100) / 100);
        r.imponibileNetto = R(scorporo);
        r.imposta = R(I - scorporo);
        // The net is what remains after the rounded tax, so the two add up to the gross amount.
        // With 10 at 22% and 2 decimals, the tax is 1.80 and the net 8.20.
        r.imponibileNetto = R(I - r.imposta);
    } else {
        r.imposta = R(I * aliquota / 100);
        r.imponibileNetto = R(I);
        // With LEGGEIVA at "S", a tax that rounding brought below the exact one goes up by one
        // unit of the last decimal: 0.01 with 2 decimals, 1 with none. Rounding to whole units has
        // its own rule below, hence the exclusion.
        if (o.leggeIva == QLatin1String("S") && !o.arrotonda && M(r.imposta) < M(I) * (aliquota / 100))
            r.imposta = R(r.imposta + (o.decimali > 0 ? std::pow(10.0, -o.decimali) : 1.0));
    }
    if (o.arrotonda) {
        // Unless LEGGEIVA is "N", the tax goes up to the next unit and the net loses its fraction:
        // 22.40 and 101.80 become 23 and 101. With "N", both go through ArrotondaUnita.
        if (o.leggeIva != QLatin1String("N")) {
            r.imposta = UnitaSuperiore(r.imposta);
            r.imponibileNetto = std::trunc(r.imponibileNetto);
        } else {
            r.imposta = ArrotondaUnita(r.imposta);
            r.imponibileNetto = ArrotondaUnita(r.imponibileNetto);
        }
    }
    // A gift keeps its tax but contributes no net amount. This comes last because the tax is
    // worked out on the full base.
    if (omaggio) r.imponibileNetto = 0;
    return r;
}

// Expects the bare table name, since it adds the quotes itself. Rows with a null or unknown code
// are returned too, without calculation and without codiceNoto set, so the caller sees that they
// exist.
QList<RigaIva> LeggiRigheIva(db::Database &local, const QString &tabellaIva,
                             const QHash<int, CodiceIva> &codici, const OpzioniTotali &opzioni)
{
    QList<RigaIva> righe;
    QSqlQuery q =
        local.Run(QStringLiteral("SELECT Cod_Iva, Imponibile FROM %1 ORDER BY IdRiga").arg(Nome(tabellaIva)));
    while (db::Avanti(q)) {
        RigaIva riga;
        riga.codIva = q.value(0).toInt();
        riga.imponibile = M(q.value(1).toDouble()).ToDouble();
        const auto it = codici.constFind(riga.codIva);
        if (!q.value(0).isNull() && it != codici.constEnd()) {
            riga.codiceNoto = true;
            riga.codice = *it;
            riga.calcolo = CalcolaIva(riga.imponibile, it->aliquota, it->omaggio, opzioni);
        }
        righe << riga;
    }
    return righe;
}

// When the code isn't found, the result carries just the code and trovati isn't set, so callers
// check that flag before using the terms.
TerminiPagamento LeggiPagamento(db::Database &main, int codice)
{
    TerminiPagamento t;
    t.codice = codice;
    QSqlQuery q =
        main.Run(QStringLiteral("SELECT Immediato, Contrassegno, Fine_Mese, INDICAZIONI, TipoScadenza, "
                                "Scad1, Scad2, Scad3, Scad4, Perc1, Perc2, Perc3, Perc4 "
                                "FROM PAGAMENTI WHERE Cod_Pag = ?"),
                 {codice});
    if (!db::Avanti(q)) return t;
    const auto si = [&](int i) { return q.value(i).toString().trimmed() == QLatin1String("S"); };
    t.trovati = true;
    t.immediato = si(0);
    t.contrassegno = si(1);
    t.fineMese = si(2);
    t.indicazioni = q.value(3).toString();
    t.tipoScadenza = q.value(4).toString().trimmed();
    // The four pairs lie in separate runs of columns: for j = 0, index 5 is Scad1 and index 9 is
    // Perc1.
    for (int j = 0; j < 4; ++j) {
        t.giorni[j] = q.value(5 + j).toInt();
        t.perc[j] = q.value(9 + j).toInt();
    }
    // The statement stays prepared for the next read of terms, once this one is done with.
    q.finish();
    return t;
}

// First fixes the dates, then shares the amount out, because an even share depends on how many
// instalments there are. 100 over three terms without percentages gives 33.33, 33.33 and 33.34.
QList<Rata> CalcolaRate(const TerminiPagamento &termini, const QDate &data, double importo, bool arrotonda)
{
    const double X = M(importo).ToDouble();
    QList<Rata> rate;
    // Immediate payment ignores days and percentages: one instalment for the whole amount on the
    // document's date.
    if (termini.immediato) {
        rate.append({data, X, 0});
        return rate;
    }
    for (int j = 0; j < 4; ++j) {
        // A term of 0 days or less is an unused slot and produces no instalment.
        if (termini.giorni[j] <= 0) continue;
        QDate scadenza = data.addDays(termini.giorni[j]);
        // The end of month is taken after the days are added: 15 January plus 30 days is 14
        // February, which moves to the last day of February.
        if (termini.fineMese) scadenza = QDate(scadenza.year(), scadenza.month(), scadenza.daysInMonth());
        rate.append({scadenza, 0, termini.perc[j]});
    }
    // Terms without days still need an instalment. Being the last one as well, it receives the
    // whole amount in the loop below.
    if (rate.isEmpty()) rate.append({data, 0, 0});
    Money prima;
    for (int i = 0; i < rate.size(); ++i) {
        double quota;
        if (i == rate.size() - 1) {
            // The last instalment takes what the others left and disregards its own percentage, so
            // the rounding differences end up here instead of being lost.
            quota = (M(X) - prima).ToDouble();
        } else {
            // A percentage of 0 means an even share of the whole amount among the instalments, not
            // a share of the remainder.
            quota = rate[i].perc != 0 ? rate[i].perc * X / 100 : X / rate.size();
            if (arrotonda) quota = ArrotondaUnita(quota);
        }
        rate[i].importo = ArrotondaImporto(quota, 2);
        // Sums the rounded amounts, since those are what the last instalment has to complement.
        prima += M(rate[i].importo);
    }
    return rate;
}

// ---------------------------------------------------------------------------------------------

Totali::Totali(TabelleDocumento &tabelle, db::Database &local, db::Database &main)
    : m_tabelle(tabelle), m_local(local), m_main(main)
{
}

// Returns the name already quoted, ready for SQL text. Don't pass it to LeggiRigheIva, which would
// quote it a second time.
QString Totali::Copia(int quale) const
{
    return Nome(m_tabelle.NomeCopia(static_cast<documents::Copia>(quale)));
}

QList<RigaIva> Totali::RigheIva(const OpzioniTotali &opzioni)
{
    // Codes already loaded are reused; CalcDoc is what refreshes them.
    if (m_codici.isEmpty()) m_codici = LeggiCodiciIva(m_main);
    return LeggiRigheIva(m_local, m_tabelle.NomeCopia(documents::Copia::Iva), m_codici, opzioni);
}

// Recalculates everything from the line copies, so it can be repeated after any change. The order
// matters: discounts reach the goods and the service amount, but not the charges added afterwards,
// and the tax is computed on the VAT rows once they are complete.
void Totali::CalcDoc(StatoTotali &stato)
{
    const OpzioniTotali &o = stato.opzioni;
    const auto R = [&](double v) { return ArrotondaImporto(v, o.decimali); };
    const auto U = [&](double v) { return o.arrotonda ? ArrotondaUnita(v) : v; };
    // Reloaded at each run, so a change to the VAT table takes effect in the next calculation.
    m_codici = LeggiCodiciIva(m_main);
    db::Table &testa = *m_tabelle.Int;
    if (testa.State() == db::DataSetState::Browse) testa.Edit();
    const auto campo = [&](const char *nome) -> db::Field & {
        return testa.FieldByName(QLatin1String(nome));
    };
    const auto valore = [&](const char *nome) { return campo(nome).AsFloat(); };

    campo("Lordo").SetAsFloat(0);
    campo("BaseProvv").SetAsFloat(0);
    campo("Provvigione").SetAsFloat(0);
    // The default terms are proposed just for a new document with none; a registered one without
    // terms stays that way.
    if (campo("Pagamento").AsInteger() == 0 && stato.nuovoDocumento) {
        const QVariant predefinito = app::SettingValue(QStringLiteral("PAGAMENTO"));
        if (!predefinito.isNull()) campo("Pagamento").SetValue(predefinito);
    }

    // The name is already quoted and goes into the query below, which considers the lines marked
    // Visualizza and gives one row for each warehouse, IdWeb and VAT code.
    const QString righe = Copia(int(documents::Copia::Mov));
    // Groups in a fixed order: the reference deposit is the one of the last group. The parcels
    // of the lines not left out of the count come in the same pass over the lines.
    QSqlQuery gruppi = m_local.Run(
        QStringLiteral(
            "SELECT Magazzino, IdWeb, Cod_Iva, "
            "SUM(COALESCE(Colli,0)*COALESCE(Confezione,0) + "
            "COALESCE(ColliOmaggio,0)*COALESCE(ConfezioneOmaggio,0)), "
            "SUM(COALESCE(TotaleFIE,0)), SUM(COALESCE(TotaleAIE,0)), SUM(COALESCE(TotaleFIC,0)), "
            "SUM(COALESCE(TotaleAIC,0)), SUM(COALESCE(Extra,0)), "
            "SUM(COALESCE(TotaleFIE,0)*COALESCE(Provv,0)/100.0), "
            "COUNT(Colli), "
            "SUM((COALESCE(Colli,0)*COALESCE(Confezione,0) + "
            "COALESCE(ColliOmaggio,0)*COALESCE(ConfezioneOmaggio,0))*COALESCE(Cauzione,0)), "
            "SUM(COALESCE(Incassi,0)), "
            "SUM((COALESCE(Colli,0)*COALESCE(Confezione,0) + "
            "COALESCE(ColliOmaggio,0)*COALESCE(ConfezioneOmaggio,0))*COALESCE(RaeeIE,0)), "
            "COALESCE(SUM(CASE WHEN Confezione <> 0 AND (Escludi = 'N' OR Escludi IS NULL) THEN Colli "
            "ELSE 0 END), 0) + COALESCE(SUM(CASE WHEN ConfezioneOmaggio <> 0 AND (Escludi = 'N' OR Escludi "
            "IS NULL) THEN ColliOmaggio ELSE 0 END), 0) "
            "FROM %1 WHERE Visualizza GROUP BY Magazzino, IdWeb, Cod_Iva ORDER BY Magazzino, IdWeb, Cod_Iva")
            .arg(righe));
    SommarioIva iva;
    Money merce, eco, base, provvigione, bonus, cauzioni;
    double quantita = 0;
    int referenze = 0;
    stato.colli = 0;
    // The columns are read by position: 3 is the quantity, 4 to 7 the four line totals, 8 to 13
    // the other sums and 14 the parcels. A column inserted in the query shifts these indexes.
    while (db::Avanti(gruppi)) {
        stato.colli += gruppi.value(14).toInt();
        quantita += gruppi.value(3).toDouble();
        // Picks the total that matches the options: 7 is tax included and rounded, 6 tax included,
        // 5 tax excluded and rounded, 4 tax excluded.
        const int colonna = o.ivaCompresa ? (o.arrotonda ? 7 : 6) : (o.arrotonda ? 5 : 4);
        const Money A = M(gruppi.value(colonna).toDouble());
        // The goods total adds rounded group amounts, while the VAT row below takes the unrounded
        // one, which is rounded once the discounts are applied.
        merce += M(R(A.ToDouble()));
        eco += M(gruppi.value(13).toDouble());
        // A group worth zero doesn't open a VAT row.
        if (!A.IsZero()) iva.Di(gruppi.value(2).toInt()) += A;
        // The commission base uses column 4, tax excluded and unrounded, whatever the options say.
        base += M(gruppi.value(4).toDouble());
        provvigione += M(gruppi.value(9).toDouble());
        bonus += M(gruppi.value(8).toDouble());
        cauzioni += M(gruppi.value(11).toDouble()) + M(gruppi.value(12).toDouble());
        // Groups come ordered by warehouse, so the highest positive one remains. Without a
        // positive warehouse the state keeps its previous value.
        if (gruppi.value(0).toInt() > 0) stato.magazzinoRiferimento = gruppi.value(0).toInt();
        if (gruppi.value(1).toInt() > 0) stato.righeInternet = true;
        referenze += gruppi.value(10).toInt();
    }
    // The query is closed before the same local database is written to further down.
    gruppi.finish();
    stato.referenze = referenze;
    stato.confezioni = quantita;

    Money lordo = merce;
    campo("Cauzione").SetAsMoney(cauzioni);
    // A locked weight or parcel count was fixed by the user and survives the recalculation.
    if (!campo("BloccaPeso").AsBoolean()) campo("Peso").SetAsFloat(quantita);
    if (!campo("BloccaColli").AsBoolean()) campo("Colli").SetAsInteger(stato.colli);

    const int aliquotaPrestazione =
        CodiceIvaImporto(campo("AliquotaPrestazione").AsInteger(), stato.aliquotaIvaStandard);
    // Without a positive VAT code the service amount stays out of both the gross total and the VAT
    // rows, which keeps the two consistent.
    if (aliquotaPrestazione > 0) {
        const Money S = M(R(valore("ImponibilePrestazione")));
        iva.Di(aliquotaPrestazione) += S;
        lordo += S;
    }
    campo("Lordo").SetAsMoney(lordo);

    const double sc1 = valore("Sc1"), sc2 = valore("Sc2");
    // The second discount applies to what the first leaves: on 1000 with 10% and 2%, the first is
    // 100 and the second 18, which is 2% of 900.
    const Money scMerce = M(U(R(sc1 * lordo.ToDouble() / 100)));
    const Money scCassa = M(U(R(sc2 * (lordo - scMerce).ToDouble() / 100)));
    campo("ScMerce").SetAsMoney(scMerce);
    campo("ScCassa").SetAsMoney(scCassa);

    base = M(U((base - scMerce - scCassa).ToDouble()));
    campo("BaseProvv").SetAsMoney(base);
    // The commission on the lines shrinks by the same two discounts, one after the other: 50
    // becomes 45, then 44.10. The bonus is added afterwards and isn't reduced.
    provvigione -= provvigione * (sc1 / 100);
    provvigione -= provvigione * (sc2 / 100);
    const Money provvigioneRighe = provvigione + bonus;
    campo("Provvigione").SetAsMoney(provvigioneRighe);

    // The VAT bases follow the same cascade, 1000 to 900 to 882, and are rounded here for the
    // first time, so that the tax starts from discounted amounts.
    for (auto &riga : iva.Righe()) {
        Money I = riga.second;
        I -= I * (sc1 / 100);
        I -= I * (sc2 / 100);
        riga.second = M(R(I.ToDouble()));
    }

    Money deduzioni;
    // Adds a charge to the row of its VAT code and records it with a minus sign in deduzioni. With
    // charges of 50, deduzioni ends at -50, which later takes them out of the commission base.
    const auto aggiungi = [&](int codIva, Money importo) {
        if (importo.IsZero()) return;
        iva.Di(codIva) += importo;
        deduzioni -= importo;
    };
    for (int i = 1; i <= 3; ++i)
        aggiungi(CodiceIvaImporto(campo(qPrintable(QStringLiteral("IvaSpesa%1").arg(i))).AsInteger(),
                                  stato.aliquotaIvaStandard),
                 M(valore(qPrintable(QStringLiteral("Spesa%1").arg(i)))));
    // The deposits were summed from the lines and stored in the header above; here they enter the
    // VAT rows, undiscounted like the other charges.
    aggiungi(app::SettingInteger(QStringLiteral("ALIQUOTACAUZIONI")), campo("Cauzione").AsMoney());
    if (stato.gestioneRaee) aggiungi(app::SettingInteger(QStringLiteral("ALIQUOTAIVARAEE")), eco);

    const QString tabellaIva = Copia(int(documents::Copia::Iva));
    // The summary is rebuilt from scratch, so codes no longer used by any line disappear.
    m_local.ExecSQL(QStringLiteral("DELETE FROM %1").arg(tabellaIva));
    for (const auto &riga : iva.Righe())
        m_local.ExecSQL(QStringLiteral("INSERT INTO %1 (Cod_Iva, Imponibile) VALUES (?, ?)").arg(tabellaIva),
                        {riga.first, riga.second.ToDouble()});
    documents::Rileggi(m_tabelle.Iva);

    Money N, T;
    // Reads back the rows just inserted, so it must follow the insertions. The result stays in
    // m_righeIva after the run.
    m_righeIva = RigheIva(o);
    for (const RigaIva &riga : std::as_const(*m_righeIva)) {
        N += M(riga.calcolo.imponibileNetto);
        T += M(riga.calcolo.imposta);
    }

    // Replaces the provisional base written earlier with the net total minus the charges: with a
    // net of 932 and charges of 50, the base is 882.
    const Money baseFinale = deduzioni + N;
    // Adds a fixed amount, the two agent percentages on the base, and the commission from the
    // lines. With ProvExtra 10, rates 3 and 2, base 882 and 44.10 from the lines, the result is 10
    // + 44.10 + 44.10 = 98.20.
    const double prov = valore("ProvExtra") +
                        (valore("Prov1") + valore("Prov2")) * baseFinale.ToDouble() / 100 +
                        provvigioneRighe.ToDouble();
    campo("BaseProvv").SetAsMoney(baseFinale);
    campo("Provvigione").SetAsMoney(M(U(prov)));

    campo("Imponibile").SetAsMoney(N);
    campo("Imposta").SetAsMoney(T);
    campo("Contributo").SetAsMoney(eco);
    const Money totale = N + T - M(valore("Bonifico")) + M(valore("Arrotondamento"));
    campo("Totale").SetAsMoney(totale);

    const QString divisa = campo("Divisa").AsString().trimmed();
    // The countervalue needs both a document currency and Dati; if no other currency is
    // configured, the field keeps its value.
    if (!divisa.isEmpty() && Dati) {
        const QString aziendale = app::Setting(QStringLiteral("DIVISA")).trimmed();
        const QString altra =
            divisa != aziendale ? aziendale : app::Setting(QStringLiteral("DIVISA2")).trimmed();
        if (!altra.isEmpty())
            campo("Controvalore").SetAsFloat(Dati->Cambia(divisa, altra, totale.ToDouble()));
    }

    // The credits count up to what the down payment leaves of the total, as the registration uses
    // them: the rest stays the subject's, and leaves no amount to pay below zero (no negative due
    // dates, no credit taken for what the customer pays at once).
    const Money acconto = M(valore("Acconto"));
    // With a total of 100, a down payment of 30 and credits of 90, min(90, 70) uses 70 and leaves
    // 0 to pay. The inner maximum gives 0 when the down payment exceeds the total, so credits
    // don't turn negative.
    const Money crediti = std::min(M(valore("Crediti")), std::max(totale - acconto, Money()));
    const Money daPagare = totale - crediti - acconto;
    campo("DaPagare").SetAsMoney(daPagare);
    campo("SommaCrediti").SetAsMoney(acconto + crediti);
    // Holds the total less the credits used, not the credits themselves: 30 in the example above.
    campo("UtilizzoCrediti").SetAsMoney(totale - crediti);

    // Comes last because the due dates need the final amount, and cash on delivery reads DaPagare
    // back from the header.
    AggiornaScadenze(stato, campo("Pagamento").Value(), daPagare.ToDouble());
}

// Replaces the due dates with those of the given terms and aligns the notes and cash on delivery
// in the header. Terms that aren't found leave the list empty.
TerminiPagamento Totali::AggiornaScadenze(StatoTotali &stato, const QVariant &pagamento, double importo)
{
    TerminiPagamento termini;
    // Due dates meant to be preserved are left untouched, and the caller receives empty terms.
    if (stato.nonModificareScadenze) return termini;
    db::Table &testa = *m_tabelle.Int;
    if (testa.State() == db::DataSetState::Browse) testa.Edit();
    const QString tabella = Copia(int(documents::Copia::Scad));
    m_local.ExecSQL(QStringLiteral("DELETE FROM %1").arg(tabella));
    const QDate data = testa.FieldByName(QStringLiteral("Data")).AsDate();
    const double X = M(importo).ToDouble();
    QList<Rata> rate;
    const int codice = pagamento.toInt();
    if (codice > 0) {
        termini = LeggiPagamento(m_main, codice);
        stato.termini = termini;
        if (termini.trovati) {
            testa.FieldByName(QStringLiteral("Indicazioni")).SetAsString(termini.indicazioni);
            // Terms without cash on delivery clear both its amount and its flag. Terms with it
            // propose DaPagare when transport is visible, unless the flag is already on, in which
            // case the amount present is respected.
            if (!termini.contrassegno) {
                testa.FieldByName(QStringLiteral("Contrassegno")).SetAsFloat(0);
                testa.FieldByName(QStringLiteral("PagamentoContrassegno")).SetAsBoolean(false);
            } else if (!testa.FieldByName(QStringLiteral("PagamentoContrassegno")).AsBoolean() &&
                       stato.trasportoVisibile) {
                testa.FieldByName(QStringLiteral("Contrassegno"))
                    .SetValue(testa.FieldByName(QStringLiteral("DaPagare")).Value());
            }
            rate = CalcolaRate(termini, data, X, stato.opzioni.arrotonda);
        }
    } else if (stato.nuovoDocumento && X != 0) {
        rate.append({data, X, 0});
    }
    for (const Rata &rata : rate)
        m_local.ExecSQL(
            QStringLiteral("INSERT INTO %1 (Scadenza, Importo, Perc) VALUES (?, ?, ?)").arg(tabella),
            {rata.scadenza, rata.importo, rata.perc});
    documents::Rileggi(m_tabelle.Scad);
    return termini;
}

// Clears the computed totals and empties both the VAT summary and the due dates, then rereads the
// two tables so that no old rows stay on display. The lines aren't touched, and CalcDoc can
// rebuild the figures from them.
void Totali::Azzera(StatoTotali &stato)
{
    db::Table &testa = *m_tabelle.Int;
    if (testa.State() == db::DataSetState::Browse) testa.Edit();
    for (const char *nome : {"Lordo", "BaseProvv", "Provvigione", "Imponibile", "Imposta", "Totale",
                             "UtilizzoCrediti", "ScMerce", "ScCassa"})
        testa.FieldByName(QLatin1String(nome)).SetAsFloat(0);
    m_local.ExecSQL(QStringLiteral("DELETE FROM %1").arg(Copia(int(documents::Copia::Iva))));
    m_local.ExecSQL(QStringLiteral("DELETE FROM %1").arg(Copia(int(documents::Copia::Scad))));
    documents::Rileggi(m_tabelle.Iva);
    documents::Rileggi(m_tabelle.Scad);
    stato.referenze = 0;
}

void Totali::DocumentoEsente(int codIva)
{
    // Puts the code on the lines and doesn't call CalcDoc itself.
    m_tabelle.ImpostaRighe(QStringLiteral("Cod_Iva"), codIva);
}

// The handler keeps the pointer and this, so both must outlive its use by the table. The options
// come from a function called for each calculated row, so a change to them applies without
// installing the handler again.
void Totali::InstallaCampiIva(const bool *calcoloAttivo, std::function<OpzioniTotali()> opzioni)
{
    m_tabelle.Iva->OnCalcFields = [this, calcoloAttivo, opzioni](db::Dataset &ds) {
        // With the flag off, the calculated fields are left unfilled and the cost of the
        // calculation is avoided.
        if (!*calcoloAttivo) return;
        const int cod = ds.FieldByName(QStringLiteral("Cod_Iva")).AsInteger();
        if (m_codici.isEmpty()) m_codici = LeggiCodiciIva(m_main);
        const auto it = m_codici.constFind(cod);
        // A row with a null or unknown code shows no calculated values, in line with
        // LeggiRigheIva, which doesn't calculate it either.
        if (ds.FieldByName(QStringLiteral("Cod_Iva")).IsNull() || it == m_codici.constEnd()) return;
        // The same function that feeds the header totals, so the rows shown and the sums agree
        // when the options do.
        const ImpostaIva r = CalcolaIva(ds.FieldByName(QStringLiteral("Imponibile")).AsMoney().ToDouble(),
                                        it->aliquota, it->omaggio, opzioni());
        ds.FieldByName(QStringLiteral("Descrizione")).SetAsString(it->descrizione);
        ds.FieldByName(QStringLiteral("IdIva")).SetAsString(it->id);
        // The field takes the whole part of the rate, while the calculation above used the full
        // one.
        ds.FieldByName(QStringLiteral("Iva")).SetAsInteger(int(it->aliquota));
        ds.FieldByName(QStringLiteral("RepIva")).SetAsInteger(it->reparto);
        ds.FieldByName(QStringLiteral("ImponibileNetto")).SetAsFloat(r.imponibileNetto);
        ds.FieldByName(QStringLiteral("Imposta")).SetAsFloat(r.imposta);
    };
}

} // namespace documents
