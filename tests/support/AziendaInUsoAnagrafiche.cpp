// The company in use: code tables, articles, subjects. These have no registration of their own:
// the editors post them row by row, as written here, and their keys come from the counters or
// the identity columns as the editors take them.

#include "support/AziendaInUso.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "support/AziendaInUsoParti.h"

#include <QDateTime>

namespace test::in_uso {

namespace {

// Posts the master data of the test company in order of dependency: code tables, then agents,
// customers and suppliers, then articles with codes, prices, kit and lots, and last the small
// tables. The steps share one Costruzione: Exec and Value run the SQL, Dai keeps a new key under a
// name such as "articolo PEN01", and Chiave gives it back. Later steps ask for names that earlier
// ones stored, and the service and staff code asks for some of them too, so the order of the calls
// in ScriviAnagrafiche and the spelling of the names both matter.
QDateTime Istante(const QDate &giorno)
{
    return QDateTime(giorno, QTime(0, 0));
}

// The EAN-13 of a twelve-digit body, with its check digit.
QString Ean13(const QString &corpo)
{
    int somma = 0;
    for (int i = 0; i < 12; ++i)
        somma += corpo.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer remainder is for sums that already end in zero: 800123456704 gives 80, and 10 - 0
    // would append the two digits "10" where "0" is due.
    return corpo + QString::number((10 - somma % 10) % 10);
}

// One row of the table in Articoli. The rows are filled by position, so a field added or moved
// here must be added or moved in every row there.
struct Articolo {
    QString codice;
    QString descrizione;
    QString reparto; // ID_REP
    QString misura;  // ID_MIS
    QString imballo; // ID_IMB, empty for none
    double confezione;
    // Goes to Dettagli as S or N, and also picks the minimum stock: 10 for an article with lots, 2
    // for the others.
    bool lotti;
    QString ean;     // twelve digits, empty for none
    // Does two jobs: it gives the article a row in LISTAPLU, and it decides whether the article
    // gets a promotion price.
    QString plu;     // empty for none
    double listino1; // sale price, VAT included
    double listino2; // the second list, VAT included; 0 for none
    // Written on all the article's code rows, not just the supplier's one; 0 for the kit and the
    // delivery service, which have no supplier.
    double acquisto; // the supplier's price, VAT excluded
    // The supplier's Id_Cli, such as F003, which must be among those posted by Soggetti; empty for
    // none, and then no supplier's code row is written.
    QString fornitore;
};

// Departments, payment terms, the second warehouse and the promotions. It runs before the other
// steps because customers and suppliers need the payment keys, and articles need the departments
// and the promotion.
void CodiciTabelle(Costruzione &c)
{
    // The VAT key is taken from the IVA row with code 10. An INSERT from a SELECT that finds no
    // row adds nothing and raises no error, so the company must already have that rate; otherwise
    // department 2 would be absent and the coffee would have no department.
    c.Exec(QStringLiteral("INSERT INTO REPARTI (id_rep, des_rep, cod_iva, CESPITI, ESCLUDI, SPESE) SELECT "
                          "'2', 'Alimentari', cod_iva, 'N', 'N', 'N' FROM IVA WHERE ID_IVA = '10'"));
    c.Exec(QStringLiteral("INSERT INTO REPARTI (id_rep, des_rep, cod_iva, CESPITI, ESCLUDI, SPESE) SELECT "
                          "'3', 'Servizi e trasporti', cod_iva, 'N', 'N', 'S' FROM IVA WHERE ID_IVA = '22'"));
    // Up to two due dates, each with its days and its share: Ri.Ba. splits 50 and 50 at 30 and 60
    // days, the others put 100 on the first and leave the second at zero. The name is also the
    // lookup key, so it must be written the same way in the customer and supplier tables.
    const struct {
        const char *nome;
        int scad1, perc1, scad2, perc2;
        const char *fineMese;
        const char *tipo;
    } pagamenti[] = {
        {"Ri.Ba. 30/60 gg fm", 30, 50, 60, 50, "S", "Riba"},
        {"Rid 30 gg", 30, 100, 0, 0, "N", "Rid"},
        {"Tratta 60 gg", 60, 100, 0, 0, "N", "Tratta"},
        {"Cambiale 90 gg", 90, 100, 0, 0, "N", "Cambiale"},
        {"Bonifico 30 gg", 30, 100, 0, 0, "N", ""},
    };
    for (const auto &p : pagamenti) {
        c.Exec(QStringLiteral("INSERT INTO PAGAMENTI (Pagamento, Immediato, Fine_Mese, Contrassegno, Scad1, "
                              "Perc1, Scad2, Perc2, Scad3, Perc3, Scad4, Perc4, Sconto, TipoScadenza) VALUES "
                              "(?, 'N', ?, 'N', ?, ?, ?, ?, 0, 0, 0, 0, 0, ?)"),
               {QString::fromUtf8(p.nome), QLatin1String(p.fineMese), p.scad1, p.perc1, p.scad2, p.perc2,
                QString::fromUtf8(p.tipo)});
        // The INSERT does not supply Cod_Pag, so the key is read back by the name just posted and
        // kept for Soggetti.
        c.Dai(QStringLiteral("pagamento ") + QString::fromUtf8(p.nome),
              c.Value(QStringLiteral("SELECT Cod_Pag FROM PAGAMENTI WHERE Pagamento = ?"),
                      {QString::fromUtf8(p.nome)})
                  .toInt());
    }
    // These terms are not inserted here: they must already be in the company as it was created.
    // Customer C003 and supplier F003 use them.
    c.Dai(
        QStringLiteral("pagamento Rimessa diretta"),
        c.Value(QStringLiteral("SELECT Cod_Pag FROM PAGAMENTI WHERE Pagamento = 'Rimessa diretta'")).toInt());
    c.Exec(
        QStringLiteral("INSERT INTO DEPOSITI (num_mag, Magazzino, Ubicazione, AMMINISTRATIVO, RESI) VALUES "
                       "(2, 'Filiale', 'Magazzino di Sant''Agata', 'N', 'N')"));
    // The promotion in force whenever a test runs, and one that has ended.
    c.Exec(QStringLiteral("INSERT INTO CALENDARI (Promozione, Motto, Inizio, Fine, SellInizio, SellFine, "
                          "Avviso) VALUES ('Sconti d''autunno', 'Torna a scuola', ?, ?, ?, ?, 'S')"),
           {Istante(c.Giorno(30)), Istante(QDate(2099, 12, 31)), Istante(c.Giorno(30)),
            Istante(QDate(2099, 12, 31))});
    // The ended promotion has fixed dates at both ends. No key is kept for it, since no price is
    // tied to it.
    c.Exec(QStringLiteral("INSERT INTO CALENDARI (Promozione, Motto, Inizio, Fine, SellInizio, SellFine, "
                          "Avviso) VALUES ('Saldi estivi', 'Estate', ?, ?, ?, ?, 'N')"),
           {Istante(QDate(2026, 7, 1)), Istante(QDate(2026, 8, 31)), Istante(QDate(2026, 7, 1)),
            Istante(QDate(2026, 8, 31))});
    // The key goes by the plain name "promozione", which Articoli uses for the offer prices and
    // for the PROMOTER row.
    c.Dai(QStringLiteral("promozione"),
          c.Value(QStringLiteral("SELECT Cod_Per FROM CALENDARI WHERE Promozione = 'Sconti d''autunno'"))
              .toInt());
}

// Agents come first because customers carry their keys; the discounts in ECCEZIONI follow the
// customer or supplier they belong to, and their departments must already be posted.
void Soggetti(Costruzione &c)
{
    c.Exec(
        QStringLiteral("INSERT INTO AGENTI (Id_Cli, Nominativo, Indirizzo, Citta, Prov, Cap, Prov1, Prov2, "
                       "Divisa, Enasarco) VALUES ('AG1', 'Bianchi Giorgio', 'Via Garibaldi 12', 'Forlì', "
                       "'FC', '47121', 5, 3, 'EUR', 'S')"));
    c.Exec(
        QStringLiteral("INSERT INTO AGENTI (Id_Cli, Nominativo, Indirizzo, Citta, Prov, Cap, Prov1, Prov2, "
                       "Divisa, Enasarco) VALUES ('AG2', 'Esposito Nicolò', 'Corso Umberto 3', 'Napoli', "
                       "'NA', '80138', 4, 2, 'EUR', 'N')"));
    // Stored by code, "agente AG1" and "agente AG2", as the customers' table names them.
    for (const char *id : {"AG1", "AG2"})
        c.Dai(QStringLiteral("agente ") + QLatin1String(id),
              c.Value(QStringLiteral("SELECT Cod_Cli FROM AGENTI WHERE Id_Cli = ?"), {QLatin1String(id)})
                  .toInt());

    // The names and places are chosen to strain windows and prints: accents, apostrophes, an
    // ampersand, a name as wide as its column. An empty agent or VAT number means the customer has
    // none. The payment must be one of the names kept by CodiciTabelle.
    const struct {
        const char *id;
        QString nome;
        const char *indirizzo, *citta, *prov, *cap, *partitaIva;
        const char *pagamento, *agente;
        int listino;
    } clienti[] = {
        {"C001", kClienteConCrediti, "Via Roma 1", "Siena", "SI", "53100", "01234567897",
         "Ri.Ba. 30/60 gg fm", "AG1", 1},
        {"C002", kClienteNomeLungo, "Località Pré-Saint-Didier, frazione Élévaz 27", "Pré-Saint-Didier", "AO",
         "11010", "00743110157", "Bonifico 30 gg", "AG2", 2},
        {"C003", QStringLiteral("Dell'Orto Niccolò"), "Piazza Università 5", "Cantù", "CO", "22063", "",
         "Rimessa diretta", "", 1},
        {"C004", QStringLiteral("Hôtel Bellevue di Müller Jürgen & C. S.a.s."), "Via Brennero 140",
         "Bressanone", "BZ", "39042", "02345678901", "Rid 30 gg", "AG1", 2},
        {"C005", QStringLiteral("Tabaccheria Sorì"), "Via XX Settembre 9", "Genova", "GE", "16121", "",
         "Tratta 60 gg", "", 1},
        {"C006", QStringLiteral("Circolo Ricreativo San Nicolò"), "Via Manin 2", "Treviso", "TV", "31100", "",
         "Cambiale 90 gg", "AG2", 1},
        {"C007", QStringLiteral("Credito al Consumo Veneto S.p.A."), "Riva del Vin 8", "Venezia", "VE",
         "30125", "03456789012", "Bonifico 30 gg", "", 1},
    };
    for (const auto &k : clienti) {
        // An empty agent code gives a null value in place of a key, and Chiave is not called: no
        // key was stored under "agente " alone.
        const QVariant agente =
            *k.agente ? QVariant(c.Chiave(QStringLiteral("agente ") + QLatin1String(k.agente))) : QVariant();
        // Names, streets and towns go through fromUtf8 because they hold accents; QLatin1String
        // would turn each byte of an accented letter into a character of its own. It is enough for
        // codes, provinces and postcodes, which are plain ASCII.
        c.Exec(QStringLiteral(
                   "INSERT INTO CLIENTI (Id_Cli, nominativo, Indirizzo, Citta, Prov, Cap, Part_Iva, "
                   "Divisa, COD_PAG, COD_AGE, LISTINO, Telefono, Data_Ins, COD_MAG) VALUES (?, ?, ?, ?, "
                   "?, ?, ?, 'EUR', ?, ?, ?, '0577 123456', ?, 1)"),
               {QLatin1String(k.id), k.nome, QString::fromUtf8(k.indirizzo), QString::fromUtf8(k.citta),
                QLatin1String(k.prov), QLatin1String(k.cap), QLatin1String(k.partitaIva),
                c.Chiave(QStringLiteral("pagamento ") + QString::fromUtf8(k.pagamento)), agente, k.listino,
                Istante(c.Giorno(60))});
        // Customers are stored by full name, not by code as agents and suppliers are. The repair
        // card asks for "cliente Dell'Orto Niccolò", so a name changed in the table must be
        // changed there too.
        c.Dai(QStringLiteral("cliente ") + k.nome,
              c.Value(QStringLiteral("SELECT Cod_Cli FROM CLIENTI WHERE Id_Cli = ?"), {QLatin1String(k.id)})
                  .toInt());
    }
    // The addresses the outbox's files go to.
    c.Exec(QStringLiteral("UPDATE CLIENTI SET Estremi = ? WHERE Id_Cli = 'C001'"), {QString(kPostaCliente)});
    // Destinations of goods, and exceptions: a customer's discount on a department.
    const int lungo = c.Chiave(QStringLiteral("cliente ") + kClienteNomeLungo);
    c.Exec(
        QStringLiteral("INSERT INTO DESTINAZIONI (Cod_Cli, Id_Cli, Nominativo, Indirizzo, CITTA, PROV, CAP) "
                       "VALUES (?, 'D1', 'Punto vendita di Courmayeur', 'Strada Statale 26', 'Courmayeur', "
                       "'AO', '11013')"),
        {lungo});
    c.Exec(
        QStringLiteral("INSERT INTO DESTINAZIONI (Cod_Cli, Id_Cli, Nominativo, Indirizzo, CITTA, PROV, CAP) "
                       "VALUES (?, 'D2', 'Magazzino Aosta Città', 'Via Lévêque 8', 'Aosta', 'AO', '11100')"),
        {lungo});
    // The SELECT turns department code 1 into its key. This customer buys from list 2, and the
    // exception names the same list with a first discount of 10, valid until 2099.
    c.Exec(QStringLiteral(
               "INSERT INTO ECCEZIONI (soggetto, Cod_Cli, Cod_Rif, Cod_Rep, Listino, Provv, Sc1, Sc2, "
               "Sc3, Sc4, Validita) SELECT 'Clienti', ?, 0, cod_rep, 2, 3, 10, 0, 0, 0, ? FROM REPARTI "
               "WHERE id_rep = '1'"),
           {lungo, Istante(QDate(2099, 12, 31))});
    // A second case for contrast: list 1, a discount of 5 on department 2, no commission, and a
    // validity tied to the company's own calendar instead of 2099.
    c.Exec(QStringLiteral(
               "INSERT INTO ECCEZIONI (soggetto, Cod_Cli, Cod_Rif, Cod_Rep, Listino, Provv, Sc1, Sc2, "
               "Sc3, Sc4, Validita) SELECT 'Clienti', ?, 0, cod_rep, 1, 0, 5, 0, 0, 0, ? FROM REPARTI "
               "WHERE id_rep = '2'"),
           {c.Chiave(QStringLiteral("cliente ") + kClienteConCrediti), Istante(c.Giorno(10))});

    // Each id is what the articles' table names as supplier, and the payment must again be a name
    // kept by CodiciTabelle.
    const struct {
        const char *id;
        const char *nome;
        const char *citta, *prov;
        const char *pagamento;
    } fornitori[] = {
        {"F001", "Cartiera Lombarda S.p.A.", "Bergamo", "BG", "Ri.Ba. 30/60 gg fm"},
        {"F002", "Torrefazione Città di Napoli S.r.l.", "Napoli", "NA", "Bonifico 30 gg"},
        {"F003", "Distribuzione Cancelleria Nord-Est S.n.c.", "Pordenone", "PN", "Rimessa diretta"},
    };
    for (const auto &f : fornitori) {
        c.Exec(QStringLiteral("INSERT INTO FORNITORI (Id_Cli, Nominativo, Citta, Prov, Divisa, COD_PAG, "
                              "Data_Ins) VALUES (?, ?, ?, ?, 'EUR', ?, ?)"),
               {QLatin1String(f.id), QString::fromUtf8(f.nome), QString::fromUtf8(f.citta),
                QLatin1String(f.prov),
                c.Chiave(QStringLiteral("pagamento ") + QString::fromUtf8(f.pagamento)),
                Istante(c.Giorno(90))});
        // F001 is the one supplier given an e-mail address, the one that the header announces for
        // the order waiting in the outbox.
        if (QLatin1String(f.id) == QLatin1String("F001"))
            c.Exec(QStringLiteral("UPDATE FORNITORI SET PostaElettronica = ? WHERE Id_Cli = 'F001'"),
                   {QString(kPostaFornitore)});
        // Kept by code, as in "fornitore F001", which is how Articoli builds the name from
        // Articolo::fornitore.
        c.Dai(QStringLiteral("fornitore ") + QLatin1String(f.id),
              c.Value(QStringLiteral("SELECT cod_cli FROM FORNITORI WHERE Id_Cli = ?"), {QLatin1String(f.id)})
                  .toInt());
    }
    // The supplier side of the same table: soggetto tells the two apart, so Cod_Cli here holds a
    // supplier's key. Two discounts are set, 3 and 2.
    c.Exec(QStringLiteral(
               "INSERT INTO ECCEZIONI (soggetto, Cod_Cli, Cod_Rif, Cod_Rep, Listino, Provv, Sc1, Sc2, "
               "Sc3, Sc4, Validita) SELECT 'Fornitori', ?, 0, cod_rep, 1, 0, 3, 2, 0, 0, ? FROM "
               "REPARTI WHERE id_rep = '1'"),
           {c.Chiave(QStringLiteral("fornitore F001")), Istante(QDate(2099, 12, 31))});
}

// A supplier's code row of an article (LISTFOR) under the counter "alternativi".
int CodiceFornitore(Costruzione &c, int codArt, const QVariant &codFor, const QString &codice,
                    const QString &tipo, double prezzo, const QDate &validita, double sconto1)
{
    // Each call draws a new key from the counter, so an article with its own code, an EAN and a
    // supplier's code uses three.
    const int codAlt = c.dati.Puntatore(QStringLiteral("ALTERNATIVI"), QStringLiteral("W"));
    // The price is stored as given in PrezzoIE and with 22% added in PrezzoIC: 1.10 becomes 1.342,
    // without rounding. A supplier key of 0 marks the shop's own codes and the EANs.
    c.Exec(QStringLiteral(
               "INSERT INTO LISTFOR (Cod_Alt, Cod_Art, Cod_For, Id_For, TipoCodice, DataVal, Divisa, "
               "PrezzoIE, PrezzoIC, Sconto1, Eliminato, InPos, LottoMin, UltVar) VALUES (?, ?, ?, ?, ?, "
               "?, 'EUR', ?, ?, ?, 'N', 'S', 1, ?)"),
           {codAlt, codArt, codFor, codice, tipo, Istante(validita), prezzo, prezzo * 1.22, sconto1,
            Istante(Costruzione::Giorno(45))});
    // Callers keep this key when other rows must point to the code, as the kit's components do;
    // for EANs and suppliers' codes it is dropped.
    return codAlt;
}

// Posts each article with its codes and prices in one pass, then the rows that link articles to
// one another, which need all the keys. The tills' prices come last, as they are copied from the
// list prices written in the loop.
void Articoli(Costruzione &c)
{
    // The rows cover different cases: the coffee has lots and the lower VAT, the rucksack has no
    // second list price, the kit has no EAN and no supplier, and the delivery is a service of
    // department 3.
    const Articolo articoli[] = {
        {"PEN01", "Penna a sfera blu", "1", "PZ", "CF", 1, false, "800123456701", "101", 1.20, 1.00, 0.45,
         "F003"},
        {"QUA04", kArticoloOrdinato, "1", "PZ", "", 1, false, "800123456702", "102", 2.50, 2.20, 1.10,
         "F001"},
        {"CAF250", "Caffè macinato moka 250 g", "2", "CF", "CT", 1, true, "800123456703", "201", 4.40, 3.90,
         2.30, "F002"},
        {"RIS500", "Risma carta A4 80 g 500 fogli", "1", "CF", "CT", 5, false, "800123456704", "", 6.90, 6.20,
         3.40, "F001"},
        {"ZAI01", "Zaino scuola ergonomico con schienale", "1", "PZ", "", 1, false, "800123456705", "", 39.90,
         0, 18.50, "F003"},
        {"CALC", "Calcolatrice scientifica a 240 funzioni", "1", "PZ", "CF", 1, false, "800123456706", "103",
         19.90, 17.50, 9.80, "F003"},
        {"KIT01", "Kit scuola: penne, quaderni e zaino", "1", "PZ", "CF", 1, false, "", "", 49.00, 45.00, 0,
         ""},
        {"CONS", "Consegna a domicilio", "3", "NR", "", 1, false, "", "", 5.00, 5.00, 0, ""},
        {"RIC01", "Guarnizione oblò lavatrice", "1", "PZ", "", 1, false, "800123456707", "", 29.90, 27.00,
         11.00, "F003"},
        {"RIC02", "Pompa di scarico lavatrice", "1", "PZ", "", 1, false, "800123456708", "", 59.00, 54.00,
         24.00, "F003"},
    };
    const int promozione = c.Chiave(QStringLiteral("promozione"));
    for (const Articolo &a : articoli) {
        const int codArt = c.dati.Puntatore(QStringLiteral("ARTICOLI"), QStringLiteral("W"));
        // Department, unit and packing are given by code and resolved inside the INSERT. A code
        // that matches no row leaves its column null, with no error. Distinta is "Si" for the kit
        // alone, whose components are posted after the loop.
        c.Exec(QStringLiteral(
                   "INSERT INTO ARTICOLI (Cod_Art, Id_Art, Descriz, Cod_Rep, Cod_Mis, Cod_Imb, "
                   "Confezione, Dettagli, Distinta, Obsoleto, DataMan, ScortaMin, Internet) VALUES (?, "
                   "?, ?, (SELECT cod_rep FROM REPARTI WHERE id_rep = ?), (SELECT cod_mis FROM MISURE "
                   "WHERE ID_MIS = ?), (SELECT Cod_Imb FROM IMBALLI WHERE Id_Imb = ?), ?, ?, ?, 'N', ?, "
                   "?, 'N')"),
               {codArt, a.codice, a.descrizione, a.reparto, a.misura, a.imballo, a.confezione,
                a.lotti ? QStringLiteral("S") : QStringLiteral("N"),
                a.codice == QLatin1String("KIT01") ? QStringLiteral("Si") : QStringLiteral("No"),
                Istante(c.Giorno(60)), a.lotti ? 10 : 2});
        // Two names are kept for each article: "articolo" for Cod_Art and "codice" for the key of
        // the shop's own code row. Documents and repair cards need both.
        c.Dai(QStringLiteral("articolo ") + a.codice, codArt);
        // The shop's own code and the EAN; the supplier's code with the purchase price.
        c.Dai(QStringLiteral("codice ") + a.codice,
              CodiceFornitore(c, codArt, 0, a.codice, QStringLiteral("<Standard>"), a.acquisto,
                              QDate(2099, 12, 31), 0));
        // The table holds twelve digits, and Ean13 adds the thirteenth before the code is stored.
        if (!a.ean.isEmpty())
            CodiceFornitore(c, codArt, 0, Ean13(a.ean), QStringLiteral("EAN"), a.acquisto,
                            QDate(2099, 12, 31), 0);
        if (!a.fornitore.isEmpty())
            CodiceFornitore(c, codArt, c.Chiave(QStringLiteral("fornitore ") + a.fornitore),
                            QStringLiteral("F-") + a.codice, QStringLiteral("<Standard>"), a.acquisto,
                            QDate(2099, 12, 31), 0);
        // Four articles have a PLU: pens, exercise books, coffee and calculator. The same four get
        // the promotion price below, so a PLU given to another article also puts it on offer.
        if (!a.plu.isEmpty())
            c.Exec(QStringLiteral("INSERT INTO LISTAPLU (Cod_Art, Plu) VALUES (?, ?)"), {codArt, a.plu});
        // Must agree with the rate each department was given: 10% for department 2, 22% for the
        // others. It is used to take VAT out of the sale prices.
        const double iva = a.reparto == QLatin1String("2") ? 1.10 : 1.22;
        for (const auto &[listino, prezzo] : {std::pair{1, a.listino1}, std::pair{2, a.listino2}}) {
            // A price of 0 means the article is not on that list: the rucksack gets one row, not a
            // second one at zero.
            if (prezzo <= 0) continue;
            // The price without VAT is rounded to four decimals: the pen's 1.20 / 1.22 is stored
            // as 0.9836. Cod_Per 0 marks the ordinary price, while the promotion's row, with the
            // promotion's key, holds 0.96 and 0.7869.
            c.Exec(
                QStringLiteral(
                    "INSERT INTO LISTCLI (Cod_Art, Listino, Id_For, Cod_Per, Divisa, PrezzoIC, "
                    "PrezzoIE, Sconto1, Sconto2, Provv, NxM, QntOmaggio, UltVar) VALUES (?, ?, '', 0, "
                    "'EUR', ?, ?, 0, 0, 0, 0, 0, ?)"),
                {codArt, listino, prezzo, std::round(prezzo / iva * 10000) / 10000, Istante(c.Giorno(45))});
        }
        // The promotion's price on the first list, for the articles the shop puts on offer.
        if (!a.plu.isEmpty())
            c.Exec(QStringLiteral(
                       "INSERT INTO LISTCLI (Cod_Art, Listino, Id_For, Cod_Per, Divisa, PrezzoIC, "
                       "PrezzoIE, Sconto1, Sconto2, Provv, NxM, QntOmaggio, UltVar) VALUES (?, 1, '', ?, "
                       "'EUR', ?, ?, 0, 0, 0, 0, 0, ?)"),
                   {codArt, promozione, a.listino1 * 0.8, std::round(a.listino1 * 0.8 / iva * 10000) / 10000,
                    Istante(c.Giorno(30))});
    }
    // An offer of a second supplier that has expired, and one that is open.
    CodiceFornitore(c, c.Chiave(QStringLiteral("articolo CALC")), c.Chiave(QStringLiteral("fornitore F001")),
                    QStringLiteral("CL-240"), QStringLiteral("<Standard>"), 9.20, QDate(2026, 9, 30), 5);
    // The paper now has two suppliers to compare: F001 at 3.40 from the loop and F003 at 3.25 with
    // a discount of 2.
    CodiceFornitore(c, c.Chiave(QStringLiteral("articolo RIS500")),
                    c.Chiave(QStringLiteral("fornitore F003")), QStringLiteral("R500-80"),
                    QStringLiteral("<Standard>"), 3.25, QDate(2099, 12, 31), 2);
    // The kit: two pens, two exercise books and a rucksack.
    const int kit = c.Chiave(QStringLiteral("articolo KIT01"));
    // Each row points to the kit twice, by article key and by the key of its own code. This has to
    // wait for the loop, which stores the keys of the components.
    for (const auto &[componente, pezzi] :
         {std::pair{QStringLiteral("PEN01"), 2.0}, std::pair{QStringLiteral("QUA04"), 2.0},
          std::pair{QStringLiteral("ZAI01"), 1.0}})
        c.Exec(
            QStringLiteral("INSERT INTO DISTINTA (Cod_Alt, Cod_Art, Componente, Pezzi) VALUES (?, ?, ?, ?)"),
            {c.Chiave(QStringLiteral("codice KIT01")), kit,
             c.Chiave(QStringLiteral("articolo ") + componente), pezzi});
    // Lots of the coffee, one near its end.
    const int caffe = c.Chiave(QStringLiteral("articolo CAF250"));
    // Production is set one year before the end date, so L2607A, ending on 31 July 2027, was made
    // on 31 July 2026. The EAN is built from the same body as in the articles' table, and the two
    // must stay equal.
    for (const auto &[lotto, scadenza] : {std::pair{QStringLiteral("L2607A"), QDate(2027, 7, 31)},
                                          std::pair{QStringLiteral("L2611B"), QDate(2027, 11, 30)}})
        c.Exec(QStringLiteral("INSERT INTO LOTTI (CodiceArticolo, NumeroLotto, Scadenza, PRODUZIONE, "
                              "Provenienza, Ean, DATAVAR) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {caffe, lotto, Istante(scadenza), Istante(scadenza.addYears(-1)),
                c.Chiave(QStringLiteral("fornitore F002")), Ean13(QStringLiteral("800123456703")),
                Istante(c.Giorno(40))});
    // The till knows the EAN codes at the first list's price: the promotion's prices are not there
    // yet, so the labels' maintenance search finds the articles on offer.
    const QString prezzoListino = QStringLiteral(
        "(SELECT PrezzoIC FROM LISTCLI WHERE Cod_Art = %1.Cod_Art AND Listino = 1 AND Cod_Per = 0)");
    // The text is filled in two steps: the inner arg names the table whose row is being updated,
    // the outer one puts the subquery in the statement. Cod_Per = 0 is essential: the pen has two
    // rows on list 1, 1.20 and the offer at 0.96, and a subquery used as a value must return one
    // row.
    c.Exec(QStringLiteral("UPDATE LISTFOR SET Periferica = 'POS', PrezzoPos = %1 WHERE TipoCodice = 'EAN'")
               .arg(prezzoListino.arg(QStringLiteral("LISTFOR"))));
    // Without a WHERE this covers every article, those with no EAN included; each has a price
    // above zero on the first list.
    c.Exec(QStringLiteral("UPDATE ARTICOLI SET PrezzoPos = %1")
               .arg(prezzoListino.arg(QStringLiteral("ARTICOLI"))));
    c.Exec(QStringLiteral("INSERT INTO PROMOTER (COD_PER, Cod_Art, Num_Mag) VALUES (?, ?, 1)"),
           {promozione, c.Chiave(QStringLiteral("articolo PEN01"))});
}

// The smaller tables the code-table windows list.
void TabelleMinori(Costruzione &c)
{
    // The statements run in the order listed, so a convention stands before its levels and a
    // school before its adoptions. The price changes further down repeat by hand the pen's 1.20
    // and the calculator's 19.90 from the articles' table, and must follow it if it changes.
    db::Transaction transazione(c.main);
    for (const char *sql : {
             "INSERT INTO POSIZIONI (ID_POS, Posizione, Stampa, Elimina) VALUES ('AB', 'Cliente abituale', "
             "'S', "
             "'N')",
             "INSERT INTO POSIZIONI (ID_POS, Posizione, Stampa, Elimina) VALUES ('SC', 'Scuola e ufficio', "
             "'S', "
             "'N')",
             "INSERT INTO RAEE (COD_ECR, CATEGORIA, DIVISA, ImportoIE, ImportoIC) VALUES ('R3', 'Piccoli "
             "elettrodomestici', 'EUR', 0.41, 0.50)",
             "INSERT INTO SUBFAMIGLIE (cod_rep, ID_SUB, SUBFAMIGLIA) SELECT cod_rep, 'QUAD', 'Quaderni e "
             "blocchi' "
             "FROM REPARTI WHERE id_rep = '1'",
             "INSERT INTO CONDIZIONI (Convenzione, Descrizione, Soggetto, Status, Applica, Cumula, Divisa, "
             "Listino, Perc1, Perc2, Premio, ValoreMinimo) VALUES ('SC26', 'Convenzione scuole 2026', "
             "'Clienti', 1, 'Sconto', 'N', 'EUR', 1, 5, 0, 0, 100)",
             "INSERT INTO MULTILIVELLO (Convenzione, Livello, Conformita, PercExtra, ValoreExtra) VALUES "
             "('SC26', 1, 500, 2, 0)",
             "INSERT INTO ISTITUTI (Cod_Ist, istituto) VALUES ('SIMM001', 'Istituto Comprensivo \"Niccolò "
             "Tommaseo\" di Forlì')",
             "INSERT INTO EDITORI (COD_EDI, EDITORE) VALUES ('ED01', 'Edizioni Scolastiche Romagnole')",
         })
        c.Exec(QString::fromUtf8(sql));
    // Kept out of the list above because it needs a key as a parameter; the school code must match
    // the ISTITUTI row.
    c.Exec(QStringLiteral("INSERT INTO ADOZIONI (cod_ist, Cod_Art, CLASSE, PREVISIONE) VALUES ('SIMM001', ?, "
                          "'1A, 1B', 48)"),
           {c.Chiave(QStringLiteral("articolo QUA04"))});
    // Price changes the tills have not had yet.
    for (const char *codice : {"PEN01", "CALC"})
        c.Exec(
            QStringLiteral("INSERT INTO VARIAZIONI (Cod_Art, Codice, Tipo, Azione, StatoTx, Descrizione, "
                           "DIVISA, Prezzo, REPARTO, UM, COD_ALT) SELECT Cod_Art, Id_Art, 'PRZ', 'M', 'N', "
                           "Descriz, 'EUR', ?, 1, 'PZ', ? FROM ARTICOLI WHERE Cod_Art = ?"),
            {QLatin1String(codice) == QLatin1String("PEN01") ? 1.20 : 19.90,
             c.Chiave(QStringLiteral("codice ") + QLatin1String(codice)),
             c.Chiave(QStringLiteral("articolo ") + QLatin1String(codice))});
    transazione.Commit();
}

} // namespace

// Must run before anything that registers documents or cards, since these look up the keys kept
// here.
void ScriviAnagrafiche(Costruzione &c)
{
    db::Transaction transazione(c.main);
    // Goes before Soggetti, which asks for the payment keys; both share one transaction.
    CodiciTabelle(c);
    Soggetti(c);
    // Articoli opens no transaction of its own and reads the departments just posted, so this one
    // is closed before it starts.
    transazione.Commit();
    // The article keys come from the counters on their own connection, each committed.
    Articoli(c);
    // Last, because adoptions and price changes need the keys of articles and of their codes.
    TabelleMinori(c);
}

} // namespace test::in_uso
