/*
 * Fills the test database with VAT codes, customers and ten registered documents spread around
 * March 2026. The base fixture's setup runs first, since customer 10 is updated here rather than
 * inserted. Each document is described once as a DocumentoIva, and Documento spreads it over the
 * registration, journal, header and tax line tables, with a due date where asked for. Protocol and
 * series numbers tie those rows together, so protocols must stay distinct. Amounts are written as
 * given: nothing here checks that the lines add up to their header.
 */
#include "IvaFixture.h"

namespace test {

void IvaTest::SetUp()
{
    PrimanotaTest::SetUp();
    struct Codice {
        int cod;
        const char *id, *des;
        int aliquota;
        const char *contabile;
    };
    // The first column is what the tax lines below refer to: {1, 100, 22} means code 1, so 22% of
    // 100. Renumbering a code changes the rate behind the stored documents.
    const Codice codici[] = {
        {1, "22", "Iva 22%", 22, "V22"}, {2, "10", "Iva 10%", 10, "V10"},     {3, "04", "Iva 4%", 4, "V04"},
        {4, "05", "Iva 5%", 5, "V05"},   {5, "E", "Esente art.10", 0, "E10"}, {6, "06", "Iva 6%", 6, "X06"},
        {7, "07", "Iva 7%", 7, "X07"},   {8, "08", "Iva 8%", 8, "X08"},       {9, "09", "Iva 9%", 9, "X09"}};
    for (const Codice &c : codici)
        Exec(QStringLiteral(
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, CONTABILE) VALUES (?, ?, ?, ?, ?)"),
             {c.cod, QString::fromLatin1(c.id), QString::fromLatin1(c.des), c.aliquota,
              QString::fromLatin1(c.contabile)});

    // An UPDATE that matches no row changes nothing, so customer 10 must already exist. The name
    // is left as it was.
    Exec(QStringLiteral(
        "UPDATE CLIENTI SET ID_CLI = 'C10', AGGIUNTIVA = 'Ufficio', COD_FISC = 'BNCMRA70A01H501Z', "
        "PART_IVA = '01234567890', INDIRIZZO = 'Via Roma 1', CAP = '00100', CITTA = 'Roma', PROV = "
        "'RM', TELEFONO = '06123456' WHERE COD_CLI = 10"));
    // The name is bound as a parameter and holds accented letters. The tax code is 11 digits here
    // and differs from the VAT number.
    Exec(QStringLiteral(
             "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, COD_FISC, PART_IVA, INDIRIZZO, CAP, CITTA, "
             "PROV) VALUES (11, 'C11', ?, '01234567890', '00012345678', 'Piazza Walther 2', '39100', "
             "'Bolzano', 'BZ')"),
         {QStringLiteral("Società Agricola Àlto Adige di Produzione e Lavoro Ortofrutticola")});
    // This customer has a four-character VAT number, letters for a postcode, and an address with
    // characters outside Latin-1.
    Exec(QStringLiteral(
             "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, COD_FISC, PART_IVA, INDIRIZZO, CAP, CITTA, "
             "PROV) VALUES (12, 'C12', 'Rossi Anna', 'RSSNNA80A41F205X', 'IT12', ?, 'ABCDE', 'Milano', "
             "'MI')"),
         {QStringLiteral("Via Łódź 3")});

    const QDate marzo(2026, 3, 1);
    // Takes the day of the month counted from 1, hence the minus one: giorno(5) is 1 March plus 4
    // days, 5 March.
    auto giorno = [&](int d) { return marzo.addDays(d - 1); };
    const QString clienti = QStringLiteral("Clienti"), fattura = QStringLiteral("Fattura");
    // Registered in March with its document dated in February.
    Documento({1006,
               fattura,
               6,
               QDate(2026, 2, 28),
               giorno(2),
               clienti,
               11,
               "D",
               "EUR",
               10,
               2.2,
               0,
               12.2,
               "A",
               {{1, 10, 2.2}}});
    // Two rates in one document: 100 + 50 = 150 taxable, 22 + 5 = 27 tax, 177 in all. The final
    // true asks for a due date row, which no other document here does.
    Documento({1001,
               fattura,
               1,
               giorno(5),
               giorno(5),
               clienti,
               10,
               "D",
               "EUR",
               150,
               27,
               0,
               177,
               "A",
               {{1, 100, 22}, {2, 50, 5}},
               true});
    // The supplier's line is on side "A", and its partner is posted under ledger 2 instead of 1.
    Documento({1008,
               fattura,
               8,
               giorno(6),
               giorno(6),
               QStringLiteral("Fornitori"),
               20,
               "A",
               "EUR",
               200,
               44,
               0,
               244,
               "A",
               {{1, 200, 44}}});
    // Its tax lines stored as a registration stores them, unsigned: the partner's side signs them.
    Documento({1002,
               QStringLiteral("Nota di Credito"),
               2,
               giorno(10),
               giorno(10),
               clienti,
               10,
               "A",
               "EUR",
               40,
               8.8,
               0,
               48.8,
               "B",
               {{1, 40, 8.8}}});
    // The currency goes to the registration row alone; the amounts are stored unconverted.
    Documento({1003,
               fattura,
               3,
               giorno(12),
               giorno(12),
               clienti,
               11,
               "D",
               "USD",
               100,
               22,
               0,
               122,
               "A",
               {{1, 100, 22}}});
    // No tax lines, and no tax: the register counts it among the other amounts.
    Documento({1004, fattura, 4, giorno(15), giorno(15), clienti, 10, "D", "EUR", 50, 0, 0, 50});
    QList<RigaErario> nove;
    // Listed in the order of codes 1 to 9, because the loop pairs rate i with code i + 1. Each
    // line is 10 taxable, so its tax is the rate over 10; the rates add up to 71, which gives the
    // 7.1 in the header.
    const double aliquote[] = {22, 10, 4, 5, 0, 6, 7, 8, 9};
    for (int i = 0; i < 9; ++i)
        nove << RigaErario{i + 1, 10, aliquote[i] / 10};
    Documento(
        {1005, fattura, 5, giorno(20), giorno(20), clienti, 12, "D", "EUR", 90, 7.1, 0, 97.1, "A", nove});
    Documento({1007,
               QStringLiteral("Nota di Addebito"),
               7,
               giorno(22),
               giorno(22),
               clienti,
               10,
               "D",
               "EUR",
               5,
               1.1,
               0,
               6.1,
               "A",
               {{1, 5, 1.1}}});
    // Partner code 0 reaches the header only; the journal line goes to account 6/601. The total
    // includes the 3 exempt: 100 + 22 + 3 = 125.
    Documento({1009,
               QStringLiteral("Corrispettivi"),
               9,
               giorno(25),
               giorno(25),
               clienti,
               0,
               "D",
               "EUR",
               100,
               22,
               3,
               125,
               "A",
               {{1, 100, 22}}});
    // After the period.
    Documento({1010,
               fattura,
               10,
               QDate(2026, 4, 2),
               QDate(2026, 4, 2),
               clienti,
               10,
               "D",
               "EUR",
               70,
               15.4,
               0,
               85.4,
               "A",
               {{1, 70, 15.4}}});
}

// The registration is keyed by protocol and the tax lines by series number; the journal line and
// header carry both.
void IvaTest::Documento(const DocumentoIva &d)
{
    // Protocol 1001 gives series 5001. One series per document suffices because a single journal
    // line is written for each.
    const int serieprima = d.protocollo + 4000;
    Exec(QStringLiteral(
             "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (?, ?, 'Documento', ?)"),
         {d.protocollo, d.divisa, QDateTime(d.dataReg, QTime(0, 0))});
    const bool takings = d.tipoDoc == QLatin1String("Corrispettivi");
    // Any partner kind other than "Clienti" falls through to ledger 2, so a misspelt one would be
    // posted as a supplier.
    const int codMas = takings ? 6 : d.soggetto == QLatin1String("Clienti") ? 1 : 2;
    const int codSub = takings ? 601 : d.codice;
    const QString descrizione = d.tipoDoc + QStringLiteral(" nr. ") + QString::number(d.numDoc);
    // The total stays positive and SEGNO carries its side, while DARE and AVERE are left at zero.
    // No counterpart line is written.
    Exec(QStringLiteral(
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DESCRIZIONE, "
             "DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)"),
         {serieprima, d.protocollo, codMas, codSub, d.segno, d.totale, descrizione});
    Exec(QStringLiteral(
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, SERIE, NUMDOC, DATADOC, "
             "SOGGETTO, CODICE, IMPONIBILE, IMPOSTA, ESENTI, TOTALE) VALUES (?, ?, 'FT', ?, ?, ?, ?, ?, ?, "
             "?, ?, ?, ?)"),
         {serieprima, d.protocollo, d.tipoDoc, d.serie, d.numDoc, QDateTime(d.dataDoc, QTime(0, 0)),
          d.soggetto, d.codice, d.imponibile, d.imposta, d.esenti, d.totale});
    // With an empty list nothing is inserted, leaving a header without tax lines, as for protocol
    // 1004.
    for (const RigaErario &riga : d.righe)
        Exec(QStringLiteral(
                 "INSERT INTO ERARIO (SERIEPRIMA, COD_IVA, IMPONIBILE, IMPOSTA) VALUES (?, ?, ?, ?)"),
             {serieprima, riga.codIva, riga.imponibile, riga.imposta});
    // Due one month after the document date: 5 March gives 5 April. The document total goes into
    // RATA, and IMPORTO stays 0.
    if (d.scadenze)
        Exec(
            QStringLiteral(
                "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO) VALUES "
                "(?, ?, ?, ?, ?, 0)"),
            {serieprima, d.protocollo, serieprima, QDateTime(d.dataDoc.addMonths(1), QTime(0, 0)), d.totale});
}

} // namespace test
