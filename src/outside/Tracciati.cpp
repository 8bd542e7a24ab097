// The dBase tracks: the supplier's catalogue ("Standard") and its EAN codes ("Ean").

#include "outside/Aggiornamento.h"
#include "outside/Lavoro.h"
#include "outside/Sorgente.h"
#include "outside/Valori.h"

#include "app/Dati.h"
#include "platform/core/LimiteImporti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

#include <cmath>
#include <stdexcept>

namespace outside {

namespace {

// FormatoGbc opens the table with this list and then reads the fields by the same names as
// literals, so a name changed here has to change there too.
const QStringList kColonneStandard{
    QStringLiteral("FORNIT"),  QStringLiteral("CODICE"),     QStringLiteral("INTERNO"),
    QStringLiteral("DESCRI"),  QStringLiteral("DESCRI2"),    QStringLiteral("COD_EDI"),
    QStringLiteral("EDITORE"), QStringLiteral("LIBRO"),      QStringLiteral("PREZZO"),
    QStringLiteral("SC1LIST"), QStringLiteral("SC2LIST"),    QStringLiteral("ACQ"),
    QStringLiteral("SC1ACQ"),  QStringLiteral("SC2ACQ"),     QStringLiteral("PUB"),
    QStringLiteral("TEC"),     QStringLiteral("MINIMO_ACQ"), QStringLiteral("MINIMO_VEN")};

// The fields FormatoEan reads; unlike the catalogue, this track opens its source through Apri and
// not Dbf.
const QStringList kColonneEan{QStringLiteral("FORNITORE"), QStringLiteral("CODICE"), QStringLiteral("EAN")};
// The widths of the codes the tracks key rows by: a product (PRODOTTI, VARIAZIONI, EANCODE and
// LISTFOR), a publisher (EDITORI), an EAN (LISTFOR and EANCODE, and PRODOTTI's own). A code
// must be exact, so a longer one is refused with its row and field rather than cut to another.
constexpr int kCodice = 20, kEditore = 10, kEan = 20, kEanProdotto = 17;

void Avvisa(const QString &testo)
{
    ui::MessageDlg(testo, ui::DialogType::Warning, ui::mbOk);
}

// A pack or a minimum: the file's whole number other than 0, else 1.
double Intero(const QVariant &valore)
{
    // Gives 12 for 12, and 1 for a null, for 0 and for 2.5. A text that is not a number reads as 0
    // and so gives 1 as well.
    if (valore.isNull()) return 1;
    const double v = valore.toDouble();
    return v != 0 && v == std::trunc(v) ? v : 1;
}

// The markup is a percentage added to the price: 10 at 25 gives 10 × 125 / 100 = 12.5.
double Ricaricato(double prezzo, double ricarica)
{
    return prezzo * (ricarica + 100.0) / 100.0;
}

} // namespace

// The supplier is fixed by the first row and every later row must carry the same one. Each row
// goes through three steps: its fields are read, its amounts are computed and checked, and only
// then are the catalogue and the matching article written. An empty table, a blank supplier or an
// unknown one returns Interrotto before any row is handled.
Esito FormatoGbc(const OpzioniImporta &opzioni, const Interazione &interazione)
{
    Lavoro lavoro(opzioni, interazione);
    lavoro.Inizia();
    std::unique_ptr<SorgenteTabella> file = SorgenteTabella::Dbf(opzioni.percorso, kColonneStandard);
    Avanzamento &stato = lavoro.stato;
    stato.massimo = file->Conteggio();
    lavoro.Mostra();
    // This already stands on the first data row, which is why the loop below tests Avanti at its
    // end; a plain while would skip that row.
    if (!file->Avanti()) return Esito::Interrotto;
    const QString fornit = file->Testo(QStringLiteral("FORNIT"));
    if (fornit.isEmpty()) return Esito::Interrotto;
    const std::optional<FornitoreImporta> fornitore = lavoro.FornitorePerId(fornit);
    if (!fornitore) {
        Avvisa(FornitoreNonPresente(fornit));
        return Esito::Interrotto;
    }
    stato.fornitore = fornitore->nominativo;
    Istruzioni &principale = lavoro.Principale();
    if (opzioni.ultimaVariazione)
        principale.Esegui(QStringLiteral("UPDATE FORNITORI SET ULT_LIST = ? WHERE COD_CLI = ?"),
                          {opzioni.oggi, fornitore->codCli});
    const double rPub = opzioni.ricaricaPubblico;
    const double rTec = opzioni.ricaricaTecnico;
    do {
        // A row of another supplier ends the loop but not the import: the rows before it stay
        // processed, the closing calls after the loop still run, and the result is Completato.
        if (file->Testo(QStringLiteral("FORNIT")) != fornit) {
            Avvisa(kFornitoreDiverso);
            break;
        }
        const QString codice = file->Codice(QStringLiteral("CODICE"), kCodice);
        stato.codice = codice;
        const double prezzo = file->Numero(QStringLiteral("PREZZO"));
        const double sc1List = file->Numero(QStringLiteral("SC1LIST"));
        const double sc2List = file->Numero(QStringLiteral("SC2LIST"));
        const double acq = file->Numero(QStringLiteral("ACQ"));
        const double sc1Acq = file->Numero(QStringLiteral("SC1ACQ"));
        const double sc2Acq = file->Numero(QStringLiteral("SC2ACQ"));
        const double pub = file->Numero(QStringLiteral("PUB"));
        const double tec = file->Numero(QStringLiteral("TEC"));
        // Kept as variants so that a null stays distinct from 0: PRODOTTI receives the value as
        // the file gives it, while the article and its code receive it through Intero.
        const QVariant minimoAcq = file->Valore(QStringLiteral("MINIMO_ACQ"));
        const QVariant minimoVen = file->Valore(QStringLiteral("MINIMO_VEN"));
        const QString codEdi = file->Codice(QStringLiteral("COD_EDI"), kEditore);
        const QString descri = file->Testo(QStringLiteral("DESCRI"));

        // The article the row updates, read before anything of the row is written.
        const std::optional<RigaCodice> riga = lavoro.Codice(codice, fornitore->codCli);
        // Stays empty when the code is unknown, and also when the code exists but its article does
        // not; both cases skip the article update further down.
        std::optional<QVariantList> articolo;
        // Without an article there is no rate to look up, so the amounts are checked at 0.
        double aliquota = 0;
        if (riga) {
            articolo = principale.Riga(
                QStringLiteral("SELECT COD_REP, BLINDATO FROM ARTICOLI WHERE COD_ART = ?"), {riga->codArt});
            if (articolo) aliquota = lavoro.Aliquota(articolo->at(0));
        }
        // Every amount the row gives, converted, marked up and with VAT as it is stored: one that
        // an amount cannot hold refuses the row naming the field it comes from, before the row
        // writes anything.
        const auto importo = [&](const char *campo, const auto &calcola) {
            double valore = 0;
            try {
                valore = calcola();
            } catch (const std::overflow_error &) {
                // An overflow inside the conversion and a result too large to store end in the
                // same error, so the user reads the field and the row in both cases.
                throw db::Error(ValoreNonValido(QLatin1String(campo), file->Riga()));
            }
            // The price with VAT is checked as well as the net one, because a net amount just
            // under the limit can pass it once the tax is added.
            if (!EntroImporti(valore) || !EntroImporti(Lavoro::ConIva(valore, aliquota)))
                throw db::Error(ValoreNonValido(QLatin1String(campo), file->Riga()));
            return valore;
        };
        const double prezzoConv = importo("PREZZO", [&] { return lavoro.Conv(prezzo); });
        const double acqConv = importo("ACQ", [&] { return lavoro.Conv(acq); });
        // A markup set in the options overrides the file's own public price: with a converted
        // purchase price of 10 and a markup of 30 the result is 13. The error then names ACQ,
        // because that is the field the number came from.
        const double pubblico = rPub > 0 ? importo("ACQ", [&] { return Ricaricato(acqConv, rPub); })
                                         : importo("PUB", [&] { return lavoro.Conv(pub); });
        // Follows the same rule as the public price, with its own markup and TEC as the
        // alternative.
        const double tecnico = rTec > 0 ? importo("ACQ", [&] { return Ricaricato(acqConv, rTec); })
                                        : importo("TEC", [&] { return lavoro.Conv(tec); });

        // The supplier's catalogue takes every row, whether or not the code matches an article of
        // the company.
        if (lavoro.importArticoli) {
            QStringList colonne{QStringLiteral("EAN"),         QStringLiteral("FORNITORE"),
                                QStringLiteral("DESCRIZIONE"), QStringLiteral("DESC_INTERNA"),
                                QStringLiteral("EDITORE"),     QStringLiteral("LIBRO")};
            QVariantList valori{file->Codice(QStringLiteral("INTERNO"), kEanProdotto),
                                0,
                                Taglia(descri, 50),
                                Taglia(file->Testo(QStringLiteral("DESCRI2")), 40),
                                codEdi,
                                Taglia(file->Testo(QStringLiteral("LIBRO")), 1)};
            // Column names and values are two parallel lists, so both grow here together; adding
            // to one alone would store the values under the wrong columns.
            auto metti = [&](const char *colonna, const QVariant &valore) {
                colonne << QLatin1String(colonna);
                valori << valore;
            };
            // A price of 0 counts as not given, and its columns are left out of the list instead
            // of being sent as zeros. The purchase, public and technical prices below follow the
            // same idea.
            if (prezzo > 0) {
                metti("PREZZO", prezzoConv);
                metti("SC1LIST", sc1List);
                metti("SC2LIST", sc2List);
            }
            if (acq > 0) {
                // The same purchase price goes to the offer columns with an end date, or to the
                // ordinary list columns, never to both. An offer import therefore passes no value
                // for LISTINO.
                if (opzioni.offerta) {
                    metti("OFFERTA", acqConv);
                    metti("SC1OFF", sc1Acq);
                    metti("SC2OFF", sc2Acq);
                    metti("DATAVAL", opzioni.fineOfferta);
                } else {
                    metti("LISTINO", acqConv);
                    metti("SC1ACQ", sc1Acq);
                    metti("SC2ACQ", sc2Acq);
                }
            }
            if (rPub > 0 || pub > 0) metti("PUBBLICO", pubblico);
            if (rTec > 0 || tec > 0) metti("TECNICO", tecnico);
            metti("LOTTOMIN", minimoAcq);
            metti("CONFEZIONE", minimoVen);
            metti("DIVISA", lavoro.divisaAzienda);
            metti("ULT_VAR", opzioni.oggi);
            // A true result is counted as a new product.
            if (lavoro.Catalogo().ScriviOAggiungi(QStringLiteral("PRODOTTI"),
                                                  {QStringLiteral("CODICE"), QStringLiteral("IDVENDOR")},
                                                  {codice, fornit}, colonne, valori))
                ++stato.nuovi;
            // Publishers are written through the main connection and not the catalogue, and only
            // when the row has a publisher code to key them by.
            if (!codEdi.isEmpty())
                principale.ScriviOAggiungi(QStringLiteral("EDITORI"), {QStringLiteral("COD_EDI")}, {codEdi},
                                           {QStringLiteral("EDITORE")},
                                           {Taglia(file->Testo(QStringLiteral("EDITORE")), 40)});
            // The key includes today's date, so importing the same list twice in a day addresses
            // one row per product, while another day has its own.
            if (lavoro.registroAcquisto)
                lavoro.Catalogo().ScriviOAggiungi(
                    QStringLiteral("VARIAZIONI"),
                    {QStringLiteral("CODICE"), QStringLiteral("IDVENDOR"), QStringLiteral("DATAVALIDITA")},
                    {codice, fornit, opzioni.oggi},
                    {QStringLiteral("FORNITORE"), QStringLiteral("ACQUISTO"), QStringLiteral("DIVISA"),
                     QStringLiteral("NOMEFILE")},
                    {0, acqConv, lavoro.divisaAzienda, QStringLiteral("Gbc")});
        }

        if (riga) {
            lavoro.Variazione(*riga, acq);
            // Counts the rows whose code is known, while stato.nuovi counts the catalogue
            // additions; one row can raise both.
            ++stato.referenze;
            if (articolo) {
                principale.Esegui(
                    QStringLiteral("UPDATE ARTICOLI SET DESCRIZ = ?, CONFEZIONE = ?, ULT_VAR = ?, "
                                   "COD_EDI = ? WHERE COD_ART = ?"),
                    {Taglia(descri, 40), Intero(minimoVen), opzioni.oggi, codEdi, riga->codArt});
                // Starts as the code that matched and is replaced by the one ScriviCodice returns
                // when the row has a purchase price. The sales and supplier rows below must use
                // this value and not the one in riga.
                int codAlt = riga->codAlt;
                if (acq > 0)
                    codAlt = lavoro.ScriviCodice(*riga, codice, fornitore->codCli, Intero(minimoAcq), acqConv,
                                                 aliquota, sc1Acq, sc2Acq);
                // An article with BLINDATO "S" keeps its sales prices: both sales rows are
                // skipped, while its description, its code and the supplier's list are still
                // updated.
                if (lavoro.aggiornaListino && articolo->at(1).toString() != QLatin1String("S")) {
                    if (pub > 0 || rPub > 0)
                        lavoro.RigaVendita(riga->codArt, codAlt, lavoro.listinoPubblico, pubblico, aliquota);
                    if (tec > 0 || rTec > 0)
                        lavoro.RigaVendita(riga->codArt, codAlt, lavoro.listinoTecnico, tecnico, aliquota);
                }
                if (prezzo > 0)
                    lavoro.RigaFornitore(riga->codArt, codAlt, fornitore->listino, codice, prezzoConv,
                                         aliquota, sc1List, sc2List);
            }
        }
        // Raised after the row is done, so a row that throws is not counted as analysed.
        ++stato.posizione;
        stato.analizzati = stato.posizione;
        lavoro.Mostra();
    } while (file->Avanti());
    // Reached after a normal end and after a change of supplier alike, but not when an exception
    // leaves the loop.
    lavoro.RegistraTracciato();
    lavoro.Concludi();
    return Esito::Completato;
}

// Links the supplier's EAN codes to articles through the supplier's own product code. As in
// FormatoGbc the first row sets the supplier and a different one stops the loop, but every early
// end here returns Completato.
Esito FormatoEan(const OpzioniImporta &opzioni, const Interazione &interazione)
{
    Lavoro lavoro(opzioni, interazione);
    lavoro.Inizia();
    std::unique_ptr<SorgenteTabella> file = SorgenteTabella::Apri(opzioni.percorso, kColonneEan);
    Avanzamento &stato = lavoro.stato;
    stato.massimo = file->Conteggio();
    lavoro.Mostra();
    // An empty table or an unknown supplier ends the track as its end does, with nothing written.
    if (!file->Avanti()) return Esito::Completato;
    const QString idFornitore = file->Testo(QStringLiteral("FORNITORE"));
    if (idFornitore.isEmpty()) return Esito::Completato;
    const std::optional<FornitoreImporta> fornitore = lavoro.FornitorePerId(idFornitore);
    if (!fornitore) {
        Avvisa(FornitoreNonPresente(idFornitore));
        return Esito::Completato;
    }
    stato.fornitore = fornitore->nominativo;
    Istruzioni &principale = lavoro.Principale();
    // Adds an EAN as a further code of an article, under a fresh COD_ALT and with its prices and
    // discounts at zero. The caller chooses the device and till fields, because a moved EAN keeps
    // its old ones and a new one takes defaults.
    auto nuovoEan = [&](const QString &ean, int codArt, const QVariant &periferica, const QVariant &inPos,
                        const QVariant &prezzoPos) {
        const int codAlt = Dati->Puntatore(QStringLiteral("alternativi"), QStringLiteral("W"));
        principale.Esegui(
            QStringLiteral(
                "INSERT INTO LISTFOR (ID_FOR, COD_ALT, COD_ART, LOTTOMIN, PREZZOIE, PREZZOIC, SCONTO1, "
                "SCONTO2, DIVISA, ULTVAR, TIPOCODICE, PERIFERICA, INPOS, PREZZOPOS, MANUTENZIONE, "
                "FLAGPRESENTE, QNTOMAGGIO, SCONTOSOLDIIC, SCONTOSOLDIIE, SPESE) VALUES (?, ?, ?, 1, 0, 0, "
                "0, 0, ?, ?, 'EAN', ?, ?, ?, '', 'N', 0, 0, 0, 0)"),
            {ean, codAlt, codArt, opzioni.divisa, opzioni.oggi, periferica, inPos, prezzoPos});
    };
    do {
        // Counts every row read, including one without an EAN and the one that stops the loop.
        ++stato.referenze;
        const QString ean = file->Codice(QStringLiteral("EAN"), kEan);
        stato.codice = ean;
        if (file->Testo(QStringLiteral("FORNITORE")) != idFornitore) {
            Avvisa(kFornitoreDiverso);
            break;
        }
        const QString codiceFornitore = file->Codice(QStringLiteral("CODICE"), kCodice);
        if (!ean.isEmpty()) {
            // Two lookups decide the case. Both found on different articles: the EAN moves.
            // Product found and EAN not: it is added. Neither found: the pair goes to the
            // catalogue. EAN found on the same article, or with an unknown product: nothing is
            // written.
            const std::optional<RigaCodice> codice = lavoro.Codice(codiceFornitore, fornitore->codCli);
            const std::optional<QVariantList> rigaEan = principale.Riga(
                QStringLiteral(
                    "SELECT FIRST 1 COD_ALT, COD_ART, PERIFERICA, INPOS, PREZZOPOS FROM LISTFOR WHERE "
                    "ID_FOR = ? ORDER BY COD_ALT"),
                {ean});
            if (rigaEan && codice && rigaEan->at(1).toInt() != codice->codArt) {
                // The old row stays, retired, so that documents that name it still read; its code
                // takes a prefix, which a code as wide as the column has no room for.
                if (ean.size() + 1 > kEan)
                    throw db::Error(ValoreNonValido(QStringLiteral("EAN"), file->Riga()));
                // Runs before the new row is inserted, so that the EAN is free when the new row
                // takes it. The prefix makes a 13-digit code 14 characters long; 19 is the longest
                // code that can still be retired.
                principale.Esegui(
                    QStringLiteral("UPDATE LISTFOR SET ID_FOR = 'E' || ID_FOR, TIPOCODICE = "
                                   "'<Standard>', MANUTENZIONE = '', FLAGPRESENTE = 'N', PERIFERICA = "
                                   "'Manuale', INPOS = 'N', PREZZOPOS = 0, ELIMINATO = 'S', ULTVAR = ? "
                                   "WHERE COD_ALT = ?"),
                    {opzioni.oggi, rigaEan->at(0)});
                // The till settings were read before the update above reset them, so the new row
                // carries on with the old device, flag and price; a null price becomes 0.
                nuovoEan(ean, codice->codArt, rigaEan->at(2), rigaEan->at(3),
                         rigaEan->at(4).isNull() ? QVariant(0.0) : rigaEan->at(4));
            } else if (!rigaEan && codice) {
                // Only an EAN that was not in LISTFOR counts as new; one that moves between
                // articles does not.
                ++stato.nuovi;
                nuovoEan(ean, codice->codArt,
                         lavoro.vendiPos ? QStringLiteral("POS") : QStringLiteral("Manuale"), QVariant(),
                         0.0);
            } else if (!rigaEan) {
                // With no article to attach to, the EAN is recorded in the catalogue beside the
                // supplier's product code.
                lavoro.Catalogo().ScriviOAggiungi(
                    QStringLiteral("EANCODE"), {QStringLiteral("EAN")}, {ean},
                    {QStringLiteral("CODICE"), QStringLiteral("FORNITORE"), QStringLiteral("IDVENDOR")},
                    {codiceFornitore, 0, idFornitore});
            }
        }
        // Rows without an EAN advance the progress too, so that it can reach the row count set as
        // its maximum.
        ++stato.posizione;
        stato.analizzati = stato.posizione;
        lavoro.Mostra();
    } while (file->Avanti());
    lavoro.RegistraTracciato();
    lavoro.Concludi();
    return Esito::Completato;
}

} // namespace outside
