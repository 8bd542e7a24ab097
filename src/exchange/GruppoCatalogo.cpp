// The catalogue import's "Gruppo" track: a group article table into the article master under
// the supplier its rows name.

#include "app/Calcoli.h"
#include "exchange/Gruppo.h"
#include "exchange/GruppoComune.h"
#include "exchange/Preparate.h"
#include "platform/core/LimiteImporti.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/io/ValoreNonValido.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QSqlQuery>

namespace exchange {

using namespace gruppo;

namespace {

using Valori = QList<std::pair<const char *, QVariant>>;

// The widths of the codes the rows are keyed by: an article code (ID_ART, ID_FOR and the
// catalogue's CODICE), a department (ID_REP), a unit and a packaging (ID_MIS, ID_IMB).
constexpr int kCodice = 20, kReparto = 8, kMisura = 2, kImballo = 2;

// Reads the currency table once when built, so the conversions made for each row need no further
// query. The codes are trimmed on loading because the lookups use trimmed codes as keys.
struct Divise {
    explicit Divise(db::Database &main)
    {
        QSqlQuery d = main.Run(QStringLiteral("select div, cambio, decimali from divise"));
        while (db::Avanti(d))
            tutte.insert(
                d.value(0).toString().trimmed(),
                app::Divisa{d.value(0).toString().trimmed(), d.value(1).toDouble(), d.value(2).toInt()});
    }
    double Cambia(double importo, const QString &da, const QString &a) const
    {
        // A blank source currency is taken to be the target one, so an amount stored without a
        // currency is not converted from some other one.
        const QString origine = da.trimmed().isEmpty() ? a : da.trimmed();
        // A currency missing from the table takes part with a rate of 1 and no decimals instead of
        // stopping the import.
        return app::Cambia(importo, tutte.value(origine, app::Divisa{origine, 1, 0}),
                           tutte.value(a, app::Divisa{a, 1, 0}));
    }
    QHash<QString, app::Divisa> tutte;
};

// Draws the next number of the named counter in a transaction of its own on the system connection.
// The number stays taken once committed: if the import is later rolled back on the main
// connection, the numbers it drew are skipped, not handed out again.
int Prendi(db::Database &system, const char *contatore)
{
    db::Transaction t(system);
    const int valore =
        system.SelectValue(QStringLiteral("execute procedure puntatore(?)"), {QLatin1String(contatore)})
            .toInt();
    t.Commit();
    return valore;
}

} // namespace

// Works in three stages: the table is read whole, the supplier is settled from the first article
// row, then each row is matched to a supplier code, to an article, or becomes a new article. Only
// the main connection is held in one transaction to the end. Counters, new departments and the
// price register commit as they go, so they remain even when the import is refused halfway.
bool FormatoDorvalte(const ConnessioniGruppo &c, const OpzioniCatalogoGruppo &o,
                     const std::function<void(const StatoCatalogoGruppo &)> &avanzamento)
{
    db::Database &main = *c.main;
    db::Database &system = *c.system;
    // Opened before any work on the main connection and committed only at the bottom, so every
    // return of false and every exception on the way leaves the company data as it was.
    db::OwnTransaction transazione(main);
    const QStringList colonne{
        QStringLiteral("Codice"),    QStringLiteral("Fornitore"),  QStringLiteral("Iva"),
        QStringLiteral("Reparto"),   QStringLiteral("Descrizion"), QStringLiteral("Scontrino"),
        QStringLiteral("Formato"),   QStringLiteral("Confezione"), QStringLiteral("Imballo"),
        QStringLiteral("Misura"),    QStringLiteral("Acquisto"),   QStringLiteral("Vendita"),
        QStringLiteral("Eliminato"), QStringLiteral("Validita"),   QStringLiteral("File")};
    // The whole table is in memory before anything is written or deleted, so a file that cannot be
    // read leaves the log of the previous import in place too.
    const Tabella t = LeggiTabella(o.percorso, colonne, {});
    // A null cell and a blank one both come back as an empty text, which the code below takes as
    // "not given": for an existing article the stored value is then kept.
    const auto testo = [&](int riga, int colonna) {
        const QVariant v = t.righe.at(riga).value(colonna);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    // A code of a row, whole, or refused naming field, row and file: the table is not applied.
    const auto chiaveDi = [&](const QString &chiave, int colonna, int larghezza, int riga) {
        return gruppo::Codice(chiave, larghezza, colonne.at(colonna), t, riga);
    };
    const auto codiceDi = [&](int riga, int colonna, int larghezza) {
        return chiaveDi(testo(riga, colonna), colonna, larghezza, riga);
    };
    // The positions follow the order of the names in colonne, because the same number picks both
    // the cell and the field name reported in an error. A column added or moved in one list must
    // be added or moved in the other.
    enum {
        Codice,
        Fornitore,
        Iva,
        RepartoCol,
        Descrizion,
        Scontrino,
        Formato,
        Confezione,
        Imballo,
        Misura,
        Acquisto,
        Vendita,
        Eliminato,
        Validita,
        File
    };
    // Numbers are read from the cell as it came (a number, or text with the Italian comma).
    const auto cella = [&](int riga, int colonna) { return t.righe.at(riga).value(colonna); };
    const auto numero = [&](int riga, int colonna) {
        return NumeroCampo(cella(riga, colonna), colonne.at(colonna), t, riga);
    };
    // A VAT rate is a whole per cent; a pack format fits its SMALLINT column.
    const auto aliquotaDi = [&](int riga) {
        return InteroCampo(cella(riga, Iva), colonne.at(Iva), t, riga, 0, 100);
    };
    const auto formatoDi = [&](int riga) {
        return InteroCampo(cella(riga, Formato), colonne.at(Formato), t, riga, -32768, 32767);
    };
    // An amount computed from a received one (VAT included or excluded) that an amount cannot
    // hold refuses the table naming the received field.
    const auto importo = [&](double valore, int riga, int colonna) {
        if (!EntroImporti(valore))
            throw ValoreRifiutato(io::ValoreNonValido(colonne.at(colonna), riga + 1, o.percorso));
        return valore;
    };
    // The log is emptied on the local connection, outside the main transaction and before the
    // supplier is checked. An import that stops later therefore does not bring the previous log
    // back.
    c.locale->ExecSQL(QStringLiteral("delete from Variazioni"));
    const Divise divise(main);
    const QString divisaAzienda =
        main.SelectValue(QStringLiteral("select first 1 divisa from puntatori order by id"))
            .toString()
            .trimmed();
    const bool registro =
        main.SelectValue(QStringLiteral("select first 1 registroacquisto from puntatori order by id"))
            .toString()
            .trimmed() == QLatin1String("S");
    StatoCatalogoGruppo stato;
    stato.massimo = int(t.righe.size());
    const auto mostra = [&] {
        if (avanzamento) avanzamento(stato);
    };
    // The head office's tables begin with their promotion rows, which name no supplier.
    int i = 0;
    // Only the leading run of these rows is passed over, and the bound is tested first so that a
    // table made of nothing else ends the loop cleanly. From the first other row on, the rows are
    // taken as articles.
    while (i < stato.massimo && testo(i, Codice) == QLatin1String("Calendario"))
        ++i;
    // An empty table, or one with promotion rows alone, ends here without a message, as does a
    // first article row with no supplier just below.
    if (i >= stato.massimo) return false;
    // The first article row fixes the supplier for the whole import; the main loop compares each
    // later row with this text.
    const QString idFornitore = testo(i, Fornitore);
    if (idFornitore.isEmpty()) return false;
    int fornitore = 0, listino = 99;
    {
        QSqlQuery f = system.Run(QStringLiteral("select first 1 cod_cli, listino, nominativo from fornitori "
                                                "where id_cli = ? order by cod_cli"),
                                 {idFornitore});
        if (!db::Avanti(f)) {
            ui::MessageDlg(QStringLiteral("Fornitore ") + idFornitore +
                               QStringLiteral(" non presente in archivio. Operazione interrotta."),
                           ui::DialogType::Warning, ui::mbOk);
            return false;
        }
        fornitore = f.value(0).toInt();
        bool ok = false;
        // The list is stored as text. A null leaves ok false, as does a text that is not a whole
        // number, so both end on list 99 at the next test and the 0 given here for null does not
        // survive. A stored "5" gives 5.
        listino = f.value(1).isNull() ? 0 : f.value(1).toString().trimmed().toInt(&ok);
        if (!ok) listino = 99;
        stato.fornitore = f.value(2).toString().trimmed();
    }
    // A list chosen by the user wins over the supplier's own; 0 keeps the one found above.
    if (o.listino > 0) listino = o.listino;
    const QVariant oggi = Istante(o.oggi);
    Preparate q(main);
    // Written before the rows but within the same transaction, so a refused table does not leave
    // the supplier marked as updated.
    if (o.ultimaVariazione)
        q.Esegui(QStringLiteral("update fornitori set ult_list = ? where cod_cli = ?"), {oggi, fornitore});
    mostra();

    // Finds a department by its key, or has one created. A department already there is returned as
    // it is, whatever rate the row carries; the rate serves only to pick the VAT code of a new
    // one, 0 when no VAT row has that rate.
    const auto reparto = [&](const QString &chiave, double aliquota) {
        const QVariant trovato =
            q.Valore(QStringLiteral("select first 1 cod_rep from reparti where id_rep = ? order by cod_rep"),
                     {chiave});
        if (!trovato.isNull()) return trovato.toInt();
        // A new department borrows its description from the one whose key is the first three
        // characters: "012.10" takes that of "012". If there is none it is called "Da Definire".
        QVariant descrizione =
            q.Valore(QStringLiteral("select first 1 des_rep from reparti where id_rep = ? order by cod_rep"),
                     {chiave.left(3)});
        const QVariant codIva = q.Valore(
            QStringLiteral("select first 1 cod_iva from iva where ali_iva = ? order by cod_iva"), {aliquota});
        // Created on the system connection and committed at once, so the new department stays even
        // if a later row refuses the table.
        db::Transaction reparto(system);
        const int codice =
            system
                .SelectValue(QStringLiteral("execute procedure nuovoreparto(?, ?, ?, ?, ?)"),
                             {chiave,
                              descrizione.isNull() ? QStringLiteral("Da Definire") : descrizione.toString(),
                              Taglia(QStringLiteral("Aliquota %1%").arg(aliquota), 25),
                              QStringLiteral("Da Definire"), codIva.isNull() ? 0 : codIva.toInt()})
                .toInt();
        reparto.Commit();
        return codice;
    };
    // An identifier that is not in the table gives 0, since a null value converts to 0; the
    // article is then written with that 0 and the row is not refused.
    const auto codiceTabella = [&](const char *sql, const QString &id) {
        return q.Valore(QLatin1String(sql), {id}).toInt();
    };
    // Records the purchase price in the price register, in the company's currency. It does nothing
    // unless the company setting is "S" and a Supporto connection was given. The entry is
    // committed on that connection straight away and is not undone with the main transaction.
    const auto catalogo = [&](int riga, double acquisto) {
        if (!registro || !c.supporto) return;
        const auto validita = Data(testo(riga, Validita), QStringLiteral("Validita"));
        db::Database &s = *c.supporto;
        db::Transaction ts(s);
        // The key is article code, supplier and validity date, with the import date standing in
        // when the row gives none. Both statements below take the values first and the key last,
        // so one joined list serves the two; their column order must stay in step with these
        // lists.
        const QVariantList chiave{codiceDi(riga, Codice, kCodice), Taglia(idFornitore, 20),
                                  Istante(validita.value_or(o.oggi))};
        const QVariantList valori{0, divise.Cambia(acquisto, o.divisa, divisaAzienda), divisaAzienda,
                                  Taglia(testo(riga, File), 12)};
        // The update is tried first and the insert follows only when no row was changed, so
        // importing the same article again for the same date replaces its entry and does not add a
        // second.
        if (s.ExecSQL(
                QStringLiteral("update variazioni set fornitore = ?, acquisto = ?, divisa = ?, nomefile = ? "
                               "where codice = ? and idvendor = ? and datavalidita = ?"),
                valori + chiave) == 0)
            s.ExecSQL(QStringLiteral(
                          "insert into variazioni (fornitore, acquisto, divisa, nomefile, codice, idvendor, "
                          "datavalidita) values (?, ?, ?, ?, ?, ?, ?)"),
                      valori + chiave);
        ts.Commit();
    };
    double sommaVariazioni = 0;
    int variazioni = 0;

    for (; i < stato.massimo; ++i) {
        // A change of supplier leaves the loop and does not return, so the rows already applied
        // are committed below and the result is true. The row that caused the stop is neither
        // applied nor counted.
        if (testo(i, Fornitore) != idFornitore) {
            ui::MessageDlg(QStringLiteral("Fornitore prodotto diverso da quello attualmente in "
                                          "aggiornamento. Operazione interrotta."),
                           ui::DialogType::Warning, ui::mbOk);
            break;
        }
        // Not constant on purpose of use: it starts as the rate of the row, and for an article
        // already on file it is replaced further down by the rate of that article's department.
        // The lambdas see whichever value it holds when they are called.
        double aliquota = aliquotaDi(i);
        const QString codice = codiceDi(i, Codice, kCodice);
        // A blank code would make an article of no code, and gather every later blank row on it.
        if (codice.isEmpty())
            throw ValoreRifiutato(io::ValoreNonValido(colonne.at(Codice), i + 1, o.percorso));
        stato.codice = codice;
        const double prezzoAcquisto = numero(i, Acquisto);
        const double prezzoVendita = numero(i, Vendita);
        const double confezione = numero(i, Confezione);
        const int formato = formatoDi(i);
        // A zero purchase price is what a table sent without prices carries: no price.
        const bool acquisto = !testo(i, Acquisto).isEmpty() && prezzoAcquisto != 0;
        // Any written sale price counts, even zero, whereas a zero purchase price is treated as
        // absent.
        const bool vendita = !testo(i, Vendita).isEmpty();
        const QString eliminato = Taglia(testo(i, Eliminato), 1);
        // Adds the supplier's code for an article and returns its new number. The purchase price
        // is received without VAT and the price with VAT is worked out from it: 10.00 at 22% gives
        // 10.00 * 122 / 100 = 12.20.
        const auto rigaCodice = [&](int articolo) {
            const int alt = Prendi(system, "alternativi");
            Valori v{{"id_for", codice},
                     {"cod_alt", alt},
                     {"cod_for", fornitore},
                     {"cod_art", articolo},
                     {"sconto1", 0},
                     {"sconto2", 0},
                     {"divisa", o.divisa},
                     {"ultvar", oggi},
                     {"tipocodice", "Gruppo"},
                     {"periferica", "Manuale"},
                     {"manutenzione", QString()},
                     {"flagpresente", "N"},
                     {"eliminato", eliminato}};
            if (!testo(i, Confezione).isEmpty()) v.append({"lottomin", confezione});
            if (acquisto)
                v += {{"prezzoie", prezzoAcquisto},
                      {"prezzoic", importo(prezzoAcquisto * (aliquota + 100) / 100, i, Acquisto)}};
            Inserisci(q, "listfor", v);
            return alt;
        };
        int art = 0, alt = 0;
        double prezzoCodice = 0;
        QString divisaCodice, idForCodice;
        bool trovato = false;
        {
            // The first search is by the supplier's own code, so an article whose internal code
            // differs is still recognised. With several matches the lowest cod_alt is taken, which
            // keeps the choice the same on each import.
            QSqlQuery &l =
                q.Esegui(QStringLiteral("select first 1 cod_art, cod_alt, prezzoie, divisa, id_for from "
                                        "listfor where id_for = ? and cod_for = ? order by cod_alt"),
                         {codice, fornitore});
            if (db::Avanti(l)) {
                trovato = true;
                art = l.value(0).toInt();
                alt = l.value(1).toInt();
                prezzoCodice = l.value(2).toDouble();
                divisaCodice = l.value(3).toString().trimmed();
                idForCodice = l.value(4).toString().trimmed();
            }
            // Esegui returns a reference to a query that q keeps, so the result is released once
            // its values have been copied out.
            l.finish();
        }
        // Second attempt: the received code may be the internal code of an article this supplier
        // has not yet been linked to. The link is added, and the row's own price stands in as the
        // old one because there is no earlier price to compare with. The row then goes on as an
        // existing article.
        if (!trovato) {
            const QVariant articolo = q.Valore(
                QStringLiteral("select first 1 cod_art from articoli where id_art = ? order by cod_art"),
                {codice});
            if (!articolo.isNull()) {
                art = articolo.toInt();
                alt = rigaCodice(art);
                prezzoCodice = acquisto ? prezzoAcquisto : 0;
                divisaCodice = o.divisa;
                idForCodice = codice;
                trovato = true;
            }
        }
        if (!trovato) {
            ++stato.nuovi;
            art = Prendi(system, "articoli");
            // Without a department the key is built from the VAT rate under "999.": a row at 22%
            // goes to "999.22", and one without a rate to "999.". The result must still fit the
            // eight characters of a department key.
            const QString chiave =
                testo(i, RepartoCol).isEmpty()
                    ? chiaveDi(QStringLiteral("999.") +
                                   (testo(i, Iva).isEmpty() ? QString() : QString::number(aliquota)),
                               Iva, kReparto, i)
                    : codiceDi(i, RepartoCol, kReparto);
            const int codRep = reparto(chiave, aliquota);
            Valori a{{"cod_art", art},
                     {"id_art", codice},
                     {"elabora", "N"},
                     {"dettagli", "N"},
                     {"cauzione", 0},
                     {"internet", "N"},
                     {"distinta", "No"},
                     {"scortamin", 1},
                     {"cod_imb",
                      codiceTabella("select first 1 cod_imb from imballi where id_imb = ? order by cod_imb",
                                    codiceDi(i, Imballo, kImballo))},
                     {"cod_mis",
                      codiceTabella("select first 1 cod_mis from misure where id_mis = ? order by cod_mis",
                                    codiceDi(i, Misura, kMisura))},
                     {"cod_rep", codRep},
                     {"descriz", Taglia(testo(i, Descrizion), 40)},
                     {"descriz2", Taglia(testo(i, Scontrino), 30)},
                     {"formato", testo(i, Formato).isEmpty() ? 1 : formato},
                     {"ult_var", oggi}};
            if (!testo(i, Confezione).isEmpty()) a.append({"confezione", confezione});
            Inserisci(q, "articoli", a);
            alt = rigaCodice(art);
            if (acquisto) catalogo(i, prezzoAcquisto);
            // The sales row is created even when the row has no sale price; in that case the two
            // price columns are simply left out of the insert.
            Valori l{{"cod_art", art}, {"cod_alt", alt},     {"listino", listino}, {"id_for", QString()},
                     {"ultvar", oggi}, {"divisa", o.divisa}, {"nxm", 1},           {"sconto1", 0},
                     {"sconto2", 0},   {"qntomaggio", 0},    {"valoreic", 0},      {"valoreie", 0},
                     {"tabella", 0},   {"cod_per", o.codPer}};
            // The sale price arrives with VAT included, the reverse of the purchase price, so the
            // net one is obtained by division: 12.20 / 1.22 = 10.00.
            if (vendita)
                l += {{"prezzoie", importo(prezzoVendita / ((aliquota + 100) / 100), i, Vendita)},
                      {"prezzoic", prezzoVendita}};
            Inserisci(q, "listcli", l);
            Valori log{{"Descrizione", Taglia(testo(i, Descrizion), 40)},
                       {"Reparto", codRep},
                       {"Id_For", codice},
                       {"Flag", "Nuovo"},
                       {"Divisa", o.divisa}};
            if (acquisto) log.append({"NAcquisto", prezzoAcquisto});
            if (vendita) log.append({"NVendita", prezzoVendita});
            ScriviLog(*c.locale, art, alt, log, true);
        } else {
            // The stored price is brought into the currency of the table so that it can be
            // compared with, and logged beside, the received one.
            const double vecchio = divise.Cambia(prezzoCodice, divisaCodice, o.divisa);
            // The supplier's code is marked and logged, but the row is not skipped: the article's
            // data and prices below are still updated from it.
            if (eliminato == QLatin1String("S")) {
                q.Esegui(QStringLiteral("update listfor set eliminato = 'S', ultvar = ? where cod_alt = ?"),
                         {oggi, alt});
                ScriviLog(*c.locale, art, alt,
                          {{"Id_For", idForCodice},
                           {"OAcquisto", vecchio},
                           {"Flag", "Eliminato"},
                           {"Divisa", o.divisa}},
                          false);
            }
            QString descriz;
            int codRep = 0;
            // Stays false when the supplier code points to an article that is not on file; the
            // rest of the row is then passed over, though it still counts as analysed.
            bool esiste = false;
            {
                QSqlQuery &a = q.Esegui(
                    QStringLiteral("select a.descriz, a.cod_rep, i.ali_iva from articoli a left join "
                                   "reparti r on r.cod_rep = a.cod_rep left join iva i on i.cod_iva = "
                                   "r.cod_iva where a.cod_art = ?"),
                    {art});
                if (db::Avanti(a)) {
                    esiste = true;
                    descriz = a.value(0).toString().trimmed();
                    codRep = a.value(1).toInt();
                    // From here the VAT rate is that of the article's present department, 0 if
                    // none is linked. A rate in the row replaces it only when the row also names a
                    // department.
                    aliquota = a.value(2).toDouble();
                }
                a.finish();
            }
            if (esiste) {
                Valori a;
                if (!testo(i, RepartoCol).isEmpty()) {
                    QString chiave = testo(i, RepartoCol);
                    // With a rate in the row the department key is used as received; without one
                    // the article's present rate is appended, so "012" for an article at 22%
                    // becomes "012.22". The completed key is what gets checked for width.
                    if (!testo(i, Iva).isEmpty())
                        aliquota = aliquotaDi(i);
                    else
                        chiave += QStringLiteral(".") + QString::number(aliquota);
                    codRep = reparto(chiaveDi(chiave, RepartoCol, kReparto, i), aliquota);
                    a.append({"cod_rep", codRep});
                }
                ++stato.referenze;
                if (!testo(i, Imballo).isEmpty())
                    a.append({"cod_imb",
                              codiceTabella("select first 1 cod_imb from imballi where id_imb = ? order by "
                                            "cod_imb",
                                            codiceDi(i, Imballo, kImballo))});
                if (!testo(i, Misura).isEmpty())
                    a.append({"cod_mis",
                              codiceTabella("select first 1 cod_mis from misure where id_mis = ? order by "
                                            "cod_mis",
                                            codiceDi(i, Misura, kMisura))});
                if (!testo(i, Descrizion).isEmpty()) {
                    // The variable is updated along with the column, so the log entries below show
                    // the new description; otherwise they keep the one read from the article.
                    descriz = Taglia(testo(i, Descrizion), 40);
                    a.append({"descriz", descriz});
                }
                if (!testo(i, Scontrino).isEmpty()) a.append({"descriz2", Taglia(testo(i, Scontrino), 30)});
                if (!testo(i, Formato).isEmpty()) a.append({"formato", formato});
                if (!testo(i, Confezione).isEmpty()) a.append({"confezione", confezione});
                a.append({"ult_var", oggi});
                Aggiorna(q, "articoli", a, QStringLiteral("cod_art = ?"), {art});
                if (acquisto) {
                    // Both the stored and the converted price must be other than zero, since the
                    // converted one is the divisor below and conversion could bring a small price
                    // down to zero.
                    if (prezzoCodice != 0 && vecchio != 0) {
                        const double v = (prezzoAcquisto - vecchio) / vecchio;
                        // Unchanged prices stay out of the average, which covers only those that
                        // moved. From 10 to 11 is 0.10 and from 20 to 19 is -0.05: the sum 0.05
                        // over 2 changes is shown as 2.5 per cent.
                        if (v != 0) {
                            sommaVariazioni += v;
                            ++variazioni;
                            stato.variazione = sommaVariazioni / variazioni * 100;
                        }
                    }
                    ScriviLog(*c.locale, art, alt,
                              {{"Reparto", codRep},
                               {"Descrizione", descriz},
                               {"Id_For", idForCodice},
                               {"OAcquisto", vecchio},
                               {"NAcquisto", prezzoAcquisto},
                               {"Divisa", o.divisa}},
                              false);
                    // Written after the department is settled, so the price with VAT uses the
                    // final rate, also for a code that rigaCodice has just inserted with the rate
                    // of the row. The deletion mark is overwritten too: a priced row with a blank
                    // Eliminato replaces an earlier "S".
                    Valori v{{"ultvar", oggi},
                             {"prezzoie", prezzoAcquisto},
                             {"prezzoic", importo(prezzoAcquisto * (aliquota + 100) / 100, i, Acquisto)},
                             {"sconto1", 0},
                             {"sconto2", 0},
                             {"divisa", o.divisa},
                             {"eliminato", eliminato}};
                    if (!testo(i, Confezione).isEmpty()) v.append({"lottomin", confezione});
                    Aggiorna(q, "listfor", v, QStringLiteral("cod_alt = ?"), {alt});
                    catalogo(i, prezzoAcquisto);
                }
                if (vendita) {
                    // Remains null when there is no sales row yet or its price is null, and the
                    // old price is then left out of the log instead of appearing as zero.
                    QVariant prima;
                    QString divisaPrima;
                    bool esisteRiga = false;
                    {
                        // The promotion is part of the key, so importing under a promotion does
                        // not touch the price the article has under another one.
                        QSqlQuery &l = q.Esegui(
                            QStringLiteral("select prezzoic, divisa from listcli where cod_art = ? and "
                                           "listino = ? and id_for = '' and cod_per = ?"),
                            {art, listino, o.codPer});
                        if (db::Avanti(l)) {
                            esisteRiga = true;
                            prima = l.value(0);
                            divisaPrima = l.value(1).toString().trimmed();
                        }
                        l.finish();
                    }
                    const double ie = importo(prezzoVendita / ((aliquota + 100) / 100), i, Vendita);
                    Valori log{{"Descrizione", descriz}, {"Reparto", codRep}, {"Id_For", idForCodice}};
                    if (!prima.isNull())
                        log.append({"OVendita", divise.Cambia(prima.toDouble(), divisaPrima, o.divisa)});
                    log += {{"NVendita", prezzoVendita}, {"IVendita", ie}, {"Divisa", o.divisa}};
                    ScriviLog(*c.locale, art, alt, log, false);
                    Valori v{
                        {"cod_alt", alt},     {"ultvar", oggi}, {"prezzoie", ie}, {"prezzoic", prezzoVendita},
                        {"divisa", o.divisa}, {"nxm", 1},       {"sconto1", 0},   {"sconto2", 0},
                        {"qntomaggio", 0},    {"valoreic", 0},  {"valoreie", 0},  {"tabella", 0}};
                    // The update and the insert share the same values; the insert adds the key
                    // columns, which the update has only in its condition.
                    if (esisteRiga)
                        Aggiorna(
                            q, "listcli", v,
                            QStringLiteral("cod_art = ? and listino = ? and id_for = '' and cod_per = ?"),
                            {art, listino, o.codPer});
                    else
                        Inserisci(q, "listcli",
                                  v + Valori{{"cod_art", art},
                                             {"listino", listino},
                                             {"id_for", QString()},
                                             {"cod_per", o.codPer}});
                }
            }
        }
        // Set once the row is fully applied. The count is the position in the table, so promotion
        // rows passed over at the start are included: after two of them, the first article shows
        // 3.
        stato.analizzati = i + 1;
        stato.posizione = i + 1;
        mostra();
    }
    // Part of the same transaction, so "Gruppo" is stored as the default import only when the
    // table's changes are kept.
    q.Esegui(QStringLiteral("update puntatori set importadefault = 'Gruppo'"), {});
    transazione.Commit();
    return true;
}

} // namespace exchange
