// Registering a posting invoice (documents::Registrazione::Registra) of 20 and of 200 lines with
// deferred terms, against its floor: the counters taken in one committed transaction and the
// server rows such a registration leaves (REGISTRO, FATTURE, the journal lines, the tax lines and
// the due dates) inserted through prepared statements in one transaction (goals: at most 1.5x
// the wall time and 2x the CPU time, medians of interleaved pairs). The working tables are
// filled outside the timing. V2K_BENCH_QUICK=1 runs one pair so that CI only exercises the code.

#include "app/Dati.h"
#include "documents/Registrazione.h"
#include "support/Invoices.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::Quick;

struct Fixture : bench::InvoiceCompany {
    Fixture()
        : InvoiceCompany({
              "INSERT INTO MODELLI (CODICE, DESCRIZIONE, NUMERAZIONE, PUNTATORE, REGISTRACONTABILI, "
              "SCADENZE, "
              "IMPONIBILE, IMPOSTA) VALUES ('FAT', 'Fattura', 'S', 'FATTURE', 'S', 'S', 100, 101)",
          })
    {
        OpenShared({dati.Modelli, dati.Depositi});
    }

    // A new invoice of `righe` lines on two VAT codes in a fresh set of working tables.
    std::unique_ptr<documents::TabelleDocumento> Fattura(int righe)
    {
        auto tabelle = TestataFattura();
        db::Database &local = *dati.Database3;
        local.StartTransaction();
        QSqlQuery riga = local.Prepare(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, Colli, Confezione, UnitarioIE, UnitarioIC, Cod_Iva, "
                "Aliquota, Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo) "
                "VALUES (?, 2, 1, 12.35, 15.07, ?, ?, 1, 24.70, 25, 30.13, 30, ?)")
                .arg(tabelle->NomeCopia(documents::Copia::Mov)));
        for (int i = 0; i < righe; ++i)
            bench::Exec(riga, {i + 1, i % 2 ? 2 : 1, i % 2 ? 10 : 22, i + 1});
        local.Commit();
        return tabelle;
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// A registration against its floor, interleaved: the rows it leaves, each statement prepared once,
// in one transaction after one committed transaction of the counters (a registration, a header,
// five journal lines, two tax lines and two due dates).
void Registra(benchmark::State &state)
{
    Fixture &fixture = Shared();
    const int righe = int(state.range(0));
    bench::TimePairs(
        state, "Registra/" + std::to_string(righe),
        [&] {
            auto tabelle = fixture.Fattura(righe);
            documents::StatoRegistrazione stato;
            stato.arkRif = QStringLiteral("Clienti");
            stato.tipoMov = QStringLiteral("Scarico");
            stato.pannelloPagamento = true;
            stato.ivaSospesaVisibile = true;
            documents::DialoghiRegistrazione dialoghi;
            dialoghi.domanda = [](const QString &) { return true; };
            dialoghi.informazione =
                dialoghi.avviso = [](const QString &testo) { throw std::runtime_error(testo.toStdString()); };
            documents::Registrazione registrazione(*tabelle, stato, dialoghi);
            bool registrata = false;
            const bench::Costo costo = bench::Misura([&] { registrata = registrazione.Registra(); });
            if (!registrata) throw std::runtime_error("not registered");
            return costo;
        },
        [&] {
            return bench::Misura(
                [&] { bench::RigheDirette(fixture, 10, righe, [](db::Database &, int, int) {}); });
        },
        1.5, 2.0);
    state.SetItemsProcessed(state.iterations() * righe);
}

} // namespace

V2K_BENCHMARK(Registra).Arg(20).Arg(200).Unit(benchmark::kMillisecond).UseManualTime().Iterations(21);

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Console);
}
