// azienda_in_uso <folder>: makes the company in use (support/AziendaInUso.h) as the default
// company of the data home <folder>, for a person to start the program on it:
//     XDG_DATA_HOME=<folder> build/varnetica2000

#include "support/AziendaInUso.h"
#include "support/tools/CreaAziendaMain.h"

int main(int argc, char **argv)
{
    test::CreaAziendaDaRigaDiComando(
        argc, argv, "azienda_in_uso", "Azienda in uso creata in",
        [](const QString &cartella) { test::CreaAziendaInUso(cartella); },
        [] { test::RimuoviAziendaCostruita(); });
}
