// The company in use: service and staff. A repair card with its parts registered as the card
// form registers it, and a job-site report with its workers' hours as the report form does.

#include "support/AziendaInUso.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "service/Cantiere.h"
#include "service/Schede.h"
#include "support/AziendaInUsoParti.h"

namespace test::in_uso {

namespace {

// Adds the service and staff side of the test company: the fixed rows by SQL, then a repair card
// through service::Schede and a job-site report through service::RegistraCantiere. The fixed rows
// come first because the card names model LAV7 and centre ARD, and the report names workers, rates
// and a type of work posted there. Articles and customers are found by the names kept with the
// master data, which must already be written. The numbers of the card and of the report are kept
// as "scheda" and "cantiere" for later steps.
void Tabelle(Costruzione &c)
{
    db::Transaction transazione(c.main);
    // Order counts here: the workers take their department by SELECT and would silently not be
    // added without department 3, and the document model CM names the "Cantieri" counter row
    // posted just before it.
    for (const char *sql : {
             "INSERT INTO PRODFINITI (MODELLO, MARCA, CATEGORIA, POSIZIONE, TELAIO) VALUES ('LAV7', "
             "'Ardenza', 1, "
             "'LAV', 'T7')",
             "INSERT INTO DETTPROD (MODELLO, TIPO, DIVISA, COMPENSO) VALUES ('LAV7', 'R', 'EUR', 45)",
             "INSERT INTO ASSISTENZE (CODICE, NOME, CODICELAB, CREAREFERTO, TIPOREFERTO) VALUES ('ARD', "
             "'Centro assistenza Ardenza', 'L01', 'N', 'Ardenza')",
             "INSERT INTO DETTASS (CODICE, TIPO, PREZZO, VARPERC, MAGAZZINO) VALUES ('ARD', 'R', 'Vendita', "
             "0, 1)",
             "INSERT INTO LAVORI (ID_LAV, LAVORO) VALUES ('IMP', 'Impianto elettrico')",
             "INSERT INTO LAVORI (ID_LAV, LAVORO) VALUES ('MON', 'Montaggio scaffalature')",
             "INSERT INTO TARIFFE (COD_TAR, DESC_TAR, TIPO_TAR, VAL_TAR, DIV_TAR, F_PAGA, F_COSTO, "
             "F_ATTIVITA) "
             "VALUES ('ORA', 'Ora ordinaria', 1, 22, 'EUR', 'S', 'S', 'N')",
             "INSERT INTO TARIFFE (COD_TAR, DESC_TAR, TIPO_TAR, VAL_TAR, DIV_TAR, F_PAGA, F_COSTO, "
             "F_ATTIVITA) "
             "VALUES ('GIO', 'Giornata intera', 0, 160, 'EUR', 'S', 'S', 'N')",
             "INSERT INTO PERSONALE (ID_CLI, NOMINATIVO, COD_TAR, COD_REP, CITTA, PROV) SELECT 'M1', "
             "'Zanella "
             "Gianluca', 'ORA', cod_rep, 'Forlì', 'FC' FROM REPARTI WHERE id_rep = '3'",
             "INSERT INTO PERSONALE (ID_CLI, NOMINATIVO, COD_TAR, COD_REP, CITTA, PROV) SELECT 'M2', 'Ferrè "
             "Nicolò', 'GIO', cod_rep, 'Cesena', 'FC' FROM REPARTI WHERE id_rep = '3'",
             "INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES "
             "('Cantieri', 0, "
             "0, 0, 0, 0, 0)",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, PUNTATORE, SERIE, CAUSALE, REGISTRAMAGAZZINO) "
             "VALUES "
             "('CM', 'Rapporto di cantiere', 'Rapporto', 'Cantieri', 'A', 'VEN', 'S')",
             "UPDATE PUNTATORI SET MODELLOCOMMESSA = 'CM'",
             // The shop repairs appliances, sends its staff to job sites and sells school books:
             // the main window shows those pages.
             "UPDATE PUNTATORI SET GESTIONEASSISTENZA = 'S', GESTIONEPERSONALE = 'S', GESTIONELIBRI = 'S'",
         })
        c.Exec(QString::fromUtf8(sql));
    transazione.Commit();
    // The UPDATEs went to the table by SQL, past the dataset held by c.dati, so it is read again;
    // otherwise it could still show the settings from before, without model CM.
    c.dati.Puntatori->Refresh();
}

// The washing machine of a customer, its gasket replaced and its pump on order.
void Scheda(Costruzione &c)
{
    service::Schede schede(c.dati);
    service::Scheda s = schede.NuovaScheda(QStringLiteral("ARD"));
    s.Imposta(QStringLiteral("COD_ART"), QStringLiteral("LAV7"));
    s.Imposta(QStringLiteral("TIPO_INT"), QStringLiteral("R"));
    // The customer's name must be spelled as in the master data, as it is part of the key's name.
    s.Imposta(QStringLiteral("COD_CLI"), c.Chiave(QStringLiteral("cliente Dell'Orto Niccolò")));
    s.Imposta(QStringLiteral("ENTRATA"), c.Giorno(9));
    s.Imposta(QStringLiteral("DATA_DOC"), c.Giorno(9));
    s.Imposta(QStringLiteral("ANNO"), c.Giorno(9).year());
    s.Imposta(QStringLiteral("MATRICOLA"), QStringLiteral("ARD7-2291-0457"));
    s.Imposta(QStringLiteral("DIF_DICH"), QStringLiteral("Perde acqua dall'oblò, non centrifuga"));
    // Both calls work on the card itself and come after the model and the customer have been set
    // on it.
    schede.DatiModello(s);
    schede.DatiCliente(s);
    // Worked out once the model, the type of work and the centre are on the card, and set before
    // the card is posted.
    s.Imposta(QStringLiteral("COMPENSO"), schede.DeterminaCompenso(s));
    schede.Posta(s);
    QList<service::Ricambio> righe;
    // One part already fitted, at a cost of 18, and one still on order at no cost, so the card
    // shows both states.
    for (const auto &[codice, stato, costo] :
         {std::tuple{QStringLiteral("RIC01"), service::kSostituito, 18.0},
          std::tuple{QStringLiteral("RIC02"), service::kInOrdine, 0.0}}) {
        service::Ricambio r;
        r.codiceArticolo = c.Chiave(QStringLiteral("articolo ") + codice);
        r.codiceProdotto = c.Chiave(QStringLiteral("codice ") + codice);
        r.codice = codice;
        r.tipoRec = stato;
        r.costo = costo;
        r.quantita = 1;
        r.magazzino = 1;
        righe << r;
    }
    // The card is posted on its own first; this call then takes it together with its parts.
    schede.Registra(s, righe);
    c.Dai(QStringLiteral("scheda"), s.Intero(QStringLiteral("SERIEPRIMA")));
}

// A morning at the customer's shop: shelving fitted by two workers, with its material.
void Cantiere(Costruzione &c)
{
    service::DocumentoCantiere d;
    d.testata.data = c.Giorno(5);
    d.testata.divisa = QStringLiteral("EUR");
    d.testata.cliente = c.Chiave(QStringLiteral("cliente ") + kClienteNomeLungo);
    d.testata.spesa1 = 25;
    d.testata.destinazioneMerce = QStringLiteral("Punto vendita di Courmayeur");
    service::RigaMateriale risme;
    risme.codiceArticolo = c.Chiave(QStringLiteral("articolo RIS500"));
    risme.codiceProdotto = c.Chiave(QStringLiteral("codice RIS500"));
    risme.descrizione = QStringLiteral("Risma carta A4 80 g 500 fogli");
    risme.magazzino = 1;
    risme.confezione = 2;
    // The first list's price without VAT, to two decimals: 6.90 / 1.22 = 5.66.
    risme.unitarioIE = 5.66;
    risme.unitarioIC = 6.90;
    // Department and VAT keys were not kept by name, so they are looked up by code; they must
    // match the department of article RIS500.
    risme.codRep = c.Value(QStringLiteral("SELECT cod_rep FROM REPARTI WHERE id_rep = '1'")).toInt();
    risme.codIva = c.Value(QStringLiteral("SELECT cod_iva FROM IVA WHERE ID_IVA = '22'")).toInt();
    d.materiale = {risme};
    for (const char *id : {"M1", "M2"}) {
        service::RigaCantiere r;
        r.codCli =
            c.Value(QStringLiteral("SELECT Cod_Cli FROM PERSONALE WHERE ID_CLI = ?"), {QLatin1String(id)})
                .toInt();
        // The same rate as on the worker's PERSONALE row.
        r.codTar = QLatin1String(id) == QLatin1String("M1") ? QStringLiteral("ORA") : QStringLiteral("GIO");
        r.inizio = QStringLiteral("08.00");
        r.fine = QStringLiteral("12.30");
        r.rifOp = QStringLiteral("MON");
        // Written by hand from the rates: 08.00 to 12.30 is 4.5 hours, and 4.5 * 22 = 99 for M1;
        // M2 is paid 160 for the whole day, whatever the hours.
        r.importo = QLatin1String(id) == QLatin1String("M1") ? 99 : 160;
        d.risorse << r;
    }
    service::RigaCantiere difetto;
    // No worker is looked up for this line: it records a defect and goes in nonConformita, not
    // among the hours.
    difetto.codCli = -1;
    difetto.inizio = QStringLiteral("12.30");
    difetto.fine = QStringLiteral("13.00");
    difetto.note = QStringLiteral("Ripiano rigato: da cambiare");
    d.nonConformita = {difetto};
    service::RegistraCantiere(c.dati, d);
    // Read after the registration, from the same document that was passed to it.
    c.Dai(QStringLiteral("cantiere"), d.serieprima);
}

} // namespace

// Tabelle must stay first; the card and the report do not use each other's data.
void RegistraAssistenza(Costruzione &c)
{
    Tabelle(c);
    Scheda(c);
    Cantiere(c);
}

} // namespace test::in_uso
