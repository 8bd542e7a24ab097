// The company in use: the settings of a working shop, given last so that every row written
// before stays as it was. The till asks how a receipt is paid, invoices use the customer's
// credits, the bank ledger holds the portfolio, printouts carry the company's heading, the
// private customers have what an invoice needs, and the order to the supplier has been sent.

#include "support/AziendaInUso.h"

#include "app/Dati.h"
#include "orders/StatoOrdine.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/io/DbfWriter.h"
#include "service/CodiciAssistenza.h"
#include "support/AziendaInUsoParti.h"

#include <QDir>

namespace test::in_uso {

void ImpostaNegozio(Costruzione &c)
{
    db::Transaction transazione(c.main);
    for (const char *sql : {
             // The heading of the printouts.
             "UPDATE PUNTATORI SET User_Name = 'Bottega Sant''Agata di Ferri Laura & C. S.n.c.', "
             "User_Logo = 'Bottega Sant''Agata', User_Ind = 'Via Sant''Agata 14', "
             "User_Citta = '47121 Forlì (FC)', User_Iva = '03456789016', User_Telefono = '0543 112233', "
             "USER_MAIL = 'negozio@bottegasantagata.it'",
             // Bills are presented from the bank accounts of the cash ledger.
             "UPDATE PUNTATORI SET MASTROEFFETTI = (SELECT Cod_Mas FROM MASTRI WHERE ID_MAS = '10')",
             // The till receipt asks how it is paid and prints on the till.
             "UPDATE MODELLI SET STAMPASCONTRINO = 'S', GESTIONECASSA = 'S' WHERE CODICE = 'RIC'",
             // An invoice uses what the customer has on credit.
             "UPDATE MODELLI SET COMPENSACREDITI = 'S' WHERE CODICE = 'FT'",
             // Private customers: a tax code, or a VAT number for a firm.
             "UPDATE CLIENTI SET Cod_Fisc = 'DLLNCL80A01C933X' WHERE Id_Cli = 'C003'",
             "UPDATE CLIENTI SET Part_Iva = '04567890126' WHERE Id_Cli = 'C005'",
             "UPDATE CLIENTI SET Cod_Fisc = '94012340264' WHERE Id_Cli = 'C006'",
         })
        c.Exec(QString::fromUtf8(sql));
    transazione.Commit();
    c.dati.Puntatori->Refresh();
    // The order to the paper mill was sent, as "Inoltra a" marks it: a delivery recalls it.
    orders::ImpostaStato(c.dati, c.Chiave(QStringLiteral("ordine cartiera")), QStringLiteral("S"),
                         Costruzione::Giorno(2));
}

void CodiciPostazione(const QString &cartella)
{
    QDir().mkpath(cartella);
    service::DaiCodiciIniziali(cartella);
    for (const service::Codice &codice : service::LeggiCodici(cartella, QStringLiteral("TIPOINT")))
        if (codice.cod == QLatin1String("R")) return;
    // The repair card's type: a repair the manufacturer pays, without a warranty code.
    auto tipi = io::DbfWriter::Open(QDir(cartella).filePath(QStringLiteral("TIPOINT.DBF")));
    tipi->Append({{QStringLiteral("COD"), QStringLiteral("R")},
                  {QStringLiteral("TIPO"), QStringLiteral("Riparazione")},
                  {QStringLiteral("GARANZIA"), QStringLiteral("N")}});
    tipi->Commit();
}

} // namespace test::in_uso
