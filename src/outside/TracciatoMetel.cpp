// The METEL price lists of the electrical trade, versions 1 and 2.

#include "outside/Aggiornamento.h"
#include "outside/Lavoro.h"
#include "outside/LettoreMetel.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

namespace outside {

namespace {

void Avvisa(const QString &testo)
{
    ui::MessageDlg(testo, ui::DialogType::Warning, ui::mbOk);
}

} // namespace

// Imports one METEL price list in a single pass. The supplier is settled first, by the identifier
// in the file or by asking the user, because every later write needs its code. Each line then
// feeds up to two places: the PRODOTTI catalogue when importArticoli is set, and the company's own
// article when the line's code is already known there. Interrotto is returned only before the line
// loop starts; a run that reaches the end of the list returns Completato.
Esito FormatoMetel(int versione, const OpzioniImporta &opzioni, const Interazione &interazione)
{
    Lavoro lavoro(opzioni, interazione);
    lavoro.Inizia();
    LettoreMetel file(opzioni.percorso, versione);
    Avanzamento &stato = lavoro.stato;
    // The estimate is the progress maximum that posizione climbs towards, one step for each line
    // read.
    stato.massimo = file.Stima();
    if (!file.TestataValida()) {
        Avvisa(kMetelNonValido);
        return Esito::Interrotto;
    }
    lavoro.Mostra();
    const QString id = file.Identificativo();
    if (id.isEmpty()) {
        Avvisa(kIdentificativoNonTrovato);
        return Esito::Interrotto;
    }
    // Past this block fornitore always holds a value, which the unchecked dereferences below rely
    // on. Refusing the association, having no selection callback, choosing 0 or choosing a code
    // that is not found all end the import.
    std::optional<FornitoreImporta> fornitore = lavoro.FornitorePerId(id);
    if (!fornitore) {
        if (ui::MessageDlg(AssociaFornitore(id), ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
            return Esito::Interrotto;
        const int scelto = interazione.scegliFornitore ? interazione.scegliFornitore() : 0;
        if (scelto != 0) fornitore = lavoro.FornitorePerCodice(scelto);
        if (!fornitore) {
            Avvisa(kNessunFornitore);
            return Esito::Interrotto;
        }
        // The chosen supplier's catalogue passes to the list's identifier at once; a product the
        // identifier already holds keeps its own row.
        db::Transaction rekey(*Dati->Database4);
        // The parameters are the new identifier, the old one, then the new one again. If code 10
        // exists under both, the row under the old identifier fails the NOT EXISTS test and stays
        // where it is, so no second row for 10 appears under the new one.
        Dati->Database4->ExecSQL(
            QStringLiteral(
                "UPDATE PRODOTTI SET IDVENDOR = ? WHERE IDVENDOR = ? AND NOT EXISTS (SELECT 1 FROM "
                "PRODOTTI P WHERE P.CODICE = PRODOTTI.CODICE AND P.IDVENDOR = ?)"),
            {id, fornitore->idCli, id});
        rekey.Commit();
    }
    stato.fornitore = fornitore->nominativo;
    Istruzioni &principale = lavoro.Principale();
    if (opzioni.ultimaVariazione)
        principale.Esegui(QStringLiteral("UPDATE FORNITORI SET ID_CLI = ?, ULT_LIST = ? WHERE COD_CLI = ?"),
                          {id, opzioni.oggi, fornitore->codCli});
    lavoro.Mostra();

    const double rPub = opzioni.ricaricaPubblico;
    const double rTec = opzioni.ricaricaTecnico;
    RigaMetel riga;
    while (file.Avanti(riga)) {
        stato.codice = riga.codice;
        // Prices arrive as whole ten-thousandths: 125000 becomes 12.5.
        const double p = double(riga.acquisto) / 10000.0;
        const double q = double(riga.pubblico) / 10000.0;
        if (lavoro.importArticoli) {
            QStringList colonne{
                QStringLiteral("EAN"),          QStringLiteral("FORNITORE"), QStringLiteral("DESCRIZIONE"),
                QStringLiteral("DESC_INTERNA"), QStringLiteral("EDITORE"),   QStringLiteral("LIBRO"),
                QStringLiteral("PREZZO"),       QStringLiteral("SC1LIST"),   QStringLiteral("SC2LIST"),
                QStringLiteral("SC1OFF"),       QStringLiteral("SC2OFF"),    QStringLiteral("SC1ACQ"),
                QStringLiteral("SC2ACQ"),       QStringLiteral("OFFERTA"),   QStringLiteral("TECNICO"),
                QStringLiteral("PUBBLICO")};
            double offerta = 0;
            double tecnico = 0;
            double pubblico = 0;
            if (q > 0) pubblico = lavoro.Conv(q);
            // A public markup replaces the list's own public price and is computed on the purchase
            // price: with a converted purchase price of 10 and a markup of 30, the result is 13.
            if (rPub > 0) pubblico = lavoro.Conv(p) * (rPub + 100.0) / 100.0;
            if (rTec > 0) tecnico = lavoro.Conv(p) * (rTec + 100.0) / 100.0;
            // Values match colonne by position: these thirteen fill EAN to SC2ACQ, and the three
            // appended next fill OFFERTA, TECNICO and PUBBLICO. A column added to one list needs
            // its value at the same place in the other.
            QVariantList valori{riga.ean,
                                fornitore->codCli,
                                Taglia(riga.descrizione, 50),
                                Taglia(riga.chiave, 40),
                                QString(QLatin1String("")),
                                QStringLiteral("N"),
                                0.0,
                                0.0,
                                0.0,
                                0.0,
                                0.0,
                                0.0,
                                0.0};
            if (p > 0 && opzioni.offerta) offerta = lavoro.Conv(p);
            valori << offerta << tecnico << pubblico;
            // The purchase price goes either to OFFERTA, with its end date in DATAVAL, or to
            // LISTINO. With a zero price neither DATAVAL nor LISTINO is among the columns written.
            if (p > 0) {
                if (opzioni.offerta) {
                    colonne << QStringLiteral("DATAVAL");
                    valori << opzioni.fineOfferta;
                } else {
                    colonne << QStringLiteral("LISTINO");
                    valori << lavoro.Conv(p);
                }
            }
            colonne << QStringLiteral("LOTTOMIN") << QStringLiteral("CONFEZIONE") << QStringLiteral("DIVISA")
                    << QStringLiteral("ULT_VAR");
            valori << double(riga.quantita) << double(riga.quantita) << lavoro.divisaAzienda << opzioni.oggi;
            if (lavoro.Catalogo().ScriviOAggiungi(QStringLiteral("PRODOTTI"),
                                                  {QStringLiteral("CODICE"), QStringLiteral("IDVENDOR")},
                                                  {Taglia(riga.codice, 20), id}, colonne, valori))
                ++stato.nuovi;
            // The day is part of the key, so a second import on the same date addresses the same
            // VARIAZIONI row. The code is cut to 20 as in PRODOTTI, which keeps the two tables
            // matching.
            if (lavoro.registroAcquisto)
                lavoro.Catalogo().ScriviOAggiungi(
                    QStringLiteral("VARIAZIONI"),
                    {QStringLiteral("CODICE"), QStringLiteral("IDVENDOR"), QStringLiteral("DATAVALIDITA")},
                    {Taglia(riga.codice, 20), id, opzioni.oggi},
                    {QStringLiteral("FORNITORE"), QStringLiteral("ACQUISTO"), QStringLiteral("DIVISA"),
                     QStringLiteral("NOMEFILE")},
                    {0, lavoro.Conv(p), lavoro.divisaAzienda, Taglia(id, 12)});
        }

        // This part runs whether or not the catalogue is being imported. A line whose code is not
        // found changes no article but still counts as analysed.
        if (const std::optional<RigaCodice> codice = lavoro.Codice(riga.codice, fornitore->codCli)) {
            lavoro.Variazione(*codice, p);
            ++stato.referenze;
            const std::optional<QVariantList> articolo = principale.Riga(
                QStringLiteral("SELECT COD_REP, BLINDATO FROM ARTICOLI WHERE COD_ART = ?"), {codice->codArt});
            if (articolo) {
                const double aliquota = lavoro.Aliquota(articolo->at(0));
                // A missing quantity counts as a package of one here, while the catalogue row
                // above stores the zero as read.
                const double confezione = riga.quantita == 0 ? 1.0 : double(riga.quantita);
                principale.Esegui(
                    QStringLiteral("UPDATE ARTICOLI SET DESCRIZ = ?, CONFEZIONE = ?, ULT_VAR = ?, "
                                   "COD_EDI = '' WHERE COD_ART = ?"),
                    {Taglia(riga.descrizione, 40), confezione, opzioni.oggi, codice->codArt});
                // The sales rows below need the alternative code that ScriviCodice returns; with a
                // zero price nothing is written and the code already found is used.
                int codAlt = codice->codAlt;
                if (p > 0)
                    codAlt = lavoro.ScriviCodice(*codice, riga.codice, fornitore->codCli, confezione,
                                                 lavoro.Conv(p), aliquota, 0.0, 0.0);
                // BLINDATO "S" protects only the sales prices: the description, package and
                // purchase price have already been updated by this point.
                if (lavoro.aggiornaListino && articolo->at(1).toString() != QLatin1String("S")) {
                    if (q > 0 || rPub > 0)
                        lavoro.RigaVendita(
                            codice->codArt, codAlt, lavoro.listinoPubblico,
                            rPub > 0 ? lavoro.Conv(p) * (rPub + 100.0) / 100.0 : lavoro.Conv(q), aliquota);
                    // The technical list has no price of its own in the file, so it is written
                    // only when a markup is given.
                    if (rTec > 0)
                        lavoro.RigaVendita(codice->codArt, codAlt, lavoro.listinoTecnico,
                                           lavoro.Conv(p) * (rTec + 100.0) / 100.0, aliquota);
                }
            }
        }
        ++stato.posizione;
        stato.analizzati = stato.posizione;
        lavoro.Mostra();
    }
    lavoro.RegistraTracciato();
    lavoro.Concludi();
    return Esito::Completato;
}

} // namespace outside
