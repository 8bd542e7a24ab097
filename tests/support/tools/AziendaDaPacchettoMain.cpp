// azienda_da_pacchetto <folder>: makes a new company that received the company in use's packet
// (support/AziendaDaPacchetto.h) as the default company of the data home <folder>, for a person
// to start the program on it:
//     XDG_DATA_HOME=<folder> build/varnetica2000

#include "support/AziendaDaPacchetto.h"
#include "support/AziendaInUso.h"
#include "support/tools/CreaAziendaMain.h"

int main(int argc, char **argv)
{
    test::CreaAziendaDaRigaDiComando(
        argc, argv, "azienda_da_pacchetto", "Azienda da pacchetto creata in",
        [](const QString &cartella) { test::CreaAziendaDaPacchetto(cartella); },
        [] {
            test::RimuoviAziendaDaPacchettoCostruita();
            test::RimuoviAziendaCostruita();
        });
}
