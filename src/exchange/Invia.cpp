/*
 * Collects what changed in the database into one packet of numbered table files for another
 * installation and marks the source rows as sent. Invia drives it: inside one transaction a
 * Raccolta reads articles, suppliers and, on request, customers and movements, and turns each
 * record into a row of the layouts that TracciatoTx describes. Internal keys are replaced by text
 * codes on the way, since the packet's tables refer to each other by those. The files are written
 * to a temporary folder, the transaction is committed, and only then do they replace the ones in
 * the destination. The articles must come before the suppliers, because reading them decides which
 * suppliers go.
 */
#include "exchange/Invia.h"

#include "exchange/Marca.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/io/Sostituisci.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace exchange {

namespace {

// What a refused packet was not made: the marks name the item.
const QString kIlPacchetto = QStringLiteral("il pacchetto");

// Being noreturn, it lets a function such as Tracciato end in a call to it without a return value.
// The exception leaves through Invia, so a failure while collecting never reaches the commit.
[[noreturn]] void Errore(const QString &testo)
{
    throw std::runtime_error(testo.toStdString());
}

// "Nome:T Altro:I ...": the kinds are I(ntero), S (a whole number of a SMALLINT column),
// N(umero), D(ata), T(esto), M(emo).
TracciatoTabella Tabella(const char *nome, const char *campi)
{
    // The text is split at blanks and then at the colon, so a field name can hold neither. The
    // order written here becomes the order of the values in each row.
    TracciatoTabella t{QLatin1String(nome), {}, {}};
    for (const QString &campo : QString::fromLatin1(campi).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString n = campo.section(QLatin1Char(':'), 0, 0);
        // Each entry needs a letter after its colon, because at(0) is read without a length check.
        // A letter not tested below leaves the field as Testo.
        const QChar k = campo.section(QLatin1Char(':'), 1, 1).at(0);
        io::TipoCampo tipo = io::TipoCampo::Testo;
        // S sets two things: "Formato:S" puts Formato in piccoli and also gives it the type
        // Intero, so the narrower column is known only through piccoli.
        if (k == QLatin1Char('S')) t.piccoli << n;
        if (k == QLatin1Char('I') || k == QLatin1Char('S'))
            tipo = io::TipoCampo::Intero;
        else if (k == QLatin1Char('N'))
            tipo = io::TipoCampo::Numero;
        else if (k == QLatin1Char('D'))
            tipo = io::TipoCampo::Data;
        else if (k == QLatin1Char('M'))
            tipo = io::TipoCampo::Memo;
        t.campi.append({n, tipo});
    }
    return t;
}

// The order of the tables counts. Invia writes the first TabelleSempre of them in every packet and
// the others only with the movements, so a new table put among the first five shifts that border.
// A field with no value supplied by Raccolta must be a column of the source query, or Aggiungi
// throws.
QList<TracciatoTabella> Costruisci()
{
    return {
        Tabella("TxArt", "Cod_Art:I Id_Art:T Descriz:T Cod_Mis:T Cod_Imb:T Formato:S Cod_Rep:T Reparto:T "
                         "Confezione:N Posizione:T ScortaMin:N Distinta:T Elabora:T Descriz2:T Dettagli:T "
                         "SubImballo:N Blindato:T Foto:T Internet:T Estesa:T Id_Web:T Iva:I Rep:S DataMan:D "
                         "Note:M Marca:T Spese:N"),
        Tabella("TxAcq",
                "Cod_Art:I Id_Cli:T Id_For:T Part_Iva:T TipoCodice:T Cod_Alt:I PrezzoIC:N PrezzoIE:N "
                "Divisa:T LottoMin:N DataVal:D Sconto1:N Sconto2:N ScontoSoldiIC:N ScontoSoldiIE:N "
                "QntOmaggio:N Periferica:T Manutenzione:T FlagPresente:T Spese:N Etichetta:T "
                "Eliminato:T UnitaPresa:N RicMin:N Peso:T"),
        Tabella("TxVen", "Cod_Art:I Cod_Alt:I Listino:S PrezzoIC:N PrezzoIE:N Divisa:T Sconto1:N Sconto2:N "
                         "Tabella:S Note:T NxM:N ValoreIC:N ValoreIE:N QntOmaggio:N Premio:N Id_For:T "
                         "Inizio_Off:D Fine_Off:D Promozione:T"),
        Tabella("TxFor",
                "Id_Cli:T Nominativo:T Aggiuntiva:T Indirizzo:T Cap:T Citta:T Prov:T Cod_Fisc:T "
                "Part_Iva:T Estremi:T Telefono:T Fax:T Cellulare:T Divisa:T Listino:S Dare:N Avere:N "
                "OrdineMinimo:N MantieniOrdine:T PostaElettronica:T Informazioni:M"),
        Tabella("TxCli",
                "Id_Cli:T Nominativo:T Aggiuntiva:T Indirizzo:T Cap:T Citta:T Prov:T Cod_Fisc:T "
                "Part_Iva:T Estremi:T Telefono:T Fax:T Cellulare:T Divisa:T Listino:S Dare:N Avere:N "
                "Interno:T MantieniOrdine:T PortoFranco:T Intento:T AggiornaPrezzi:T VendiUltimo:T "
                "StampaPrezzi:T Banca:T Validita:D Vettore:T Cod_Iva:T Informazioni:M"),
        Tabella("TxReg", "Generale:I Protocollo:I DataReg:D DataRif:D Divisa:T TipoReg:T IdTx:T"),
        Tabella("TxPri",
                "Serieprima:I Protocollo:I Descrizione:T Importo:N Segno:T Id_Mas:T Des_Mas:T Tipo:T "
                "Fonte:T Id_Sub:T Sottoconto:T"),
        Tabella("TxSca", "Protocollo:I Serieprima:I Seriescad:I Scadenza:D Rata:N"),
        Tabella("TxPro",
                "Protocollo:I Serieprima:I Base_Provv:N Perc_Provv:N Provvig:N Extra:N Id_Sub:T Agente:T"),
        Tabella("TxMag",
                "Serieprima:I Colli:I Confezione:N ColliOmaggio:I ConfezioneOmaggio:N UnitarioIE:N "
                "UnitarioIC:N Sc1:N Sc2:N Sc3:N Sc4:N ValoreOmaggioIE:N ValoreOmaggioIC:N Provv:N "
                "Extra:N Id_Mag:T Magazzino:S Corrispondente:S Calcola:T Divisa:T Note:T RigoLibero:T "
                "Evaso:N Disponibile:T Cauzione:N FlagCauzione:T Incassi:N Id_Rep:T Id_Iva:T Id_For:T "
                "Id_Pro:T TipoCodice:T"),
        Tabella(
            "TxFat",
            "Protocollo:I Serieprima:I NumDoc:I DataDoc:D TipoDoc:T Prestazione:T Imponibile:N BaseProvv:N "
            "Imposta:N Esenti:N Contrassegno:N Vettore:T DataRit:D DataCons:D Colli:S NumReg:I IvaSospesa:T "
            "MastroIvaDestinazione:T SottocontoIvaDestinazione:T Documento:T Serie:T Soggetto:T Pagamento:I "
            "Id_Age:T Prov1:N Prov2:N ProvExtra:N Id_Cli:T CausaleTrasporto:T TrasportoMezzo:T Note:T "
            "DestinazioneMerce:T DestinazioneIndirizzo:T DestinazioneCap:T DestinazioneCitta:T "
            "DestinazioneProv:T Spesa1:N Spesa2:N Spesa3:N Sc1:N Sc2:N IvaSpesa1:T IvaSpesa2:T IvaSpesa3:T "
            "Acconto:N ImportoAssicurato:N Inoltrato:T LetteraVettura:T Assicurato:T DestinazioneDiversa:T "
            "PortoFranco:T Differita:T PagamentoContrassegno:T OraTrasporto:T BloccaColli:T Bordero:T "
            "PuntoVendita:T Peso:N Arrotondamento:N Bonifico:N Totale:N NumeroCMR:I BloccaPeso:T Internet:T "
            "Scheda:T IvaCompresa:T Depositario:T Contanti:N Assegni:N Bancomat:N CarteCredito:N "
            "Finanziamenti:N OraVendita:S UtilizzoCrediti:N UtilizzoBuoni:N Operatore:T"),
        Tabella("TxDel", "IdTx:T"),
        Tabella("TxChi",
                "Data:D Prec_Contanti:N Prec_Assegni:N Resta_Contanti:N Resta_Assegni:N Prelevamento:N "
                "DataTx:D"),
    };
}

// Covers TxArt, TxAcq, TxVen, TxFor and TxCli. Without movements TxCli is still written, but with
// no rows, because customers are collected only on the movements path.
constexpr int TabelleSempre = 5;

// Midnight at the start of the day, so a condition such as "datareg >= ?" takes in the whole of
// the first day, whatever time the rows carry.
QDateTime Inizio(const QDate &data)
{
    return QDateTime(data, QTime(0, 0));
}

// All the rows are in memory before it returns. The callers can therefore update or delete in the
// same table while they loop, with no query still open on it, but they go on seeing the values
// from before their own changes.
QList<QSqlRecord> Righe(db::Database &main, const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = main.Run(sql, params);
    QList<QSqlRecord> righe;
    while (db::Avanti(q))
        righe << q.record();
    return righe;
}

// Blanks count as empty, so a text column padded with spaces is treated like a null one. It also
// serves for the sent dates, where any date present gives a non-empty text.
bool Vuoto(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A customer's code in a packet: its own, or for one without a code (a web-shop buyer) the
// reference to this company's key that the receiver finds it again by (RiferimentoCliente).
QString Riferimento(const QString &codice, const QVariant &chiave)
{
    // With an empty code and key 57 the result is "#57". A null, zero or negative key names no
    // customer, so the empty code is returned as it is.
    if (!codice.isEmpty() || chiave.isNull() || chiave.toLongLong() <= 0) return codice;
    return RiferimentoCliente(chiave.toLongLong());
}

// Expects a full row of clienti, with both ID_CLI and COD_CLI. Cliente and Riga both take the code
// from here, so the customer row and the entries that point to it carry the same value.
QString CodiceInviato(const QSqlRecord &cliente)
{
    return Riferimento(cliente.value(QStringLiteral("ID_CLI")).toString().trimmed(),
                       cliente.value(QStringLiteral("COD_CLI")));
}

// Builds one table's rows: the fields the caller names come from it, the others are the
// source row's column of the same name, which must exist.
class Righe_ {
public:
    explicit Righe_(const TracciatoTabella &t) : m_t(t) {}
    void Aggiungi(const QSqlRecord &sorgente, const QHash<QString, QVariant> &propri = {})
    {
        // The loop follows the layout, so a row has exactly one value per field, in file order.
        // Keys in propri must match the layout's spelling exactly, and one that matches no field
        // is ignored; the source columns are found without regard to case, so Descriz finds
        // DESCRIZ.
        QVariantList riga;
        for (const io::CampoTabella &c : m_t.campi) {
            const auto p = propri.constFind(c.nome);
            if (p != propri.constEnd()) {
                // A code or name of our own that was not found travels as empty text.
                const bool testoNullo =
                    p.value().typeId() == QMetaType::QString && p.value().toString().isNull();
                // Only a null of type QString is changed. A plain QVariant(), as used for the
                // dates of a price without an offer period, stays null in the row.
                riga << (testoNullo ? QVariant(QStringLiteral("")) : p.value());
                continue;
            }
            const int i = sorgente.indexOf(c.nome);
            // A column that is missing stops the whole send instead of leaving a gap, which would
            // shift the later values under the wrong fields.
            if (i < 0) Errore(QStringLiteral("Campo %1 mancante per la tabella %2.").arg(c.nome, m_t.nome));
            riga << sorgente.value(i);
        }
        m_righe << riga;
    }
    const QList<QVariantList> &Tutte() const { return m_righe; }
    int Indice(const QString &campo) const
    {
        for (int i = 0; i < m_t.campi.size(); ++i)
            if (m_t.campi.at(i).nome == campo) return i;
        return -1;
    }

private:
    // Held by reference, so the layout must outlive this object. The ones used here belong to the
    // static list of TracciatoTx, which lasts as long as the program.
    const TracciatoTabella &m_t;
    QList<QVariantList> m_righe;
};

// Look-ups by key with the answers kept: one send asks for the same codes again and again.
class Codici {
public:
    explicit Codici(db::Database &main) : m_main(main) {}
    QVariant Valore(const QString &sql, const QVariant &chiave)
    {
        // A null key gives a null answer without a query. Look-ups can thus be chained: a
        // department that is not found gives a null VAT code, and that in turn a null rate.
        if (chiave.isNull()) return QVariant();
        // The cache is shared by all the queries, so the statement is part of the key: code 5 of
        // misure and code 5 of imballi are separate entries. The control character marks where the
        // statement ends and the value starts.
        const QString k = sql + QLatin1Char('\x1f') + chiave.toString();
        const auto trovato = m_cache.constFind(k);
        if (trovato != m_cache.constEnd()) return trovato.value();
        const QVariant v = m_main.SelectValue(sql, {chiave});
        // A code that was not found is stored too, as a null, so it is not asked for again.
        // Entries are never refreshed, so a Codici should live no longer than one send.
        m_cache.insert(k, v);
        return v;
    }
    // The code as text; empty when not found.
    QString Testo(const QString &sql, const QVariant &chiave)
    {
        return Valore(sql, chiave).toString().trimmed();
    }

private:
    db::Database &m_main;
    QHash<QString, QVariant> m_cache;
};

// Gathers the packet in memory, one Righe_ per table, and marks the source rows as it goes; it
// writes no file itself. It neither opens nor commits a transaction, so the caller must hold one
// around all of its methods. Suppliers and customers can be reached by several paths, and the sets
// of written codes keep each to one row.
class Raccolta {
public:
    Raccolta(db::Database &main, const OpzioniInvio &o) : m_main(main), m_o(o), m_codici(main)
    {
        // Each layout gets its buffer now, even if it stays empty, because T and RigheDi look
        // names up with at(), which throws for a name that is not in TracciatoTx.
        for (const TracciatoTabella &t : TracciatoTx())
            m_tabelle.emplace(t.nome, Righe_(t));
    }

    // The callbacks for text and progress are optional; an empty one is skipped, so a send can run
    // without a window.
    void Stato(const QString &s) const
    {
        if (m_o.stato) m_o.stato(s);
    }
    void Avanza(int fatto, int di) const
    {
        if (m_o.avanzamento) m_o.avanzamento(fatto, di);
    }
    Righe_ &T(const char *nome) { return m_tabelle.at(QLatin1String(nome)); }

    void Articoli()
    {
        Stato(QStringLiteral("Rilevazione articoli in corso......"));
        // The date goes to aggiornamenti, which is read like a table and names the articles to
        // consider. Only the keys are taken here; Articolo reads the full row and decides whether
        // it goes.
        const QList<QSqlRecord> chiavi = Righe(
            m_main,
            QStringLiteral("select a.cod_art from articoli a, aggiornamenti(?) g where a.cod_art = g.art"),
            {Inizio(m_o.dallaData)});
        Stato(QStringLiteral("Preparazione file in corso......"));
        int fatto = 0;
        for (const QSqlRecord &k : chiavi) {
            Articolo(k.value(0));
            Avanza(++fatto, chiavi.size());
        }
    }

    void Articolo(const QVariant &codArt)
    {
        const QList<QSqlRecord> a =
            Righe(m_main, QStringLiteral("select * from articoli where cod_art = ?"), {codArt});
        if (a.isEmpty()) return;
        const QSqlRecord &r = a.first();
        // An article that already has a sent date is left out with its codes and prices, unless
        // the caller asked to send again.
        if (!Vuoto(r.value(QStringLiteral("ULT_TX"))) && !m_o.riproponi) return;
        // The mark belongs to the caller's transaction, so it lasts only if the files are written
        // and the commit succeeds. The record r was read before it and still holds the old ULT_TX.
        MarcaInviato(m_main, QStringLiteral("update articoli set ult_tx = ? where cod_art = ?"),
                     {Inizio(m_o.oggi), codArt},
                     QStringLiteral("L'articolo %1 %2")
                         .arg(r.value(QStringLiteral("ID_ART")).toString().trimmed(),
                              r.value(QStringLiteral("DESCRIZ")).toString().trimmed()),
                     kIlPacchetto);
        // The article knows only its department, so the rate takes two steps: department to VAT
        // code, then VAT code to rate and to the reparto number. If either step finds nothing, Iva
        // and Rep travel as 0.
        const QVariant codIva =
            m_codici.Valore(QStringLiteral("select cod_iva from reparti where cod_rep = ?"),
                            r.value(QStringLiteral("COD_REP")));
        const QVariant aliquota =
            m_codici.Valore(QStringLiteral("select ali_iva from iva where cod_iva = ?"), codIva);
        const QVariant reparto =
            m_codici.Valore(QStringLiteral("select reparto from iva where cod_iva = ?"), codIva);
        // Cod_Mis, Cod_Imb and Cod_Rep are numeric keys in articoli but text in the layout: the
        // packet carries the matching id_ code, as the keys have a meaning only in this database.
        T("TxArt").Aggiungi(r,
                            {{QStringLiteral("Cod_Mis"),
                              m_codici.Testo(QStringLiteral("select id_mis from misure where cod_mis = ?"),
                                             r.value(QStringLiteral("COD_MIS")))},
                             {QStringLiteral("Cod_Imb"),
                              m_codici.Testo(QStringLiteral("select id_imb from imballi where cod_imb = ?"),
                                             r.value(QStringLiteral("COD_IMB")))},
                             {QStringLiteral("Cod_Rep"),
                              m_codici.Testo(QStringLiteral("select id_rep from reparti where cod_rep = ?"),
                                             r.value(QStringLiteral("COD_REP")))},
                             {QStringLiteral("Reparto"),
                              m_codici.Testo(QStringLiteral("select des_rep from reparti where cod_rep = ?"),
                                             r.value(QStringLiteral("COD_REP")))},
                             {QStringLiteral("Iva"), aliquota.isNull() ? 0 : aliquota.toInt()},
                             {QStringLiteral("Rep"), reparto.isNull() ? 0 : reparto.toInt()}});
        // Without eanPlu the codes of type EAN and PLU stay out of TxAcq. A supplier met only on
        // such rows is then not collected either, since the loop below is what fills m_fornitori.
        const QString codici =
            m_o.eanPlu ? QStringLiteral("select * from listfor where cod_art = ? order by cod_alt")
                       : QStringLiteral("select * from listfor where cod_art = ? and tipocodice <> "
                                        "'EAN' and tipocodice <> 'PLU' order by cod_alt");
        for (const QSqlRecord &c : Righe(m_main, codici, {codArt})) {
            const QVariant forn = c.value(QStringLiteral("COD_FOR"));
            const QString idCli =
                m_codici.Testo(QStringLiteral("select id_cli from fornitori where cod_cli = ?"), forn);
            // Only suppliers that have a code can be listed, because Fornitore finds them by it.
            // The code row itself still goes, with an empty Id_Cli.
            if (!idCli.isEmpty()) m_fornitori.insert(idCli);
            T("TxAcq").Aggiungi(
                c,
                {{QStringLiteral("Id_Cli"), idCli},
                 {QStringLiteral("Part_Iva"),
                  m_codici.Testo(QStringLiteral("select part_iva from fornitori where cod_cli = ?"), forn)}});
        }
        for (const QSqlRecord &p : Righe(
                 m_main, QStringLiteral("select * from listcli where cod_art = ? order by listino, cod_alt"),
                 {codArt})) {
            const QList<QSqlRecord> periodo = Righe(
                m_main, QStringLiteral("select inizio, fine, promozione from calendari where cod_per = ?"),
                {p.value(QStringLiteral("COD_PER"))});
            // These three fields are not taken from the price row, so they need a value even when
            // the price has no period. The dates then go as null and Promozione as empty text.
            QHash<QString, QVariant> propri{{QStringLiteral("Inizio_Off"), QVariant()},
                                            {QStringLiteral("Fine_Off"), QVariant()},
                                            {QStringLiteral("Promozione"), QString()}};
            if (!periodo.isEmpty()) {
                propri[QStringLiteral("Inizio_Off")] = periodo.first().value(0);
                propri[QStringLiteral("Fine_Off")] = periodo.first().value(1);
                propri[QStringLiteral("Promozione")] = periodo.first().value(2);
            }
            T("TxVen").Aggiungi(p, propri);
        }
    }

    void Fornitori()
    {
        Stato(QStringLiteral("Acquisizione anagrafica fornitori......"));
        // A QSet has no fixed order; sorting the codes gives the rows of TxFor the same order from
        // one run to the next.
        QStringList codici(m_fornitori.cbegin(), m_fornitori.cend());
        codici.sort();
        for (const QString &id : codici)
            Fornitore(id);
    }

    void Fornitore(const QString &idCli)
    {
        // Called both for the suppliers of the articles and, through Riga, for those of the
        // entries. The code is noted only once the row is found, so an unknown one adds nothing.
        if (m_fornitoriScritti.contains(idCli)) return;
        const QList<QSqlRecord> f =
            Righe(m_main, QStringLiteral("select * from fornitori where id_cli = ?"), {idCli});
        if (f.isEmpty()) return;
        m_fornitoriScritti.insert(idCli);
        T("TxFor").Aggiungi(f.first());
    }

    void Cliente(const QSqlRecord &c)
    {
        // The duplicate check uses the code as sent, not the stored one. Two customers without a
        // code become, say, "#57" and "#58" and both go, where the stored empty code would have
        // merged them.
        const QString id = CodiceInviato(c);
        if (m_clientiScritti.contains(id)) return;
        m_clientiScritti.insert(id);
        // VETTORE is a key of fornitori, not of clienti, so the carrier's code is looked up there.
        T("TxCli").Aggiungi(c,
                            {{QStringLiteral("Id_Cli"), id},
                             {QStringLiteral("Vettore"),
                              m_codici.Testo(QStringLiteral("select id_cli from fornitori where cod_cli = ?"),
                                             c.value(QStringLiteral("VETTORE")))},
                             {QStringLiteral("Cod_Iva"),
                              m_codici.Testo(QStringLiteral("select id_iva from iva where cod_iva = ?"),
                                             c.value(QStringLiteral("COD_IVA")))}});
    }

    void Clienti()
    {
        Stato(QStringLiteral("Acquisizione anagrafica clienti......"));
        for (const QSqlRecord &c :
             Righe(m_main, QStringLiteral("select * from clienti where data_var >= ? order by cod_cli"),
                   {Inizio(m_o.dallaData)})) {
            // A customer with neither tax code nor VAT number is not sent merely because it
            // changed. It can still travel when an entry refers to it, as Riga calls Cliente
            // without this test.
            if (Vuoto(c.value(QStringLiteral("COD_FISC"))) && Vuoto(c.value(QStringLiteral("PART_IVA"))))
                continue;
            Cliente(c);
        }
    }

    void Movimenti()
    {
        QDate limite = m_o.dallaData;
        Stato(QStringLiteral("Acquisizione movimenti primanota......"));
        const QVariant primo =
            m_main.SelectValue(QStringLiteral("select min(datareg) from registro where datatx is null"));
        // The question is put to the user only if an unsent registration is older than the chosen
        // date. With a start of 10 March and an unsent one of 3 March, a yes moves the limit to 3
        // March, for the registrations and for the closed days below.
        if (!primo.isNull() && primo.toDate() < limite && m_o.includiAntecedenti && m_o.includiAntecedenti())
            limite = primo.toDate();

        QList<QSqlRecord> registrazioni;
        for (const QSqlRecord &r :
             Righe(m_main,
                   QStringLiteral("select * from registro where datareg >= ? order by datareg, protocollo"),
                   {Inizio(limite)})) {
            // Moving the limit back does not resend what lies in between: rows with a sent date
            // are still skipped unless riproponi is set.
            if (!Vuoto(r.value(QStringLiteral("DATATX"))) && !m_o.riproponi) continue;
            QString idTx = r.value(QStringLiteral("IDTX")).toString().trimmed();
            // An identifier already stored is kept, so a movement sent again carries the same one.
            // A new one joins the prefix and the general number: "00" and 123 give "00-123".
            if (idTx.isEmpty())
                idTx = m_o.prefissoIdTx + QLatin1Char('-') + r.value(QStringLiteral("GENERALE")).toString();
            MarcaInviato(
                m_main, QStringLiteral("update registro set idtx = ?, datatx = ? where protocollo = ?"),
                {idTx, Inizio(m_o.oggi), r.value(QStringLiteral("PROTOCOLLO"))},
                QStringLiteral("Il movimento n.%1 del %2")
                    .arg(r.value(QStringLiteral("GENERALE")).toString(),
                         r.value(QStringLiteral("DATAREG")).toDate().toString(QStringLiteral("dd/MM/yyyy"))),
                kIlPacchetto);
            // The record was read before the update and may still have an empty IDTX, so the new
            // value is passed explicitly.
            T("TxReg").Aggiungi(r, {{QStringLiteral("IdTx"), idTx}});
            registrazioni << r;
        }

        // Only the rows written here leave CESTINO: a later deletion waits for the next packet.
        for (const QSqlRecord &d :
             Righe(m_main,
                   QStringLiteral("select id, idtx from cestino where datareg >= ? order by datareg, id"),
                   {Inizio(m_o.dallaData)})) {
            // TxDel has the single field IdTx; the id column is read only to delete exactly this
            // row. The deletion is part of the same transaction as the sent marks.
            T("TxDel").Aggiungi(d);
            m_main.ExecSQL(QStringLiteral("delete from cestino where id = ?"), {d.value(0)});
        }

        // The details are read in a second pass, when the number of registrations to send is known
        // and the progress can have a true total.
        int fatto = 0;
        for (const QSqlRecord &r : registrazioni) {
            Registrazione(r.value(QStringLiteral("PROTOCOLLO")));
            Avanza(++fatto, registrazioni.size());
        }

        for (const QSqlRecord &c :
             Righe(m_main, QStringLiteral("select * from chiusure where data >= ? order by data"),
                   {Inizio(limite)})) {
            // The closed days follow the same rule as the registrations, but have no identifier:
            // their date is the key of the update.
            if (!Vuoto(c.value(QStringLiteral("DATATX"))) && !m_o.riproponi) continue;
            MarcaInviato(
                m_main, QStringLiteral("update chiusure set datatx = ? where data = ?"),
                {Inizio(m_o.oggi), c.value(QStringLiteral("DATA"))},
                QStringLiteral("Il giorno chiuso il %1")
                    .arg(c.value(QStringLiteral("DATA")).toDate().toString(QStringLiteral("dd/MM/yyyy"))),
                kIlPacchetto);
            T("TxChi").Aggiungi(c, {{QStringLiteral("DataTx"), m_o.oggi}});
        }
    }

    // Adds everything that hangs from one registration. The stock and invoice rows are reached
    // through primanota, whose serieprima links them to the protocol. The registration's own row
    // is already in TxReg by now.
    void Registrazione(const QVariant &protocollo)
    {
        for (const QSqlRecord &p :
             Righe(m_main, QStringLiteral("select * from primanota where protocollo = ? order by serieprima"),
                   {protocollo}))
            Riga(p);
        for (const QSqlRecord &s : Righe(
                 m_main,
                 QStringLiteral("select * from scadenze where protocollo = ? order by serieprima, scadenza"),
                 {protocollo}))
            T("TxSca").Aggiungi(s);
        for (const QSqlRecord &p : Righe(
                 m_main, QStringLiteral("select * from provvigioni where protocollo = ? order by serieprima"),
                 {protocollo})) {
            // COD_SUB is a key of agenti here; the commission travels with the agent's code and
            // name.
            const QVariant sub = p.value(QStringLiteral("COD_SUB"));
            T("TxPro").Aggiungi(
                p,
                {{QStringLiteral("Id_Sub"),
                  m_codici.Testo(QStringLiteral("select id_cli from agenti where cod_cli = ?"), sub)},
                 {QStringLiteral("Agente"),
                  m_codici.Testo(QStringLiteral("select nominativo from agenti where cod_cli = ?"), sub)}});
        }
        for (const QSqlRecord &m :
             Righe(m_main,
                   QStringLiteral("select m.* from magazzino m join primanota p on p.serieprima = "
                                  "m.serieprima where p.protocollo = ? order by m.serieprima, m.seriemag"),
                   {protocollo}))
            Magazzino(m);
        // The protocol of the joined primanota row gets its own alias, so it cannot be confused
        // with a column of the same name in f.*. Fattura reads it under that alias.
        for (const QSqlRecord &f :
             Righe(m_main,
                   QStringLiteral(
                       "select f.*, p.protocollo as protocollo_riga from fatture f join primanota p on "
                       "p.serieprima = f.serieprima where p.protocollo = ? order by f.serieprima"),
                   {protocollo}))
            Fattura(f);
    }

    // An entry's COD_SUB has no meaning alone: the fonte of its ledger account tells which table
    // it is a key of. So the account is read first, then the sub-account, customer, supplier or
    // agent. With any other fonte, Id_Sub and Sottoconto stay empty.
    void Riga(const QSqlRecord &p)
    {
        const QList<QSqlRecord> mastro =
            Righe(m_main, QStringLiteral("select id_mas, des_mas, tipo, fonte from mastri where cod_mas = ?"),
                  {p.value(QStringLiteral("COD_MAS"))});
        // All six fields start as empty text, because they come from other tables. Leaving one out
        // when its look-up fails would send Aggiungi to look for it in the primanota row.
        QHash<QString, QVariant> propri{
            {QStringLiteral("Id_Mas"), QString()}, {QStringLiteral("Des_Mas"), QString()},
            {QStringLiteral("Tipo"), QString()},   {QStringLiteral("Fonte"), QString()},
            {QStringLiteral("Id_Sub"), QString()}, {QStringLiteral("Sottoconto"), QString()}};
        if (!mastro.isEmpty()) {
            const QSqlRecord &m = mastro.first();
            propri[QStringLiteral("Id_Mas")] = m.value(0).toString().trimmed();
            propri[QStringLiteral("Des_Mas")] = m.value(1).toString().trimmed();
            propri[QStringLiteral("Tipo")] = m.value(2).toString().trimmed();
            const QString fonte = m.value(3).toString().trimmed();
            propri[QStringLiteral("Fonte")] = fonte;
            const QVariant sub = p.value(QStringLiteral("COD_SUB"));
            QString tabella;
            if (fonte == QLatin1String("Sottoconti")) {
                const QList<QSqlRecord> s = Righe(
                    m_main, QStringLiteral("select id_sub, sottoconto from sottoconti where cod_sub = ?"),
                    {sub});
                if (!s.isEmpty()) {
                    propri[QStringLiteral("Id_Sub")] = s.first().value(0).toString().trimmed();
                    propri[QStringLiteral("Sottoconto")] = s.first().value(1).toString().trimmed();
                }
            } else if (fonte == QLatin1String("Clienti") || fonte == QLatin1String("Fornitori") ||
                       fonte == QLatin1String("Agenti")) {
                // The table name comes from this fixed list, never from the data.
                const QString t = fonte == QLatin1String("Clienti")     ? QStringLiteral("clienti")
                                  : fonte == QLatin1String("Fornitori") ? QStringLiteral("fornitori")
                                                                        : QStringLiteral("agenti");
                // The whole row is read, not just code and name, because Cliente copies a full
                // customer record from it.
                const QList<QSqlRecord> s =
                    Righe(m_main, QStringLiteral("select * from %1 where cod_cli = ?").arg(t), {sub});
                if (!s.isEmpty()) {
                    const QString id = s.first().value(QStringLiteral("ID_CLI")).toString().trimmed();
                    // For a customer this is the same value Cliente writes as Id_Cli, "#57"
                    // included, so the entry and its customer row match on the receiving side.
                    propri[QStringLiteral("Id_Sub")] =
                        fonte == QLatin1String("Clienti") ? CodiceInviato(s.first()) : id;
                    propri[QStringLiteral("Sottoconto")] =
                        s.first().value(QStringLiteral("NOMINATIVO")).toString().trimmed();
                    // The customer or supplier named by the entry goes into the packet with it,
                    // even if its own record has not changed. Agents have no table in the packet,
                    // so only their code and name travel.
                    if (fonte == QLatin1String("Clienti"))
                        Cliente(s.first());
                    else if (fonte == QLatin1String("Fornitori"))
                        Fornitore(id);
                }
            }
        }
        T("TxPri").Aggiungi(p, propri);
    }

    void Magazzino(const QSqlRecord &m)
    {
        // Id_For keeps the literal ">.<" when the line has no article or its code is not in
        // listfor. Once the code is found it becomes the supplier's code, which is empty if the
        // supplier is unknown.
        QHash<QString, QVariant> propri{
            {QStringLiteral("Id_Rep"),
             m_codici.Testo(QStringLiteral("select id_rep from reparti where cod_rep = ?"),
                            m.value(QStringLiteral("COD_REP")))},
            {QStringLiteral("Id_Iva"),
             m_codici.Testo(QStringLiteral("select id_iva from iva where cod_iva = ?"),
                            m.value(QStringLiteral("COD_IVA")))},
            {QStringLiteral("Id_For"), QStringLiteral(">.<")},
            {QStringLiteral("Id_Pro"), QString()},
            {QStringLiteral("TipoCodice"), QString()}};
        const QVariant articolo = m.value(QStringLiteral("CODICEARTICOLO"));
        // A null CODICEARTICOLO converts to 0, so lines without an article skip the query and keep
        // the defaults above.
        if (articolo.toInt() > 0) {
            // The article and the product code together pick the supplier code; if several rows
            // match, the first one is used.
            const QList<QSqlRecord> c = Righe(
                m_main,
                QStringLiteral(
                    "select id_for, cod_for, tipocodice from listfor where cod_art = ? and cod_alt = ?"),
                {articolo, m.value(QStringLiteral("CODICEPRODOTTO"))});
            if (!c.isEmpty()) {
                propri[QStringLiteral("Id_For")] = m_codici.Testo(
                    QStringLiteral("select id_cli from fornitori where cod_cli = ?"), c.first().value(1));
                propri[QStringLiteral("Id_Pro")] = c.first().value(0).toString().trimmed();
                propri[QStringLiteral("TipoCodice")] = c.first().value(2).toString().trimmed();
            }
        }
        T("TxMag").Aggiungi(m, propri);
    }

    void Fattura(const QSqlRecord &f)
    {
        // Reads the key from the named invoice column and returns the text code found with it,
        // through the shared cache. A null key or one not found gives empty text.
        const auto codice = [&](const char *sql, const char *colonna) {
            return m_codici.Testo(QLatin1String(sql), f.value(QLatin1String(colonna)));
        };
        // SOGGETTO decides what CODICE is a key of: clienti when it reads "Clienti", fornitori for
        // any other value.
        const bool clienti =
            f.value(QStringLiteral("SOGGETTO")).toString().trimmed() == QLatin1String("Clienti");
        // Pagamento travels as a fixed 0, whatever the invoice holds. For customers and the
        // Depositario a missing code is replaced by the "#" reference; a supplier without a code
        // stays empty.
        T("TxFat").Aggiungi(
            f,
            {{QStringLiteral("Protocollo"), f.value(QStringLiteral("PROTOCOLLO_RIGA"))},
             {QStringLiteral("Vettore"), codice("select id_cli from fornitori where cod_cli = ?", "VETTORE")},
             {QStringLiteral("MastroIvaDestinazione"),
              codice("select id_mas from mastri where cod_mas = ?", "MASTROIVADESTINAZIONE")},
             {QStringLiteral("SottocontoIvaDestinazione"),
              codice("select id_sub from sottoconti where cod_sub = ?", "SOTTOCONTOIVADESTINAZIONE")},
             {QStringLiteral("Pagamento"), 0},
             {QStringLiteral("Id_Age"), codice("select id_cli from agenti where cod_cli = ?", "AGENTE")},
             {QStringLiteral("Id_Cli"),
              clienti ? Riferimento(codice("select id_cli from clienti where cod_cli = ?", "CODICE"),
                                    f.value(QStringLiteral("CODICE")))
                      : codice("select id_cli from fornitori where cod_cli = ?", "CODICE")},
             {QStringLiteral("IvaSpesa1"), codice("select id_iva from iva where cod_iva = ?", "IVASPESA1")},
             {QStringLiteral("IvaSpesa2"), codice("select id_iva from iva where cod_iva = ?", "IVASPESA2")},
             {QStringLiteral("IvaSpesa3"), codice("select id_iva from iva where cod_iva = ?", "IVASPESA3")},
             {QStringLiteral("Depositario"),
              Riferimento(codice("select id_cli from clienti where cod_cli = ?", "DEPOSITARIO"),
                          f.value(QStringLiteral("DEPOSITARIO")))}});
    }

    // Returns a copy of the list, which Qt shares until one side changes it, so no rows are
    // duplicated here.
    QList<QVariantList> RigheDi(const QString &nome) const { return m_tabelle.at(nome).Tutte(); }

private:
    db::Database &m_main;
    // A reference, not a copy: the options passed to the constructor must stay alive and unchanged
    // while the collection runs.
    const OpzioniInvio &m_o;
    Codici m_codici;
    std::map<QString, Righe_> m_tabelle;
    // Codes met in listfor and still to be looked up, filled by Articolo and read by Fornitori.
    // m_fornitoriScritti below holds those that already have their row.
    QSet<QString> m_fornitori;
    QSet<QString> m_fornitoriScritti;
    QSet<QString> m_clientiScritti;
};

} // namespace

// Built on the first call and kept from then on. Every Righe_ holds a reference into this list, so
// it must stay constant.
const QList<TracciatoTabella> &TracciatoTx()
{
    static const QList<TracciatoTabella> tabelle = Costruisci();
    return tabelle;
}

// The name must match in case as well. An unknown one throws, so the reference returned is always
// to an entry of the static list.
const TracciatoTabella &Tracciato(const QString &nome)
{
    for (const TracciatoTabella &t : TracciatoTx())
        if (t.nome == nome) return t;
    Errore(QStringLiteral("Tabella %1 sconosciuta.").arg(nome));
}

QString RiferimentoCliente(qlonglong chiave)
{
    return QStringLiteral("#%1").arg(chiave);
}

// Tests only the first character, so "#57" passes, but so would "#" alone. A caller that needs the
// key must still read the number after the sign.
bool ERiferimentoCliente(const QString &codice)
{
    return codice.startsWith(QLatin1Char('#'));
}

// The parts are simply joined, so the folder must end with its separator: "/dati/", "TxArt" and 3
// give "/dati/TxArt3.db", while "/dati" would give "/datiTxArt3.db".
QString FilePacchetto(const QString &cartella, const QString &tabella, int numero)
{
    return cartella + tabella + QString::number(numero) + QStringLiteral(".db");
}

QString PrefissoIdTx(db::Database &main)
{
    // ModemId is the installation's two-digit code, kept as a number: 0 is the head office.
    const QVariant modem =
        main.SelectValue(QStringLiteral("select first 1 modemid from puntatori order by id"));
    // Padded to two digits, so 7 becomes "07". A null or missing modemid converts to 0 and is
    // treated as the head office.
    const QString modemId = QStringLiteral("%1").arg(modem.toInt(), 2, 10, QLatin1Char('0'));
    if (modem.toInt() == 0) return QStringLiteral("00");
    const QString pdv =
        main.SelectValue(QStringLiteral("select first 1 d.pdv from puntatori p join depositi d on "
                                        "d.num_mag = p.magrif order by p.id"))
            .toString()
            .trimmed();
    // The shop's pdv comes before the number: a pdv "ROMA" gives "RO", an empty one leaves "07". A
    // pdv of one character is used as it is, so the prefix may be shorter than two.
    return pdv.isEmpty() ? modemId : pdv.left(2);
}

PacchettoScritto Invia(db::Database &main, const OpzioniInvio &o)
{
    // Both checks come before the transaction, so an exception from either leaves no row marked
    // and no folder created.
    if (!o.dallaData.isValid()) Errore(QStringLiteral("Data non valida."));
    if (o.verificaCollegamenti) o.verificaCollegamenti();

    QDir cartella(o.cartella);
    if (!cartella.exists()) Errore(QStringLiteral("La cartella %1 non esiste.").arg(o.cartella));
    // The files wait here until the marks are committed; on any failure the folder goes with them.
    QTemporaryDir attesa(cartella.filePath(QStringLiteral(".invio-XXXXXX")));
    // QTemporaryDir replaces the XXXXXX with random letters, so each run gets a folder of its own.
    // It lies inside the destination, so failing to create it also shows, before any work is done,
    // that the destination cannot be written to.
    if (!attesa.isValid()) Errore(QStringLiteral("Impossibile creare una cartella in %1.").arg(o.cartella));

    // Opened before the collection starts, because Articoli and Movimenti already write sent marks
    // and empty CESTINO while they read. Those changes must stay pending until the files exist.
    db::Transaction transazione(main, db::Transaction::Pending::CommitFirst);
    Raccolta raccolta(main, o);
    // Fornitori needs the codes that Articoli collects. Movimenti comes last and adds the
    // customers and suppliers its entries name, skipping those already written.
    raccolta.Articoli();
    raccolta.Fornitori();
    if (o.movimenti) {
        raccolta.Clienti();
        raccolta.Movimenti();
    }

    o.stato ? o.stato(QStringLiteral("Copia file in corso......")) : void();
    PacchettoScritto scritto;
    const QList<TracciatoTabella> &tabelle = TracciatoTx();
    // Thirteen files with movements, five without. Files of the other eight tables already in the
    // destination are not touched by a packet without movements.
    const int quante = o.movimenti ? tabelle.size() : TabelleSempre;
    const QString temporanea = attesa.path() + QLatin1Char('/');
    for (int i = 0; i < quante; ++i) {
        const TracciatoTabella &t = tabelle.at(i);
        const QList<QVariantList> righe = raccolta.RigheDi(t.nome);
        // Tables without rows are written too, so a packet has the same set of files each time. A
        // write error throws here, while the marks are still uncommitted.
        io::ScriviTabellaFile(FilePacchetto(temporanea, t.nome, o.numero), t.nome, t.campi, righe);
        // The result lists the final path, not the temporary one, in the order of tabelle; the
        // loop after the commit relies on that index.
        scritto.file << FilePacchetto(o.cartella, t.nome, o.numero);
        scritto.righe.insert(t.nome, righe.size());
    }
    o.stato ? o.stato(QStringLiteral("Fatto.")) : void();
    // Comes after the writing, so a full disk cannot leave rows marked with no file made, and
    // before the replacing, so a failed commit cannot leave a packet in the destination whose rows
    // still count as unsent.
    transazione.Commit();

    // The files are replaced one at a time, and the first failure throws. The temporary folder is
    // removed when attesa goes out of scope, on return as well as on an exception.
    for (int i = 0; i < quante; ++i) {
        const QString &nome = tabelle.at(i).nome;
        if (!io::SostituisciFile(FilePacchetto(temporanea, nome, o.numero), scritto.file.at(i)))
            Errore(QStringLiteral("Impossibile scrivere il file %1.").arg(scritto.file.at(i)));
    }
    return scritto;
}

} // namespace exchange
