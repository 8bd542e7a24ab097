#include "exchange/InvioGruppo.h"

#include "exchange/TabelleGruppo.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/io/TabellaFileScrittura.h"

#include <QFile>
#include <QSqlQuery>

#include <stdexcept>

namespace exchange {

namespace {

void ControllaCartella(const QString &cartella)
{
    // Without a folder the files would land wherever the program happens to run.
    if (cartella.trimmed().isEmpty()) throw std::runtime_error("La cartella di invio non è impostata.");
}

} // namespace

QString NomeGruppo(const QString &prefisso, int numero)
{
    return prefisso + QStringLiteral("%1").arg(numero, 4, 10, QLatin1Char('0'));
}

QStringList EsportaAnagrafica(db::Database &main, const QList<int> &articoli, int numero,
                              const QString &cartella, int listino, const QDate &oggi)
{
    ControllaCartella(cartella);
    OpzioniGruppo o;
    o.scrittore = ScrittoreGruppo::Etichette;
    o.oggi = oggi;
    o.file = NomeGruppo(QStringLiteral("Art1"), numero);
    o.listino = listino;
    o.fineAcquisti = oggi;
    // The look-ups read one consistent state and are prepared once.
    db::Transaction lettura(main, db::Transaction::Pending::Join, db::Database::Access::ReadOnly);
    TabelleGruppo t(main, o);
    t.Calendario();
    for (int codice : articoli)
        if (codice > 0 && t.Articolo(codice)) t.Ean(codice);
    const QString art = cartella + o.file + QStringLiteral(".db");
    const QString ean = cartella + NomeGruppo(QStringLiteral("Ean1"), numero) + QStringLiteral(".db");
    io::ScriviTabellaFile(art, QStringLiteral("DocArt"), TracciatoArticoliGruppo(), t.articoli);
    try {
        io::ScriviTabellaFile(ean, QStringLiteral("DocEan"), TracciatoEanGruppo(), t.ean);
    } catch (...) {
        QFile::remove(art);
        throw;
    }
    return {art, ean};
}

QString InviaGiacenze(db::Database &main, int numero, const QString &cartella,
                      const std::function<void(int, int)> &avanzamento)
{
    ControllaCartella(cartella);
    OpzioniGruppo o;
    db::Transaction lettura(main, db::Transaction::Pending::Join, db::Database::Access::ReadOnly);
    TabelleGruppo t(main, o);
    QList<int> codici;
    {
        QSqlQuery q = main.Run(QStringLiteral("select cod_art from articoli order by cod_art"));
        while (q.next())
            codici << q.value(0).toInt();
    }
    for (int i = 0; i < codici.size(); ++i) {
        t.Giacenze(codici.at(i));
        if (avanzamento) avanzamento(i + 1, int(codici.size()));
    }
    const QString percorso = cartella + NomeGruppo(QStringLiteral("Gia1"), numero) + QStringLiteral(".db");
    io::ScriviTabellaFile(percorso, QStringLiteral("DocGia"), TracciatoGiacenzeGruppo(), t.giacenze);
    return percorso;
}

} // namespace exchange
