// The stock part of a registration: a posting invoice of 20 and of 200 lines, each line with one
// detail, registered with its movements (MAGAZZINO, whose triggers keep GIACENZE) and details
// (DETTAGLI), against its floor: the counters taken in one committed transaction and the same
// rows inserted through prepared statements in one transaction (goals: at most 1.5x the wall time
// and 2x the CPU time, medians of interleaved pairs); the reload of the registered invoice (goal: 200 lines
// at most 10x 20 lines); and registering an unchanged reloaded invoice of 200 lines again
// (goal: at most 1.5x its first registration). The working tables are filled outside the timing.
// V2K_BENCH_QUICK=1 runs each once so that CI only exercises the code.

#include "app/Dati.h"
#include "documents/Magazzino.h"
#include "documents/Registrazione.h"
#include "documents/Riprendi.h"
#include "support/Invoices.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::Quick;

struct Fixture : bench::InvoiceCompany {
    Fixture()
        : InvoiceCompany({
              "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', "
              "'Vendita', 'Scarico', 'Vendita', -1)",
              "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, AMMINISTRATIVO) VALUES (1, 'Sede', 'N')",
              "INSERT INTO MODELLI (CODICE, DESCRIZIONE, NUMERAZIONE, PUNTATORE, REGISTRACONTABILI, "
              "SCADENZE, REGISTRAMAGAZZINO, IMPONIBILE, IMPOSTA) VALUES ('FAT', 'Fattura', 'S', "
              "'FATTURE', 'S', 'S', 'S', 100, 101)",
              "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200) DO BEGIN INSERT INTO "
              "ARTICOLI (COD_ART, ID_ART, DESCRIZ, CONFEZIONE, DETTAGLI) VALUES (:I, 'A' || :I, "
              "'Articolo', "
              "1, 'S'); INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (:I, :I, 'C' || "
              ":I, '<Standard>'); I = I + 1; END END",
          })
    {
        OpenShared({dati.Modelli, dati.Depositi, dati.CodMag, dati.Divise});
    }

    // A new invoice of `righe` lines, each with one detail, in a fresh set of working tables.
    std::unique_ptr<documents::TabelleDocumento> Fattura(int righe)
    {
        auto tabelle = TestataFattura();
        db::Database &local = *dati.Database3;
        local.StartTransaction();
        QSqlQuery riga = local.Prepare(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, CodiceProdotto, Colli, Confezione, UnitarioIE, "
                "UnitarioIC, Cod_Iva, Aliquota, Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, "
                "Rigo, Id_Mag, Magazzino, SerieMag) "
                "VALUES (?, ?, 2, 1, 12.35, 15.07, ?, ?, 1, 24.70, 25, 30.13, 30, ?, 'VEN', 1, 0)")
                .arg(tabelle->NomeCopia(documents::Copia::Mov)));
        QSqlQuery dettaglio = local.Prepare(
            QStringLiteral(
                "INSERT INTO \"%1\" (Rigo, Cod_Alt, Dettaglio, ColliN, Quantita, ColliO, Omaggio, "
                "Seriedet, Seriemag, Serieprima, SSCC, Visualizza) VALUES (?, ?, ?, 2, 1, 0, 0, 0, 0, "
                "0, 1, 1)")
                .arg(tabelle->NomeCopia(documents::Copia::Det)));
        for (int i = 0; i < righe; ++i) {
            bench::Exec(riga, {i + 1, i + 1, i % 2 ? 2 : 1, i % 2 ? 10 : 22, i + 1});
            bench::Exec(dettaglio, {i + 1, i + 1, QStringLiteral("LOTTO-%1").arg(i)});
        }
        local.Commit();
        tabelle->Mov->Refresh();
        tabelle->Det->Refresh();
        return tabelle;
    }

    // Registers the working tables; a re-registration when `serieprima` is given.
    std::pair<int, int> Registra(documents::TabelleDocumento &tabelle, int serieprima = 0, int protocollo = 0)
    {
        documents::StatoRegistrazione stato;
        stato.arkRif = QStringLiteral("Clienti");
        stato.tipoMov = QStringLiteral("Scarico");
        stato.causaleMag = QStringLiteral("Vendita");
        stato.pannelloPagamento = true;
        stato.ivaSospesaVisibile = true;
        stato.serieprimaDocumento = serieprima;
        stato.protocolloDocumento = protocollo;
        documents::DialoghiRegistrazione dialoghi;
        dialoghi.domanda = [first = true](const QString &) mutable {
            const bool conferma = first;
            first = false;
            return conferma; // "Confermi": yes; the stored due dates are replaced
        };
        dialoghi.informazione =
            dialoghi.avviso = [](const QString &testo) { throw std::runtime_error(testo.toStdString()); };
        documents::Registrazione registrazione(tabelle, stato, dialoghi);
        documents::ContestoMagazzino contesto;
        contesto.arkRif = stato.arkRif;
        contesto.causaleMag = stato.causaleMag;
        contesto.modoAggiornaListini = QStringLiteral("Ignora");
        documents::MovimentiMagazzino magazzino(tabelle, *dati.Database2, *dati.Database3, contesto,
                                                dialoghi);
        documents::CollegaMagazzino(registrazione, magazzino, false);
        if (!registrazione.Registra()) throw std::runtime_error("not registered");
        return {registrazione.Serieprima(), registrazione.Protocollo()};
    }

    std::unique_ptr<documents::TabelleDocumento> Ricarica(int serieprima)
    {
        auto tabelle = Tabelle();
        tabelle->Int->Append();
        tabelle->Int->Post();
        documents::RiprendiDocumento(*tabelle, *dati.Database2, serieprima, {});
        return tabelle;
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// The stock rows of such a registration, each statement prepared once: one movement and one
// detail a line, every value a line or its document gives bound as such (a document's lines
// differ in all of them).
void RigheMagazzino(db::Database &main, int k, int righe)
{
    QSqlQuery movimento = main.Prepare(QStringLiteral(
        "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, DIVISA, CODICEARTICOLO, CODICEPRODOTTO, COLLI, "
        "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, UNITARIOIE, UNITARIOIC, COD_IVA, ID_MAG, MAGAZZINO, "
        "CORRISPONDENTE, FLAGCAUZIONE, CALCOLA) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    QSqlQuery dettaglio = main.Prepare(
        QStringLiteral("INSERT INTO DETTAGLI (COD_ALT, SERIEPRIMA, SERIEMAG, COLLIN, QUANTITA, COLLIO, "
                       "OMAGGIO, DETTAGLIO, SSCC) VALUES (?,?,?,?,?,?,?,?,?)"));
    const QString divisa = QStringLiteral("EUR"), deposito = QStringLiteral("VEN"), no = QStringLiteral("N"),
                  si = QStringLiteral("S");
    for (int i = 0; i < righe; ++i) {
        bench::Exec(movimento, {k + i, k, divisa, i + 1, i + 1, 2, 1.0, 0, 0.0, 12.35, 15.07, i % 2 ? 2 : 1,
                                deposito, 1, 0, no, si});
        bench::Exec(dettaglio, {i + 1, k, k + i, 2, 1.0, 0, 0.0, QStringLiteral("LOTTO-%1").arg(i), 1});
    }
}

// A registration with its stock part against its floor, interleaved: the rows it leaves, each
// statement prepared once, in one transaction after one committed transaction of the counters
// (the header rows, journal, tax lines and due dates, then one movement and one detail a line).
void RegistraConMagazzino(benchmark::State &state)
{
    Fixture &fixture = Shared();
    const int righe = int(state.range(0));
    bench::TimePairs(
        state, "RegistraConMagazzino/" + std::to_string(righe),
        [&] {
            auto tabelle = fixture.Fattura(righe);
            return bench::Misura([&] { fixture.Registra(*tabelle); });
        },
        [&] { return bench::Misura([&] { bench::RigheDirette(fixture, 1000, righe, RigheMagazzino); }); },
        1.5, 2.0);
    state.SetItemsProcessed(state.iterations() * righe);
}

void Riprendi(benchmark::State &state)
{
    Fixture &fixture = Shared();
    const int righe = int(state.range(0));
    auto tabelle = fixture.Fattura(righe);
    const int serieprima = fixture.Registra(*tabelle).first;
    tabelle.reset();
    for (auto _ : state) {
        auto ricaricate = fixture.Ricarica(serieprima);
        state.PauseTiming();
        ricaricate.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * righe);
}

// A reloaded invoice registered again unchanged (its rows updated in place).
void Riregistra(benchmark::State &state)
{
    Fixture &fixture = Shared();
    const int righe = int(state.range(0));
    auto tabelle = fixture.Fattura(righe);
    const auto [serieprima, protocollo] = fixture.Registra(*tabelle);
    tabelle.reset();
    bench::TimeEach(
        state, [&] { return fixture.Ricarica(serieprima); },
        [&](documents::TabelleDocumento &ricaricate) {
            fixture.Registra(ricaricate, serieprima, protocollo);
        });
    state.SetItemsProcessed(state.iterations() * righe);
}

} // namespace

V2K_BENCHMARK(RegistraConMagazzino)
    .Arg(20)
    .Arg(200)
    .Unit(benchmark::kMillisecond)
    .UseManualTime()
    .Iterations(21);
V2K_BENCHMARK(Riprendi).Arg(20).Arg(200).Unit(benchmark::kMillisecond).Iterations(5);
V2K_BENCHMARK(Riregistra).Arg(200).Unit(benchmark::kMillisecond).Iterations(5);

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Console);
}
