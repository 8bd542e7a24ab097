/*
 * Builds what a document passes to other forms and brings books, open orders and class data into
 * it. The hand-over functions only fill plain structures, the searches return the first match the
 * database gives, and AccodaLibri writes document lines. For each book it appends a line, fills
 * article and VAT, lets PrezzoLibro set price and discounts, then posts. That order matters,
 * because the pricing reads the article, product and department codes back from the line being
 * edited.
 */
#include "documents/Richiamo.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Letture.h"
#include "documents/Prezzi.h"
#include "documents/Tabelle.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QSqlQuery>

#include <algorithm>

namespace documents {

namespace {

QString Testo(const QVariantHash &row, const char *column)
{
    return row.value(QLatin1String(column)).toString().trimmed();
}

// A missing, null or non-numeric value gives 0. Hash lookup is case-sensitive and these rows are
// read with uppercase column names, so a name in another case would silently give 0 here and an
// empty text in Testo.
double Numero(const QVariantHash &row, const char *column)
{
    return row.value(QLatin1String(column)).toDouble();
}

db::Field &F(db::Table &mov, const char *name)
{
    return mov.FieldByName(QLatin1String(name));
}

// The pricing of a recalled book: the sale price lists and the customer's exceptions for a
// sale, the supplier's price list for a purchase. No last-sale rule and no commission.
class PrezzoLibro {
public:
    PrezzoLibro(db::Table &mov, db::Database &main, const DocumentoPrezzi &documento)
        : m_mov(mov), m_main(main), m_d(documento)
    {
    }

    // Price lists run before the exceptions for two reasons: ListiniVendita may change
    // m_listinoInUso, which Eccezioni compares with, and an exception's discounts must replace
    // those of the list. Eccezioni runs for purchases as well, selecting by the document's own
    // registry and subject.
    void Applica(int fornitoreLibro)
    {
        m_listinoInUso = m_d.listinoCorrente;
        if (m_d.Acquisto())
            ListiniFornitore();
        else
            ListiniVendita();
        Eccezioni(fornitoreLibro);
    }

private:
    // A blank currency stands for the one in the DIVISA setting. In the document's own currency
    // the amount is only rounded to the decimals of the price format; otherwise Cambia2 converts
    // it and receives that same format.
    double Converti2(const QVariant &importo, const QVariant &divisa) const
    {
        QString da = divisa.toString().trimmed();
        if (da.isEmpty()) da = app::Setting(QStringLiteral("DIVISA")).trimmed();
        if (da == m_d.divisa) return app::RoundHalfAwayFromZero(importo.toDouble(), Decimali());
        return Dati->Cambia2(da, m_d.divisa, importo.toDouble(), m_d.formatoPrezzo);
    }
    // Counts the characters after the point: "0.00" has size 4 and its point at 1, so 4 - 1 - 1 =
    // 2 decimals. A format without a point gives 4.
    int Decimali() const
    {
        const int punto = m_d.formatoPrezzo.indexOf(QLatin1Char('.'));
        return punto < 0 ? 4 : int(m_d.formatoPrezzo.size() - punto - 1);
    }
    // Same currency rule as Converti2, but an amount already in the document's currency passes
    // unrounded.
    double Converti(const QVariant &importo, const QVariant &divisa) const
    {
        QString da = divisa.toString().trimmed();
        if (da.isEmpty()) da = app::Setting(QStringLiteral("DIVISA")).trimmed();
        if (da == m_d.divisa) return importo.toDouble();
        return Dati->Cambia(da, m_d.divisa, importo.toDouble());
    }
    // Writes just one unit price, with or without VAT as the document asks, and leaves the other
    // field untouched. Both discounts are replaced each time, so a row without them resets Sc1 and
    // Sc2 to 0.
    void Prezzo(const QVariantHash &row)
    {
        const QVariant divisa = row.value(QStringLiteral("DIVISA"));
        if (m_d.ivaCompresa)
            F(m_mov, "UnitarioIC").SetAsFloat(Converti2(row.value(QStringLiteral("PREZZOIC")), divisa));
        else
            F(m_mov, "UnitarioIE").SetAsFloat(Converti2(row.value(QStringLiteral("PREZZOIE")), divisa));
        F(m_mov, "Sc1").SetAsFloat(Numero(row, "SCONTO1"));
        F(m_mov, "Sc2").SetAsFloat(Numero(row, "SCONTO2"));
    }

    void ListiniVendita()
    {
        const int codiceProdotto = F(m_mov, "CodiceProdotto").AsInteger();
        const ListiniLetti listini = LeggiListiniVendita(m_main, F(m_mov, "CodiceArticolo").AsInteger(),
                                                         codiceProdotto, m_d.listinoCorrente);
        const QList<QVariantHash> &rows = listini.rows;
        const QList<RigaListino> &righe = listini.righe;
        // The result holds positions in righe that are also used on rows, so the two lists must
        // stay parallel, with the same index meaning the same price list row.
        const QList<int> applicate =
            PercorriListini(righe, m_d.listinoCorrente, codiceProdotto,
                            app::SettingYes(QStringLiteral("GESTIONEAVANZATALISTINI")), m_d.data);
        // Rows are applied in the order returned and each overwrites the price and discounts
        // before it, so the last one wins. Its list also remains in m_listinoInUso for the
        // exceptions; when no row applies, the document's current list stays there.
        for (int i : applicate) {
            const QVariantHash &row = rows.at(i);
            m_listinoInUso = righe.at(i).listino;
            Prezzo(row);
            // A row without a PREMIO leaves Extra as it was, so a value set by an earlier applied
            // row survives a later row that has none.
            if (!row.value(QStringLiteral("PREMIO")).isNull())
                F(m_mov, "Extra")
                    .SetAsFloat(
                        Converti(row.value(QStringLiteral("PREMIO")), row.value(QStringLiteral("DIVISA"))));
        }
    }

    void ListiniFornitore()
    {
        // Without a supplier there is no list to read, and the line keeps the price it has.
        if (m_d.soggetto <= 0) return;
        const QList<QVariantHash> rows = LeggiRighe(
            m_main,
            QStringLiteral("select * from listfor where cod_art=? and cod_for=? and ((dataval is "
                           "null) or (dataval>=?)) order by dataval"),
            {F(m_mov, "CodiceArticolo").AsInteger(), m_d.soggetto, QDateTime(m_d.data, QTime(0, 0))});
        // An undated row does not end the loop, so a dated one after it replaces its price; the
        // first dated row ends it. For a document of 10 March with rows undated, 31 March and 30
        // June in that order, the price of 31 March is kept. The query has already dropped rows
        // that expired before the document's date.
        for (const QVariantHash &row : rows) {
            Prezzo(row);
            if (!row.value(QStringLiteral("DATAVAL")).isNull()) break;
        }
    }

    // Picks one exception, from the most specific to the most general. Take reference 7,
    // department 3 and rows (reference, department) (0,0), (0,3), (7,0): no row is (7,3), so (0,3)
    // is found by department. While valid it decides alone; once expired, the search goes on to
    // (7,0), which applies because its department is 0.
    void Eccezioni(int riferimento)
    {
        if (m_d.soggetto <= 0) return;
        const QList<QVariantHash> eccezioni = LeggiRighe(
            m_main,
            QStringLiteral("select * from eccezioni where soggetto=? and cod_cli=? and (cod_rif=? or "
                           "cod_rif=0) order by cod_rif, cod_rep"),
            {m_d.arkRif, m_d.soggetto, riferimento});
        if (eccezioni.isEmpty()) return;
        const int reparto = F(m_mov, "Cod_Rep").AsInteger();
        // An exception without a date does not expire, and one ending on the document's date still
        // counts.
        const auto valida = [this](const QVariantHash &e) {
            const QVariant validita = e.value(QStringLiteral("VALIDITA"));
            return validita.isNull() || !(validita.toDate() < m_d.data);
        };
        // A blank or non-numeric LISTINO reads as 0, which admits whatever list is in use.
        const auto listinoAmmesso = [this](const QVariantHash &e) {
            const int listino = e.value(QStringLiteral("LISTINO")).toString().trimmed().toInt();
            return listino == 0 || listino == m_listinoInUso;
        };
        // All four discounts are overwritten, including the Sc1 and Sc2 just taken from the price
        // list; a missing one becomes 0. The names are raised to uppercase because the row's keys
        // are.
        const auto applica = [this](const QVariantHash &e) {
            for (const char *sc : {"Sc1", "Sc2", "Sc3", "Sc4"})
                F(m_mov, sc).SetAsFloat(Numero(e, QByteArray(sc).toUpper().constData()));
        };
        const auto rif = [](const QVariantHash &e) { return e.value(QStringLiteral("COD_RIF")).toInt(); };
        const auto rep = [](const QVariantHash &e) { return e.value(QStringLiteral("COD_REP")).toInt(); };
        // Returns a pointer into eccezioni, valid only while that list is alive and unchanged. The
        // first match follows the query's order, by reference and then by department.
        const auto trova =
            [&](const std::function<bool(const QVariantHash &)> &condizione) -> const QVariantHash * {
            for (const QVariantHash &e : eccezioni)
                if (condizione(e)) return &e;
            return nullptr;
        };
        const QVariantHash *e =
            trova([&](const QVariantHash &x) { return rif(x) == riferimento && rep(x) == reparto; });
        if (!e) e = trova([&](const QVariantHash &x) { return rep(x) == reparto; });
        // A valid department exception ends the search even when its price list does not match:
        // the general ones are then not tried, and the line keeps its list discounts.
        if (e && valida(*e)) {
            if (listinoAmmesso(*e)) applica(*e);
            return;
        }
        // The query sorts by department within a reference, so a row for department 0 comes up
        // before those for numbered departments. The test on rep below keeps an exception meant
        // for another department off this line.
        e = trova([&](const QVariantHash &x) { return rif(x) == riferimento; });
        if (!e) e = &eccezioni.first();
        if (rep(*e) == 0 && valida(*e) && listinoAmmesso(*e)) applica(*e);
    }

    // The table, database and document are borrowed, not owned, so they must outlive this object;
    // AccodaLibri creates it as a temporary for a single line.
    db::Table &m_mov;
    db::Database &m_main;
    const DocumentoPrezzi &m_d;
    // The list that priced the line, used to filter exceptions; Applica resets it at each run.
    int m_listinoInUso = 1;
};

// Keeps the VAT code and its rate together on the line. Calling it again replaces both, which is
// how AccodaLibri lets a later rule override an earlier one. A null rate is stored as 0.
void ImpostaIva(db::Table &mov, db::Database &main, int codIva)
{
    F(mov, "Cod_Iva").SetAsInteger(codIva);
    F(mov, "Aliquota")
        .SetAsInteger(
            main.SelectValue(QStringLiteral("select ali_iva from iva where cod_iva=?"), {codIva}).toInt());
}

} // namespace

// --- Hand-overs ----------------------------------------------------------------------------------

Segnalazione PreparaSegnalazione(db::Database &main, bool ordine, int codiceArticolo, int codiceProdotto,
                                 const QString &interno, const QString &descrizione, int clienteInterno,
                                 bool ivaCompresa)
{
    Segnalazione s;
    s.ordine = ordine;
    s.codiceArticolo = codiceArticolo;
    s.codiceProdotto = codiceProdotto;
    s.interno = interno;
    s.descrizione = descrizione;
    s.ivaCompresa = ivaCompresa;
    if (ordine) {
        s.archivio = QStringLiteral("Fornitori");
        s.tipo = QStringLiteral("Ordine");
        s.fromDocumenti = QStringLiteral("FROM registro r,primanota p,fatture f,fornitori l");
        s.fromRighe = QStringLiteral("FROM primanota p,fatture f,fornitori l,magazzino m");
        // With no supplier row for this product code, the subject and the proposed quantity both
        // stay 0.
        if (const auto codice =
                LeggiRiga(main, QStringLiteral("select cod_for, lottomin from listfor where cod_alt=?"),
                          {codiceProdotto})) {
            s.soggetto = codice->value(QStringLiteral("COD_FOR")).toInt();
            const QVariant lotto = codice->value(QStringLiteral("LOTTOMIN"));
            // An empty or zero minimum lot proposes 1, while a lot of 12 proposes 12.
            s.quantitaProposta = lotto.isNull() || lotto.toDouble() == 0 ? 1 : lotto.toDouble();
        }
    } else {
        // A commitment reads nothing from the database: its subject is the in-house customer
        // passed in, and its quantity stays 0.
        s.archivio = QStringLiteral("Clienti");
        s.tipo = QStringLiteral("Impegnativo");
        s.fromDocumenti = QStringLiteral("FROM registro r,primanota p,fatture f,clienti l");
        s.fromRighe = QStringLiteral("FROM primanota p,fatture f,clienti l,magazzino m");
        s.soggetto = clienteInterno;
    }
    return s;
}

ConsegnaCarrello PreparaCarrello(const QString &arkRif, int codice, const QString &nome,
                                 const QString &modelloImp, const QString &modelloOrd,
                                 const QString &modelloPreventivo)
{
    // Any registry other than "Clienti" is handled as a supplier: order model, condition on sent
    // orders, "a" in the caption and sign "D".
    const bool cliente = arkRif == QLatin1String("Clienti");
    ConsegnaCarrello c;
    c.sogg = arkRif;
    c.nome = codice;
    c.modelli = {cliente ? modelloImp : modelloOrd, modelloPreventivo};
    // A supplier's cart lists the orders already sent only.
    if (!cliente)
        c.condizione = QStringLiteral(" AND f.inoltrato<>'' and f.inoltrato<>'N' and f.inoltrato<>'D'");
    c.didascalia = QStringLiteral("Articoli ordinati ") +
                   (cliente ? QStringLiteral("da ") : QStringLiteral("a ")) + nome;
    c.nomeSoggetto = nome;
    c.segnoSoggetto = cliente ? QStringLiteral("A") : QStringLiteral("D");
    return c;
}

// --- Stock offer ---------------------------------------------------------------------------------

int PrimoOrdinatoDisponibile(db::Database &main, const QString &arkRif, const QString &modelloImp,
                             int cliente, const std::function<double(int)> &giacenza)
{
    QSqlQuery ordinati = main.Run(QStringLiteral("SELECT m.codicearticolo FROM fatture f,magazzino m WHERE "
                                                 "f.soggetto=? AND f.codice=? AND f.documento=? AND "
                                                 "m.serieprima=f.serieprima"),
                                  {arkRif, cliente, modelloImp});
    // Articles come in the order the database returns them, as the query sets none. The callback
    // is asked line by line and the loop stops at the first hit, so the stock of later articles is
    // not computed.
    while (db::Avanti(ordinati)) {
        const int articolo = ordinati.value(0).toInt();
        // Lines without an article code are passed over before their stock is asked. Rounding
        // hides tiny remainders of calculation: 0.00004 becomes 0 and is not offered, while 0.0001
        // is.
        if (articolo > 0 && RoundHalfEven(giacenza(articolo), 4) > 0) return articolo;
    }
    return 0;
}

// --- Open orders of a typed line ---------------------------------------------------------------

std::optional<OrdinativoAperto> CercaOrdinativoAperto(db::Database &main, bool acquisto, int codArt,
                                                      const QString &archivio, int soggetto)
{
    // The placeholders are bound by position: two document types, the article, then whatever the
    // added condition needs. A caller of primo must list its values in that order.
    const QString righe = QStringLiteral("SELECT m.seriemag,f.codice FROM fatture f,magazzino m WHERE "
                                         "m.serieprima=f.serieprima AND (f.tipodoc=? OR f.tipodoc=?) AND "
                                         "m.codicearticolo=? AND ");
    const auto primo = [&](const QString &condizione, const QVariantList &valori) {
        std::optional<OrdinativoAperto> trovato;
        QSqlQuery q = main.Run(righe + condizione, valori);
        if (db::Avanti(q)) trovato = OrdinativoAperto{q.value(0).toInt(), q.value(1).toInt(), false};
        return trovato;
    };
    const QString tipo = acquisto ? QStringLiteral("Ordine") : QStringLiteral("Impegnativo");
    // Both the subject's code and its registry are matched, since the same number can exist among
    // customers and suppliers.
    auto trovato = primo(QStringLiteral("f.codice=? AND f.soggetto=?"),
                         {tipo, QStringLiteral("Preventivo"), codArt, soggetto, archivio});
    // A sale stops here with or without a match; only a purchase goes on to other suppliers'
    // orders.
    if (trovato || !acquisto) return trovato;
    // A registered order not yet sent holds no state at all (older rows hold an empty one).
    trovato = primo(QStringLiteral("(f.inoltrato='' OR f.inoltrato IS NULL)"), {tipo, tipo, codArt});
    // Tells the caller that the match may belong to another supplier; codice then holds whose
    // order it is. Quotes cannot turn up in this second search, because both type placeholders
    // were given "Ordine".
    if (trovato) trovato->altriFornitori = true;
    return trovato;
}

// --- Adopted books -------------------------------------------------------------------------------

EsitoLibri AccodaLibri(TabelleDocumento &tabelle, db::Database &main, const QList<int> &libri,
                       const DocumentoPrezzi &documento, bool valorizza, int aliquotaStandard)
{
    EsitoLibri esito;
    db::Table &mov = *tabelle.Mov;
    for (int libro : libri) {
        // A book can have several supplier codes; the lowest cod_alt is taken, and its supplier
        // later serves as the reference for the exceptions.
        const auto codice = LeggiRiga(
            main,
            QStringLiteral(
                "select first 1 cod_alt, cod_for, id_for from listfor where cod_art=? order by cod_alt"),
            {libro});
        // Checked before Append, so a skipped book leaves no line to cancel.
        if (!codice) {
            ++esito.saltati;
            continue;
        }
        mov.Append();
        // A book that fails leaves no half-filled line; the books before it stay.
        struct Annulla {
            db::Table &mov;
            ~Annulla()
            {
                // Runs at each exit from the loop body. After a successful Post the table is back
                // in Browse and nothing is done; if an exception left the line in edit, it is
                // cancelled.
                if (mov.State() == db::DataSetState::Browse) return;
                // Destructors are noexcept by default, so an error leaving this one would end the
                // program, hence the catch.
                try {
                    mov.Cancel();
                } catch (const db::Error &error) {
                    // The failure that stopped the recall is the one the user hears of.
                    qWarning("Annullamento del rigo non riuscito: %s", qPrintable(error.Message()));
                }
            }
        } annulla{mov};
        F(mov, "Prodotto").SetAsString(Testo(*codice, "ID_FOR"));
        F(mov, "CodiceArticolo").SetAsInteger(libro);
        F(mov, "CodiceProdotto").SetAsInteger(codice->value(QStringLiteral("COD_ALT")).toInt());
        if (const auto articolo = LeggiRiga(
                main,
                QStringLiteral("select id_art, descriz, cod_mis, cod_rep from articoli where cod_art=?"),
                {libro})) {
            F(mov, "Interno").SetAsString(Testo(*articolo, "ID_ART"));
            F(mov, "Descrizione").SetAsString(Testo(*articolo, "DESCRIZ"));
            F(mov, "Cod_Mis").SetValue(articolo->value(QStringLiteral("COD_MIS")));
            F(mov, "Cod_Rep").SetValue(articolo->value(QStringLiteral("COD_REP")));
            // The department's VAT code is used when positive; a missing or zero one falls back to
            // the standard code passed by the caller.
            const QVariant ivaReparto =
                main.SelectValue(QStringLiteral("select cod_iva from reparti where cod_rep=?"),
                                 {articolo->value(QStringLiteral("COD_REP")).toInt()});
            ImpostaIva(mov, main, ivaReparto.toInt() > 0 ? ivaReparto.toInt() : aliquotaStandard);
        }
        F(mov, "Confezione").SetAsFloat(1);
        F(mov, "Colli").SetAsInteger(1);
        // The VAT rules run from general to specific, each replacing the one before: department or
        // standard, then the exempt document's code, then the customer's own. Without valorizza
        // the line keeps the first of these and gets no price.
        if (valorizza) {
            if (documento.documentoEsente)
                ImpostaIva(mov, main, app::SettingInteger(QStringLiteral("COD_AGE")));
            if (documento.Vendita() && documento.soggetto > 0) {
                if (const auto cliente = LeggiRiga(
                        main, QStringLiteral("select cod_iva, validita from clienti where cod_cli=?"),
                        {documento.soggetto})) {
                    const QVariant validita = cliente->value(QStringLiteral("VALIDITA"));
                    // The customer's code counts through the whole day of VALIDITA, or without
                    // limit when that is null. It is compared with today's date, whereas the price
                    // lists use the document's date.
                    if (cliente->value(QStringLiteral("COD_IVA")).toInt() > 0 &&
                        (validita.isNull() || !(QDate::currentDate() > validita.toDate())))
                        ImpostaIva(mov, main, cliente->value(QStringLiteral("COD_IVA")).toInt());
                }
            }
            // Must follow the article fields and precede Post: it reads CodiceArticolo,
            // CodiceProdotto and Cod_Rep from the open line and writes its prices there.
            PrezzoLibro(mov, main, documento).Applica(codice->value(QStringLiteral("COD_FOR")).toInt());
        }
        mov.Post();
        // Counted only once Post has succeeded. If a book fails, the exception leaves the function
        // and the caller receives no counts, though the earlier lines remain.
        ++esito.aggiunti;
    }
    return esito;
}

void SegnaClasse(db::Database &main, int cliente, const QString &istituto, const QString &classe)
{
    // The commit is reached only if the update has not thrown. The class is trimmed before it is
    // cut, so " 3BX" is stored as "3B".
    db::Transaction transaction(main);
    // The customer's class column holds two characters, as the class form offers them.
    main.ExecSQL(QStringLiteral("update clienti set cod_ist=?, classe=? where cod_cli=?"),
                 {istituto, classe.trimmed().left(2), cliente});
    transaction.Commit();
}

// With "Liceo Classico" (14 characters), class "3B" and a width of 20, the class text takes 11, so
// the name is cut to 9: "Liceo Cla Classe: 3B". Trimming avoids a double space when the cut falls
// after a blank. If the width is below the class text's own length, the name disappears and the
// result is still longer than the width.
QString AggiuntivaClasse(const QString &istituto, const QString &classe, int larghezza)
{
    const QString classeTesto = QStringLiteral(" Classe: ") + classe;
    if (larghezza <= 0 || istituto.size() + classeTesto.size() <= larghezza) return istituto + classeTesto;
    // The class must stay whole: the school's name gives way.
    return istituto.left(std::max<qsizetype>(0, larghezza - classeTesto.size())).trimmed() + classeTesto;
}

} // namespace documents
