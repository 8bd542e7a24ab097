#include "exchange/MovimentiNegozio.h"

#include "exchange/Marca.h"
#include "exchange/OrdineSuFile.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/io/FixedWidth.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <limits>

namespace exchange {

namespace {

QString Testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString Data(const QVariant &v)
{
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// The fields of one record; the first that does not fit is named by the caller's message.
class Record {
public:
    // Two decimals without separator, a minus sign in front of one digit fewer when negative.
    Record &Importo(double valore, int larghezza, const QString &campo)
    {
        // Halves away from zero, on the value as stored; one beyond 64 bits is wider than any field.
        const qint64 centesimi = RoundedToUnits(valore, 2).value_or(std::numeric_limits<qint64>::max());
        if (centesimi < 0) {
            m_riga.Literal("-").Digits(-centesimi, larghezza - 1, campo);
        } else {
            m_riga.Digits(centesimi, larghezza, campo);
        }
        return *this;
    }
    // A code written whole, or the file refused.
    Record &Codice(const QString &valore, int larghezza, const QString &campo)
    {
        m_riga.Code(valore, larghezza, campo);
        return *this;
    }
    // A name, an address or a free line, cut to its field.
    Record &Testo(const QString &valore, int larghezza)
    {
        m_riga.Text(valore, larghezza);
        return *this;
    }
    Record &Cifre(qint64 valore, int larghezza, const QString &campo)
    {
        m_riga.Digits(valore, larghezza, campo);
        return *this;
    }
    io::FixedRecord &Riga() { return m_riga; }
    const QString &Troppo() const { return m_riga.Overflow(); }
    const QByteArray &Bytes() const { return m_riga.Bytes(); }

private:
    io::FixedRecord m_riga;
};

} // namespace

QString NomeMovimenti(const QString &codiceAffiliato, int numero)
{
    return QStringLiteral("MV") + CodiceOrdine(codiceAffiliato.trimmed()) + QLatin1Char('.') +
           EstensioneOrdine(numero);
}

QString InviaMovimenti(db::Database &main, const OpzioniMovimenti &o)
{
    if (o.cartella.trimmed().isEmpty()) throw std::runtime_error("La cartella di invio non è impostata.");
    const QString percorso = o.cartella + NomeMovimenti(o.codiceAffiliato, o.numero);
    // The lines of one document stay together: by registration, then by line.
    const QString sql =
        QStringLiteral(
            "select r.datareg, m.codicearticolo, m.id_mag, m.colli * m.confezione, m.colli * "
            "m.confezione * m.unitarioie, f.codice, m.magazzino, m.corrispondente, f.numdoc, f.datadoc, "
            "f.soggetto, f.differita, r.generale, f.serie, f.documento, m.sc1, i.id_iva, f.operatore, "
            "m.rigolibero, (select a.id_art from articoli a where a.cod_art = m.codicearticolo), "
            "(select d.pdv from depositi d where d.num_mag = m.magazzino), (select d.pdv from depositi "
            "d where d.num_mag = m.corrispondente), r.protocollo from magazzino m, fatture f, registro r, "
            "iva i where f.serieprima = m.serieprima and m.calcola = 'S' and f.protocollo = "
            "r.protocollo and m.cod_iva = i.cod_iva and ") +
        (o.riproponi ? QStringLiteral("r.datareg = ?") : QStringLiteral("r.datatx is null")) +
        QStringLiteral(" order by r.protocollo, m.seriemag");
    db::Transaction transazione(main, db::Transaction::Pending::CommitFirst);
    QList<QSqlRecord> righe;
    {
        QSqlQuery q =
            main.Run(sql, o.riproponi ? QVariantList{QDateTime(o.periodo, QTime(0, 0))} : QVariantList{});
        while (db::Avanti(q))
            righe << q.record();
    }
    if (o.avanzamento) o.avanzamento(0, int(righe.size()));
    // The registrations are marked before their lines are written, each only while it is still
    // unsent: another workstation may have sent it since it was read, and its lines must not
    // leave twice. A registration that workstation is sending right now holds its row, and the
    // file is then refused naming its document. They are marked in protocol order, as the lines
    // come: two workstations that marked in orders of their own would each hold a registration
    // the other needs, and both would be refused.
    QSet<qlonglong> lette, protocolli; // every registration read; those this file sends
    for (const QSqlRecord &r : righe) {
        const qlonglong protocollo = r.value(22).toLongLong();
        if (lette.contains(protocollo)) continue;
        lette.insert(protocollo);
        const QString documento = QStringLiteral("Il documento %1 n.%2 del %3")
                                      .arg(Testo(r.value(14)))
                                      .arg(r.value(8).toLongLong())
                                      .arg(Data(r.value(9)).replace(QLatin1Char('-'), QLatin1Char('/')));
        const int marcate = MarcaInviato(
            main,
            o.riproponi ? QStringLiteral("update registro set datatx = ? where protocollo = ?")
                        : QStringLiteral("update registro set datatx = ? where protocollo = ? and "
                                         "datatx is null"),
            {QDateTime(o.oggi, QTime(0, 0)), protocollo}, documento, QStringLiteral("il file"));
        if (marcate > 0) protocolli.insert(protocollo);
    }
    righe.removeIf([&](const QSqlRecord &r) { return !protocolli.contains(r.value(22).toLongLong()); });
    QByteArray contenuto;
    for (int i = 0; i < righe.size(); ++i) {
        const QSqlRecord &r = righe.at(i);
        const bool articolo = r.value(1).toInt() > 0;
        const QString idArt = Testo(r.value(19));
        // The party: a customer or a supplier by its key; none gives blanks.
        QSqlRecord parte;
        bool conParte = false;
        bool numerico = false;
        const int codice = r.value(5).toString().toInt(&numerico);
        if (numerico && codice != 0) {
            QSqlQuery p =
                main.Run(Testo(r.value(10)) == QLatin1String("Clienti")
                             ? QStringLiteral("select id_cli, nominativo, aggiuntiva, indirizzo, cap, citta, "
                                              "prov, part_iva, cod_fisc from clienti where cod_cli = ?")
                             : QStringLiteral("select id_cli, nominativo, aggiuntiva, indirizzo, cap, citta, "
                                              "prov, part_iva, cod_fisc from fornitori where cod_cli = ?"),
                         {codice});
            if (db::Avanti(p)) {
                parte = p.record();
                conParte = true;
            }
        }
        // An empty series is written "A", so that the reader does not take the number's last digit.
        const QString serie = Testo(r.value(13)).isEmpty() ? QStringLiteral("A") : Testo(r.value(13));
        const QString kData = QStringLiteral("Data");
        const QString kArticolo = QStringLiteral("Articolo");
        const QString kCodice = QStringLiteral("Codice");
        Record rec;
        rec.Codice(Data(r.value(0)), 10, kData)
            .Codice(Testo(r.value(2)).left(1), 1, QStringLiteral("Id_Mag"))
            // Columns 12-23 and 40-45 are short copies of the article and party codes that the
            // record carries whole in columns 95-114 and 115-124, where the reader takes them.
            .Codice(articolo ? idArt.left(12) : QStringLiteral("@RL"), 12, kArticolo)
            .Importo(r.value(3).toDouble(), 7, QStringLiteral("Quantita"))
            .Importo(r.value(4).toDouble(), 9, QStringLiteral("Valore"))
            .Codice(conParte ? Testo(parte.value(0)).left(6) : QString(), 6, kCodice)
            .Codice(Data(r.value(9)), 10, kData)
            .Codice(QString::number(r.value(8).toLongLong()) + serie, 8, QStringLiteral("NumDoc"))
            .Codice(Testo(r.value(20)), 2, QStringLiteral("Magazzino"))
            .Codice(Testo(r.value(21)), 2, QStringLiteral("Corrispondente"))
            .Codice(Testo(r.value(11)) == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"), 1,
                    QStringLiteral("Differita"))
            .Codice(Testo(r.value(14)), 4, QStringLiteral("Documento"))
            .Importo(r.value(15).toDouble(), 6, QStringLiteral("Sc1"))
            .Codice(Testo(r.value(2)), 3, QStringLiteral("Id_Mag"))
            .Codice(serie.left(1), 1, QStringLiteral("Serie"))
            .Codice(Testo(r.value(16)), 8, QStringLiteral("Id_Iva"));
        rec.Cifre(r.value(17).toLongLong(), 4, QStringLiteral("Operatore"));
        // The whole article code, or the first characters of a free line.
        if (articolo)
            rec.Codice(idArt, 20, kArticolo);
        else
            rec.Testo(Testo(r.value(18)), 20);
        CampiParte(rec.Riga(), conParte ? parte : QSqlRecord());
        if (!rec.Troppo().isEmpty())
            throw MovimentoTroppoLargo(io::FieldTooWide(
                rec.Troppo(), QStringLiteral("del documento %1 n.%2 del %3")
                                  .arg(Testo(r.value(14)))
                                  .arg(r.value(8).toLongLong())
                                  .arg(Data(r.value(9)).replace(QLatin1Char('-'), QLatin1Char('/')))));
        contenuto += rec.Bytes() + "\r\n";
        if (o.avanzamento) o.avanzamento(i + 1, int(righe.size()));
    }
    io::WriteFilesTogether({{percorso, contenuto}});
    try {
        transazione.Commit();
    } catch (...) {
        QFile::remove(percorso);
        throw;
    }
    return percorso;
}

QString InviaNielsen(db::Database &main, const QDate &giorno)
{
    QSqlQuery q = main.Run(QStringLiteral(
        "select first 1 p.user_name, d.ubicazione, d.citta, d.cap, d.prov, p.codiceaffiliato, d.pdv, "
        "p.nielsenpath from puntatori p join depositi d on d.num_mag = p.magrif order by p.id"));
    if (!db::Avanti(q)) throw std::runtime_error("Deposito di riferimento non trovato.");
    bool numerico = false;
    const int pdv = Testo(q.value(6)).toInt(&numerico);
    if (!numerico) throw std::runtime_error("Il codice del punto vendita non è un numero.");
    // Without a path the file would land wherever the program happens to run.
    if (Testo(q.value(7)).isEmpty())
        throw std::runtime_error("Il percorso del file Nielsen non è impostato.");
    const QString ddmmyy = giorno.toString(QStringLiteral("ddMMyy"));
    io::FixedRecord r;
    r.Literal("1V1")
        .Code(ddmmyy, 6, QStringLiteral("Data"))
        .Code(ddmmyy, 6, QStringLiteral("Data"))
        .Text(Testo(q.value(0)), 20)
        .Text(Testo(q.value(1)), 30)
        .Text(Testo(q.value(2)), 14)
        .Code(Testo(q.value(3)), 5, QStringLiteral("Cap"))
        .Code(Testo(q.value(4)), 2, QStringLiteral("Provincia"))
        .Code(Testo(q.value(5)), 11, QStringLiteral("Codice Affiliato"))
        .Digits(pdv, 3, QStringLiteral("Pdv"));
    if (!r.Overflow().isEmpty())
        throw MovimentoTroppoLargo(io::FieldTooWide(r.Overflow(), QStringLiteral("della testata Nielsen")));
    const QString percorso = Testo(q.value(7)) + giorno.toString(QStringLiteral("yyyyMMdd")) +
                             QLatin1Char('.') + QStringLiteral("%1").arg(pdv, 3, 10, QLatin1Char('0'));
    // The till-sales posting writes the day's sales under the same name: the header alone never
    // takes their place (a file holding the header only is written again).
    constexpr qint64 kSoloTestata = 100 + 2;
    if (QFileInfo(percorso).size() > kSoloTestata)
        throw db::Error(
            QStringLiteral(
                "Il file %1 contiene già le vendite del giorno: la sola testata non lo sostituisce.")
                .arg(percorso));
    io::WriteFilesTogether({{percorso, r.Bytes() + "\r\n"}});
    return percorso;
}

} // namespace exchange
