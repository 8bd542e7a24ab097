#include "exchange/InvioGruppo.h"

#include "exchange/Cartelle.h"
#include "exchange/TabelleGruppo.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/io/TabellaFileScrittura.h"

#include <QDateTime>
#include <QDir>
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
                              const QString &cartella, int listino, const QDate &dallaData, const QDate &oggi,
                              db::Database *locale)
{
    ControllaCartella(cartella);
    OpzioniGruppo o;
    o.scrittore = ScrittoreGruppo::Etichette;
    o.oggi = oggi;
    o.file = NomeGruppo(QStringLiteral("Art1"), numero);
    o.listino = listino;
    o.fineAcquisti = dallaData.isValid() ? dallaData : oggi;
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
        if (locale) {
            SalvaDocArt(*locale, t.articoli);
            SalvaLocale(*locale, QStringLiteral("DocEan"), TracciatoEanGruppo(), t.ean);
        }
    } catch (...) {
        QFile::remove(art);
        throw;
    }
    return {art, ean};
}

QString InviaGiacenze(db::Database &main, int numero, const QString &cartella,
                      const std::function<void(int, int)> &avanzamento, db::Database *locale)
{
    ControllaCartella(cartella);
    OpzioniGruppo o;
    db::Transaction lettura(main, db::Transaction::Pending::Join, db::Database::Access::ReadOnly);
    TabelleGruppo t(main, o);
    QList<int> codici;
    {
        QSqlQuery q = main.Run(QStringLiteral("select cod_art from articoli order by cod_art"));
        while (db::Avanti(q))
            codici << q.value(0).toInt();
    }
    for (int i = 0; i < codici.size(); ++i) {
        t.Giacenze(codici.at(i));
        if (avanzamento) avanzamento(i + 1, int(codici.size()));
    }
    const QString percorso = cartella + NomeGruppo(QStringLiteral("Gia1"), numero) + QStringLiteral(".db");
    io::ScriviTabellaFile(percorso, QStringLiteral("DocGia"), TracciatoGiacenzeGruppo(), t.giacenze);
    if (locale) SalvaLocale(*locale, QStringLiteral("DocGia"), TracciatoGiacenzeGruppo(), t.giacenze);
    return percorso;
}

QStringList InviaAggiornamentiGruppo(db::Database &main, const OpzioniAggiornamentiGruppo &a)
{
    ControllaCartella(a.cartella);
    OpzioniGruppo o;
    o.scrittore = ScrittoreGruppo::Aggiornamenti;
    o.oggi = a.oggi;
    o.file = NomeGruppo(QStringLiteral("Art1"), a.numero);
    o.listino = a.listino;
    o.fineAcquisti = a.oggi;
    o.diretto = a.diretto;
    o.giacenza = a.giacenza;
    QStringList scritti;
    try {
        db::Transaction transazione(main, db::Transaction::Pending::CommitFirst);
        TabelleGruppo t(main, o);
        QList<int> codici;
        {
            QSqlQuery q =
                main.Run(QStringLiteral("select a.cod_art from articoli a, aggiornamenti(?) g where "
                                        "a.cod_art = g.art order by a.cod_art"),
                         {QDateTime(a.dallaData, QTime(0, 0))});
            while (db::Avanti(q))
                codici << q.value(0).toInt();
        }
        t.Calendario();
        int forza = 0;
        while (TracciatoArticoliGruppo().at(forza).nome != QLatin1String("Forza"))
            ++forza;
        for (int i = 0; i < codici.size(); ++i) {
            const int codice = codici.at(i);
            if (t.DaInviare(codice, a.inviaTutto) && t.Articolo(codice)) {
                const QVariantList &riga = t.articoli.last();
                t.Ean(codice, riga.value(0).toString());
                // The mark travels in Forza and is cleared here.
                if (riga.value(forza).toString() == QLatin1String("S"))
                    main.ExecSQL(QStringLiteral("update articoli set forzastampa = 'N' where cod_art = ?"),
                                 {codice});
                if (a.inviaGiacenze) t.Giacenze(codice);
            }
            if (a.avanzamento) a.avanzamento(i + 1, int(codici.size()));
        }
        const QString cartella = a.destinatario == a.modemId
                                     ? a.cartella
                                     : CartellaFatture(a.cartella) + a.destinatario + QLatin1Char('.');
        const auto scrivi = [&](const char *prefisso, const char *tabella,
                                const QList<io::CampoTabella> &campi, const QList<QVariantList> &righe) {
            const QString percorso =
                cartella + NomeGruppo(QLatin1String(prefisso), a.numero) + QStringLiteral(".db");
            io::ScriviTabellaFile(percorso, QLatin1String(tabella), campi, righe);
            scritti << percorso;
        };
        if (a.copia) a.copia();
        if (cartella != a.cartella) QDir().mkpath(CartellaFatture(a.cartella));
        scrivi("Art1", "DocArt", TracciatoArticoliGruppo(), t.articoli);
        scrivi("Ean1", "DocEan", TracciatoEanGruppo(), t.ean);
        if (a.inviaGiacenze) scrivi("Gar1", "DocGia", TracciatoGiacenzeGruppo(), t.giacenze);
        if (a.locale) {
            SalvaDocArt(*a.locale, t.articoli);
            SalvaLocale(*a.locale, QStringLiteral("DocEan"), TracciatoEanGruppo(), t.ean);
            SalvaLocale(*a.locale, QStringLiteral("DocGia"), TracciatoGiacenzeGruppo(), t.giacenze);
        }
        transazione.Commit();
    } catch (...) {
        for (const QString &f : scritti)
            QFile::remove(f);
        throw;
    }
    return scritti;
}

} // namespace exchange
