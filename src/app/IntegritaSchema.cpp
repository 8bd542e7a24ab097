#include "app/RegolaIntegrita.h"

namespace app {

// One query per guard of the schema scripts (999d_ onwards), with the same conditions: a row
// written before the guard existed, or while a guard was off, shows up here. A reference is
// checked only while its code table has rows, as the guard does.
std::vector<RegolaIntegrita> RegoleDelloSchema()
{
    const auto regola = [](const char *nome, const char *sql) {
        return RegolaIntegrita{QString::fromLatin1(nome), QString::fromLatin1(sql)};
    };
    return {
        regola("MAGAZZINO.ID_MAG",
               "SELECT m.Seriemag FROM MAGAZZINO m WHERE EXISTS (SELECT 1 FROM CODMAG) AND "
               "(m.id_mag IS NULL OR TRIM(m.id_mag) = '' OR "
               "NOT EXISTS (SELECT 1 FROM CODMAG c WHERE c.id_mag = m.id_mag))"),
        regola("MAGAZZINO.MAGAZZINO",
               "SELECT m.Seriemag FROM MAGAZZINO m WHERE m.Magazzino IS NOT NULL AND m.Magazzino <> 0 AND "
               "EXISTS (SELECT 1 FROM DEPOSITI) AND "
               "NOT EXISTS (SELECT 1 FROM DEPOSITI d WHERE d.num_mag = m.Magazzino)"),
        regola(
            "MAGAZZINO.CODICEARTICOLO",
            "SELECT m.Seriemag FROM MAGAZZINO m WHERE m.CodiceArticolo IS NOT NULL AND m.CodiceArticolo <> 0 "
            "AND EXISTS (SELECT 1 FROM ARTICOLI) AND "
            "NOT EXISTS (SELECT 1 FROM ARTICOLI a WHERE a.Cod_Art = m.CodiceArticolo)"),
        regola("FATTURE.ORATRASPORTO",
               "SELECT f.serieprima FROM FATTURE f WHERE f.OraTrasporto IS NOT NULL AND "
               "TRIM(REPLACE(REPLACE(REPLACE(f.OraTrasporto, ':', ''), '.', ''), '_', '')) <> '' AND "
               "NOT (TRIM(f.OraTrasporto) SIMILAR TO '([01][0-9]|2[0-3])[.:][0-5][0-9]')"),
        regola("FATTURE.ACCONTO", "SELECT f.serieprima FROM FATTURE f WHERE f.Acconto < 0"),
        regola(
            "ARTICOLI.COD_REP",
            "SELECT a.Cod_Art FROM ARTICOLI a WHERE a.Cod_Rep IS NOT NULL AND EXISTS (SELECT 1 FROM REPARTI) "
            "AND NOT EXISTS (SELECT 1 FROM REPARTI r WHERE r.cod_rep = a.Cod_Rep)"),
    };
}

} // namespace app
