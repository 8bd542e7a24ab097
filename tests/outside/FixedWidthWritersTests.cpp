// Every writer of a fixed-width file that an outside program or a peer reads, fed a value one
// character wider than its field: each refuses the file and names the field, none cuts it.
// The writers that read their rows from the company (the shop movements file and its market-
// research header, the order file of a forwarded order, the warranty-claim records) are swept by
// their own suites over the same edge table: MovimentiNegozioTest, OrdineSuFileTest, RefertiTest.

#include "bookkeeping/EsportaRegistro.h"
#include "outside/FileEsterni.h"
#include "outside/OrdiniFornitore.h"
#include "outside/TracciatiTransfer.h"
#include "platform/db/Error.h"
#include "pos/FileArticoli.h"
#include "pos/Vendite.h"
#include "warehouse/MovimentiPeriodo.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The refusal a writer gave, empty when it wrote its file.
QString Rifiuto(const std::function<void()> &scrivi)
{
    try {
        scrivi();
    } catch (const bookkeeping::EsportazioneRifiutata &e) {
        return e.Message();
    } catch (const outside::FileEsternoRifiutato &e) {
        return e.Messaggio();
    } catch (const outside::CampoTroppoLungo &e) {
        return e.Campo();
    } catch (const db::Error &e) {
        return e.Message();
    }
    return {};
}

bookkeeping::DocumentoEsportato Fattura()
{
    bookkeeping::DocumentoEsportato d;
    d.tipoDoc = QStringLiteral("Fattura");
    d.numDoc = 3;
    d.dataDoc = QDate(2026, 3, 5);
    d.idCli = QStringLiteral("C1");
    d.nominativo = QStringLiteral("Rossi Anna");
    d.citta = QStringLiteral("Siena");
    d.totale = 12.2;
    return d;
}

void Esporta(bookkeeping::FormatoEsportazione formato,
             const std::function<void(bookkeeping::DocumentoEsportato &)> &cambia)
{
    bookkeeping::DocumentoEsportato d = Fattura();
    cambia(d);
    bookkeeping::EsportaRegistro(formato, QStringLiteral("/nessuna/cartella/")).Aggiungi(d);
}

QByteArray Plada(const QString &idFor)
{
    outside::Mandante mandante;
    mandante.idCli = QStringLiteral("00005");
    mandante.tipoOrdine = QStringLiteral("Plada");
    outside::DocumentoTransfer documento;
    documento.numDoc = 5;
    documento.dataDoc = QDate(2024, 3, 5);
    documento.consegna = QStringLiteral("B10");
    documento.righe << outside::RigaTransfer{3, 1, false, idFor, QStringLiteral("Vite"), {}, {}};
    return outside::TracciatoTransfer(mandante, {documento}).value(0).content;
}

outside::RigaTracciato Riga(const QString &prodotto)
{
    outside::RigaTracciato r;
    r.codiceArticolo = 1;
    r.prodotto = prodotto;
    r.codice = prodotto;
    r.quantita = 2;
    return r;
}

pos::RigaVariazione Articolo(const QString &codice)
{
    pos::RigaVariazione r;
    r.codice = codice;
    r.descrizione = QStringLiteral("Vite");
    r.prezzo = 1.5;
    r.azione = QStringLiteral("I");
    return r;
}

TEST(FixedWidthWriters, EveryWriterRefusesAValueWiderThanItsFieldNamingIt)
{
    using bookkeeping::DocumentoEsportato;
    using bookkeeping::FormatoEsportazione;
    const QString tredici = QStringLiteral("à").repeated(13);
    const struct {
        const char *scrittore;
        std::function<void()> scrivi;
        QString rifiuto; // the message, or the field a supplier order file names
    } casi[] = {
        {"register export, Sispac",
         [] {
             Esporta(FormatoEsportazione::Sispac,
                     [](DocumentoEsportato &d) { d.idCli = QStringLiteral("C123456"); });
         },
         QStringLiteral(
             "Impossibile creare il file: il campo Codice Cliente del documento Fattura n.3 del 05/03/2026 "
             "supera la lunghezza prevista.")},
        {"register export, Global",
         [] {
             Esporta(FormatoEsportazione::Global,
                     [](DocumentoEsportato &d) { d.nominativo = QStringLiteral("è").repeated(33); });
         },
         QStringLiteral(
             "Impossibile creare il file: il campo Nominativo del documento Fattura n.3 del 05/03/2026 "
             "supera la lunghezza prevista.")},
        {"register export, TeamSystem",
         [] {
             Esporta(FormatoEsportazione::TeamSystem,
                     [](DocumentoEsportato &d) { d.prov = QStringLiteral("SIE"); });
         },
         QStringLiteral(
             "Impossibile creare il file: il campo Provincia del documento Fattura n.3 del 05/03/2026 "
             "supera la lunghezza prevista.")},
        {"market-research header of the till sales",
         [] {
             pos::TestataRicerca t{
                 QDate(2024, 3, 5),   {}, {}, QStringLiteral("Città di Castello"), {}, {}, {},
                 QStringLiteral("12")};
             pos::RecordTestataRicerca(t);
         },
         QStringLiteral("Il campo Citta della testata non entra nel file della ricerca di mercato.")},
        {"market-research line of the till sales",
         [] {
             pos::RecordDettaglioRicerca(QStringLiteral("12345670"), QStringLiteral("é").repeated(51), 1, 1,
                                         false);
         },
         QStringLiteral(
             "Il codice 12345670: il campo Descrizione non entra nel file della ricerca di mercato.")},
        {"manufacturer file (Plada)", [] { Plada(QStringLiteral("PLADALATTE12345")); },
         QStringLiteral(
             "Impossibile creare il file: il campo codice articolo dell'articolo PLADALATTE12345 del "
             "documento n.5 del 05/03/2024 supera la lunghezza prevista.")},
        {"supplier order file (Sony)",
         [] { outside::TracciatoOrdineSony(QStringLiteral("S1"), 7, {Riga(QStringLiteral("ABCDEFGHIJ"))}); },
         QStringLiteral("Prodotto")},
        {"period movements file",
         [] {
             warehouse::ArticoloMovimentato a;
             a.codice = QStringLiteral("A100001");
             warehouse::RigaArticolo(a);
         },
         QStringLiteral(
             "Il valore A100001 del campo Codice dell'articolo A100001 supera la larghezza del tracciato: "
             "il file non è stato scritto.")},
        {"till article file (Monitor XT)",
         [&] { pos::FileMonitorXT({Articolo(QStringLiteral("80012345678901"))}, {}); },
         QStringLiteral("Il campo codice dell'articolo 80012345678901 supera i 13 caratteri del file.")},
    };
    for (const auto &caso : casi)
        EXPECT_EQ(Rifiuto(caso.scrivi), caso.rifiuto) << caso.scrittore;
    // Exactly as wide as the field, an accented letter counted as its one byte: written.
    EXPECT_EQ(Rifiuto([] {
                  Esporta(FormatoEsportazione::Global,
                          [](DocumentoEsportato &d) { d.nominativo = QStringLiteral("è").repeated(32); });
              }),
              QString());
    EXPECT_EQ(Rifiuto([] { Plada(QStringLiteral("PLADALATTE123")); }), QString());
    EXPECT_EQ(Rifiuto([&] { pos::RecordDettaglioRicerca(QStringLiteral("12345670"), tredici, 1, 1, false); }),
              QString());
}

} // namespace
