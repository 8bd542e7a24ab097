/*
 * Works out the accounting counter-entries of a document and then the amounts to post for them.
 * DeterminaImponibile gathers header amounts and lines into a Raccolta, applies the header
 * discounts halfway through, and rewrites the Tot copy; Righe reads that copy back, prices each
 * row with MovimentoRiga and settles rounding against the VAT summary. The two share one
 * convention: the partner row comes first, its side fixes the side of the others, and loops over
 * counter-entries start at index 1. The Controlla functions change nothing and throw db::Error at
 * the first amount or setting they refuse; DeterminaImponibile does not run them itself.
 */
#include "documents/Contropartite.h"

#include "app/Settings.h"
#include "documents/Modello.h"
#include "documents/Tabelle.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace documents {

namespace {

Money M(double value)
{
    return Money::FromDouble(value);
}

QString Opposto(const QString &segno)
{
    // Only "A" turns into "D"; whatever else comes in, an empty side included, gives "A".
    return segno == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
}

bool HaFrazione(double valore)
{
    // Both sides are compared as Money, so a remainder too small for Money to hold does not count
    // as a fraction. Truncation goes towards zero, so -12.30 is compared with -12 and has one.
    return M(valore) != M(std::trunc(valore));
}

// DocTot being built: rows merged by account, percentage, rate and code, in the order met.
class Raccolta {
public:
    // Finds the row with exactly this key or appends one with a zero amount and an empty side;
    // senzaIva recognises a new row by that empty side. The reference points into the list, so it
    // must not be kept across another call that may append.
    RigaContropartita &Trova(int mas, int sub, int perc, int aliquota, int codIva)
    {
        for (RigaContropartita &r : righe)
            if (r.codMas == mas && r.codSub == sub && r.perc == perc && r.aliquota == aliquota &&
                r.codIva == codIva)
                return r;
        RigaContropartita nuova;
        nuova.codMas = mas;
        nuova.codSub = sub;
        nuova.perc = perc;
        nuova.aliquota = aliquota;
        nuova.codIva = codIva;
        righe.append(nuova);
        return righe.last();
    }
    // The amount added is the base even for a VAT row: the tax is worked out later, by
    // MovimentoRiga, from the merged base. The side is overwritten rather than netted, which holds
    // because the callers below pass the same side each time.
    void Aggiungi(int mas, int sub, int perc, int aliquota, int codIva, Money importo, const QString &segno)
    {
        RigaContropartita &r = Trova(mas, sub, perc, aliquota, codIva);
        r.importo += importo;
        r.segno = segno;
    }
    QList<RigaContropartita> righe;
};

} // namespace

// Picks one of three formulas from the rate and the percentage. With base 100.00 and rate 22,
// prices without VAT, the row with percentage 100 gives 100.00 and the row with percentage 22
// gives 22.00; a row with rate 0 gives its percentage of the base.
double MovimentoRiga(const RigaContropartita &riga, const OpzioniTotali &o)
{
    const auto F = [&](double v) { return ArrotondaImporto(v, o.decimali); };
    const double I = riga.importo.ToDouble();
    const double R = riga.aliquota;
    if (R != 0 && riga.perc == 100) {
        double v = F(I);
        // The tax is rounded first and then taken off, so that net and tax add up to the gross
        // again. For 10.00 at 22 with two decimals the tax is 1.80328, rounded to 1.80, and the
        // net is 8.20; the VAT row below reaches the same 1.80.
        if (o.ivaCompresa) v = F(I - F(I - I / ((R + 100) / 100)));
        // Whole-unit rounding of the net drops the decimals unless leggeIva is "N": 100.60 becomes
        // 100. The VAT row tests for "S" instead, so a third value would truncate the net and
        // still round the tax with ArrotondaUnita.
        if (o.arrotonda) v = o.leggeIva != QLatin1String("N") ? std::trunc(v) : ArrotondaUnita(v);
        return v;
    }
    if (R != 0) {
        double v = o.ivaCompresa ? F(I - I / ((R + 100) / 100)) : F(R * I / 100);
        if (o.arrotonda) {
            // Under "S" a tax with a fraction goes up to the next unit away from zero: 21.10
            // becomes 22 and -21.10 becomes -22. A tax of exactly 21.00 stays 21, which is why the
            // fraction is tested first.
            if (o.leggeIva == QLatin1String("S") && HaFrazione(v))
                v = v > 0 ? std::trunc(v) + 1 : std::trunc(v) - 1;
            else
                v = ArrotondaUnita(v);
        }
        return v;
    }
    // A VAT row recorded at rate 0 also has percentage 0 and so moves nothing, while an amount row
    // at rate 0 has percentage 100 and moves its whole base.
    double v = F(riga.perc * I / 100);
    if (o.arrotonda) v = ArrotondaUnita(v);
    return v;
}

namespace {

QString MotivoCodice(int codice)
{
    // A missing code reaches this point as 0, so anything below 1 is worded as not given rather
    // than as unknown.
    return codice < 1 ? QStringLiteral("il codice IVA non è stato indicato!")
                      : QStringLiteral("il codice IVA %1 non esiste nella tabella IVA!").arg(codice);
}

} // namespace

// Checks the lines first, then the service amount, the three expenses, the deposits and the
// contribution, and stops at the first refusal. The VAT codes come from the caller, so the same
// table can serve this check and the postings.
void ControllaCodiciIva(TabelleDocumento &tabelle, db::Database &local, const QHash<int, CodiceIva> &codici,
                        int aliquotaIvaStandard, bool gestioneRaee, int decimali)
{
    const auto noto = [&](int codice) { return codice >= 1 && codici.contains(codice); };
    const auto rifiuta = [&](const QString &cosa, double importo, int codice) {
        throw db::Error(cosa + QStringLiteral(" di ") + M(importo).ToString(decimali) + QStringLiteral(": ") +
                        MotivoCodice(codice));
    };

    // Most documents use only known codes: then no line needs a look of its own.
    bool tuttiNoti = true;
    {
        // Reads one row per distinct code instead of one per line. A null code also ends the loop
        // with tuttiNoti false, and the block closes this query before the same table is read
        // again.
        QSqlQuery usati = local.Run(QStringLiteral("SELECT DISTINCT Cod_Iva FROM \"%1\" WHERE Visualizza")
                                        .arg(tabelle.NomeCopia(Copia::Mov)));
        while (tuttiNoti && db::Avanti(usati))
            tuttiNoti = !usati.value(0).isNull() && codici.contains(usati.value(0).toInt());
    }
    if (!tuttiNoti) {
        // Lines are named by their place among the shown lines, as the grid shows them.
        QSqlQuery righe =
            local.Run(QStringLiteral("SELECT Cod_Iva, Descrizione, CodiceArticolo, "
                                     "COALESCE(Colli,0)*COALESCE(Confezione,0)*COALESCE(UnitarioIE,0), "
                                     "COALESCE(TotaleFIE,0), COALESCE(TotaleFIC,0), COALESCE(UnitarioIC,0) "
                                     "FROM \"%1\" WHERE Visualizza ORDER BY Rigo, IdRiga")
                          .arg(tabelle.NomeCopia(Copia::Mov)));
        int posizione = 0;
        while (db::Avanti(righe)) {
            // Counted before any line is skipped, so the number matches the place on screen: with
            // two good lines ahead, the third is reported as "Rigo 3".
            ++posizione;
            // One non-zero value among the four is enough to make the line count: the quantity
            // times the price, either total, or the other unit price. Nulls have already become 0
            // in the query.
            const bool importo = righe.value(3).toDouble() != 0 || righe.value(4).toDouble() != 0 ||
                                 righe.value(5).toDouble() != 0 || righe.value(6).toDouble() != 0;
            const int codice = righe.value(0).isNull() ? 0 : righe.value(0).toInt();
            // A line without amounts passes whatever its code, so purely descriptive lines do not
            // block the document.
            if (!importo || (!righe.value(0).isNull() && codici.contains(codice))) continue;
            QString descrizione = righe.value(1).toString().trimmed();
            if (descrizione.isEmpty())
                descrizione = QStringLiteral("articolo %1").arg(righe.value(2).toInt());
            throw db::Error(QStringLiteral("Rigo %1 (%2): ").arg(posizione).arg(descrizione) +
                            MotivoCodice(righe.value(0).isNull() ? 0 : codice));
        }
    }

    db::Table &testa = *tabelle.Int;
    const auto valore = [&](const QString &nome) { return testa.FieldByName(nome).AsFloat(); };
    const auto codiceDi = [&](const QString &nome) {
        // The header's code is resolved against the workstation's default by the same function
        // DeterminaImponibile uses, so the code checked is the code posted.
        return CodiceIvaImporto(testa.FieldByName(nome).AsInteger(), aliquotaIvaStandard);
    };
    ControllaPrestazione(tabelle, codici, aliquotaIvaStandard, decimali);
    for (int i = 1; i <= 3; ++i) {
        const double spesa = valore(QStringLiteral("Spesa%1").arg(i));
        const int codice = codiceDi(QStringLiteral("IvaSpesa%1").arg(i));
        if (!M(spesa).IsZero() && !noto(codice)) rifiuta(QStringLiteral("Spesa %1").arg(i), spesa, codice);
    }
    const double cauzione = valore(QStringLiteral("Cauzione"));
    // This code, like the contribution's below, comes straight from the settings and does not fall
    // back on the workstation's default; the postings read it in the same way.
    const int codiceCauzioni = app::SettingInteger(QStringLiteral("ALIQUOTACAUZIONI"));
    if (!M(cauzione).IsZero() && !noto(codiceCauzioni))
        rifiuta(QStringLiteral("Cauzioni"), cauzione, codiceCauzioni);
    const double contributo = valore(QStringLiteral("Contributo"));
    const int codiceRaee = app::SettingInteger(QStringLiteral("ALIQUOTAIVARAEE"));
    // Without gestioneRaee the contribution is not posted, so its code is not looked at either.
    if (gestioneRaee && !M(contributo).IsZero() && !noto(codiceRaee))
        rifiuta(QStringLiteral("Contributo RAEE"), contributo, codiceRaee);
}

void ControllaPrestazione(TabelleDocumento &tabelle, const QHash<int, CodiceIva> &codici,
                          int aliquotaIvaStandard, int decimali)
{
    db::Table &testa = *tabelle.Int;
    const double prestazione = testa.FieldByName(QStringLiteral("ImponibilePrestazione")).AsFloat();
    const int codice = CodiceIvaImporto(testa.FieldByName(QStringLiteral("AliquotaPrestazione")).AsInteger(),
                                        aliquotaIvaStandard);
    // Returns quietly in the two good cases, a zero amount or a code of at least 1 found in the
    // table; anything else falls through to the error.
    if (M(prestazione).IsZero() || (codice >= 1 && codici.contains(codice))) return;
    throw db::Error(QStringLiteral("Imponibile prestazione di ") + M(prestazione).ToString(decimali) +
                    QStringLiteral(": ") + MotivoCodice(codice));
}

void ControllaSospensione(bool sospensione)
{
    if (sospensione && app::SettingInteger(QStringLiteral("SOTTOCONTOIVASOSPENSIONE")) == 0)
        throw db::Error(QStringLiteral("Il sottoconto iva in sospensione non è stato definito!"));
}

void ControllaAcconto(double acconto)
{
    if (acconto != 0 && app::SettingValue(QStringLiteral("SOTTO_DISP")).isNull())
        throw db::Error(QStringLiteral("Il sottoconto pagamenti default non è stato definito!"));
}

// Keeps references, not copies: the working tables and both databases must outlive this object.
// The document's copies are read and written through the local database, accounts and VAT codes
// are read from the main one.
Contropartite::Contropartite(TabelleDocumento &tabelle, db::Database &local, db::Database &main)
    : m_tabelle(tabelle), m_local(local), m_main(main)
{
}

// The order of the steps decides the amounts. The service amount and the lines go in before the
// header discounts and are reduced by them; expenses, deduction, rounding, deposits and
// contribution come after and stay whole. An unknown model throws before Tot is touched.
void Contropartite::DeterminaImponibile(const ContestoContropartite &c)
{
    // Owns the model when the caller brought none. The pointer below may point into it, so it has
    // to live until the end of the method.
    const std::optional<Modello> letto = c.letto ? std::optional<Modello>() : Modello::Leggi(c.modello);
    const Modello *modello = c.letto ? c.letto : (letto ? &*letto : nullptr);
    if (!modello) throw db::Error(QStringLiteral("Il modello del documento non è valido!"));
    const OpzioniTotali &o = c.opzioni;
    const auto F = [&](double v) {
        const double r = ArrotondaImporto(v, o.decimali);
        return o.arrotonda ? ArrotondaUnita(r) : r;
    };

    // The ledger of each account the postings use, read when first needed: a handful of the
    // chart's accounts, however many it holds.
    QHash<int, int> mastroDi;
    // Asks the database once per sub-account; a ledger of 0 is remembered like any other answer.
    const auto mastro = [&](int sub) {
        auto trovato = mastroDi.constFind(sub);
        if (trovato == mastroDi.cend())
            trovato = mastroDi.insert(
                sub,
                m_main.SelectValue(QStringLiteral("SELECT cod_mas FROM SOTTOCONTI WHERE Cod_Sub = ?"), {sub})
                    .toInt());
        return *trovato;
    };
    const QHash<int, CodiceIva> codici = c.codiciIva ? *c.codiciIva : LeggiCodiciIva(m_main);
    const auto aliquotaDi = [&](int cod) { return int(codici.value(cod).aliquota); };
    const auto omaggio = [&](int cod) { return codici.value(cod).omaggio; };

    db::Table &testa = *m_tabelle.Int;
    const auto valore = [&](const char *nome) { return testa.FieldByName(QLatin1String(nome)).AsFloat(); };
    const auto intero = [&](const char *nome) { return testa.FieldByName(QLatin1String(nome)).AsInteger(); };
    const bool sospensione = testa.FieldByName(QStringLiteral("Sospensione")).AsBoolean();
    const int contoIvaSospesa = app::SettingInteger(QStringLiteral("SOTTOCONTOIVASOSPENSIONE"));
    const bool invertito = modello->Si("INVERTISEGNO");
    const bool carico = c.tipoMov == QLatin1String("Carico");

    Raccolta tot;
    QString segnoPartner = carico ? QStringLiteral("A") : QStringLiteral("D");
    // A "Scarico" puts the partner on "D" and the counter-entries on "A"; INVERTISEGNO swaps the
    // two, and both sides follow because the counter side is derived from this one.
    if (invertito) segnoPartner = Opposto(segnoPartner);
    const QVariant mastroPartner = m_main.SelectValue(
        QStringLiteral("SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = ? ORDER BY Cod_Mas"), {c.arkRif});
    // Appended directly and first, with code 0 and rate 0, so MovimentoRiga returns the total as
    // it stands. The discount loop and Righe skip it by its index.
    RigaContropartita partner;
    partner.codMas = mastroPartner.toInt();
    partner.codSub = intero("Codice");
    partner.perc = 100;
    partner.importo = M(valore("Totale"));
    partner.segno = segnoPartner;
    tot.righe.append(partner);

    const QString segno = Opposto(segnoPartner);
    const int imponibile = modello->Intero("IMPONIBILE", 0);
    const int imposta = modello->Intero("IMPOSTA", 0);
    // An amount with VAT: its amount row (unless the code counts only the tax) and its VAT row.
    const auto conIva = [&](int contoImporto, int contoIva, int codIva, Money importo) {
        const int R = aliquotaDi(codIva);
        if (!omaggio(codIva))
            tot.Aggiungi(mastro(contoImporto), contoImporto, 100, R, codIva, importo, segno);
        // Both rows carry the full base: 100.00 at 22 leaves one row with percentage 100 and one
        // with percentage 22, each with amount 100.00.
        tot.Aggiungi(mastro(contoIva), contoIva, R, R, codIva, importo, segno);
    };
    const auto codiceOStandard = [&](int cod) { return CodiceIvaImporto(cod, c.aliquotaIvaStandard); };
    const int contoIvaDocumento = sospensione ? contoIvaSospesa : imposta;

    const Money prestazione = M(valore("ImponibilePrestazione"));
    if (!prestazione.IsZero())
        conIva(imponibile, contoIvaDocumento, codiceOStandard(intero("AliquotaPrestazione")), prestazione);

    QHash<int, QPair<int, int>> contiReparto;
    const bool perReparto = modello->Si("UTILIZZAREPARTI");
    if (perReparto) {
        // Which pair of department accounts is read depends on the kind of partner, while the side
        // of the postings depends on tipoMov; the two are independent inputs.
        const bool vendita = c.arkRif == QLatin1String("Clienti");
        QSqlQuery q = m_main.Run(vendita ? QStringLiteral("SELECT cod_rep, Vend_Nota, Vend_Iva FROM REPARTI")
                                         : QStringLiteral("SELECT cod_rep, Acq_Nota, Acq_Iva FROM REPARTI"));
        while (db::Avanti(q))
            contiReparto.insert(q.value(0).toInt(), {q.value(1).toInt(), q.value(2).toInt()});
    }
    QSqlQuery righe = m_local.Run(
        QStringLiteral(
            "SELECT CodiceArticolo, Cod_Rep, Colli, Confezione, UnitarioIE, UnitarioIC, ValoreOmaggioIE, "
            "ValoreOmaggioIC, Sc1, Sc2, Sc3, Sc4, Aliquota, Cod_Iva FROM \"%1\" WHERE Visualizza "
            "ORDER BY Rigo, IdRiga")
            .arg(m_tabelle.NomeCopia(Copia::Mov)));
    while (db::Avanti(righe)) {
        int contoImporto = imponibile, contoIva = imposta;
        const auto reparto = contiReparto.constFind(righe.value(1).toInt());
        // Department accounts apply to lines with an article code of at least 1 and a department
        // that was found. Other lines, such as free text, keep the model's accounts.
        if (perReparto && righe.value(0).toInt() >= 1 && reparto != contiReparto.constEnd()) {
            contoImporto = reparto->first;
            contoIva = reparto->second;
        }
        // Placed after the department's choice on purpose of order: a suspended document sends its
        // VAT to the suspension account even when the department names another.
        if (sospensione) contoIva = contoIvaSospesa;
        const double P = righe.value(o.ivaCompresa ? 5 : 4).toDouble();
        const double V = righe.value(o.ivaCompresa ? 7 : 6).toDouble();
        Money A = M(righe.value(2).toDouble() * righe.value(3).toDouble() * P);
        // The four discounts work in sequence, each on what the previous one left: 2 x 6 x 10.00
        // is 120.00, and 10 then 5 percent give 108.00 and 102.60, not the 102.00 a summed 15
        // percent would give.
        for (int s = 8; s <= 11; ++s)
            A -= A * (righe.value(s).toDouble() / 100);
        // The gift value comes off after the discounts, and rounding is done once on the result:
        // 102.60 less 2.60 is 100.00.
        A = M(F((A - M(V)).ToDouble()));
        // The rate is the one stored on the line, not the one the VAT table holds for its code;
        // conIva takes it from the table because header amounts carry a code alone.
        const int R = righe.value(12).toInt();
        const int C = righe.value(13).toInt();
        if (!omaggio(C)) tot.Aggiungi(mastro(contoImporto), contoImporto, 100, R, C, A, segno);
        tot.Aggiungi(mastro(contoIva), contoIva, R, R, C, A, segno);
    }
    // Releases the open SELECT before the same local database is written to further down.
    righe.finish();

    const double sc1 = valore("Sc1"), sc2 = valore("Sc2");
    // Starts at 1 to leave the partner's total alone. The discounts apply to the merged rows, in
    // sequence and with one rounding per row: 200.00 with 10 and 5 percent becomes 180.00 and then
    // 171.00.
    for (int i = 1; i < tot.righe.size(); ++i) {
        Money I = tot.righe[i].importo;
        I -= I * (sc1 / 100);
        I -= I * (sc2 / 100);
        tot.righe[i].importo = M(F(I.ToDouble()));
    }

    // Expenses, deduction, rounding and deposits post any amount other than zero: a negative one
    // ends on the other side when it is written.
    for (int i = 1; i <= 3; ++i) {
        const Money spesa = M(valore(qPrintable(QStringLiteral("Spesa%1").arg(i))));
        if (spesa.IsZero()) continue;
        // A model without an account of its own for this expense, or with one that is not
        // positive, falls back on the document's accounts.
        const int contoSpesa = modello->Intero(qPrintable(QStringLiteral("IMPONIBILESPESE%1").arg(i)), 0);
        const int contoIvaSpesa = modello->Intero(qPrintable(QStringLiteral("IMPOSTASPESE%1").arg(i)), 0);
        const int contoIva = sospensione ? contoIvaSospesa : (contoIvaSpesa > 0 ? contoIvaSpesa : imposta);
        conIva(contoSpesa > 0 ? contoSpesa : imponibile, contoIva,
               codiceOStandard(intero(qPrintable(QStringLiteral("IvaSpesa%1").arg(i)))), spesa);
    }

    // The deduction and the rounding are whole amounts: rows without VAT rate, so that no VAT is
    // split off an amount that has no VAT row.
    const auto senzaIva = [&](int conto, Money importo) {
        RigaContropartita &r = tot.Trova(mastro(conto), conto, 100, 0, 0);
        // Brings the stored amount back to a signed one on the counter side, adds, and stores it
        // positive again on whichever side results. With counter side "A", a deduction of 5 is
        // kept as 5 on "D"; a rounding of 2 on the same account then leaves 3 on "D".
        Money firmato = r.segno.isEmpty() || r.segno == segno ? r.importo : -r.importo;
        firmato += importo;
        r.segno = firmato < Money() ? Opposto(segno) : segno;
        r.importo = firmato < Money() ? -firmato : firmato;
    };
    const Money bonifico = M(valore("Bonifico"));
    if (!bonifico.IsZero()) {
        const int conto = modello->Intero("IMPONIBILEBONIFICO1", 0);
        senzaIva(conto > 0 ? conto : imponibile, -bonifico);
    }
    const Money arrotondamento = M(valore("Arrotondamento"));
    if (!arrotondamento.IsZero()) {
        // True for a purchase rounded up or a sale rounded down: with "Scarico" and -0.02 both
        // comparisons are false, hence equal, and the passive account is taken.
        const bool passivo = carico == (arrotondamento > Money());
        const int conto = app::SettingInteger(passivo ? QStringLiteral("ARROTONDAMENTOPASSIVO")
                                                      : QStringLiteral("ARROTONDAMENTOATTIVO"));
        senzaIva(conto, arrotondamento);
    }

    const Money cauzione = M(valore("Cauzione"));
    if (!cauzione.IsZero()) {
        const int conto = app::SettingInteger(QStringLiteral("SOTTOCONTOCAUZIONI"));
        const int C = app::SettingInteger(QStringLiteral("ALIQUOTACAUZIONI"));
        const int R = aliquotaDi(C);
        // Unlike conIva, this writes the amount row even for a code flagged omaggio, and the VAT
        // row only when the code has a rate.
        tot.Aggiungi(mastro(conto), conto, 100, R, C, cauzione, segno);
        // A deposit under a VAT code with a rate carries that tax in the VAT summary.
        if (R != 0) tot.Aggiungi(mastro(contoIvaDocumento), contoIvaDocumento, R, R, C, cauzione, segno);
    }

    const Money contributo = M(valore("Contributo"));
    const int codiceRaee = app::SettingInteger(QStringLiteral("ALIQUOTAIVARAEE"));
    if (c.gestioneRaee && !contributo.IsZero()) conIva(imponibile, contoIvaDocumento, codiceRaee, contributo);

    const QString tabella = QLatin1Char('"') + m_tabelle.NomeCopia(Copia::Tot) + QLatin1Char('"');
    // Tot is rebuilt from nothing, so earlier rows do not add up with these. The rows go in in the
    // order gathered, and Righe, which sorts by IdRiga, counts on the partner row coming back
    // first.
    m_local.ExecSQL(QStringLiteral("DELETE FROM %1").arg(tabella));
    for (const RigaContropartita &r : tot.righe)
        m_local.ExecSQL(
            QStringLiteral("INSERT INTO %1 (Cod_Mas, Cod_Sub, Importo, Segno, Perc, Aliquota, Cod_Iva) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)")
                .arg(tabella),
            {r.codMas, r.codSub, r.importo.ToDouble(), r.segno, r.perc, r.aliquota, r.codIva});
    // The rows were written by SQL behind the open table's back, so it has to be read again to
    // show them.
    documents::Rileggi(m_tabelle.Tot);
}

// Works on a list in memory and leaves Tot as DeterminaImponibile wrote it, so corrections made
// here exist only in the returned rows.
QList<RigaContropartita> Contropartite::Righe(const OpzioniTotali &opzioni, const QList<RigaIva> &righeIva)
{
    QList<RigaContropartita> righe;
    QSqlQuery q = m_local.Run(
        QStringLiteral(
            "SELECT Cod_Mas, Cod_Sub, Importo, Segno, Perc, Aliquota, Cod_Iva FROM \"%1\" ORDER BY IdRiga")
            .arg(m_tabelle.NomeCopia(Copia::Tot)));
    while (db::Avanti(q)) {
        RigaContropartita r;
        r.codMas = q.value(0).toInt();
        r.codSub = q.value(1).toInt();
        r.importo = M(q.value(2).toDouble());
        r.segno = q.value(3).toString();
        r.perc = q.value(4).toInt();
        r.aliquota = q.value(5).toInt();
        r.codIva = q.value(6).toInt();
        r.movimento = MovimentoRiga(r, opzioni);
        righe << r;
    }
    if (righe.isEmpty()) return righe;

    // The side of the counter-entries is the one opposite to the partner row.
    const QString segno = Opposto(righe.first().segno);
    const auto verso = [&](const RigaContropartita &r) { return r.segno == segno ? 1.0 : -1.0; };
    QHash<int, QPair<Money, Money>> attesi; // code -> (net amount, tax)
    for (const RigaIva &iva : righeIva) {
        // Summary rows with an unknown code set no expectation; several rows of one code are added
        // together.
        if (!iva.codiceNoto) continue;
        attesi[iva.codIva].first += M(iva.calcolo.imponibileNetto);
        attesi[iva.codIva].second += M(iva.calcolo.imposta);
    }
    // The rounding one row can leave: a unit of the last decimal, a whole unit when computed
    // amounts are rounded to units.
    const Money unita = opzioni.arrotonda ? M(1) : M(std::pow(10.0, -std::max(0, opzioni.decimali)));
    for (auto it = attesi.cbegin(); it != attesi.cend(); ++it) {
        // Goes round twice per code, first for the amount rows against the net, then for the VAT
        // rows against the tax, so one kind cannot hide a difference in the other.
        for (const bool importi : {true, false}) {
            Money somma;
            int maggiore = -1;
            int sommate = 0;
            for (int i = 1; i < righe.size(); ++i) {
                const RigaContropartita &r = righe[i];
                // Rows without code and rate, such as the deduction and the rounding, belong to no
                // line of the VAT summary.
                if (r.codIva != it.key() || (r.aliquota == 0 && r.codIva == 0)) continue;
                if ((r.perc == 100) != importi) continue;
                somma += M(verso(r) * r.movimento);
                ++sommate;
                // The comparison is strict, so among equal movements the first one met is kept as
                // the largest.
                if (maggiore < 0 || std::abs(r.movimento) > std::abs(righe[maggiore].movimento)) maggiore = i;
            }
            const Money differenza = (importi ? it->first : it->second) - somma;
            // With two decimals and three rows the limit is 4 x 0.01 = 0.04: a difference of 0.04
            // is absorbed, one of 0.05 throws. With no row to carry it, any difference other than
            // zero throws.
            const Money ammessa = unita * (sommate + 1);
            if (differenza > ammessa || -differenza > ammessa || (maggiore < 0 && !differenza.IsZero()))
                throw db::Error(
                    QStringLiteral("Le contropartite del codice IVA %1 differiscono di %2 dal riepilogo IVA "
                                   "(%3): registrazione annullata!")
                        .arg(it.key())
                        .arg(differenza.ToString(opzioni.decimali),
                             importi ? QStringLiteral("imponibile") : QStringLiteral("imposta")));
            // The difference is measured on the counter side, so it changes sign for a row on the
            // other side. Three rows of 33.33 against an expected 100.00 leave 0.01, and the first
            // becomes 33.34.
            if (maggiore >= 0 && !differenza.IsZero())
                righe[maggiore].movimento =
                    (M(righe[maggiore].movimento) + M(verso(righe[maggiore]) * differenza.ToDouble()))
                        .ToDouble();
        }
    }
    return righe;
}

} // namespace documents
