#include "exchange/ListaArticoli.h"

#include "app/Esportazioni.h"
#include "exchange/TabelleGruppo.h"

#include <QDir>
#include <QVariantList>

#include <stdexcept>

namespace exchange {

const QList<io::CampoTabella> &TracciatoTxDoc()
{
    static const QList<io::CampoTabella> campi{{QStringLiteral("Id_Art"), io::TipoCampo::Testo},
                                               {QStringLiteral("Descriz"), io::TipoCampo::Testo},
                                               {QStringLiteral("Quantita"), io::TipoCampo::Numero}};
    return campi;
}

void ScriviListaArticoli(const QString &cartella, const QList<app::RigaListaArticoli> &righe,
                         db::Database *locale)
{
    // Without a folder the file would land wherever the program happens to run.
    if (cartella.trimmed().isEmpty()) throw std::runtime_error("La cartella di invio non è impostata.");
    QList<QVariantList> valori;
    valori.reserve(righe.size());
    for (const app::RigaListaArticoli &r : righe)
        valori << QVariantList{r.idArt, r.descrizione, r.quantita};
    io::ScriviTabellaFile(QDir(cartella).filePath(QStringLiteral("TxDoc.db")), QStringLiteral("TxDoc"),
                          TracciatoTxDoc(), valori);
    if (locale) SalvaLocale(*locale, QStringLiteral("TxDoc"), TracciatoTxDoc(), valori);
}

} // namespace exchange
