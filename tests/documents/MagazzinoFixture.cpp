/*
 * Prepares a small warehouse and an open document for the stock tests, and registers that document
 * with scripted answers in place of dialogs. SetUp fills the database and opens the document's
 * working tables, then Testata writes the header and sets the state and context that go with it.
 * Riga and Dettaglio insert rows straight into the working copies, and Registra runs the
 * registration with the stock movements connected to it. The header must be set before the rows,
 * because a row takes its movement kind from the state. The remaining helpers read back stock,
 * counts and the keys held by the rows.
 */
#include "MagazzinoFixture.h"

#include "platform/db/Dataset.h"

#include <QSqlQuery>

namespace test {

void StockTest::SetUp()
{
    DocumentTest::SetUp();
    // The signs decide the stock: purchases and positive adjustments count +1, sales, transfers
    // and negative adjustments -1, while ORD is inserted with no multiplier. Other contrasts are
    // there for the tests to use: only article 2 has details and a package of 6, only depot 9 is
    // administrative, and only supplier 6 has price updating on.
    for (const char *sql : {
             "UPDATE CODMAG SET MOLTIPLICATORE = 1, AGGIORNA2 = 'S' WHERE ID_MAG = 'ACQ'",
             "UPDATE CODMAG SET MOLTIPLICATORE = -1 WHERE ID_MAG = 'VEN'",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE, MOLTIPLICATORE) VALUES ('TRA', "
             "'Trasferimento', 'Scarico', 'Trasferimento', -1)",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE, MOLTIPLICATORE) VALUES ('INP', "
             "'Inventario +', 'Carico', 'Rettifica', 1)",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE, MOLTIPLICATORE) VALUES ('INM', "
             "'Inventario -', 'Scarico', 'Rettifica', -1)",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE) VALUES ('ORD', 'Ordine', 'Carico', "
             "'Ordine')",
             "INSERT INTO DEPOSITI (num_mag, Magazzino, AMMINISTRATIVO) VALUES (1, 'Sede', 'N')",
             "INSERT INTO DEPOSITI (num_mag, Magazzino, AMMINISTRATIVO) VALUES (2, 'Filiale', 'N')",
             "INSERT INTO DEPOSITI (num_mag, Magazzino, AMMINISTRATIVO) VALUES (3, 'Negozio', 'N')",
             "INSERT INTO DEPOSITI (num_mag, Magazzino, AMMINISTRATIVO) VALUES (9, 'Fiscale', 'S')",
             "INSERT INTO ARTICOLI (Cod_Art, Id_Art, Descriz, Confezione, Dettagli) VALUES (1, 'A1', "
             "'Viti', 1, 'N')",
             "INSERT INTO ARTICOLI (Cod_Art, Id_Art, Descriz, Confezione, Dettagli) VALUES (2, 'A2', "
             "'Vernice', 6, 'S')",
             "INSERT INTO ARTICOLI (Cod_Art, Id_Art, Descriz, Confezione, Dettagli) VALUES (3, 'A3', "
             "'Colla', 1, 'N')",
             "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (1, 'Rossi', 'EUR')",
             "INSERT INTO FORNITORI (Cod_Cli, Id_Cli, Nominativo, AGGIORNAPREZZI) VALUES (5, 'F5', "
             "'Grossista', 'N')",
             "INSERT INTO FORNITORI (Cod_Cli, Id_Cli, Nominativo, AGGIORNAPREZZI) VALUES (6, 'F6', "
             "'Fisso', 'S')",
             "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (10, 'Clienti', 'Clienti')",
             "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (20, 'Fornitori', 'Fornitori')",
             "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato) VALUES (2, 'Rimessa', 'N')",
         })
        Exec(QLatin1String(sql));
    // Each article gets a code from both suppliers, six rows in all. The key is article times 10
    // plus supplier, so article 2 from supplier 5 is 25 with code F5-2. Riga and Dettaglio rely on
    // this rule for their default codes.
    for (int art : {1, 2, 3})
        for (int fornitore : {5, 6})
            Exec(QStringLiteral(
                     "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, "
                     "LOTTOMIN) VALUES (?, ?, ?, ?, '<Standard>', 1, 1)"),
                 {art * 10 + fornitore, art, fornitore, QStringLiteral("F%1-%2").arg(fornitore).arg(art)});
    Model(QStringLiteral("DDT"), QStringLiteral("Bolla"),
          {{QStringLiteral("NUMERAZIONE"), QStringLiteral("N")}, {QStringLiteral("REGISTRAMAGAZZINO"), {}}});
    Model(QStringLiteral("BFO"), QStringLiteral("Bolla fornitore"),
          {{QStringLiteral("NUMERAZIONE"), QStringLiteral("N")}, {QStringLiteral("REGISTRAMAGAZZINO"), {}}});
    // The rows above were written by plain SQL, which these two datasets don't notice, so they are
    // read again before anything looks up a movement kind or a depot in them.
    m_dati->CodMag->Refresh();
    m_dati->Depositi->Refresh();
    // The working tables are created and opened before the first Testata, which writes into their
    // header.
    m_tabelle = std::make_unique<documents::TabelleDocumento>(m_dati->Database3);
    m_tabelle->CreaTabelle(4);
    m_tabelle->ApriDocumento(false);
    m_contesto.formatoPrezzo = QStringLiteral("########0.00");
    m_contesto.formatoDisplay = QStringLiteral("###,###,##0.00");
    Testata(QStringLiteral("DDT"), QStringLiteral("Clienti"), 1);
}

void StockTest::TearDown()
{
    // The working tables are built on a database that belongs to the base fixture, so they are let
    // go before the base closes down.
    m_tabelle.reset();
    DocumentTest::TearDown();
}

// Every value of arkRif other than Clienti is treated as a supplier: that gives Bolla Fornitore,
// Carico and Acquisto in place of Bolla, Scarico and Vendita.
void StockTest::Testata(const QString &modello, const QString &arkRif, int codice, const QDate &data)
{
    db::Table &t = *m_tabelle->Int;
    // The document has a single header row. A second call changes that row, so a test can turn the
    // customer's document from SetUp into a supplier's.
    if (t.IsEmpty())
        t.Append();
    else
        t.Edit();
    const auto set = [&](const char *campo, const QVariant &valore) {
        t.FieldByName(QLatin1String(campo)).SetValue(valore);
    };
    set("Documento", modello);
    set("Tipo",
        arkRif == QLatin1String("Clienti") ? QStringLiteral("Bolla") : QStringLiteral("Bolla Fornitore"));
    set("Data", data);
    set("DataRiferimento", data);
    set("Numero", 7);
    set("Divisa", QStringLiteral("EUR"));
    set("Codice", codice);
    set("Pagamento", 2);
    t.Post();
    // State and context repeat what the header says and are passed to different classes in
    // Registra. They are set together here, since a test that changed one alone would register a
    // document that contradicts itself.
    m_stato.arkRif = arkRif;
    m_stato.tipoMov =
        arkRif == QLatin1String("Clienti") ? QStringLiteral("Scarico") : QStringLiteral("Carico");
    m_stato.causaleMag =
        arkRif == QLatin1String("Clienti") ? QStringLiteral("Vendita") : QStringLiteral("Acquisto");
    m_stato.opzioni.decimali = 2;
    m_contesto.arkRif = arkRif;
    m_contesto.causaleMag = m_stato.causaleMag;
}

void StockTest::Set(const char *campo, const QVariant &valore)
{
    db::Table &t = *m_tabelle->Int;
    // Edit is called only when the table is at rest, so a change already under way is continued.
    // The Post that follows stores the value at once, and each call stands on its own.
    if (t.State() == db::DataSetState::Browse) t.Edit();
    t.FieldByName(QLatin1String(campo)).SetValue(valore);
    t.Post();
}

int StockTest::Riga(int articolo, int colli, double confezione, double prezzo, const QVariantHash &colonne)
{
    const int rigo = m_tabelle->NuovoRigo();
    // The totals come from the arguments and not from the overrides, so a test that overrides
    // Colli or UnitarioIE must give its totals as well. For example 2 packages of 6 at 1.50 make
    // 18.00, and 21.96 with the 22 per cent tax.
    const double totale = colli * confezione * prezzo;
    // The defaults describe a normal new line: depot 1, tax code 1, no free goods and SerieMag 0,
    // the key of a row not yet registered. The product key follows the supplier 5 rule of SetUp,
    // and the movement is VEN or ACQ by the state's arkRif.
    QVariantHash c{{QStringLiteral("CodiceArticolo"), articolo},
                   {QStringLiteral("CodiceProdotto"), articolo * 10 + 5},
                   {QStringLiteral("Prodotto"), QStringLiteral("F5-%1").arg(articolo)},
                   {QStringLiteral("Descrizione"), QStringLiteral("Articolo %1").arg(articolo)},
                   {QStringLiteral("Colli"), colli},
                   {QStringLiteral("Confezione"), confezione},
                   {QStringLiteral("ColliOmaggio"), 0},
                   {QStringLiteral("ConfezioneOmaggio"), 0},
                   {QStringLiteral("UnitarioIE"), prezzo},
                   {QStringLiteral("UnitarioIC"), prezzo * 1.22},
                   {QStringLiteral("Cod_Iva"), 1},
                   {QStringLiteral("Aliquota"), 22},
                   {QStringLiteral("Id_Mag"), m_stato.arkRif == QLatin1String("Clienti")
                                                  ? QStringLiteral("VEN")
                                                  : QStringLiteral("ACQ")},
                   {QStringLiteral("Magazzino"), 1},
                   {QStringLiteral("SerieMag"), 0},
                   {QStringLiteral("Visualizza"), true},
                   {QStringLiteral("TotaleFIE"), totale},
                   {QStringLiteral("TotaleAIE"), totale},
                   {QStringLiteral("TotaleFIC"), totale * 1.22},
                   {QStringLiteral("TotaleAIC"), totale * 1.22},
                   {QStringLiteral("Rigo"), rigo}};
    // The caller's columns come last and win over the defaults. They may also add columns that the
    // defaults don't have.
    for (auto it = colonne.begin(); it != colonne.end(); ++it)
        c[it.key()] = it.value();
    QStringList nomi, segni;
    QVariantList valori;
    // A hash has no fixed order, so names, marks and values are collected in the same pass: the
    // nth value then belongs to the nth column.
    for (auto it = c.begin(); it != c.end(); ++it) {
        nomi << it.key();
        segni << QStringLiteral("?");
        valori << it.value();
    }
    m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(m_tabelle->NomeCopia(documents::Copia::Mov),
                                        nomi.join(QLatin1Char(',')), segni.join(QLatin1Char(','))),
                               valori);
    // The insert goes around the dataset, which would not show the new row until it is read again.
    m_tabelle->Mov->Refresh();
    return rigo;
}

int StockTest::Dettaglio(int rigo, const QString &lotto, int colliN, double quantita,
                         const QVariantHash &colonne)
{
    // Key 25 is article 2 from supplier 5, the only article with details, so a row for another
    // article has to override it. Rigo ties the detail to the number that Riga returned.
    QVariantHash c{{QStringLiteral("Rigo"), rigo},
                   {QStringLiteral("Cod_Alt"), 25},
                   {QStringLiteral("Dettaglio"), lotto},
                   {QStringLiteral("ColliN"), colliN},
                   {QStringLiteral("Quantita"), quantita},
                   {QStringLiteral("ColliO"), 0},
                   {QStringLiteral("Omaggio"), 0},
                   {QStringLiteral("Seriedet"), 0},
                   {QStringLiteral("Seriemag"), 0},
                   {QStringLiteral("Serieprima"), 0},
                   {QStringLiteral("SSCC"), 1},
                   {QStringLiteral("Visualizza"), true}};
    for (auto it = colonne.begin(); it != colonne.end(); ++it)
        c[it.key()] = it.value();
    QStringList nomi, segni;
    QVariantList valori;
    for (auto it = c.begin(); it != c.end(); ++it) {
        nomi << it.key();
        segni << QStringLiteral("?");
        valori << it.value();
    }
    m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(m_tabelle->NomeCopia(documents::Copia::Det),
                                        nomi.join(QLatin1Char(',')), segni.join(QLatin1Char(','))),
                               valori);
    m_tabelle->Det->Refresh();
    // The new row's key is read back as the highest IdRiga, which holds as long as these keys grow
    // with each insert.
    return m_dati->Database3
        ->SelectValue(
            QStringLiteral("SELECT MAX(IdRiga) FROM \"%1\"").arg(m_tabelle->NomeCopia(documents::Copia::Det)))
        .toInt();
}

bool StockTest::Registra()
{
    documents::DialoghiRegistrazione d;
    // Questions take the prepared answers in order, and yes once they run out, so a test lists
    // only the answers that matter to it. All texts go to one list, in the order shown.
    d.domanda = [this](const QString &testo) {
        m_mostrati << testo;
        return m_risposte.isEmpty() ? true : m_risposte.takeFirst();
    };
    d.informazione = [this](const QString &testo) { m_mostrati << testo; };
    d.avviso = [this](const QString &testo) { m_mostrati << testo; };
    documents::Registrazione registrazione(*m_tabelle, m_stato, d);
    registrazione.DopoFase = m_dopoFase;
    documents::MovimentiMagazzino magazzino(*m_tabelle, *m_dati->Database2, *m_dati->Database3, m_contesto,
                                            d);
    // With no prepared outcome the price list is ignored and not accepted. The writing callback
    // runs only for an accepted outcome, in place of the user's changes in the window.
    magazzino.MostraListinoVendita = [this](const documents::RigaListinoVendita &riga) {
        m_listiniMostrati << riga;
        if (m_listini.isEmpty()) return documents::EsitoListinoVendita{QStringLiteral("Ignora"), false};
        const documents::EsitoListinoVendita esito = m_listini.takeFirst();
        if (esito.accettato && m_scriviListino) m_scriviListino(riga);
        return esito;
    };
    // It counts as an adjustment only at the first registration. Once the document has a
    // Serieprima, the same header is registered again as an ordinary one.
    const bool rettifica =
        m_stato.serieprimaDocumento == 0 &&
        m_tabelle->Int->FieldByName(QStringLiteral("Tipo")).AsString() == QLatin1String("Rettifica");
    // The stock movements have to be connected before Registra runs, as they take part in its
    // phases.
    documents::CollegaMagazzino(registrazione, magazzino, rettifica);
    const bool fatto = registrazione.Registra();
    // The mode is kept even when the registration fails, while the document's keys are taken over
    // only on success.
    m_modoFinale = magazzino.ModoAggiornaListini();
    if (fatto) {
        m_protocollo = registrazione.Protocollo();
        m_serieprima = registrazione.Serieprima();
        // The form now holds the registered document: a further "Registra" registers it again.
        m_stato.serieprimaDocumento = m_serieprima;
        m_stato.protocolloDocumento = m_protocollo;
    }
    return fatto;
}

int StockTest::Count(const QString &sql, const QVariantList &params)
{
    return Value(sql, params).toInt();
}

// The sum adds up all the rows of the article in that depot, and an article without any gives 0
// and not null.
double StockTest::Giacenza(int articolo, int deposito)
{
    return Value(
               QStringLiteral("SELECT COALESCE(SUM(Giacenza), 0) FROM GIACENZE WHERE CodiceArticolo = ? AND "
                              "Deposito = ?"),
               {articolo, deposito})
        .toDouble();
}

// Keys come in the order the rows were inserted, read from the working table itself, so a test can
// compare them with the lines it added. Riga starts each at 0 unless told otherwise.
QVariantList StockTest::ChiaviRighe()
{
    QVariantList chiavi;
    QSqlQuery q = m_dati->Database3->Run(QStringLiteral("SELECT SerieMag FROM \"%1\" ORDER BY IdRiga")
                                             .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
    while (q.next())
        chiavi << q.value(0).toInt();
    return chiavi;
}

// The same for detail rows: Seriedet is 0 from Dettaglio until something writes a key there.
QVariantList StockTest::ChiaviDettagli()
{
    QVariantList chiavi;
    QSqlQuery q = m_dati->Database3->Run(QStringLiteral("SELECT Seriedet FROM \"%1\" ORDER BY IdRiga")
                                             .arg(m_tabelle->NomeCopia(documents::Copia::Det)));
    while (q.next())
        chiavi << q.value(0).toInt();
    return chiavi;
}

} // namespace test
