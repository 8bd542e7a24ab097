#include "exchange/InvioGruppo.h"

#include "exchange/Cartelle.h"
#include "exchange/Marca.h"
#include "exchange/TabelleGruppo.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/io/TabellaFileScrittura.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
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

namespace {

struct ArticoloLetto {
    int codice = 0;
    QVariant ultimoInvio; // ULT_GRUPPO as the list read it
    QString nome;         // "L'articolo V101 Vite", for a refusal
};

// Claims the articles the send carries, in code order: two workstations claiming in orders of
// their own would each hold an article the other needs, and both would be refused. The claim
// holds the row until the send commits and compares the last group send with what the list read,
// so that an article another workstation sent since is not sent again. Returns the codes claimed;
// an article deleted since the list was read is passed over.
QSet<int> RivendicaArticoli(db::Database &main, TabelleGruppo &t, const QList<ArticoloLetto> &lista,
                            bool inviaTutto)
{
    QSet<int> codici;
    for (const ArticoloLetto &l : lista) {
        if (!t.DaInviare(l.codice, inviaTutto)) continue;
        const QString pacchetto = QStringLiteral("il pacchetto");
        if (MarcaInviato(main,
                         QStringLiteral("update articoli set ult_gruppo = current_transaction where cod_art "
                                        "= ? and ult_gruppo is not distinct from ?"),
                         {l.codice, l.ultimoInvio}, l.nome, pacchetto) != 1) {
            if (main.SelectValue(QStringLiteral("select count(*) from articoli where cod_art = ?"),
                                 {l.codice})
                    .toInt() == 0)
                continue;
            throw db::ItemTaken(GiaInInvio(l.nome, pacchetto));
        }
        codici << l.codice;
    }
    return codici;
}

} // namespace

QStringList InviaAggiornamentiGruppo(db::Database &main, const OpzioniAggiornamentiGruppo &a)
{
    ControllaCartella(a.cartella);
    OpzioniGruppo o;
    o.scrittore = ScrittoreGruppo::Aggiornamenti;
    o.oggi = a.oggi;
    o.listino = a.listino;
    o.fineAcquisti = a.oggi;
    o.diretto = a.diretto;
    o.giacenza = a.giacenza;
    QStringList scritti;
    try {
        db::Transaction transazione(main, db::Transaction::Pending::CommitFirst);
        TabelleGruppo t(main, o);
        QList<ArticoloLetto> lista;
        {
            QSqlQuery q = main.Run(
                QStringLiteral("select a.cod_art, a.ult_gruppo, a.id_art, a.descriz from articoli a, "
                               "aggiornamenti(?) g where a.cod_art = g.art order by a.cod_art"),
                {QDateTime(a.dallaData, QTime(0, 0))});
            while (db::Avanti(q))
                lista << ArticoloLetto{
                    q.value(0).toInt(), q.value(1),
                    QStringLiteral("L'articolo %1 %2")
                        .arg(q.value(2).toString().trimmed(), q.value(3).toString().trimmed())};
        }
        if (a.avanzamento) a.avanzamento(0, int(lista.size()));
        const QSet<int> codici = RivendicaArticoli(main, t, lista, a.inviaTutto);
        const int numero = a.numero();
        t.File(NomeGruppo(QStringLiteral("Art1"), numero));
        t.Calendario();
        int forza = 0;
        while (TracciatoArticoliGruppo().at(forza).nome != QLatin1String("Forza"))
            ++forza;
        for (int i = 0; i < lista.size(); ++i) {
            const int codice = lista.at(i).codice;
            if (codici.contains(codice) && t.Articolo(codice)) {
                const QVariantList &riga = t.articoli.last();
                t.Ean(codice, riga.value(0).toString());
                // The mark travels in Forza and is cleared here.
                if (riga.value(forza).toString() == QLatin1String("S"))
                    main.ExecSQL(QStringLiteral("update articoli set forzastampa = 'N' where cod_art = ?"),
                                 {codice});
                if (a.inviaGiacenze) t.Giacenze(codice);
            }
            if (a.avanzamento) a.avanzamento(i + 1, int(lista.size()));
        }
        const QString cartella = a.destinatario == a.modemId
                                     ? a.cartella
                                     : CartellaFatture(a.cartella) + a.destinatario + QLatin1Char('.');
        const auto scrivi = [&](const char *prefisso, const char *tabella,
                                const QList<io::CampoTabella> &campi, const QList<QVariantList> &righe) {
            const QString percorso =
                cartella + NomeGruppo(QLatin1String(prefisso), numero) + QStringLiteral(".db");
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
