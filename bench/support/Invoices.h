#pragma once
// The registration benchmarks' company and invoices: a customer, two VAT codes, deferred terms
// and the invoice counter, with working tables filled outside the timing; the rows a
// registration leaves, inserted directly as their baseline; and the loops that time both.

#include "Bench.h"

#include "documents/Tabelle.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

// A company that registers customers' invoices FAT. `ownRows` adds the benchmark's own rows
// (its invoice model among them) after the common ones.
struct InvoiceCompany {
    TDati dati;
    int numero = 0;
    int chiave = 1000000;

    explicit InvoiceCompany(std::initializer_list<const char *> ownRows)
    {
        OpenCompany(dati);
        ExecAll(*dati.Database2,
                {
                    "UPDATE PUNTATORI SET DIVISA = 'EUR', CONTO_DEFAULT = 30, SOTTO_DISP = 102, DECIMALI = 2",
                    "UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', "
                    "'Euro', 1, 2) MATCHING (DIV)",
                    "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                    "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '10', 'Iva 10%', 10)",
                    "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (10, 'Clienti', 'Clienti')",
                    "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (30, 'Conti', 'Sottoconti')",
                    "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (100, 30, 'Ricavi')",
                    "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (101, 30, 'Iva')",
                    "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, DIVISA) VALUES (1, 'Rossi', 'EUR')",
                    "INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO, IMMEDIATO, SCAD1, SCAD2, PERC1, PERC2) "
                    "VALUES (1, '30/60', 'N', 30, 60, 50, 50)",
                    "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('FATTURE', 0)",
                });
        ExecAll(*dati.Database2, ownRows);
        RecomputeStatistics(*dati.Database2);
        dati.Puntatori->Refresh();
    }

    // Opens the shared lists the registration reads (after the rows above are in).
    static void OpenShared(std::initializer_list<db::Dataset *> datasets)
    {
        for (db::Dataset *dataset : datasets)
            TDati::OpenShared(dataset);
    }

    // A fresh set of empty working tables.
    std::unique_ptr<documents::TabelleDocumento> Tabelle()
    {
        auto tabelle = std::make_unique<documents::TabelleDocumento>(dati.Database3);
        tabelle->CreaTabelle(dati.Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
        tabelle->ApriDocumento(false);
        return tabelle;
    }

    // Working tables holding the header of a new invoice FAT to customer 1, with the next number.
    std::unique_ptr<documents::TabelleDocumento> TestataFattura()
    {
        auto tabelle = Tabelle();
        db::Table &t = *tabelle->Int;
        t.Append();
        t.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("FAT"));
        t.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Fattura"));
        t.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2024, 3, 1));
        t.FieldByName(QStringLiteral("DataRiferimento")).SetAsDate(QDate(2024, 3, 1));
        t.FieldByName(QStringLiteral("Numero")).SetAsInteger(++numero);
        t.FieldByName(QStringLiteral("Divisa")).SetAsString(QStringLiteral("EUR"));
        t.FieldByName(QStringLiteral("Codice")).SetAsInteger(1);
        t.FieldByName(QStringLiteral("Pagamento")).SetAsInteger(1);
        t.Post();
        return tabelle;
    }
};

// The accounting rows a registration of an invoice of `righe` lines leaves, each statement
// prepared once and every value the document gives bound, keyed from `k`: a registration, a
// header, five journal lines, two tax lines and two due dates. The caller holds the transaction.
inline void InserisciRigheContabili(db::Database &main, int k, int righe)
{
    QSqlQuery registro = main.Prepare(QStringLiteral(
        "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) VALUES (?,?,?,?,?)"));
    Exec(registro,
         {k, QDate(2024, 3, 1), QDate(2024, 3, 1), QStringLiteral("EUR"), QStringLiteral("Documento")});
    QSqlQuery fattura = main.Prepare(QStringLiteral(
        "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, DATADOC, NUMDOC, TIPODOC, CODICE, "
        "PAGAMENTO, SOGGETTO, IMPONIBILE, IMPOSTA, ESENTI, TOTALE, IVACOMPRESA) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const double imponibile = 24.70 * righe;
    Exec(fattura, {k, k, QStringLiteral("FAT"), QDate(2024, 3, 1), k, QStringLiteral("Fattura"), 1, 1,
                   QStringLiteral("Clienti"), imponibile, imponibile * 0.16, 0.0, imponibile * 1.16,
                   QStringLiteral("N")});
    QSqlQuery riga = main.Prepare(
        QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                       "DESCRIZIONE, DARE, AVERE) VALUES (?,?,?,?,?,?,?,?,?)"));
    const QString descrizione = QStringLiteral("Fattura nr. 1A");
    for (int i = 0; i < 5; ++i)
        Exec(riga, {k + i, k, i ? 30 : 10, i ? 100 : 1, i ? QStringLiteral("A") : QStringLiteral("D"), 10.0,
                    descrizione, i ? 0.0 : 10.0, i ? 10.0 : 0.0});
    QSqlQuery erario = main.Prepare(
        QStringLiteral("INSERT INTO ERARIO (SERIEPRIMA, COD_IVA, IMPONIBILE, IMPOSTA) VALUES (?,?,?,?)"));
    for (int i = 1; i <= 2; ++i)
        Exec(erario, {k, i, 100.0, 22.0});
    QSqlQuery scadenza =
        main.Prepare(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, "
                                    "SCADENZA, RATA) VALUES (?,?,?,?,?)"));
    for (int i = 0; i < 2; ++i)
        Exec(scadenza, {k + i, k, k, QDate(2024, 4 + i, 1), 50.0});
}

// The counters a registration takes, as a program that prepares its statements would take them:
// the document number, with the record of its take that the registration deletes when it uses
// the number, and a block of keys, in one committed transaction of the System connection.
// Returns the number taken.
inline int PrendiContatori(TDati &dati)
{
    db::Database &system = *dati.Database1;
    system.StartTransaction();
    QSqlQuery numero = system.Prepare(QStringLiteral("EXECUTE PROCEDURE PROGRESSIVO(?, ?, 'W')"));
    Exec(numero, {QStringLiteral("FATTURE"), QStringLiteral("SerieA")});
    if (!numero.next()) throw std::runtime_error("no number");
    const int preso = numero.value(0).toInt();
    numero.finish();
    QSqlQuery traccia = system.Prepare(
        QStringLiteral("UPDATE OR INSERT INTO NUMERIPRESI (TIPO, SERIE, NUMERO, PRESO) VALUES (?, ?, ?, "
                       "CURRENT_TIMESTAMP) MATCHING (TIPO, SERIE, NUMERO)"));
    Exec(traccia, {QStringLiteral("FATTURE"), QStringLiteral("SERIEA"), preso});
    QSqlQuery chiavi = system.Prepare(QStringLiteral("EXECUTE PROCEDURE PRENDIPUNTATORI(?, ?, ?, ?, ?)"));
    Exec(chiavi, {1, 8, 0, 2, 0});
    chiavi.finish();
    system.Commit();
    return preso;
}

// The rows a registration of an invoice of `righe` lines leaves, inserted directly in one
// transaction after the counters' own: the accounting rows, then what `more(main, k, righe)`
// adds, and the record of the number's take deleted. Keys start from the company's counter times `passo`, so
// that no two runs meet.
template <class More> void RigheDirette(InvoiceCompany &company, int passo, int righe, More more)
{
    db::Database &main = *company.dati.Database2;
    const int k = ++company.chiave * passo;
    const int numero = PrendiContatori(company.dati);
    main.StartTransaction();
    InserisciRigheContabili(main, k, righe);
    more(main, k, righe);
    QSqlQuery usato =
        main.Prepare(QStringLiteral("DELETE FROM NUMERIPRESI WHERE TIPO = ? AND SERIE = ? AND NUMERO = ?"));
    Exec(usato, {QStringLiteral("FATTURE"), QStringLiteral("SERIEA"), numero});
    main.Commit();
}

// Times `run` on what `prepare` makes (a unique_ptr) an iteration; making and dropping it are
// left out of the timing.
template <class Prepare, class Run> void TimeEach(benchmark::State &state, Prepare prepare, Run run)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto prepared = prepare();
        state.ResumeTiming();
        run(*prepared);
        state.PauseTiming();
        prepared.reset();
        state.ResumeTiming();
    }
}

} // namespace bench
