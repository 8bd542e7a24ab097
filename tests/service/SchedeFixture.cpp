/*
 * Builds the archive on which the service card tests run and offers short ways to make a card,
 * make a part line and count rows. SetUp lets the base fixture create its archive, then adds
 * reference rows by plain SQL, one purchase through Registra, and the settings that point the card
 * code at those rows. NuovaScheda gives a card that is filled in but neither posted nor
 * registered, so a test calls Posta and then Registra itself. Riga gives lines with no movement
 * key yet.
 */
#include "SchedeFixture.h"

namespace test {

void SchedeTest::SetUp()
{
    ArchivioTest::SetUp();
    for (const char *sql : {
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '20', 'Iva 20', 20)",
             "UPDATE REPARTI SET COD_IVA = 1 WHERE COD_REP = 1",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, SERIE) VALUES ('IMP', 'Impegno', "
             "'Impegnativo', 'VEN', 'B')",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, LISTINO) VALUES ('RIC', 'Ricambi', "
             "'Scarico', 'VEN', 1)",
             "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('SCH', 41)",
             "INSERT INTO PRODFINITI (MODELLO, MARCA, CATEGORIA, POSIZIONE, TELAIO) VALUES ('TV100', 'Sony', "
             "1, "
             "'P1', 'T1')",
             "INSERT INTO DETTPROD (MODELLO, TIPO, DIVISA, COMPENSO) VALUES ('TV100', 'G', 'EUR', 30)",
             "INSERT INTO ASSISTENZE (CODICE, NOME, CODICELAB, CREAREFERTO, TIPOREFERTO) VALUES ('SONY', "
             "'Centro Sony', 'L01', 'S', 'Sony')",
             "INSERT INTO DETTASS (CODICE, TIPO, PREZZO, VARPERC, MAGAZZINO) VALUES ('SONY', 'G', "
             "'Acquisto', 10, 2)",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, PREZZOIE, DIVISA) VALUES (500, 100, 'V-100', "
             "100, 'EUR')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, PREZZOIE, DIVISA) VALUES (501, 101, 'D-101', "
             "50, 'EUR')",
             "INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, PREZZOIE, DIVISA) VALUES (100, 500, 1, 200, "
             "'EUR')",
         })
        Exec(QString::fromUtf8(sql));
    // The document and its movement share SERIEPRIMA 9000, and the 5 pieces put article 100 in
    // stock. Tests that count whole tables therefore start from one row, not from zero.
    Registra(
        Doc{.protocollo = 900, .serieprima = 9000, .soggetto = QStringLiteral("Fornitori"), .codSub = 20});
    Registra(
        Mov{.seriemag = 9000, .serieprima = 9000, .codArt = 100, .idMag = QStringLiteral("ACQ"), .colli = 5});
    Setting(QStringLiteral("PROGRESSIVOSCHEDA"), QStringLiteral("SCH"));
    Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IMP"));
    Setting(QStringLiteral("MODELLORICAMBI"), QStringLiteral("RIC"));
    Setting(QStringLiteral("MAGRIF"), 1);
    Profile(QStringLiteral("AliquotaIvaStandard"), 1);
}

service::Scheda SchedeTest::NuovaScheda()
{
    service::Schede schede(*m_dati);
    service::Scheda s = schede.NuovaScheda(QStringLiteral("SONY"));
    s.Imposta(QStringLiteral("COD_ART"), QStringLiteral("TV100"));
    s.Imposta(QStringLiteral("TIPO_INT"), QStringLiteral("G"));
    s.Imposta(QStringLiteral("COD_CLI"), 10);
    s.Imposta(QStringLiteral("ENTRATA"), QDate(2026, 3, 10));
    s.Imposta(QStringLiteral("ANNO"), 2026);
    return s;
}

// Article 100 pairs with supplier row 500 and any other article with 501, so only 100 and 101 make
// sense here. The quantity keeps the default of Ricambio unless the test sets it.
service::Ricambio SchedeTest::Riga(int articolo, const QString &stato, double costo)
{
    service::Ricambio r;
    r.codiceArticolo = articolo;
    r.codiceProdotto = articolo == 100 ? 500 : 501;
    r.tipoRec = stato;
    r.costo = costo;
    r.magazzino = 1;
    return r;
}

int SchedeTest::Righe(const QString &table, int serieprima)
{
    return Count(table, QStringLiteral("SERIEPRIMA = %1").arg(serieprima));
}

} // namespace test
