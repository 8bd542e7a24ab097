// The registering routines of the group-file reader: order and commission files, shop movements
// files and the document table of a package.

#include "exchange/Gruppo.h"
#include "exchange/GruppoComune.h"
#include "exchange/Preparate.h"
#include "platform/core/LimiteImporti.h"
#include "platform/core/Money.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/io/FixedWidth.h"
#include "platform/io/TabellaFile.h"
#include "platform/io/ValoreNonValido.h"
#include "platform/ui/Dialogs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace exchange {

// The catch blocks below write the path and the exception's text here, while the operator sees a
// dialog. A file skipped because it was registered before is logged as information and shows no
// dialog.
Q_LOGGING_CATEGORY(lcDocumenti, "v2k.exchange.gruppo")

using namespace gruppo;

namespace {

// The numbers of one line of a fixed-width file (an order, a commission, a shop's movements):
// each is read once, strictly, and one that is not a whole number refuses the file naming
// field, line and file, rather than being registered as 0. A blank field is 0.
class Linea {
public:
    // Both references are kept, not copied: the fields and the path must outlive the Linea. The
    // loops below build one per line, beside the FixedFields it reads. `riga` counts from 0 and is
    // raised by one only in messages.
    Linea(const io::FixedFields &f, const QString &percorso, int riga)
        : m_f(f), m_percorso(percorso), m_riga(riga)
    {
    }
    qint64 Intero(int primo, int ultimo, const char *campo) const
    {
        // An empty optional means the columns hold something that is not a whole number. Throwing
        // from here leaves the caller's transaction uncommitted, so one bad field keeps back the
        // whole file and not just its line.
        const std::optional<qint64> n = m_f.Integer(primo, ultimo);
        if (!n) throw ValoreRifiutato(io::ValoreNonValido(QString::fromUtf8(campo), m_riga + 1, m_percorso));
        return *n;
    }
    // Amounts and quantities travel as signed whole hundredths; the fields' few digits keep
    // them within what an amount holds.
    double Centesimi(int primo, int ultimo, const char *campo) const
    {
        // Money's units are hundredths of a hundredth, hence the factor 100: a field holding 1250
        // becomes 125000 units, that is 12.50. Passing through whole units avoids building up a
        // fraction by floating-point division here.
        return Money::FromUnits(Intero(primo, ultimo, campo) * 100).ToDouble();
    }

private:
    const io::FixedFields &m_f;
    const QString &m_percorso;
    int m_riga;
};

// Brings a computed value to what Money can hold, so that a quotient or a price with VAT is stored
// with the same four decimals as other amounts: 10 / 3 becomes 3.3333.
double Arrotonda4(double v)
{
    return Money::FromDouble(v).ToDouble();
}

// What a package's document table is known by once registered: the SHA-256 of its bytes. An order
// or movements file is known by its name too, so that next week's order of the same goods, under
// its own number, is a new one.
QString Impronta(const QString &percorso, bool conNome = false)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Impossibile leggere il file %1: %2")
                                     .arg(percorso, f.errorString())
                                     .toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Only the file name goes in, without its folder, so the same file read from another folder
    // keeps its print. The name comes before the bytes and the newline parts the two, so a name
    // and content divided differently do not run together into the same input.
    if (conNome) hash.addData(QByteArray(QFileInfo(percorso).fileName().toUtf8() + '\n'));
    // The device is read through to its end by the hash itself. A read that fails midway must
    // throw: the print of half a file would match no receipt, and the file would pass for a new
    // one.
    if (!hash.addData(&f))
        throw std::runtime_error(
            QStringLiteral("Impossibile leggere il file %1").arg(percorso).toStdString());
    return QString::fromLatin1(hash.result().toHex());
}

// Whether a received file was posted before: its receipt went in with its documents.
bool GiaRicevuto(Preparate &q, const QString &impronta)
{
    // The column selected is the one searched, so a non-null result means just that the row
    // exists. The check and Ricevuto must use a print made the same way, with or without the name,
    // or a receipt would not be found.
    return !q.Valore(QStringLiteral("select impronta from pacchetti_ricevuti where impronta = ?"), {impronta})
                .isNull();
}

// The receipt of a file, in the transaction of the document (the first, of several) it became.
void Ricevuto(Preparate &q, const QString &impronta, const QString &percorso, int serieprima)
{
    // Recognition rests on `impronta` alone; the file name, cut to 255 characters, and the time
    // are there to be read by people. `serieprima` must already exist, so the callers run
    // Intestazione or CreaDocumento first.
    Inserisci(q, "pacchetti_ricevuti",
              {{"impronta", impronta},
               {"file", Taglia(QFileInfo(percorso).fileName(), 255)},
               {"serieprima", serieprima},
               {"data", QDateTime::currentDateTime()}});
}

// The order is a contract: the code below reaches these columns by position, 0 for the code, 4 to
// 7 for the discounts, 8 for the date, 9 for the number, 10 and 11 for the gift. A new column
// belongs at the end, or those indexes must change with it.
const QStringList &ColonneDocumento()
{
    static const QStringList colonne{
        QStringLiteral("Codice"),   QStringLiteral("Colli"),  QStringLiteral("Confezione"),
        QStringLiteral("Acquisto"), QStringLiteral("Sc1"),    QStringLiteral("Sc2"),
        QStringLiteral("Sc3"),      QStringLiteral("Sc4"),    QStringLiteral("Data"),
        QStringLiteral("Numero"),   QStringLiteral("ColliO"), QStringLiteral("ConfezioneO")};
    return colonne;
}

// One line of a package's document table as read.
struct RigaDocumento {
    // Trimmed, not empty and at most 20 characters long once LeggiDocumento has accepted it.
    QString codice;
    int colli = 0, colliOmaggio = 0;
    double confezione = 0, acquisto = 0, sconti[4] = {0, 0, 0, 0}, confezioneOmaggio = 0;
};

// `righe` runs parallel to `tabella.righe`: the same index is the same row, and both have the same
// length. The raw table is kept because AggiornaMagazzino still takes the document's date from it.
struct DocumentoLetto {
    gruppo::Tabella tabella;
    QList<RigaDocumento> righe;
    int numDoc = 0;
};

// A package's document table with every number read once: one that does not read or does not
// fit where it goes, and a blank article code, refuse the whole package naming field, row and
// file (gruppo::ValoreRifiutato), before anything of the package is applied.
DocumentoLetto LeggiDocumento(const QString &percorso)
{
    const QStringList &colonne = ColonneDocumento();
    DocumentoLetto letto;
    // All twelve columns are required, none is optional, so a table lacking one fails here before
    // any row is looked at.
    letto.tabella = gruppo::LeggiTabella(percorso, colonne, {});
    const gruppo::Tabella &t = letto.tabella;
    const auto valore = [&](int riga, int colonna) { return t.righe.at(riga).value(colonna); };
    const auto numero = [&](int riga, int colonna) {
        return gruppo::NumeroCampo(valore(riga, colonna), colonne.at(colonna), t, riga);
    };
    const auto intero = [&](int riga, int colonna) {
        // The whole range of int is admitted, negative values included; what is refused is a
        // fraction or a number that would not fit the int it is stored in.
        return gruppo::InteroCampo(valore(riga, colonna), colonne.at(colonna), t, riga,
                                   std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    };
    for (int i = 0; i < t.righe.size(); ++i) {
        RigaDocumento l;
        // A null is turned into an empty text so that it meets the same refusal as a blank below.
        // Trimming comes before the width check: 20 characters followed by spaces are accepted, 21
        // real ones are refused and not cut.
        l.codice = gruppo::Codice(valore(i, 0).isNull() ? QString() : valore(i, 0).toString().trimmed(), 20,
                                  colonne.at(0), t, i);
        // A blank code would find no article, and the line would be lost without a word.
        if (l.codice.isEmpty())
            throw gruppo::ValoreRifiutato(io::ValoreNonValido(colonne.at(0), i + 1, percorso));
        l.colli = intero(i, 1);
        l.confezione = numero(i, 2);
        l.acquisto = numero(i, 3);
        for (int k = 0; k < 4; ++k)
            l.sconti[k] = numero(i, 4 + k);
        l.colliOmaggio = intero(i, 10);
        l.confezioneOmaggio = numero(i, 11);
        letto.righe << l;
    }
    // The number belongs to the document, not to the line, and is taken from the first row alone,
    // as AggiornaMagazzino does with the date. With no rows it stays 0, and that caller returns
    // before using it.
    if (!t.righe.isEmpty()) letto.numDoc = intero(0, 9);
    return letto;
}

// Refuses a line of a package's document table whose amounts, as the stock line will hold them
// (its price with VAT, its packs x pieces x price and the gift's, VAT included), are beyond what
// an amount holds: each value read fits on its own, their product need not. The field named is
// the largest of the product's, the likeliest to be wrong.
void ControllaImportiRiga(const RigaDocumento &l, double aliquota, int riga, const QString &percorso)
{
    const QStringList &colonne = ColonneDocumento();
    const auto rifiuta = [&](int colonna) {
        throw ValoreRifiutato(io::ValoreNonValido(colonne.at(colonna), riga + 1, percorso));
    };
    // The same formula AggiornaMagazzino registers with, left unrounded: a price of 10 at 22
    // percent gives 10 * 122 / 100 = 12.20. If one of the two changes, the other must follow, or
    // the check would be made on a different amount.
    const double conIva = l.acquisto * (100 + aliquota) / 100;
    if (!EntroImporti(conIva)) rifiuta(3);
    // Checks one product, for the goods or for the gift, and is told which two columns to blame.
    // With 2 packs of 5000000 pieces at a price of 3, the largest factor is 5000000, so the
    // message names the pieces column.
    const auto controlla = [&](double colli, double confezione, int colonnaColli, int colonnaConfezione) {
        if (EntroImporti(colli * confezione * conIva)) return;
        const double maggiore = std::max({std::abs(colli), std::abs(confezione), std::abs(l.acquisto)});
        // Comparing doubles with == is exact here, since `maggiore` is a copy of one of the three
        // values. On a tie the packs are named before the pieces, and the pieces before the price.
        rifiuta(maggiore == std::abs(colli)        ? colonnaColli
                : maggiore == std::abs(confezione) ? colonnaConfezione
                                                   : 3);
    };
    controlla(l.colli, l.confezione, 1, 2);
    // The gift is valued at the same price with VAT as the goods, and is checked apart from them:
    // the two products are not added together.
    controlla(l.colliOmaggio, l.confezioneOmaggio, 10, 11);
}

} // namespace

// The header of a registered document.
struct Gruppo::Documento {
    QString modello;   // the model's code, as given
    QString documento; // FATTURE.Documento
    QDate data;
    // When false, `datatx` is stored as null. Orders leave it so; shop movements and package
    // documents set it and get the document's date there.
    bool conDataTx = false;
    int numDoc = 0;
    QString serie;
    int codice = 0; // the party
    QString inoltrato;
    // Left unset, these are null variants and are stored as null, unlike the numeric fields of the
    // header, which are written as 0.
    QVariant differita, operatore, memo;
    QString descrizione; // the journal line's, after Tipo + " nr. "
    // Filled by Intestazione from the model and its causale.
    QString tipo, causale, arkRif, tipoMov;
    int protocollo = 0;
};

// Follows the chain model, causale, archive and movement type, then writes one row each in
// `registro`, `fatture` and `primanota`, tied by `protocollo`. Opens no transaction: the caller
// must hold one, so that header, lines and receipt go in together. Returns the `serieprima` the
// stock lines must carry. Both lookups throw before a counter is taken or a row is written.
int Gruppo::Intestazione(Preparate &q, Documento &d)
{
    Documento &m = d;
    {
        QSqlQuery &mod =
            q.Esegui(QStringLiteral("select tipo, causale from modelli where codice = ?"), {d.modello});
        if (!db::Avanti(mod)) {
            // The statement belongs to `q`, which outlives this block, so it is closed on the
            // failing path as well as on the good one. The values must be copied out before
            // finish, as after it the row is gone.
            mod.finish();
            throw std::runtime_error(
                QStringLiteral("Modello %1 non trovato.").arg(d.modello.trimmed()).toStdString());
        }
        m.tipo = mod.value(0).toString().trimmed();
        m.causale = mod.value(1).toString().trimmed();
        mod.finish();
    }
    {
        QSqlQuery &c =
            q.Esegui(QStringLiteral("select ark_rif, tipo_mov from codmag where id_mag = ?"), {m.causale});
        if (!db::Avanti(c)) {
            c.finish();
            throw std::runtime_error(QStringLiteral("Causale %1 non trovata.").arg(m.causale).toStdString());
        }
        m.arkRif = c.value(0).toString().trimmed();
        m.tipoMov = c.value(1).toString().trimmed();
        c.finish();
    }
    // Among several ledger accounts with the same source the lowest `cod_mas` is taken, so the
    // choice does not depend on the order of the rows. With none, the journal line is written with
    // a null account and the document is not refused.
    const QVariant mastro = q.Valore(
        QStringLiteral("select first 1 cod_mas from mastri where fonte = ? order by cod_mas"), {m.arkRif});
    m.protocollo = Prendi("protocollo");
    const int serieprima = Prendi("serieprima");
    const QVariant data = Istante(d.data);
    Inserisci(q, "registro",
              {{"protocollo", m.protocollo},
               {"datareg", data},
               {"datarif", data},
               {"datatx", d.conDataTx ? data : QVariant()},
               {"divisa", m_imp->divisa},
               {"tiporeg", "Documento"}});
    // The totals, rates and charges start from 0 here; the received amounts go on the stock lines
    // that the callers add under the same `serieprima`.
    Inserisci(q, "fatture",
              {{"serieprima", serieprima},
               {"protocollo", m.protocollo},
               {"documento", d.documento},
               {"tipodoc", m.tipo},
               {"serie", d.serie},
               {"numdoc", d.numDoc},
               {"datadoc", data},
               {"soggetto", m.arkRif},
               {"codice", d.codice},
               {"inoltrato", d.inoltrato},
               {"differita", d.differita},
               {"operatore", d.operatore},
               {"memo", d.memo},
               {"prestazione", "N"},
               {"ivasospesa", "N"},
               {"pagamento", 0},
               {"agente", 0},
               {"ivaspesa1", 0},
               {"ivaspesa2", 0},
               {"ivaspesa3", 0},
               {"aliquotaprestazione", 0},
               {"prov1", 0.0},
               {"prov2", 0.0},
               {"provextra", 0.0},
               {"spesa1", 0.0},
               {"spesa2", 0.0},
               {"spesa3", 0.0},
               {"sc1", 0.0},
               {"sc2", 0.0},
               {"baseprovv", 0.0},
               {"imponibile", 0.0},
               {"imponibileprestazione", 0.0},
               {"imposta", 0.0},
               {"esenti", 0.0},
               {"vettore", 0.0},
               {"acconto", 0.0}});
    // The sign follows the causale's movement type: a "Carico" is written as "A", any other type
    // as "D". The description is cut to 40 characters after the type has been put in front, so a
    // long type shortens what the caller gave.
    Inserisci(q, "primanota",
              {{"serieprima", serieprima},
               {"protocollo", m.protocollo},
               {"cod_mas", mastro.isNull() ? QVariant() : mastro},
               {"cod_sub", d.codice},
               {"descrizione", Taglia(m.tipo + QStringLiteral(" nr. ") + d.descrizione, 40)},
               {"segno", m.tipoMov == QLatin1String("Carico") ? "A" : "D"}});
    return serieprima;
}

// Finds a party by its identifier, or makes it from `dati`, and returns its code; 0 means none was
// found or made. Customers live in the main database and suppliers in the system one, so the
// archive decides the connection as well as the table.
int Gruppo::Parte(const QString &archivio, const QString &id, const QStringList &dati)
{
    const bool clienti = archivio == QLatin1String("Clienti");
    db::Database &db = clienti ? *m_c.main : *m_c.system;
    // Cut before the search, not only before the insert: a longer identifier is stored with 10
    // characters, and looking for it uncut would miss it and make the party again at each file.
    const QString idCli = Taglia(id.trimmed(), 10);
    const QVariant trovato = db.SelectValue(
        clienti ? QStringLiteral("select first 1 cod_cli from clienti where id_cli = ? order by cod_cli")
                : QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli"),
        {idCli});
    if (!trovato.isNull()) return trovato.toInt();
    // A party needs a name; one that cannot be made leaves the document with none.
    if (dati.value(0).trimmed().isEmpty()) return 0;
    // One width for each text column of the insert, in its order from `nominativo` to `cod_fisc`;
    // `dati` must follow that order too. Entries missing at the end of `dati` read as blank.
    const int larghezze[] = {50, 30, 50, 5, 50, 2, 11, 16};
    QVariantList valori{idCli};
    for (int k = 0; k < 8; ++k)
        valori << Taglia(dati.value(k).trimmed(), larghezze[k]);
    const QVariant oggi = Istante(m_oggi);
    // With the identifier and the eight texts these three make the twelve values the statement
    // binds; `dare` and `avere` are written as 0 in its text. A column added there needs its value
    // in the same place here.
    valori << oggi << oggi << m_imp->divisa;
    const QString sql =
        QStringLiteral(
            "insert into %1 (id_cli, nominativo, aggiuntiva, indirizzo, cap, citta, prov, part_iva, "
            "cod_fisc, "
            "data_ins, data_var, divisa, dare, avere) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0) "
            "returning cod_cli")
            .arg(clienti ? QStringLiteral("clienti") : QStringLiteral("fornitori"));
    try {
        // A customer is inserted with no transaction of its own, so it goes in or out with the one
        // the caller has open on the main database. A supplier is on another database and is
        // committed at once: it remains even if the document is then given up, and the next
        // reading finds it by its identifier.
        if (clienti) return db.SelectValue(sql, valori).toInt();
        db::Transaction t(db);
        const int codice = db.SelectValue(sql, valori).toInt();
        t.Commit();
        return codice;
    } catch (const std::exception &e) {
        qCWarning(lcDocumenti) << "parte non creata" << idCli << e.what();
        // The error stops here on purpose of the return value: the callers take 0 as "no party"
        // and still register the document. The log is the only trace of why it has none.
        return 0;
    }
}

// Posts one order or commission file as one document and returns whether the file is dealt with.
// True covers a posted file, an empty one and one already registered; false comes only after the
// failure has been shown. Exceptions do not leave the method.
bool Gruppo::AggiornaOrdine(const QString &tipo, const QString &percorso, int numero, int parte)
{
    db::Database &main = *m_c.main;
    try {
        const QList<QByteArray> righe = io::ReadLines(percorso);
        if (QFileInfo(percorso).size() == 0 || righe.isEmpty()) return true;
        // An order posted before (its file could not be removed, or it came twice) is not posted
        // again, nor is its customer made again; its receipt goes in with the order, so two
        // readers cannot both post it.
        const QString impronta = Impronta(percorso, true);
        {
            Preparate letto(main);
            if (GiaRicevuto(letto, impronta)) {
                qCInfo(lcDocumenti) << percorso << "già registrato";
                return true;
            }
        }
        const bool ordine = tipo == QLatin1String("Ord");
        // The customer is made only for type "Ord", and only when the caller does not already know
        // the party. Its details are repeated on the lines of the file, past column 160, and are
        // read from the first one.
        if (ordine && parte == 0) {
            const io::FixedFields l1(righe.first());
            db::Transaction cliente(main, db::Transaction::Pending::Discard);
            parte = Parte(QStringLiteral("Clienti"), l1.Text(161, 170),
                          {l1.Text(171, 220), l1.Text(221, 250), l1.Text(251, 300), l1.Text(301, 305),
                           l1.Text(306, 355), l1.Text(356, 357), l1.Text(358, 368), l1.Text(369, 384)});
            // Committed apart from the order: if a line is refused later the customer stays, and
            // the next attempt finds it by its identifier and does not add a second.
            cliente.Commit();
        }
        const int massimo = int(righe.size());
        Avanza(0, massimo, false);
        db::Transaction documento(main, db::Transaction::Pending::Discard);
        Preparate q(main);
        Documento d;
        // The two kinds differ here: an "Ord" file takes `modelloImp`, any other takes
        // `modelloOrd`. The same code serves as the model to look up and as the document name
        // stored in `fatture`.
        d.modello = d.documento = ordine ? m_imp->modelloImp : m_imp->modelloOrd;
        d.data = m_oggi;
        d.numDoc = numero;
        d.serie = QStringLiteral("Z");
        d.codice = parte;
        d.descrizione = QString::number(numero);
        if (!ordine && m_imp->inoltroAutomatico) d.inoltrato = QStringLiteral("S");
        d.memo = QStringLiteral("Ricevuto il %1 alle ore %2\r\n")
                     .arg(m_oggi.toString(QStringLiteral("dd/MM/yyyy")),
                          QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
        const int serieprima = Intestazione(q, d);
        // Written before the lines but in their transaction: if a line is refused the receipt
        // disappears with the header, and the mended file can be read again.
        Ricevuto(q, impronta, percorso, serieprima);
        for (int i = 0; i < massimo; ++i) {
            const io::FixedFields f(righe.at(i));
            const Linea l(f, percorso, i);
            QString codice = f.Trimmed(47, 66);
            // The long code in columns 47 to 66 wins; the short one in columns 1 to 12 serves only
            // when that is blank.
            if (codice.isEmpty()) codice = f.Trimmed(1, 12);
            int codArt = 0, codAlt = 0;
            {
                // Two steps: the code gives the article, then `listfor` gives its row with the
                // lowest `cod_alt`. The article counts as found only if it has such a row;
                // otherwise both codes stay 0 and the line is still registered, with the text that
                // came in the file.
                const QVariant articolo = q.Valore(
                    QStringLiteral("select first 1 cod_art from articoli where id_art = ? order by cod_art"),
                    {Taglia(codice, 20)});
                if (!articolo.isNull()) {
                    // Inside this block `l` is the query and hides the Linea of the same name; the
                    // fields of the line can be read through `l` again only after the block ends.
                    QSqlQuery &l = q.Esegui(QStringLiteral("select first 1 cod_art, cod_alt from listfor "
                                                           "where cod_art = ? order by cod_alt"),
                                            {articolo});
                    if (db::Avanti(l)) {
                        codArt = l.value(0).toInt();
                        codAlt = l.value(1).toInt();
                    }
                    l.finish();
                }
            }
            // The description from the file is the fallback: it is replaced by the article's own
            // when the query below finds one.
            QString descrizione = f.Trimmed(96, 135);
            int codRep = 0, codIva = 0;
            double aliquota = 0;
            {
                QSqlQuery &a = q.Esegui(
                    QStringLiteral("select a.descriz, a.cod_rep, r.cod_iva, i.ali_iva from articoli a "
                                   "left join reparti r on r.cod_rep = a.cod_rep left join iva i on "
                                   "i.cod_iva = r.cod_iva where a.cod_art = ?"),
                    {codArt});
                // The left joins keep the article even without a department or a VAT code; the
                // missing values come back null and read as 0, so the price with VAT then equals
                // the one without.
                if (db::Avanti(a)) {
                    descrizione = a.value(0).toString().trimmed();
                    codRep = a.value(1).toInt();
                    codIva = a.value(2).toInt();
                    aliquota = a.value(3).toDouble();
                }
                a.finish();
            }
            const double unitario = l.Centesimi(25, 31, "UnitarioIE");
            const double omaggio = l.Centesimi(77, 83, "ValoreOmaggioIE");
            // Fields are read while the row is being built, so a bad one throws before the insert
            // runs. Prices with VAT are computed here, not received: 12.50 at 22 percent becomes
            // 15.25. The packs have five columns, which an int holds.
            Inserisci(q, "magazzino",
                      {{"seriemag", Prendi("seriemag")},
                       {"serieprima", serieprima},
                       {"codicearticolo", codArt},
                       {"codiceprodotto", codAlt},
                       {"rigolibero", Taglia(descrizione, 40)},
                       {"cod_rep", codRep},
                       {"cod_iva", codIva},
                       {"divisa", m_imp->divisa},
                       {"corrispondente", 0},
                       {"calcola", "N"},
                       {"id_mag", d.causale},
                       {"magazzino", m_imp->magRif},
                       {"colli", int(l.Intero(13, 17, "Colli"))},
                       {"confezione", l.Centesimi(18, 24, "Confezione")},
                       {"unitarioie", unitario},
                       {"unitarioic", Arrotonda4(unitario * (100 + aliquota) / 100)},
                       {"sc1", l.Centesimi(32, 36, "Sc1")},
                       {"sc2", l.Centesimi(37, 41, "Sc2")},
                       {"provv", l.Centesimi(42, 46, "Provv")},
                       {"sc3", l.Centesimi(67, 71, "Sc3")},
                       {"sc4", l.Centesimi(72, 76, "Sc4")},
                       {"valoreomaggioie", omaggio},
                       {"valoreomaggioic", Arrotonda4(omaggio * (100 + aliquota) / 100)},
                       {"colliomaggio", int(l.Intero(84, 88, "ColliOmaggio"))},
                       {"confezioneomaggio", l.Centesimi(89, 95, "ConfezioneOmaggio")},
                       {"extra", 0},
                       {"note", Taglia(f.Trimmed(136, 160), 25)}});
            Avanza(i + 1, massimo, false);
        }
        documento.Commit();
        return true;
    } catch (const std::exception &e) {
        // By now `documento` has been destroyed without a commit, so the header, the receipt and
        // the lines written so far are not kept.
        qCWarning(lcDocumenti) << percorso << e.what();
        ui::MessageDlg(MessaggioErrore(kErroreDocumento, e), ui::DialogType::Warning, ui::mbOk);
        return false;
    }
}

// Rewrites the file with its lines sorted by department, sub-family and article description. The
// local table `Consegna` does the sorting: each line goes in with a key and comes back in order.
// The file is touched only at the end, so an earlier failure leaves it as it was.
bool Gruppo::OrdinaOrdine(const QString &percorso)
{
    db::Database &locale = *m_c.locale;
    try {
        const QList<QByteArray> righe = io::ReadLines(percorso);
        db::Transaction lista(locale);
        // The table is only a work area: rows left by an earlier file would otherwise be written
        // into this one.
        locale.ExecSQL(QStringLiteral("delete from Consegna"));
        QSqlQuery chiave = m_c.main->Prepare(QStringLiteral(
            "select r.id_rep, a.id_sub, a.descriz from articoli a, reparti r where a.cod_rep = r.cod_rep and "
            "a.id_art = ?"));
        for (const QByteArray &riga : righe) {
            const io::FixedFields f(riga);
            db::Exec(chiave, {f.Trimmed(1, 12)});
            // Sixteen spaces take the place of the two eight-character parts of the key, so a line
            // whose article is unknown is kept and comes before those with a department. Padding
            // and cutting to 8 keep the parts aligned: "AB" and "12" become "AB", six spaces,
            // "12", six spaces, then the description.
            QString ordine = QString(16, QLatin1Char(' '));
            if (db::Avanti(chiave))
                ordine = chiave.value(0).toString().trimmed().leftJustified(8, QLatin1Char(' '), true) +
                         chiave.value(1).toString().trimmed().leftJustified(8, QLatin1Char(' '), true) +
                         chiave.value(2).toString().trimmed();
            chiave.finish();
            // `Riga` receives the raw bytes, and it is what goes back into the file; the decoded
            // text serves only for the key and for `Note`. Accented letters therefore return as
            // they came, whatever the decoding made of them.
            locale.ExecSQL(QStringLiteral("insert into Consegna (Descriz, Note, Riga) values (?, ?, ?)"),
                           {ordine, f.Text(1, 90), riga});
        }
        QByteArray contenuto;
        // Lines equal in key and in their first 90 columns keep the order they had in the file,
        // because `rowid` grows with the inserts.
        QSqlQuery ordinate =
            locale.Run(QStringLiteral("select Riga from Consegna order by Descriz, Note, rowid"));
        while (db::Avanti(ordinate))
            contenuto += ordinate.value(0).toByteArray() + "\r\n";
        ordinate.finish();
        lista.Commit();
        // The new content is complete in memory before the old file is replaced, and the work
        // table is already committed.
        io::WriteFilesTogether({{percorso, contenuto}});
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcDocumenti) << percorso << e.what();
        ui::MessageDlg(kErroreOrdinamento, ui::DialogType::Warning, ui::mbOk);
        return false;
    }
}

// Opens the document of a movements file from its first line `f` and returns its `serieprima`.
// Reads only the header's fields; the goods on that same line are registered by AggiornaVendite,
// whose transaction this runs in.
int Gruppo::CreaDocumento(Preparate &q, const io::FixedFields &f, int negozio, const QString &percorso,
                          int riga)
{
    const Linea l(f, percorso, riga);
    // Dashes become slashes, so dd-MM-yyyy and dd/MM/yyyy are both read. Day and month need two
    // digits each and the year four; anything else, a blank included, refuses the file.
    const QString testoData = f.Text(1, 10).replace(QLatin1Char('-'), QLatin1Char('/')).trimmed();
    const QDate data = QDate::fromString(testoData, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw std::runtime_error(QStringLiteral("'%1' non è una data valida").arg(testoData).toStdString());
    Documento d;
    d.modello = d.documento = f.Text(69, 72);
    // Intestazione looks up the same chain again, but the party must be known before it is called,
    // and only the model's archive tells whether to look among customers or suppliers. A model not
    // found leaves both texts blank here, and Intestazione then throws on it.
    const QString causale =
        q.Valore(QStringLiteral("select causale from modelli where codice = ?"), {d.modello})
            .toString()
            .trimmed();
    const QString arkRif = q.Valore(QStringLiteral("select ark_rif from codmag where id_mag = ?"), {causale})
                               .toString()
                               .trimmed();
    QString id = f.Trimmed(115, 124);
    if (id.isEmpty()) id = f.Text(40, 45);
    int parte = 0;
    // With both identifier fields blank no party is looked for and the code stays 0, unless the
    // sales models below give one.
    if (!id.trimmed().isEmpty())
        parte = Parte(
            arkRif == QLatin1String("Clienti") ? QStringLiteral("Clienti") : QStringLiteral("Fornitori"), id,
            {f.Text(125, 174), f.Text(175, 204), f.Text(205, 254), f.Text(255, 259), f.Text(260, 309),
             f.Text(310, 311), f.Text(312, 322), f.Text(323, 338)});
    const QString modello = d.modello.trimmed();
    // For the two sales models the party is the shop itself, whatever identifier the line carried.
    // The test for a blank model keeps it from matching a setting that was left empty.
    if (!modello.isEmpty() && (modello == m_imp->modelloVendite || modello == m_imp->modelloVenditeBil))
        parte = negozio;
    d.data = data;
    d.conDataTx = true;
    // The number carries its series as its last character; one ending in a digit was
    // written without a series.
    QString numero = f.Trimmed(56, 63);
    // One trailing character is dropped when it is not a digit: "123A" gives 123, "123" stays 123.
    // The letter is not used as the series, which is read from column 82 below.
    if (!numero.isEmpty() && !numero.back().isDigit()) numero.chop(1);
    const std::optional<qint64> numDoc = TestoVuoto(numero) ? 0 : LeggiIntero(numero);
    // The number is read as 64 bits and must fit the int of the header: a negative one, or one
    // above 2147483647, is refused and not wrapped. A blank is 0.
    if (!numDoc || *numDoc < 0 || *numDoc > std::numeric_limits<int>::max())
        throw ValoreRifiutato(io::ValoreNonValido(QStringLiteral("Numero"), riga + 1, percorso));
    d.numDoc = int(*numDoc);
    d.serie = f.Trimmed(82, 82);
    if (d.serie.isEmpty()) d.serie = QStringLiteral("A");
    d.codice = parte;
    d.differita = f.Text(68, 68);
    d.operatore = int(l.Intero(91, 94, "Operatore"));
    d.descrizione = QString::number(d.numDoc);
    return Intestazione(q, d);
}

// Posts a shop's movements file, which may hold several documents, in a single transaction: either
// all of them go in with the receipt, or none does. A new document opens where the key of a line
// differs from that of the line before.
bool Gruppo::AggiornaVendite(const QString &percorso, int negozio)
{
    db::Database &main = *m_c.main;
    try {
        const QList<QByteArray> righe = io::ReadLines(percorso);
        if (QFileInfo(percorso).size() == 0 || righe.isEmpty()) return true;
        const int massimo = int(righe.size());
        Avanza(0, massimo, false);
        db::Transaction documento(main, db::Transaction::Pending::Discard);
        Preparate q(main);
        // Movements posted before are not posted again: the stock would move twice.
        const QString impronta = Impronta(percorso, true);
        if (GiaRicevuto(q, impronta)) {
            qCInfo(lcDocumenti) << percorso << "già registrato";
            // Returning here leaves the transaction uncommitted, which loses nothing, as only the
            // receipt has been read so far.
            return true;
        }
        QString chiavePrima;
        bool primo = true, ricevuto = false;
        int serieprima = 0;
        for (int i = 0; i < massimo; ++i) {
            const io::FixedFields f(righe.at(i));
            const Linea l(f, percorso, i);
            // An empty line is passed over but still counted, so the progress reaches its maximum
            // and the row numbers in messages match the file.
            if (f.Length() == 0) {
                Avanza(i + 1, massimo, false);
                continue;
            }
            // The key spans the document number, the two warehouses and the model. It is compared
            // only with the previous line's, so the lines of a document must stand together: keys
            // A, A, B, A open three documents.
            const QString chiave = f.Text(46, 72);
            // `primo` makes the first line open a document even if its key equals the initial
            // value of `chiavePrima`; without a header the stock rows would carry `serieprima` 0.
            if (primo || chiave != chiavePrima) {
                primo = false;
                chiavePrima = chiave;
                serieprima = CreaDocumento(q, f, negozio, percorso, i);
                // One receipt for the file, pointing to its first document; it has to wait until
                // that document has a `serieprima`. The later documents are covered by the same
                // row.
                if (!ricevuto) Ricevuto(q, impronta, percorso, serieprima);
                ricevuto = true;
            }
            // A free line, marked "@RL", skips the article lookup: it keeps codes 0 and is
            // described by the text in columns 95 to 114, which for other lines is the article
            // code.
            const bool libero = f.Trimmed(12, 23) == QLatin1String("@RL");
            QString codice = f.Trimmed(95, 114);
            QString descrizione = codice;
            if (codice.isEmpty()) codice = f.Trimmed(12, 23);
            double aliquota = 0;
            int codIva = 0;
            bool conIva = false;
            {
                QSqlQuery &iva =
                    q.Esegui(QStringLiteral("select first 1 ali_iva, cod_iva from iva where id_iva = ?"),
                             {f.Trimmed(83, 90)});
                if (db::Avanti(iva)) {
                    aliquota = iva.value(0).toDouble();
                    codIva = iva.value(1).toInt();
                    // Records that the VAT code on the line is known. The rate the shop applied
                    // then wins over the one of the article's department, which is used only when
                    // this stays false.
                    conIva = true;
                }
                iva.finish();
            }
            const double quantita = l.Centesimi(24, 30, "Quantità");
            const double valore = l.Centesimi(31, 39, "Valore");
            // The file gives the value of the whole line, so the unit price is derived: 10.00 for
            // 3 pieces is 3.3333. A quantity of 0 gives a price of 0 and avoids the division.
            const double unitario = quantita == 0 ? 0 : Arrotonda4(valore / quantita);
            const QString idMag = f.Trimmed(79, 81);
            // Only a transfer has a second warehouse. For other causali columns 66 and 67 are not
            // even read, so whatever they hold cannot refuse the file.
            const bool trasferimento =
                q.Valore(QStringLiteral("select causale from codmag where id_mag = ?"), {idMag})
                    .toString()
                    .trimmed() == QLatin1String("Trasferimento");
            int codArt = 0, codAlt = 0, codRep = 0;
            if (!libero) {
                const QVariant articolo = q.Valore(
                    QStringLiteral("select first 1 cod_art from articoli where id_art = ? order by cod_art"),
                    {Taglia(codice, 20)});
                if (!articolo.isNull()) {
                    QSqlQuery &l = q.Esegui(QStringLiteral("select first 1 cod_art, cod_alt from listfor "
                                                           "where cod_art = ? order by cod_alt"),
                                            {articolo});
                    if (db::Avanti(l)) {
                        codArt = l.value(0).toInt();
                        codAlt = l.value(1).toInt();
                    }
                    l.finish();
                }
                QSqlQuery &a = q.Esegui(
                    QStringLiteral("select a.descriz, a.cod_rep, r.cod_iva, i.ali_iva from articoli a "
                                   "left join reparti r on r.cod_rep = a.cod_rep left join iva i on "
                                   "i.cod_iva = r.cod_iva where a.cod_art = ?"),
                    {codArt});
                if (db::Avanti(a)) {
                    descrizione = a.value(0).toString().trimmed();
                    codRep = a.value(1).toInt();
                    if (!conIva) {
                        codIva = a.value(2).toInt();
                        aliquota = a.value(3).toDouble();
                    }
                }
                a.finish();
            }
            // The quantity is stored as one pack of that many pieces, so packs times pieces still
            // gives what was sold. Rows here have `calcola` "S", while those of orders have "N".
            Inserisci(q, "magazzino",
                      {{"seriemag", Prendi("seriemag")},
                       {"serieprima", serieprima},
                       {"divisa", m_imp->divisa},
                       {"codicearticolo", codArt},
                       {"codiceprodotto", codAlt},
                       {"calcola", "S"},
                       {"id_mag", idMag},
                       {"magazzino", int(l.Intero(64, 65, "Deposito"))},
                       {"corrispondente", trasferimento ? int(l.Intero(66, 67, "Corrispondente")) : 0},
                       {"cod_rep", codRep},
                       {"cod_iva", codIva},
                       {"colli", 1},
                       {"confezione", quantita},
                       {"rigolibero", Taglia(descrizione, 40)},
                       {"unitarioie", unitario},
                       {"unitarioic", Arrotonda4(unitario * (100 + aliquota) / 100)},
                       {"sc1", l.Centesimi(73, 78, "Sconto")},
                       {"colliomaggio", 0},
                       {"confezioneomaggio", 0},
                       {"sc2", 0},
                       {"sc3", 0},
                       {"sc4", 0},
                       {"valoreomaggioie", 0},
                       {"valoreomaggioic", 0},
                       {"provv", 0},
                       {"extra", 0}});
            Avanza(i + 1, massimo, false);
        }
        documento.Commit();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcDocumenti) << percorso << e.what();
        ui::MessageDlg(MessaggioErrore(kErroreDocumento, e), ui::DialogType::Warning, ui::mbOk);
        return false;
    }
}

// Registers a package's document table as one document of the head office. The numbers and codes
// are read before the transaction opens. Returns true also for an empty table and for one
// registered before.
bool Gruppo::AggiornaMagazzino(const QString &percorso)
{
    db::Database &main = *m_c.main;
    try {
        const DocumentoLetto letto = LeggiDocumento(percorso);
        const Tabella &t = letto.tabella;
        const QList<RigaDocumento> &lette = letto.righe;
        const int massimo = int(t.righe.size());
        Avanza(0, massimo, true);
        if (massimo == 0) return true;
        const auto valore = [&](int riga, int colonna) { return t.righe.at(riga).value(colonna); };
        // Depending on the kind of table the date may arrive as a date or as text. A text is tried
        // first as ISO on its first ten characters, which drops a time that follows, then as
        // day/month/year with one or two digits; if neither reads, the package's document is
        // refused.
        const auto giorno = [](const QVariant &v) {
            if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
            if (v.typeId() == QMetaType::QDate) return v.toDate();
            const QString testo = v.toString().trimmed();
            QDate d = QDate::fromString(testo.left(10), Qt::ISODate);
            if (!d.isValid()) d = QDate::fromString(testo, QStringLiteral("d/M/yyyy"));
            if (!d.isValid())
                throw std::runtime_error(
                    QStringLiteral("'%1' non è una data valida").arg(testo).toStdString());
            return d;
        };
        db::Transaction documento(main, db::Transaction::Pending::Discard);
        Preparate q(main);
        // A package registered before (its files could not be removed, or it came twice) is not
        // registered again; its record goes in with the document, so two readers cannot both.
        const QString impronta = Impronta(percorso);
        if (!q.Valore(QStringLiteral("select impronta from pacchetti_ricevuti where impronta = ?"),
                      {impronta})
                 .isNull()) {
            qCInfo(lcDocumenti) << percorso << "già registrato";
            return true;
        }
        Documento d;
        d.modello = d.documento = m_imp->gruppoDocumento;
        d.data = giorno(valore(0, 8));
        d.conDataTx = true;
        d.numDoc = letto.numDoc;
        // The party is the head office's own code from the settings. The same code selects the
        // supplier's price list rows below, so the article codes are read as the head office's,
        // not ours.
        d.codice = m_imp->gruppo;
        d.descrizione =
            QStringLiteral("%1 del %2").arg(d.numDoc).arg(d.data.toString(QStringLiteral("dd/MM/yyyy")));
        const int serieprima = Intestazione(q, d);
        Ricevuto(q, impronta, percorso, serieprima);
        for (int i = 0; i < massimo; ++i) {
            int codArt = 0, codAlt = 0;
            {
                // The received code is looked up as the supplier's code for the article, not as
                // our own. With several variants the lowest `cod_alt` is taken; with none both
                // codes stay 0.
                QSqlQuery &l =
                    q.Esegui(QStringLiteral("select first 1 cod_art, cod_alt from listfor where id_for = ? "
                                            "and cod_for = ? order by cod_alt"),
                             {lette.at(i).codice, m_imp->gruppo});
                if (db::Avanti(l)) {
                    codArt = l.value(0).toInt();
                    codAlt = l.value(1).toInt();
                }
                l.finish();
            }
            QSqlQuery &a =
                q.Esegui(QStringLiteral("select a.descriz, a.cod_rep, r.cod_iva, i.ali_iva from articoli a "
                                        "left join reparti r on r.cod_rep = a.cod_rep left join iva i on "
                                        "i.cod_iva = r.cod_iva where a.cod_art = ?"),
                         {codArt});
            // A stock row is written only when the article exists. Otherwise the line is passed
            // over, with no refusal, and the rest of the document goes on.
            if (db::Avanti(a)) {
                const QString descrizione = a.value(0).toString().trimmed();
                const int codRep = a.value(1).toInt();
                const int codIva = a.value(2).toInt();
                const double aliquota = a.value(3).toDouble();
                // The columns have been copied to locals just above because nothing can be read
                // from the statement after this. Closing it here also covers the case where the
                // check below throws.
                a.finish();
                const RigaDocumento &l = lette.at(i);
                // The amounts computed from the received values must fit an amount too.
                ControllaImportiRiga(l, aliquota, i, percorso);
                // The rate is the one in force now, after AggiornaPacchetto has applied the
                // article table. It can differ from the one ControllaDocumento worked with, which
                // is why the check is made again just above.
                const double conIva = l.acquisto * (100 + aliquota) / 100;
                Inserisci(q, "magazzino",
                          {{"seriemag", Prendi("seriemag")},
                           {"serieprima", serieprima},
                           {"divisa", m_imp->divisa},
                           {"codicearticolo", codArt},
                           {"codiceprodotto", codAlt},
                           {"corrispondente", 0},
                           {"calcola", "S"},
                           {"id_mag", d.causale},
                           {"magazzino", m_imp->magRif},
                           {"cod_rep", codRep},
                           {"cod_iva", codIva},
                           {"colli", l.colli},
                           {"confezione", l.confezione},
                           {"colliomaggio", l.colliOmaggio},
                           {"confezioneomaggio", l.confezioneOmaggio},
                           {"rigolibero", Taglia(descrizione, 40)},
                           {"unitarioie", l.acquisto},
                           {"unitarioic", Arrotonda4(conIva)},
                           {"sc1", l.sconti[0]},
                           {"sc2", l.sconti[1]},
                           {"sc3", l.sconti[2]},
                           {"sc4", l.sconti[3]},
                           {"valoreomaggioie", 0},
                           {"valoreomaggioic", 0},
                           {"provv", 0},
                           {"extra", 0}});
            } else {
                a.finish();
            }
            // A row without an article has no order lines to cut.
            if (m_imp->cancellaPdv && codArt > 0)
                q.Esegui(QStringLiteral("execute procedure eliartord(?, ?)"), {CausaleOrdine, codArt});
            Avanza(i + 1, massimo, true);
        }
        documento.Commit();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcDocumenti) << percorso << e.what();
        ui::MessageDlg(MessaggioErrore(kErroreDocumento, e), ui::DialogType::Warning, ui::mbOk);
        return false;
    }
}

// A trial reading of the document before the package is applied: it writes nothing and throws on
// the first value or product that does not fit. Without it, such a line would be found by
// AggiornaMagazzino only after the articles had been updated.
void Gruppo::ControllaDocumento(const QString &documento, const QString &articoli)
{
    const DocumentoLetto letto = LeggiDocumento(documento);
    // The VAT rate a line's price will be registered with: the article's, or the one the
    // package's article table gives it; the higher, when both.
    QHash<QString, int> aliquote;
    if (QFileInfo::exists(articoli)) {
        // Only the code and the rate are read, in that order, so positions 0 and 1 below are
        // theirs. A rate must be a whole number from 0 to 100, and for a code given twice the last
        // row counts.
        const Tabella t = LeggiTabella(articoli, {QStringLiteral("Codice"), QStringLiteral("Iva")}, {});
        for (int i = 0; i < t.righe.size(); ++i)
            aliquote.insert(t.righe.at(i).value(0).toString().trimmed(),
                            InteroCampo(t.righe.at(i).value(1), QStringLiteral("Iva"), t, i, 0, 100));
    }
    Preparate q(*m_c.main);
    for (int i = 0; i < letto.righe.size(); ++i) {
        const RigaDocumento &l = letto.righe.at(i);
        // An article we do not have yet, or one with no VAT code, gives a null that reads as 0;
        // the rate of the package then decides.
        const QVariant locale = q.Valore(
            QStringLiteral("select first 1 i.ali_iva from listfor l join articoli a on a.cod_art = l.cod_art "
                           "left join reparti r on r.cod_rep = a.cod_rep left join iva i on i.cod_iva = "
                           "r.cod_iva where l.id_for = ? and l.cod_for = ? order by l.cod_alt"),
            {l.codice, m_imp->gruppo});
        // The higher rate gives the larger amount, so a line that passes fits with either one.
        // With 10 here and 22 in the package the check uses 22. A code missing from the hash
        // counts as 0.
        const double aliquota = qMax(locale.toDouble(), double(aliquote.value(l.codice)));
        ControllaImportiRiga(l, aliquota, i, documento);
    }
}

// Applies a package in two phases: first it reads and checks the tables present, changing nothing,
// then it applies articles, EAN codes, stock and document in that order. The first step that fails
// skips those after it, and the result is false. `passo`, if given, receives the text of each step
// after the first.
bool Gruppo::AggiornaPacchetto(const QString &percorso, const std::function<void(const QString &)> &passo)
{
    const QString ean = FileFratello(percorso, QStringLiteral("Ean"));
    const QString doc = FileFratello(percorso, QStringLiteral("Doc"));
    const QString gar = FileFratello(percorso, QStringLiteral("Gar"));
    const auto dire = [&](const QString &testo) {
        if (passo) passo(testo);
    };
    // Clears the progress after each step, whether it went well or not, so that the next one
    // starts from zero.
    const auto azzera = [&] {
        if (m_segui.righe) m_segui.righe(0, 0);
    };
    // A sibling cut in transit or damaged refuses the package before any of it is applied. What
    // this first read found is the package: a table gone afterwards (deleted meanwhile) is no
    // table that was never sent, and stops the package where it is missed.
    QSet<QString> presenti;
    // The siblings are optional: one that does not exist is left out of `presenti` and its step is
    // skipped without an error.
    for (const QString &f : {percorso, ean, gar, doc}) {
        if (!QFileInfo::exists(f)) continue;
        presenti.insert(f);
        try {
            // The result is thrown away: the table is read through to its end only to see whether
            // it can be.
            io::LeggiTabellaFile(f, io::ColonneTabellaFile(f));
        } catch (const std::exception &e) {
            qCWarning(lcDocumenti) << f << e.what();
            ui::MessageDlg(kErrorePacchetto + QLatin1Char('\n') + QString::fromUtf8(e.what()),
                           ui::DialogType::Warning, ui::mbOk);
            return false;
        }
    }
    // Every number and key of the package is read before any of it is applied: one that does
    // not read refuses the package whole, naming field, row and file.
    try {
        // Both checks throw and change nothing, so one handler serves for the two, and at this
        // point a refusal leaves the data as it was.
        ControllaPacchetto(percorso, gar);
        if (QFileInfo::exists(doc)) ControllaDocumento(doc, percorso);
    } catch (const std::exception &e) {
        qCWarning(lcDocumenti) << percorso << e.what();
        ui::MessageDlg(kErrorePacchetto + QLatin1Char('\n') + QString::fromUtf8(e.what()),
                       ui::DialogType::Warning, ui::mbOk);
        return false;
    }
    // Tells a table that vanished from one that was never sent: for the first, the package stops
    // with a message and false; for the second, `presenti` has already excluded the step. It
    // stands before each step's call, so the && keeps the step from running on a missing file.
    const auto ancora = [&](const QString &f) {
        if (QFileInfo::exists(f)) return true;
        qCWarning(lcDocumenti) << f << "sparito durante l'aggiornamento";
        ui::MessageDlg(kErrorePacchetto + QLatin1Char('\n') + QStringLiteral("Il file %1 non esiste.").arg(f),
                       ui::DialogType::Warning, ui::mbOk);
        return false;
    };
    bool ok = true;
    if (presenti.contains(percorso)) {
        // AggiornaArticoli is also told whether a document comes with the package, judged from the
        // first reading and not from what is on disk now.
        ok = ancora(percorso) && AggiornaArticoli(percorso, presenti.contains(doc));
        azzera();
    }
    if (ok && presenti.contains(ean)) {
        dire(QStringLiteral("Aggiornamento codici ean...."));
        ok = ancora(ean) && AggiornaEan(ean);
        azzera();
    }
    if (ok && presenti.contains(gar)) {
        dire(QStringLiteral("Aggiornamento giacenze articoli.."));
        ok = ancora(gar) && AggiornaGiacenze(gar);
        azzera();
    }
    // The document only after the tables it comes with, so that a package that must come again
    // has not registered it yet.
    if (ok && presenti.contains(doc)) {
        dire(QStringLiteral("Aggiornamento movimenti magazzino...."));
        ok = ancora(doc) && AggiornaMagazzino(doc);
        azzera();
    }
    return ok;
}

} // namespace exchange
