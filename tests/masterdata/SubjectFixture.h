/*
 * Builds the shared starting state for tests of customers, suppliers and agents, on top of the
 * code-table fixture. SetUp works in a fixed order: base set-up, report registration, settings,
 * SQL rows, key counters, and last a refresh of the shared queries in Dati. Tests then open forms
 * on that data and look rows up by codes such as 'C01' or 'F01'. A derived fixture that adds rows
 * calls this SetUp first and refreshes the query it touched, as PagamentiTest does.
 */
#pragma once

#include "CodeTableFixture.h"

#include "app/ReportRegistry.h"
#include "masterdata/RepSoggetti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

namespace test {

// A company with the partners' ledger groups and a few customers, suppliers and agents,
// committed; the partner lists registered with the print manager.
class SubjectTest : public CodeTableTest {
protected:
    // Must match the COD_MAS written literally in the first MASTRI insert below; change both
    // together.
    static constexpr int kMastroClienti = 10;
    // Paired in the same way with the second MASTRI insert.
    static constexpr int kMastroFornitori = 11;

    // Referenced rows go in before those that point at them: POSIZIONI and AGENTI precede the
    // CLIENTI and FORNITORI rows carrying COD_POS and COD_AGE. Some names hold characters special
    // to SQL: the quote in D'Amico, and the LIKE wildcards in '100% Bio' and 'Alfa_Beta'. Explicit
    // keys stop at 4, well below the restart value of 100, so generated keys do not collide with
    // them.
    void SetUp() override
    {
        CodeTableTest::SetUp();
        // Registration can outlast one test, so it is skipped once entry 11 exists; that single
        // entry stands for the whole set.
        if (!app::IsRegistered(11)) masterdata::RegisterSubjectReports();
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi S.n.c."));
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        for (
            const char *sql : {
                "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (10, 'Clienti', 'Clienti', "
                "'Patrimoniale')",
                "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (11, 'Fornitori', 'Fornitori', "
                "'Patrimoniale')",
                "INSERT INTO POSIZIONI (COD_POS, ID_POS, POSIZIONE, STAMPA) VALUES (1, 'RIV', 'Rivenditori', "
                "'N')",
                "INSERT INTO POSIZIONI (COD_POS, ID_POS, POSIZIONE, STAMPA) VALUES (2, 'ASS', 'Associati', "
                "'S')",
                "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO, TELEFONO, FAX, CELLULARE) VALUES "
                "(1, 'AG1', 'Bianchi Paolo', '02 111', '02 112', '333 111')",
                "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'AG2', 'Verdi Anna')",
                "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, AGGIUNTIVA, INDIRIZZO, CAP, CITTA, PROV, "
                "PART_IVA, COD_FISC, TELEFONO, CELLULARE, FAX, DARE, IBAN, COD_POS, LISTINO, ZONA, COD_AGE) "
                "VALUES "
                "(1, 'C01', 'Rossi Mario', 'Ferramenta', 'Via Roma 1', '20100', 'Milano', 'MI', "
                "'01234567897', "
                "'RSSMRA70A01F205X', '02 555', '347 1', '02 556', 1500, 'IT60X0542811101000000123456', 1, 2, "
                "'NORD', 1)",
                "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV, TELEFONO, "
                "COD_POS, LISTINO, ZONA) VALUES (2, 'C02', 'D''Amico Srl', 'Corso Italia 8', '27100', "
                "'Pavia', "
                "'PV', '0382 1', 2, 3, 'SUD')",
                "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, AGGIUNTIVA, CITTA, PROV, TELEFONO) VALUES "
                "(3, 'C03', '100% Bio', 'Rossi frutta', 'Milano', 'MI', '02 777')",
                "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, CITTA, PROV) VALUES (4, 'C04', "
                "'Alfa_Beta', "
                "'Monza', 'MB')",
                "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV, PART_IVA, "
                "TELEFONO, FAX, CELLULARE, IBAN, COD_POS, COD_AGE) VALUES (1, 'F01', 'Utensili Spa', 'Via Po "
                "3', "
                "'10100', 'Torino', 'TO', '00743110157', '011 1', '011 2', '335 1', "
                "'IT02A0306909606100000012345', "
                "1, 1)",
                "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CITTA, PROV, PART_IVA, COD_POS, "
                "COD_AGE) "
                "VALUES (2, 'F02', 'Sementi Nord', 'Lodi', 'LO', '12345678903', 2, 1)",
                "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CITTA, PROV, PART_IVA) VALUES "
                "(3, 'F03', 'Vernici Sud', 'Bari', 'BA', '11111111115')",
            })
            Exec(QLatin1String(sql));
        // The rows above gave their keys: new subjects are numbered after them.
        for (const char *table : {"CLIENTI", "FORNITORI", "AGENTI"})
            Exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN COD_CLI RESTART WITH 100")
                     .arg(QLatin1String(table)));
        // Refreshing has to follow the inserts, since an earlier read would miss these rows.
        Dati->Posizioni->Refresh();
        for (db::Query *shared : {Dati->Agenti, Dati->Clienti, Dati->Fornitori, Dati->Mastri})
            TDati::RefreshQuery(shared);
    }
};

} // namespace test
