/*
 * Writes a document's outside files, the supplier order file or the document and till sales text,
 * and hooks both exports into app::Esportazioni. An export reads the header, decides from the
 * partner's record or the document name whether a file applies, then reads the lines and adds the
 * lookups its layout needs. The content is built in memory and written last, so a refused document
 * leaves no file behind. An empty path means the document is not handled here, and the hook
 * wrappers then pass the call to the hook they replaced. The wrappers work on Dati->Database2 with
 * options read afresh at each call.
 */
#include "outside/FileEsterni.h"

#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Settings.h"
#include "outside/Posta.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/io/FixedWidth.h"
#include "platform/io/Unita.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QDate>
#include <QDebug>
#include <QFileInfo>
#include <QSqlQuery>

namespace outside {

namespace {

// NULL and blank columns both come out empty, so callers test only isEmpty. Trimming also drops
// the padding of fixed-width columns, which would otherwise spoil comparisons with codes such as
// "S" or "MF".
QString Testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

struct Testata {
    int numDoc = 0;
    QDate data;
    QString documento;
    QString soggetto;
    // Kept as read, so it can be bound unchanged to the partner lookups.
    QVariant partner;
};

// Throws when the document has no row, so callers use the fields unchecked. The plain
// runtime_error makes the hooks treat it as a failure and not as a refusal.
Testata LeggiTestata(db::Database &main, int serieprima)
{
    QSqlQuery d =
        main.Run(QStringLiteral(
                     "select numdoc, datadoc, documento, soggetto, codice from fatture where serieprima = ?"),
                 {serieprima});
    if (!db::Avanti(d)) throw std::runtime_error("Documento non trovato.");
    // Aggregate initialisation follows the declaration order of Testata: swapping documento and
    // soggetto there or here would still compile.
    return {d.value(0).toInt(), d.value(1).toDateTime().date(), Testo(d.value(2)), Testo(d.value(3)),
            d.value(4)};
}

// Returns the lines in seriemag order. The two code lookups are scalar subqueries, so a line
// without a match is still returned, with an empty code, but each may match one row at most.
QList<RigaTracciato> LeggiRighe(db::Database &main, int serieprima, const OpzioniEsterne &o)
{
    QList<RigaTracciato> righe;
    QSqlQuery r = main.Run(
        QStringLiteral(
            "select m.codicearticolo, (select l.id_for from listfor l where l.cod_alt = m.codiceprodotto), "
            "(select a.id_art from articoli a where a.cod_art = m.codicearticolo), m.colli, m.confezione, "
            "m.colliomaggio, m.confezioneomaggio, m.unitarioie, m.unitarioic, m.magazzino "
            "from magazzino m where m.serieprima = ? order by m.seriemag"),
        {serieprima});
    while (db::Avanti(r)) {
        RigaTracciato riga;
        riga.codiceArticolo = r.value(0).toInt();
        riga.prodotto = Testo(r.value(1));
        riga.codice = o.codiceProdotto ? riga.prodotto : Testo(r.value(2));
        // Packs times pack size, plus the free goods: 3 packs of 12 and 1 free pack of 6 give 42.
        // A NULL reads as 0, so a line without free goods adds nothing.
        riga.quantita =
            r.value(3).toDouble() * r.value(4).toDouble() + r.value(5).toDouble() * r.value(6).toDouble();
        riga.unitarioIE = r.value(7).toDouble();
        riga.unitarioIC = r.value(8).toDouble();
        riga.magazzino = r.value(9).toInt();
        righe.append(riga);
    }
    return righe;
}

// The two texts fill %1 and %2 together; each later arg takes the lowest marker left, so the
// number lands on %3 and the date on %4. The calls must keep this order.
QString Rifiuto(const CampoTroppoLungo &e, const Testata &t)
{
    return QStringLiteral("Impossibile creare il file: il campo %1 del documento %2 n.%3 del %4 "
                          "supera la lunghezza prevista.")
        .arg(e.Campo(), t.documento)
        .arg(t.numDoc)
        .arg(t.data.toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace

// The layout is tested before the address, so a supplier this function does not serve is passed on
// and not refused for a missing address. The address is required for all three layouts, although
// only "Lettore" builds its path from it.
QString CreaOrdineEsterno(db::Database &main, int serieprima, const OpzioniEsterne &o)
{
    const Testata t = LeggiTestata(main, serieprima);
    QSqlQuery f =
        main.Run(QStringLiteral("select creaordine, tipoordine, pathordine, id_cli, postaelettronica "
                                "from fornitori where cod_cli = ?"),
                 {t.partner});
    if (!db::Avanti(f)) return {};
    const QString crea = Testo(f.value(0)), tipo = Testo(f.value(1)), pathOrdine = Testo(f.value(2)),
                  idCli = Testo(f.value(3)), email = Testo(f.value(4));
    // The values are already copied out, so the cursor is released before more queries run on the
    // same connection.
    f.finish();
    if (crea != QLatin1String("S") ||
        (tipo != QLatin1String("Sony") && tipo != QLatin1String("Ramu") && tipo != QLatin1String("Lettore")))
        return {};
    if (email.isEmpty())
        throw FileEsternoRifiutato(QStringLiteral("Indirizzo email non trovato sul nominativo selezionato!"));

    QList<RigaTracciato> righe = LeggiRighe(main, serieprima, o);
    QString percorso;
    QByteArray contenuto;
    // A value too long for its field in any layout ends up in the catch below, which turns it into
    // a refusal naming the field and the document.
    try {
        if (tipo == QLatin1String("Sony")) {
            percorso = io::PercorsoLocale(pathOrdine);
            contenuto = TracciatoOrdineSony(idCli, t.numDoc, righe);
        } else if (tipo == QLatin1String("Ramu")) {
            // The flag comes from an "Impegnativo" document that holds the article, not from the
            // order being written. An article on no such document gets false.
            for (RigaTracciato &riga : righe) {
                QSqlQuery s = main.Run(
                    QStringLiteral("select first 1 f.scheda from fatture f, magazzino m where f.serieprima = "
                                   "m.serieprima and f.tipodoc = 'Impegnativo' and m.codicearticolo = ?"),
                    {riga.codiceArticolo});
                riga.scheda = db::Avanti(s) && Testo(s.value(0)) == QLatin1String("S");
            }
            percorso = io::PercorsoLocale(pathOrdine);
            contenuto = TracciatoOrdineRamu(idCli, t.data, t.numDoc, righe);
        } else {
            for (RigaTracciato &riga : righe) {
                QSqlQuery e = main.Run(QStringLiteral("execute procedure codicebarre(?, 'EAN')"),
                                       {riga.codiceArticolo});
                riga.ean = db::Avanti(e) ? Testo(e.value(0)) : QString();
            }
            // The first line's warehouse stands for the whole order; an order without lines passes
            // 0.
            percorso =
                FileOrdineLettore(o.pathSmtp, email, t.numDoc, righe.isEmpty() ? 0 : righe.first().magazzino);
            // The address becomes part of a file name in the outbox: it may not leave it.
            if (!LeggiNomePosta(QFileInfo(percorso).fileName()) ||
                QFileInfo(percorso).fileName() != percorso.mid(o.pathSmtp.size()))
                throw FileEsternoRifiutato(QStringLiteral("Indirizzo di posta non valido!"));
            contenuto = TracciatoOrdineLettore(o.penna, righe);
        }
    } catch (const CampoTroppoLungo &e) {
        throw FileEsternoRifiutato(Rifiuto(e, t));
    }
    // Returning an empty path would read as "no file wanted" and hand the order to the previous
    // hook, so it is raised as a failure.
    if (percorso.trimmed().isEmpty()) throw std::runtime_error("Percorso del file ordine vuoto.");
    io::WriteFilesTogether({{percorso, contenuto}});
    return percorso;
}

// The partner's class is looked at before the sales model: a document that meets both conditions
// gets the "MF" text file.
QString EsportaTestoEsterno(db::Database &main, const QString &soggetto, int serieprima,
                            const OpzioniEsterne &o)
{
    const Testata t = LeggiTestata(main, serieprima);
    QString classe;
    {
        // Any subject other than "Fornitori" is looked up among the customers. A table name cannot
        // be a bound parameter, so it is chosen from two literals.
        const QString tabella =
            soggetto == QLatin1String("Fornitori") ? QStringLiteral("fornitori") : QStringLiteral("clienti");
        QSqlQuery c =
            main.Run(QStringLiteral("select estremi from %1 where cod_cli = ?").arg(tabella), {t.partner});
        // An estremi of "MFA1" is cut to "MFA" and does not match "MF" below. A missing partner
        // leaves the class empty, and the sales model alone decides.
        if (db::Avanti(c)) classe = Testo(c.value(0)).left(3);
    }
    const bool documentoTesto = classe == QLatin1String("MF");
    // Unset models are empty strings. Without the first test a document with no name would equal
    // an unset model and be exported as a sale.
    const bool vendite =
        !t.documento.isEmpty() && (t.documento == o.modelloVendite || t.documento == o.modelloVenditeBil);
    if (!documentoTesto && !vendite) return {};
    QList<RigaTracciato> righe = LeggiRighe(main, serieprima, o);
    QString percorso;
    QByteArray contenuto;
    try {
        if (documentoTesto) {
            for (RigaTracciato &riga : righe) {
                // Of several EAN codes the one with the highest cod_alt is taken; an article
                // without any gets an empty code.
                QSqlQuery e =
                    main.Run(QStringLiteral("select first 1 id_for from listfor where tipocodice = 'EAN' "
                                            "and cod_art = ? order by cod_alt desc"),
                             {riga.codiceArticolo});
                riga.ean = db::Avanti(e) ? Testo(e.value(0)) : QString();
            }
            percorso = FileDocumentoTesto(t.numDoc);
            contenuto = TracciatoDocumentoTesto(righe);
        } else {
            percorso = QStringLiteral("C:\\MOVTOT.G2");
            contenuto = TracciatoMovtot(t.data, righe);
        }
    } catch (const CampoTroppoLungo &e) {
        throw FileEsternoRifiutato(Rifiuto(e, t));
    }
    // Only the write uses the local form of the path; the caller gets the "C:\" form and shows it
    // to the user.
    io::WriteFilesTogether({{io::PercorsoLocale(percorso), contenuto}});
    return percorso;
}

void MarcaTrasmesso(db::Database &main, int serieprima)
{
    db::OwnTransaction t(main);
    // The date is this computer's current date, not the database server's.
    main.ExecSQL(QStringLiteral("update fatture set inoltrato = 'T', datarit = ? where serieprima = ?"),
                 {QDate::currentDate(), serieprima});
    t.Commit();
}

namespace {

// With Preferiti closed or empty the defaults stand: the article's own code is used, and both
// sales models are empty, so no document counts as a sale.
OpzioniEsterne Opzioni()
{
    OpzioniEsterne o;
    o.pathSmtp = app::Setting(QStringLiteral("PathSMTP"));
    o.penna.lunghezzaCodice = app::SettingInteger(QStringLiteral("PennaLunghezzaCodice"));
    o.penna.lunghezzaQuantita = app::SettingInteger(QStringLiteral("PennaLunghezzaQuantita"));
    if (Dati->Preferiti != nullptr && Dati->Preferiti->Active() && !Dati->Preferiti->IsEmpty()) {
        o.penna.modello = Dati->Preferiti->FieldByName(QStringLiteral("LettoreOttico")).AsString();
        o.codiceProdotto = Dati->Preferiti->FieldByName(QStringLiteral("ColonnaCodice")).AsBoolean();
        // Trimmed because the document name it is compared with is trimmed too.
        o.modelloVendite =
            Dati->Preferiti->FieldByName(QStringLiteral("ModelloVendite")).AsString().trimmed();
        o.modelloVenditeBil =
            Dati->Preferiti->FieldByName(QStringLiteral("ModelloVenditeBil")).AsString().trimmed();
    }
    return o;
}

void Avviso(const QString &testo)
{
    ui::MessageDlg(testo, ui::DialogType::Warning, ui::mbOk);
}

} // namespace

namespace {

using OrdineHook = std::function<bool(QWidget *, const QString &, int)>;
using DocumentoHook = std::function<void(QWidget *, const QString &, int)>;

// The exchange folder's order file, for the layouts that are not ours.
struct OrdineEsterno {
    // The hook found at registration; it may be empty.
    OrdineHook precedente;
    // A file written here ends the call with true. Customers, and suppliers not served here, go to
    // the earlier hook, and having none counts as success. A failure returns false after a message
    // and does not try the earlier hook.
    bool operator()(QWidget *owner, const QString &soggetto, int serieprima) const
    {
        if (soggetto == QLatin1String("Fornitori")) {
            try {
                // Lives inside the try block, so it is gone before a catch handler opens its
                // message.
                ui::BusyCursor attesa;
                if (!CreaOrdineEsterno(*Dati->Database2, serieprima, Opzioni()).isEmpty()) return true;
            } catch (const FileEsternoRifiutato &e) {
                Avviso(e.Messaggio());
                return false;
            } catch (const std::exception &e) {
                qWarning().noquote() << "Ordine su file:" << e.what();
                Avviso(QStringLiteral("Errore durante la creazione del file ordine."));
                return false;
            }
        }
        return precedente ? precedente(owner, soggetto, serieprima) : true;
    }
};

// The exchange folder's document package, for documents without an outside text file.
struct DocumentoEsterno {
    DocumentoHook precedente;
    // Any subject is tried, since EsportaTestoEsterno itself decides whether a file applies. An
    // error ends the call without trying the earlier hook.
    void operator()(QWidget *owner, const QString &soggetto, int serieprima) const
    {
        QString file;
        try {
            // The inner scope ends the busy cursor before the earlier hook or a message box opens.
            ui::BusyCursor attesa;
            file = EsportaTestoEsterno(*Dati->Database2, soggetto, serieprima, Opzioni());
        } catch (const FileEsternoRifiutato &e) {
            Avviso(e.Messaggio());
            return;
        } catch (const std::exception &e) {
            ui::MessageDlg(QString::fromUtf8(e.what()), ui::DialogType::Error, ui::mbOk);
            return;
        }
        if (file.isEmpty()) {
            if (precedente) precedente(owner, soggetto, serieprima);
            return;
        }
        ui::MessageDlg(QStringLiteral("Esportazione su file testo ") + file, ui::DialogType::Information,
                       ui::mbOk);
        // The file is already written at this point, so a failed mark only warns; the export is
        // not undone.
        try {
            MarcaTrasmesso(*Dati->Database2, serieprima);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Esporta documento:" << e.what();
            Avviso(QStringLiteral("Errore durante la registrazione del flag di trasmissione."));
        }
    }
};

} // namespace

// The hooks meant as fallback must be set before this runs, because a later plain assignment would
// replace the wrapper.
void RegistraFileEsterni()
{
    // Registering again wraps what the exchange folder set, never our own wrapper.
    OrdineHook ordine = app::Esportazioni::CreaOrdineSuFile;
    // target gives null unless the stored callable is exactly this type. A second registration
    // over a hook X thus unwraps to X and wraps it once more, so the chain does not grow. The
    // assignment copies precedente before it destroys the wrapper that holds it.
    if (const auto *nostro = ordine.target<OrdineEsterno>()) ordine = nostro->precedente;
    app::Esportazioni::CreaOrdineSuFile = OrdineEsterno{ordine};
    DocumentoHook documento = app::Esportazioni::EsportaDocumento;
    if (const auto *nostro = documento.target<DocumentoEsterno>()) documento = nostro->precedente;
    app::Esportazioni::EsportaDocumento = DocumentoEsterno{documento};
}

} // namespace outside
