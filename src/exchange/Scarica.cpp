#include "exchange/Scarica.h"

#include "exchange/Invia.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/io/TabellaFile.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

#include <stdexcept>

namespace exchange {

namespace {

QStringList Nomi(const TracciatoTabella &t)
{
    QStringList nomi;
    for (const io::CampoTabella &c : t.campi)
        nomi << c.nome;
    return nomi;
}

// One received row by field name.
class Riga {
public:
    Riga(const QStringList &nomi, const QVariantList &valori) : m_nomi(nomi), m_valori(valori) {}
    QVariant operator[](const char *nome) const
    {
        return m_valori.value(m_nomi.indexOf(QLatin1String(nome)));
    }
    QString Testo(const char *nome) const { return (*this)[nome].toString().trimmed(); }

private:
    const QStringList &m_nomi;
    const QVariantList &m_valori;
};

// Runs the merge of one row, naming packet, table and row when it fails.
template <class Function> void PerRiga(const QString &tabella, int numero, int riga, Function f)
{
    try {
        f();
    } catch (const std::exception &e) {
        throw std::runtime_error(QStringLiteral("Aggiornamento nr. %1, tabella %2, riga %3: %4")
                                     .arg(numero)
                                     .arg(tabella)
                                     .arg(riga + 1)
                                     .arg(QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

} // namespace

Scarico::Scarico(db::Database &main, const QString &cartella, int numero, const QDate &oggi)
    : m_main(main), m_cartella(cartella), m_numero(numero), m_oggi(oggi)
{
}

void Scarico::Fornitori()
{
    const TracciatoTabella &t = Tracciato(QStringLiteral("TxFor"));
    const QStringList nomi = Nomi(t);
    const QList<QVariantList> righe = io::LeggiTabellaFile(FilePacchetto(m_cartella, t.nome, m_numero), nomi);
    db::Transaction transazione(m_main, db::Transaction::Pending::CommitFirst);
    for (int i = 0; i < righe.size(); ++i) {
        PerRiga(t.nome, m_numero, i, [&] {
            const Riga r(nomi, righe.at(i));
            QVariant chiave;
            if (!r.Testo("Part_Iva").isEmpty())
                chiave = m_main.SelectValue(
                    QStringLiteral("select first 1 cod_cli from fornitori where part_iva = ? "
                                   "order by cod_cli"),
                    {r.Testo("Part_Iva")});
            if (chiave.isNull())
                chiave = m_main.SelectValue(
                    QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli"),
                    {r.Testo("Id_Cli")});
            const QVariantList valori{r["Id_Cli"],
                                      r["Nominativo"],
                                      r["Aggiuntiva"],
                                      r["Indirizzo"],
                                      r["Cap"],
                                      r["Citta"],
                                      r["Prov"],
                                      r["Cod_Fisc"],
                                      r["Part_Iva"],
                                      r["Estremi"],
                                      r["Telefono"],
                                      r["Fax"],
                                      r["Cellulare"],
                                      r["Divisa"],
                                      r["Listino"],
                                      r["Dare"],
                                      r["Avere"],
                                      r["OrdineMinimo"],
                                      r["MantieniOrdine"],
                                      r["PostaElettronica"],
                                      r["Informazioni"],
                                      QDateTime(m_oggi, QTime(0, 0))};
            if (chiave.isNull()) {
                m_main.ExecSQL(
                    QStringLiteral("insert into fornitori (id_cli, nominativo, aggiuntiva, indirizzo, cap, "
                                   "citta, prov, cod_fisc, part_iva, estremi, telefono, fax, cellulare, "
                                   "divisa, listino, dare, avere, ordineminimo, mantieniordine, "
                                   "postaelettronica, informazioni, data_var, data_ins) values (?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QVariantList(valori) << QDateTime(m_oggi, QTime(0, 0)));
            } else {
                m_main.ExecSQL(
                    QStringLiteral("update fornitori set id_cli = ?, nominativo = ?, aggiuntiva = ?, "
                                   "indirizzo = ?, cap = ?, citta = ?, prov = ?, cod_fisc = ?, part_iva = "
                                   "?, estremi = ?, telefono = ?, fax = ?, cellulare = ?, divisa = ?, "
                                   "listino = ?, dare = ?, avere = ?, ordineminimo = ?, mantieniordine = "
                                   "?, postaelettronica = ?, informazioni = ?, data_var = ? where "
                                   "cod_cli = ?"),
                    QVariantList(valori) << chiave);
            }
        });
    }
    transazione.Commit();
}

void Scarico::Clienti()
{
    const TracciatoTabella &t = Tracciato(QStringLiteral("TxCli"));
    const QStringList nomi = Nomi(t);
    const QList<QVariantList> righe = io::LeggiTabellaFile(FilePacchetto(m_cartella, t.nome, m_numero), nomi);
    db::Transaction transazione(m_main, db::Transaction::Pending::CommitFirst);
    for (int i = 0; i < righe.size(); ++i) {
        PerRiga(t.nome, m_numero, i, [&] {
            const Riga r(nomi, righe.at(i));
            const QVariant chiave = m_main.SelectValue(
                QStringLiteral("select first 1 cod_cli from clienti where id_cli = ? order by cod_cli"),
                {r.Testo("Id_Cli")});
            const QVariant vettore = m_main.SelectValue(
                QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli"),
                {r.Testo("Vettore")});
            const QVariant iva = m_main.SelectValue(
                QStringLiteral("select first 1 cod_iva from iva where id_iva = ? order by cod_iva"),
                {r.Testo("Cod_Iva")});
            const QVariant validita = r["Validita"];
            const QVariantList valori{r["Nominativo"],
                                      r["Aggiuntiva"],
                                      r["Indirizzo"],
                                      r["Cap"],
                                      r["Citta"],
                                      r["Prov"],
                                      r["Cod_Fisc"],
                                      r["Part_Iva"],
                                      r["Estremi"],
                                      r["Telefono"],
                                      r["Fax"],
                                      r["Cellulare"],
                                      r["Divisa"],
                                      r["Listino"],
                                      r["Dare"],
                                      r["Avere"],
                                      r["Interno"],
                                      r["MantieniOrdine"],
                                      r["PortoFranco"],
                                      r["Intento"],
                                      r["AggiornaPrezzi"],
                                      r["VendiUltimo"],
                                      r["StampaPrezzi"],
                                      r["Banca"],
                                      vettore.isNull() ? QVariant(0) : vettore,
                                      iva.isNull() ? QVariant(0) : iva,
                                      r["Informazioni"],
                                      QDateTime(m_oggi, QTime(0, 0))};
            // Validita is kept when the packet carries none.
            const QString colonne = QStringLiteral(
                "nominativo, aggiuntiva, indirizzo, cap, citta, prov, cod_fisc, part_iva, estremi, "
                "telefono, fax, cellulare, divisa, listino, dare, avere, interno, mantieniordine, "
                "portofranco, intento, aggiornaprezzi, vendiultimo, stampaprezzi, banca, vettore, "
                "cod_iva, informazioni, data_var");
            const bool conValidita = !validita.isNull() && !validita.toString().trimmed().isEmpty();
            QVariantList parametri = valori;
            if (conValidita) parametri << QDate::fromString(validita.toString(), Qt::ISODate);
            if (chiave.isNull()) {
                QStringList segni;
                for (int k = 0; k < parametri.size() + 2; ++k)
                    segni << QStringLiteral("?");
                m_main.ExecSQL(QStringLiteral("insert into clienti (%1%2, data_ins, id_cli) values (%3)")
                                   .arg(colonne, conValidita ? QStringLiteral(", validita") : QString(),
                                        segni.join(QStringLiteral(", "))),
                               parametri << QDateTime(m_oggi, QTime(0, 0)) << r.Testo("Id_Cli"));
            } else {
                QString sets = colonne;
                sets.replace(QStringLiteral(", "), QStringLiteral(" = ?, "));
                sets += QStringLiteral(" = ?");
                if (conValidita) sets += QStringLiteral(", validita = ?");
                m_main.ExecSQL(QStringLiteral("update clienti set %1 where cod_cli = ?").arg(sets),
                               parametri << chiave);
            }
        });
    }
    transazione.Commit();
}

void Scarico::Chiusure()
{
    const TracciatoTabella &t = Tracciato(QStringLiteral("TxChi"));
    const QStringList nomi = Nomi(t);
    const QList<QVariantList> righe = io::LeggiTabellaFile(FilePacchetto(m_cartella, t.nome, m_numero), nomi);
    for (int i = 0; i < righe.size(); ++i) {
        PerRiga(t.nome, m_numero, i, [&] {
            const Riga r(nomi, righe.at(i));
            const QDate data = QDate::fromString(r.Testo("Data"), Qt::ISODate);
            if (!data.isValid()) throw std::runtime_error("campo Data: data non valida");
            const QDate dataTx = QDate::fromString(r.Testo("DataTx"), Qt::ISODate);
            const QVariant giorno = QDateTime(data, QTime(0, 0));
            db::Transaction transazione(m_main, db::Transaction::Pending::CommitFirst);
            const QVariantList valori{r["Prec_Contanti"],
                                      r["Prec_Assegni"],
                                      r["Resta_Contanti"],
                                      r["Resta_Assegni"],
                                      r["Prelevamento"],
                                      dataTx.isValid() ? QVariant(dataTx) : QVariant(),
                                      giorno};
            const bool esiste =
                !m_main.SelectValue(QStringLiteral("select data from chiusure where data = ?"), {giorno})
                     .isNull();
            m_main.ExecSQL(
                esiste ? QStringLiteral("update chiusure set prec_contanti = ?, prec_assegni = ?, "
                                        "resta_contanti = ?, resta_assegni = ?, prelevamento = ?, datatx = "
                                        "? where data = ?")
                       : QStringLiteral("insert into chiusure (prec_contanti, prec_assegni, resta_contanti, "
                                        "resta_assegni, prelevamento, datatx, data) values (?, ?, ?, ?, ?, "
                                        "?, ?)"),
                valori);
            transazione.Commit();
        });
    }
}

void Scarico::RimuoviRegistrazione(const QString &idTx)
{
    if (idTx.trimmed().isEmpty()) return;
    QList<QVariant> protocolli;
    {
        QSqlQuery q =
            m_main.Run(QStringLiteral("select protocollo from registro where idtx = ?"), {idTx.trimmed()});
        while (q.next())
            protocolli << q.value(0);
    }
    for (const QVariant &protocollo : protocolli) {
        m_main.ExecSQL(QStringLiteral("execute procedure eliminaprotocollo(?)"), {protocollo});
        m_main.ExecSQL(QStringLiteral("delete from registro where protocollo = ?"), {protocollo});
    }
    if (!protocolli.isEmpty())
        m_main.ExecSQL(QStringLiteral("delete from cestino where idtx = ?"), {idTx.trimmed()});
}

void Scarico::Cancellazioni()
{
    const TracciatoTabella &t = Tracciato(QStringLiteral("TxDel"));
    const QStringList nomi = Nomi(t);
    const QList<QVariantList> righe = io::LeggiTabellaFile(FilePacchetto(m_cartella, t.nome, m_numero), nomi);
    for (int i = 0; i < righe.size(); ++i) {
        PerRiga(t.nome, m_numero, i, [&] {
            const Riga r(nomi, righe.at(i));
            db::Transaction transazione(m_main, db::Transaction::Pending::CommitFirst);
            RimuoviRegistrazione(r.Testo("IdTx"));
            transazione.Commit();
        });
    }
}

} // namespace exchange
