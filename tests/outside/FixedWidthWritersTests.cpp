// Every writer of a fixed-width file that an outside program or a peer reads, over the same two
// edges: a record whose every descriptive text (name, address, city, description, note) holds 80
// accented letters is written with each text cut to its field in the file's code page and every
// other byte where it stood; and each code, one character wider than its field, refuses the file
// naming the field, none cutting it. The writers that read their rows from the company (the shop
// movements file and its market-research header, the order file of a forwarded order, the
// warranty-claim records) take the same two edges in their own suites: MovimentiNegozioTest,
// OrdineSuFileTest, RefertiTest. The last test keeps this list whole: every source that lays out
// a fixed-width file is named here.

#include "bookkeeping/EsportaRegistro.h"
#include "outside/FileEsterni.h"
#include "outside/OrdiniFornitore.h"
#include "outside/TracciatiTransfer.h"
#include "platform/db/Error.h"
#include "pos/FileArticoli.h"
#include "pos/Vendite.h"
#include "support/TestPaths.h"
#include "warehouse/MovimentiPeriodo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// 80 accented letters, each one byte of the code page.
const QString kLungo = QStringLiteral("àèéìòùÀÈÉÌ").repeated(8);

// The expected content of a text field: the first larghezza letters in the code page. Each letter
// is one byte there, so characters and bytes count the same; a width of 14 gives the ten letters
// and then the first four again. The source has 80 letters, so a field wider than that could not
// be filled.
QByteArray Tagliato(int larghezza)
{
    return io::ToWindows1252(kLungo.left(larghezza));
}

// The refusal a writer gave, empty when it wrote its file.
QString Rifiuto(const std::function<void()> &scrivi)
{
    // The writers refuse with different exception types, brought here to one string that the tests
    // can compare. An exception of another type is not caught and fails the test by itself.
    try {
        scrivi();
    } catch (const bookkeeping::EsportazioneRifiutata &e) {
        return e.Message();
    } catch (const outside::FileEsternoRifiutato &e) {
        return e.Messaggio();
    } catch (const outside::CampoTroppoLungo &e) {
        // This type is reduced to its field's name alone, so a writer throwing it is expected to
        // give "Prodotto" and not a whole sentence.
        return e.Campo();
    } catch (const db::Error &e) {
        return e.Message();
    }
    return {};
}

// The values a writer's record is made of, by name; a name not given takes the writer's ordinary
// value.
using Valori = QHash<QString, QString>;

QString V(const Valori &v, const char *nome, const char *solito)
{
    // The fallback is used only for a name that is absent: a value given as empty stays empty. A
    // name must be spelled as in the writer's own V calls, or the ordinary value is written and
    // the sweep fails for want of a cut or a refusal.
    return v.value(QLatin1String(nome), QString::fromUtf8(solito));
}

// The lines of one or more files, their line ends taken off.
QList<QByteArray> Righe(const QList<QByteArray> &files)
{
    // The lines of all the files go into one list in the order given, so a line number counts on
    // from one file into the next.
    QList<QByteArray> righe;
    for (const QByteArray &file : files) {
        QList<QByteArray> parti = file.split('\n');
        // The text after the last line end is an empty piece and not a line; an empty file gives
        // no lines at all.
        if (!parti.isEmpty() && parti.last().isEmpty()) parti.removeLast();
        for (QByteArray &riga : parti) {
            // Each line must end in CR before its LF. The byte is taken off either way, so the
            // columns are measured on the record alone.
            EXPECT_TRUE(riga.endsWith('\r'));
            riga.chop(1);
            righe << riga;
        }
    }
    return righe;
}

// The place of one text field. Columns count from 1, so code that indexes the bytes subtracts one:
// start 7 with width 32 covers columns 7 to 38, which are bytes 6 to 37.
struct Testo {
    int riga; // of the lines the writer gives, from 0
    int inizio, larghezza;
};
// A code field and the greatest width it accepts. The sweep writes it exactly full and then one
// character over.
struct Codice {
    const char *nome; // the value's name in Valori
    int larghezza;
    QString campo; // as the refusal names it
};
// One row of the sweep: how to produce the lines from named values, and what to expect of them.
// The texts and the columns are separate lists and need not match one to one: Sispac has four
// texts and seven columns, as its texts appear on several lines.
struct Scrittore {
    const char *nome;
    // The path from the project's root with forward slashes; the last test compares it as text
    // with the sources it finds.
    const char *sorgente;
    // Called several times with different values, so it must build its record anew on each call
    // and keep nothing between them.
    std::function<QList<QByteArray>(const Valori &)> scrivi;
    QStringList testi; // the names of its descriptive texts
    QList<Testo> colonne;
    QList<Codice> codici;
};

// --- the sales register ----------------------------------------------------------------------------

QList<QByteArray> Registro(bookkeeping::FormatoEsportazione formato, const Valori &v)
{
    // One invoice with one VAT line is passed to the exporter, written to a temporary folder and
    // read back, file by file. Only the values taken through V can be changed by a test; the
    // amounts agree with each other, 10 + 2.2 = 12.2.
    bookkeeping::DocumentoEsportato d;
    d.tipoDoc = QStringLiteral("Fattura");
    d.numDoc = 3;
    d.dataDoc = QDate(2026, 3, 5);
    d.codCli = 12;
    d.idCli = V(v, "idCli", "C1");
    d.nominativo = V(v, "nominativo", "Rossi Anna");
    d.aggiuntiva = V(v, "aggiuntiva", "");
    d.codFisc = V(v, "codFisc", "RSSNNA70A41I726X");
    d.partIva = V(v, "partIva", "01234567890");
    d.indirizzo = V(v, "indirizzo", "Via Roma 1");
    d.cap = V(v, "cap", "53100");
    d.citta = V(v, "citta", "Siena");
    d.prov = V(v, "prov", "SI");
    d.imponibile = 10;
    d.imposta = 2.2;
    d.totale = 12.2;
    d.righe << bookkeeping::RigaIvaEsportata{10, 2.2, V(v, "contabile", "22"), 22};
    // Must live until the files have been read, since its destructor deletes the folder with its
    // content.
    QTemporaryDir cartella;
    bookkeeping::EsportaRegistro esporta(formato, cartella.path() + QLatin1Char('/'));
    // A value that doesn't fit has to be refused while the document is being added, before Scrivi.
    // The folder is checked to be empty at that moment, then the exception goes on to Rifiuto,
    // which needs its message.
    try {
        esporta.Aggiungi(d);
    } catch (...) {
        EXPECT_TRUE(QDir(cartella.path()).isEmpty()) << "no file written";
        throw;
    }
    esporta.Scrivi();
    QList<QByteArray> files;
    // The exporter's own order of files decides the line numbers used in the table: for Sispac the
    // three MOVIM lines are 0 to 2, IVAMOV is 3 and CLISISP is 4.
    for (const io::OutputFile &f : esporta.File()) {
        QFile file(f.path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.path.toStdString();
        files << file.readAll();
    }
    return files;
}

// --- the manufacturer files ------------------------------------------------------------------------

QList<QByteArray> Transfer(const char *tipo, const Valori &v, double qnt = 3)
{
    // One order of one line in the layout chosen by tipo. The bytes are taken from the returned
    // files' content, with no reading back from disk.
    outside::Mandante m;
    m.idCli = V(v, "mandante", "M1");
    m.tipoOrdine = QLatin1String(tipo);
    m.pathOrdine = QStringLiteral("/ordini/ORD1234.TXT");
    m.partitaIva = QStringLiteral("01234567890");
    outside::DocumentoTransfer d;
    d.numDoc = 5;
    d.dataDoc = QDate(2024, 3, 5);
    d.negozio = V(v, "negozio", "N1");
    d.consegna = V(v, "consegna", "B10");
    d.fatturazione = V(v, "fatturazione", "F10");
    outside::RigaTransfer r;
    // Both quantities get the same value, so the expected figure is the same whichever of the two
    // a layout writes.
    r.qnt = qnt;
    r.colli = qnt;
    r.idFor = V(v, "articolo", "A1");
    r.descriz = V(v, "descrizione", "Vite");
    r.idMis = V(v, "misura", "PZ");
    d.righe << r;
    QList<QByteArray> files;
    for (const io::OutputFile &f : outside::TracciatoTransfer(m, {d}))
        files << f.content;
    return files;
}

// Builds the row for one manufacturer layout. Tipo is kept as a bare pointer, both as the name and
// inside the lambda, so it must outlive the row, as the string literals passed below do.
Scrittore Manufacturer(const char *tipo, QList<Testo> colonne, QList<Codice> codici)
{
    return {tipo,
            "src/outside/TracciatiTransfer.cpp",
            [tipo](const Valori &v) { return Righe(Transfer(tipo, v)); },
            colonne.isEmpty() ? QStringList() : QStringList{QStringLiteral("descrizione")},
            colonne,
            codici};
}

// The field names as the manufacturer refusals spell them, shared by the rows below; the
// comparison is case-sensitive.
const QString kDitta = QStringLiteral("codice ditta"), kConsegna = QStringLiteral("codice consegna"),
              kFattura = QStringLiteral("codice fattura"), kArticolo = QStringLiteral("codice articolo");

// --- the rest ----------------------------------------------------------------------------------------

QList<QByteArray> Linea(const QString &riga)
{
    // The movement functions return a bare line, so the line end is added here to satisfy the
    // check in Righe.
    return {io::ToWindows1252(riga) + "\r\n"};
}

// The table that drives the sweep and that also tells the last test which sources are covered.
// Adding a layout means giving its columns, its codes with their widths and its source path; the
// loop itself needs no change.
QList<Scrittore> Tutti()
{
    using bookkeeping::FormatoEsportazione;
    // The texts common to the three register formats; each format places them in columns of its
    // own.
    const QStringList partner{QStringLiteral("nominativo"), QStringLiteral("aggiuntiva"),
                              QStringLiteral("indirizzo"), QStringLiteral("citta")};
    // Used by the Sispac row, which adds three more codes; Global and TeamSystem name their
    // checked codes themselves.
    const QList<Codice> soggetto{{"codFisc", 16, QStringLiteral("Codice Fiscale")},
                                 {"partIva", 11, QStringLiteral("Partita Iva")}};
    QList<Scrittore> s{
        {"register export, Sispac",
         "src/bookkeeping/EsportaRegistro.cpp",
         [](const Valori &v) { return Righe(Registro(FormatoEsportazione::Sispac, v)); },
         partner,
         // MOVIM (three lines), IVAMOV, CLISISP.
         {{0, 28, 50}, {1, 28, 50}, {2, 28, 50}, {3, 28, 50}, {4, 35, 50}, {4, 85, 35}, {4, 120, 35}},
         soggetto + QList<Codice>{{"idCli", 6, QStringLiteral("Codice Cliente")},
                                  {"cap", 5, QStringLiteral("Cap")},
                                  {"contabile", 3, QStringLiteral("Codice Iva")}}},
        {"register export, Global",
         "src/bookkeeping/EsportaRegistro.cpp",
         [](const Valori &v) { return Righe(Registro(FormatoEsportazione::Global, v)); },
         partner,
         {{0, 7, 32}, {0, 39, 30}, {0, 74, 20}},
         {{"codFisc", 16, QStringLiteral("Codice Fiscale")}}},
        {"register export, TeamSystem",
         "src/bookkeeping/EsportaRegistro.cpp",
         [](const Valori &v) { return Righe(Registro(FormatoEsportazione::TeamSystem, v)); },
         partner,
         {{0, 13, 32}, {0, 45, 30}, {0, 80, 25}},
         {{"codFisc", 16, QStringLiteral("Codice Fiscale")}, {"prov", 2, QStringLiteral("Provincia")}}},
        Manufacturer("Plada", {},
                     {{"mandante", 6, kDitta}, {"consegna", 6, kConsegna}, {"articolo", 13, kArticolo}}),
        Manufacturer("Bonduell", {},
                     {{"mandante", 8, kDitta}, {"consegna", 8, kConsegna}, {"articolo", 20, kArticolo}}),
        Manufacturer("Gis", {}, {{"consegna", 10, kConsegna}, {"articolo", 13, kArticolo}}),
        Manufacturer("Agritech", {}, {{"consegna", 10, kConsegna}, {"articolo", 6, kArticolo}}),
        Manufacturer("Valsoia", {},
                     {{"mandante", 6, kDitta},
                      {"consegna", 6, kConsegna},
                      {"fatturazione", 6, kFattura},
                      {"articolo", 5, kArticolo}}),
        Manufacturer("Milkon", {},
                     {{"mandante", 3, kDitta}, {"consegna", 6, kConsegna}, {"articolo", 6, kArticolo}}),
        Manufacturer(
            "Regnoli", {{0, 35, 30}},
            {{"consegna", 6, kConsegna}, {"fatturazione", 6, kFattura}, {"articolo", 15, kArticolo}}),
        Manufacturer("Gelma", {},
                     {{"mandante", 15, kDitta},
                      {"fatturazione", 15, kFattura},
                      {"consegna", 5, kConsegna},
                      {"articolo", 20, kArticolo}}),
        Manufacturer("Unilever", {},
                     {{"mandante", 10, kDitta},
                      {"consegna", 10, kConsegna},
                      {"fatturazione", 10, kFattura},
                      {"articolo", 18, kArticolo}}),
        Manufacturer("Emmi", {{1, 23, 30}},
                     {{"mandante", 15, kDitta},
                      {"consegna", 15, kConsegna},
                      {"articolo", 12, kArticolo},
                      {"misura", 2, QStringLiteral("unità di misura")}}),
        Manufacturer("Stuffer", {},
                     {{"consegna", 5, kConsegna}, {"fatturazione", 5, kFattura}, {"articolo", 6, kArticolo}}),
        Manufacturer("Fini", {}, {{"fatturazione", 10, kFattura}, {"articolo", 5, kArticolo}}),
        {"market-research header of the till sales",
         "src/pos/Vendite.cpp",
         [](const Valori &v) {
             // Filled by position, so the order of the values must follow the order of the
             // struct's fields.
             const pos::TestataRicerca t{QDate(2024, 3, 5),
                                         V(v, "utente", "Ferramenta Rossi"),
                                         V(v, "ubicazione", "Corso Italia 5"),
                                         V(v, "citta", "Torino"),
                                         V(v, "cap", "10100"),
                                         V(v, "prov", "TO"),
                                         V(v, "affiliato", "AB"),
                                         QStringLiteral("7")};
             return QList<QByteArray>{pos::RecordTestataRicerca(t)};
         },
         {QStringLiteral("utente"), QStringLiteral("ubicazione"), QStringLiteral("citta")},
         {{0, 16, 20}, {0, 36, 30}, {0, 66, 14}},
         {{"cap", 5, QStringLiteral("Cap")},
          {"prov", 2, QStringLiteral("Provincia")},
          {"affiliato", 11, QStringLiteral("Codice Affiliato")}}},
        {"market-research line of the till sales",
         "src/pos/Vendite.cpp",
         [](const Valori &v) {
             // Quantity and amount are negative here, so the cut of the description is also
             // checked beside figures that carry a minus.
             return QList<QByteArray>{pos::RecordDettaglioRicerca(
                 V(v, "codice", "8001234567893"), V(v, "descrizione", "Vite"), -2, -3.5, true)};
         },
         {QStringLiteral("descrizione")},
         {{0, 15, 50}},
         {{"codice", 13, QStringLiteral("Codice")}}},
        {"period movements file, header",
         "src/warehouse/MovimentiPeriodo.cpp",
         [](const Valori &v) {
             // Only the header line is built here; the article line has its own row below, with
             // its own columns and codes.
             warehouse::TestataMovimenti t;
             t.azienda = V(v, "azienda", "Ferramenta Rossi");
             t.inizio = QDate(2024, 3, 1);
             t.fine = QDate(2024, 3, 31);
             t.ubicazione = V(v, "ubicazione", "Corso Italia 5");
             t.cap = V(v, "cap", "10100");
             t.citta = V(v, "citta", "Torino");
             t.prov = V(v, "prov", "TO");
             return Righe(Linea(warehouse::RigaTestata(t)));
         },
         {QStringLiteral("azienda"), QStringLiteral("ubicazione"), QStringLiteral("citta")},
         {{0, 4, 20}, {0, 40, 40}, {0, 85, 30}},
         {{"cap", 5, QStringLiteral("Cap")}, {"prov", 2, QStringLiteral("Provincia")}}},
        {"period movements file, article",
         "src/warehouse/MovimentiPeriodo.cpp",
         [](const Valori &v) {
             // Loaded and unloaded quantities have opposite signs, so a shift of either would show
             // when the long and the ordinary lines are compared.
             warehouse::ArticoloMovimentato a;
             a.codice = V(v, "codice", "A1");
             a.descrizione = V(v, "descrizione", "Vite");
             a.unita = V(v, "unita", "PZ");
             a.fornitore = V(v, "fornitore", "Viterie Riunite");
             a.carico = 12;
             a.scarico = -3;
             a.valore = 4.5;
             a.listino = 1.2;
             a.aliquota = 22;
             return Righe(Linea(warehouse::RigaArticolo(a)));
         },
         {QStringLiteral("descrizione"), QStringLiteral("fornitore")},
         {{0, 30, 40}, {0, 79, 22}},
         {{"codice", 6, QStringLiteral("Codice")}, {"unita", 2, QStringLiteral("Unità di misura")}}},
        {"supplier order file (Sony)",
         "src/outside/OrdiniFornitore.cpp",
         [](const Valori &v) {
             outside::RigaTracciato r;
             r.codiceArticolo = 1;
             // Both code fields get the same value, so the width check meets it whichever of the
             // two the layout writes.
             r.prodotto = r.codice = V(v, "prodotto", "P1");
             r.quantita = 2;
             return Righe({outside::TracciatoOrdineSony(V(v, "idCli", "S1"), 7, {r})});
         },
         {},
         {},
         {{"idCli", 6, QStringLiteral("Id_Cli")}, {"prodotto", 9, QStringLiteral("Prodotto")}}},
        {"supplier order file (Ramu)",
         "src/outside/OrdiniFornitore.cpp",
         [](const Valori &v) {
             outside::RigaTracciato r;
             r.codiceArticolo = 1;
             r.prodotto = r.codice = V(v, "prodotto", "P1");
             r.quantita = 2;
             // The customer code is fixed in this call, so only the product is swept for this
             // layout.
             return Righe({outside::TracciatoOrdineRamu(QStringLiteral("S1"), QDate(2024, 3, 5), 7, {r})});
         },
         {},
         {},
         {{"prodotto", 12, QStringLiteral("Prodotto")}}},
        {"till article file (Monitor XT)",
         "src/pos/FileArticoli.cpp",
         [](const Valori &v) {
             pos::RigaVariazione r;
             r.codice = V(v, "codice", "8001234567893");
             r.descrizione = V(v, "descrizione", "Vite");
             r.prezzo = 1.5;
             r.azione = QStringLiteral("I");
             return Righe({pos::FileMonitorXT({r}, {})});
         },
         // Its descriptions are cut as the till's driver takes them: ten characters after the code.
         {QStringLiteral("descrizione")},
         {{1, 28, 10}},
         {{"codice", 13, QStringLiteral("codice")}}},
    };
    return s;
}

// Blanks over the descriptive texts' columns, so that the rest of the lines can be compared.
QList<QByteArray> SenzaTesti(QList<QByteArray> righe, const QList<Testo> &colonne)
{
    // Works on its own copy of the lines. Each column is replaced by as many blanks as it is wide,
    // so the columns after it don't move; a line number past the end is skipped.
    for (const Testo &t : colonne)
        if (t.riga < righe.size())
            righe[t.riga].replace(t.inizio - 1, t.larghezza, QByteArray(t.larghezza, ' '));
    return righe;
}

TEST(FixedWidthWriters, EveryWriterCutsItsTextsAndRefusesACodeWiderThanItsFieldNamingIt)
{
    // An ASSERT that fails leaves the whole test, so the writers after it in the table are not
    // tried; the EXPECT checks let the sweep go on.
    for (const Scrittore &s : Tutti()) {
        SCOPED_TRACE(s.nome);
        QList<QByteArray> solite;
        // The ordinary values must be accepted first: these lines are the model for the
        // comparisons that follow.
        ASSERT_EQ(Rifiuto([&] { solite = s.scrivi({}); }), QString());
        ASSERT_FALSE(solite.isEmpty());

        // Every text 80 accented letters long: each cut to its field, every other byte in place.
        Valori lunghi;
        // All the texts are made long together, so a field that spilled over would disturb its
        // neighbour or the length of the line.
        for (const QString &nome : s.testi)
            lunghi.insert(nome, kLungo);
        QList<QByteArray> tagliate;
        EXPECT_EQ(Rifiuto([&] { tagliate = s.scrivi(lunghi); }), QString());
        // The comparisons below go by index, so the two runs must have the same number of lines
        // before any is read.
        ASSERT_EQ(tagliate.size(), solite.size());
        for (int i = 0; i < solite.size(); ++i)
            EXPECT_EQ(tagliate.at(i).size(), solite.at(i).size()) << "line " << i;
        for (const Testo &t : s.colonne)
            EXPECT_EQ(tagliate.value(t.riga).mid(t.inizio - 1, t.larghezza), Tagliato(t.larghezza))
                << "line " << t.riga << ", column " << t.inizio;
        // With the texts blanked in both runs, what remains has to be identical: numbers, codes
        // and dates stay in their columns however long the texts are.
        EXPECT_EQ(SenzaTesti(tagliate, s.colonne), SenzaTesti(solite, s.colonne));

        // Each code exactly as wide as its field is written; one character more refuses the file
        // by the field's name.
        for (const Codice &c : s.codici) {
            SCOPED_TRACE(c.nome);
            // For a width of 5 this is "9999Z", and the value refused below is "9999ZZ". Only this
            // code is given, the others keep their ordinary values, so a refusal can come from no
            // other field.
            const QString pieno = QStringLiteral("9").repeated(c.larghezza - 1) + QStringLiteral("Z");
            EXPECT_EQ(Rifiuto([&] { s.scrivi({{QLatin1String(c.nome), pieno}}); }), QString());
            const QString rifiuto = Rifiuto([&] {
                s.scrivi({{QLatin1String(c.nome), pieno + QStringLiteral("Z")}});
            });
            // Looks for the name inside the refusal, because some writers give a whole sentence
            // and others the field alone. If the file was written the text is empty and the check
            // fails.
            EXPECT_TRUE(rifiuto.contains(c.campo)) << rifiuto.toStdString();
        }
    }
}

// The messages themselves, one per kind of refusal.
TEST(FixedWidthWriters, EveryWriterRefusesAValueWiderThanItsFieldNamingIt)
{
    // Each case breaks one width and expects the exact text, while the sweep above only looks for
    // the field's name.
    const struct {
        const char *scrittore;
        std::function<void()> scrivi;
        QString rifiuto;
    } casi[] = {
        {"register export, Sispac",
         [] {
             // Seven characters in a field of six. The number and the date in the message are
             // those set in Registro.
             Registro(bookkeeping::FormatoEsportazione::Sispac,
                      {{QStringLiteral("idCli"), QStringLiteral("C123456")}});
         },
         QStringLiteral("Impossibile creare il file: il campo Codice Cliente del documento Fattura n.3 del "
                        "05/03/2026 supera la lunghezza prevista.")},
        {"register export, TeamSystem",
         [] {
             Registro(bookkeeping::FormatoEsportazione::TeamSystem,
                      {{QStringLiteral("prov"), QStringLiteral("SIE")}});
         },
         QStringLiteral("Impossibile creare il file: il campo Provincia del documento Fattura n.3 del "
                        "05/03/2026 supera la lunghezza prevista.")},
        {"market-research header of the till sales",
         [] {
             // By position, the fifth value is the postcode, six digits for a field of five. The
             // empty values around it are not refused.
             pos::RecordTestataRicerca(
                 {QDate(2024, 3, 5), {}, {}, {}, QStringLiteral("101000"), {}, {}, QStringLiteral("12")});
         },
         QStringLiteral("Il campo Cap della testata non entra nel file della ricerca di mercato.")},
        {"market-research line of the till sales",
         [] {
             // Fourteen digits where the field takes thirteen; the message repeats the code so
             // that the article can be found.
             pos::RecordDettaglioRicerca(QStringLiteral("12345678901234"), QStringLiteral("Vite"), 1, 1,
                                         false);
         },
         QStringLiteral(
             "Il codice 12345678901234: il campo Codice non entra nel file della ricerca di mercato.")},
        {"manufacturer file (Plada)",
         [] {
             // Fifteen characters against Plada's thirteen. The message names both the article and
             // its document.
             Transfer("Plada", {{QStringLiteral("articolo"), QStringLiteral("PLADALATTE12345")}});
         },
         QStringLiteral("Impossibile creare il file: il campo codice articolo dell'articolo PLADALATTE12345 "
                        "del documento n.5 del 05/03/2024 supera la lunghezza prevista.")},
        {"supplier order file (Sony)",
         [] {
             outside::RigaTracciato r;
             r.codiceArticolo = 1;
             r.prodotto = r.codice = QStringLiteral("ABCDEFGHIJ");
             r.quantita = 2;
             // Ten characters against nine. This function knows only the field, so the text
             // expected is its bare name and not a sentence with the document.
             outside::TracciatoOrdineSony(QStringLiteral("S1"), 7, {r});
         },
         QStringLiteral("Prodotto")},
        {"period movements file",
         [] {
             warehouse::ArticoloMovimentato a;
             // Seven characters against six; the other members keep their defaults, and the code
             // is the one refused.
             a.codice = QStringLiteral("A100001");
             warehouse::RigaArticolo(a);
         },
         QStringLiteral("Il valore A100001 del campo Codice dell'articolo A100001 supera la larghezza del "
                        "tracciato: il file non è stato scritto.")},
        {"till article file (Monitor XT)",
         [] {
             pos::RigaVariazione r;
             r.codice = QStringLiteral("80012345678901");
             r.azione = QStringLiteral("I");
             pos::FileMonitorXT({r}, {});
         },
         QStringLiteral("Il campo codice dell'articolo 80012345678901 supera i 13 caratteri del file.")},
    };
    // Compared as a whole, so a changed word or full stop in a message fails here.
    for (const auto &caso : casi)
        EXPECT_EQ(Rifiuto(caso.scrivi), caso.rifiuto) << caso.scrittore;
}

// A return line of the layouts that write every line: its negative quantity carries the minus in
// the field's first position, and only digits that do not fit refuse the file.
TEST(FixedWidthWriters, AReturnLineKeepsItsMinusInTheQuantityField)
{
    // The quantity is -3. Valsoia writes whole units in five places, "-0003"; Emmi and Stuffer
    // write hundredths, 3 x 100 = 300, in seven and nine places. The minus takes one of the
    // places, so the zeros give way to it.
    const struct {
        const char *tipo;
        int riga, inizio, larghezza;
        QByteArray quantita;
    } casi[] = {
        {"Valsoia", 1, 36, 5, "-0003"},
        {"Emmi", 1, 55, 7, "-000300"},
        {"Stuffer", 0, 48, 9, "-00000300"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.tipo);
        QList<QByteArray> righe;
        ASSERT_EQ(Rifiuto([&] { righe = Righe(Transfer(c.tipo, {}, -3)); }), QString());
        EXPECT_EQ(righe.value(c.riga).mid(c.inizio - 1, c.larghezza), c.quantita);
        // The return line must be as long as the same line with a positive quantity: the sign
        // takes a place inside the field and adds none.
        EXPECT_EQ(righe.value(c.riga).size(), Righe(Transfer(c.tipo, {}, 3)).value(c.riga).size());
    }
    // The minus and five digits need six places and Valsoia has five, so -9999 is the lowest
    // quantity that fits.
    EXPECT_EQ(
        Rifiuto([] { Transfer("Valsoia", {}, -10000); }),
        QStringLiteral("Impossibile creare il file: il campo quantità dell'articolo A1 del documento n.5 "
                       "del 05/03/2024 supera la lunghezza prevista."));
}

// The sources that lay out fixed-width files: each is swept above or in the suite named here, or
// writes something else (a printout written whole, separated fields). A new writer must join.
TEST(FixedWidthWriters, EveryWriterOfTheCodeIsSwept)
{
    // A set, since several rows of the table share one source.
    QSet<QString> noti;
    for (const Scrittore &s : Tutti())
        noti.insert(QLatin1String(s.sorgente));
    for (const char *altrove :
         {"src/exchange/MovimentiNegozio.cpp", // MovimentiNegozioTest
          "src/exchange/OrdineSuFile.cpp",     // OrdineSuFileTest
          "src/service/Referti.cpp",           // RefertiTest
          "src/platform/io/FixedWidth.cpp",    // the records themselves: FixedWidthTest
          // Not fixed-width files read by a program: printouts and letters written whole,
          // separated fields.
          "src/platform/io/RawPrinter.cpp", "src/printing/TextModels.cpp", "src/pos/Scontrino.cpp",
          "src/orders/LetteraOrdine.cpp", "src/warehouse/ListaCarico.cpp", "src/outside/Commercio.cpp",
          "src/outside/ToWeb.cpp"})
        noti.insert(QLatin1String(altrove));
    // The root is the folder above the one SourceDir gives; cleaning the path removes the "..", so
    // the relative paths found below start with "src/" like the names in the set.
    const QDir radice(QDir::cleanPath(test::SourceDir() + QStringLiteral("/..")));
    QStringList mancanti;
    QDirIterator it(radice.filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString percorso = it.next();
        QFile file(percorso);
        // A source that can't be read stops the test, as it could hide a writer that nobody has
        // listed.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << percorso.toStdString();
        const QByteArray testo = file.readAll();
        // A source counts as a possible writer when its text holds one of these names. It is a
        // plain search of the bytes, so a mention in a comment is enough; the open bracket limits
        // the last name to places where it is called or declared.
        if (!testo.contains("FixedRecord") && !testo.contains("CutToWidth") &&
            !testo.contains("ToWindows1252("))
            continue;
        const QString relativo = radice.relativeFilePath(percorso);
        // The known sources are all .cpp files, so a header that matches is passed over.
        if (relativo.endsWith(QLatin1String(".h"))) continue;
        // The names are gathered and reported together at the end. To clear one, add the writer to
        // Tutti, or to the list above with the suite that covers it.
        if (!noti.contains(relativo)) mancanti << relativo;
    }
    EXPECT_TRUE(mancanti.isEmpty()) << mancanti.join(u' ').toStdString();
}

} // namespace
