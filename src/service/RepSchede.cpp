/*
 * Builds the printed forms and lists of the repair cards and registers them with the application's
 * report registry under numeric ids. A registered function finds the card form or card search that
 * asked for the print by climbing the parents of the context's owner, builds a report form and
 * returns its job. The constructors do the work: they read settings and database rows, load them
 * into table sources or an opened query, and place captions and fields by coordinates. Lists with
 * nested lines refill a second table source for the current master row. Printing a repair report
 * also writes back to its card.
 */
#include "service/RepSchede.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "service/FSchede.h"
#include "service/RSchede.h"
#include "service/Schede.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>

#include <cmath>

namespace {

// A card counts as reported once its repair report is printed.
void SegnaRefertata(db::Database &db, int anno, int numero)
{
    // The update runs in its own transaction and Commit is its last step, so an exception thrown
    // by ExecSQL leaves before anything is committed.
    db::OwnTransaction transazione(db);
    // ANNO and NUMERO together pick the card. The reference written is the card's own number as
    // text, so card 125 gets RIF_SCHEDA "125"; running it again writes the same value, and a pair
    // that matches no card changes nothing.
    db.ExecSQL(QStringLiteral("UPDATE SCHEDE SET RIF_SCHEDA = ? WHERE ANNO = ? AND NUMERO = ?"),
               {QString::number(numero), anno, numero});
    transazione.Commit();
}

// The search's statement with its bound values, as a query of the data layer.
db::Query *RigheRicerca(const service::FiltriSchede &filtri)
{
    // The statement is composed again from the filters, so a report reads the rows as they are
    // when it is built, not the rows that the search window is showing.
    const service::ComandoSchede comando = service::ComponiSchede(filtri);
    // The search's statement uses positional question marks while the query binds by name, so the
    // n-th mark becomes :Pn, counting from zero: "ANNO = ? AND STATO = ?" turns into "ANNO = :P0
    // AND STATO = :P1". Each question mark in the text is taken as a placeholder, so the statement
    // must not carry one inside a quoted literal.
    QString sql;
    int n = 0;
    for (const QChar c : comando.sql) {
        if (c == QLatin1Char('?'))
            sql += QStringLiteral(":P%1").arg(n++);
        else
            sql += c;
    }
    // The query is created without a parent and returned closed. The report that receives it must
    // take ownership with setParent and open it.
    auto *query = new db::Query(Dati->Database2);
    // SetSQL takes a list of lines, so the statement is cut at its line breaks.
    query->SetSQL(sql.split(QLatin1Char('\n')));
    // Values are matched to the names by position: valori[0] goes to P0, valori[1] to P1. The
    // composer must therefore list the values in the order of their question marks, one for each.
    for (int i = 0; i < comando.valori.size(); ++i)
        query->ParamByName(QStringLiteral("P%1").arg(i)).SetValue(comando.valori.at(i));
    return query;
}

// Wraps a fixed statement without parameters in a new query. Like the search's query it comes back
// closed and without a parent, because the base class constructor needs it before the form can
// adopt it.
db::Query *Elenco(const QString &sql)
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(QStringList{sql});
    return query;
}

// Height of one printed line, in the same unit as the coordinates. Vertical positions are built
// from it: a list band of kRiga + 0.5 is 5 high, a nine-line footer 40.5.
constexpr double kRiga = 4.5;

// The rows of a centre's or model's intervention types, with their captions, under the master row.
void Dettagli(rep::Report &report, rep::TableSource *righe, const QString &sql, const QString &chiave,
              const QList<std::pair<QString, QString>> &colonne, const QString &maschera)
{
    // The half unit added to the height makes room for the 0.5 offset at which captions and fields
    // are placed.
    rep::SubDetail &dettagli = report.AddSubDetail(righe, kRiga + 0.5);
    rep::Band &testa = dettagli.AddHeader(kRiga + 0.5);
    // Columns start at 20, indented under the master row, and advance by 42, which is a width of
    // 40 plus a gap of 2. Three columns start at 20, 62 and 104 and end at 144; a fourth would end
    // at 186.
    double left = 20;
    for (const auto &[titolo, campo] : colonne) {
        auto &label = testa.Add<rep::Label>(QStringLiteral("Testa") + campo, left, 0.5, 40, kRiga, titolo);
        label.GetFont().bold = true;
        auto &field = dettagli.Add<rep::DataField>(campo, left, 0.5, 40, kRiga, campo);
        // One mask is enough for a call because the two lists that use this helper have one of
        // these columns each: VARPERC for the service centres, COMPENSO for the models.
        if (campo == QLatin1String("VARPERC") || campo == QLatin1String("COMPENSO")) field.SetMask(maschera);
        left += 42;
    }
    // Runs for a master record and replaces the nested rows with those of that record. The
    // statement must have a single placeholder, filled from the master's key column. The statement
    // and the key name are captured by value because the constructor's arguments are gone by then;
    // the table source is a plain pointer to an object owned by the form.
    dettagli.OnMasterRecord = [righe, sql, chiave](rep::DataSource &master) {
        QList<QVariantMap> elenco;
        QSqlQuery q = Dati->Database2->Run(sql, {master.Value(chiave)});
        while (db::Avanti(q)) {
            // Column names are turned to upper case because the fields look them up that way: the
            // statement selects "varperc" and the field asks for "VARPERC".
            QVariantMap riga;
            for (int i = 0; i < q.record().count(); ++i)
                riga.insert(q.record().fieldName(i).toUpper(), q.value(i));
            elenco << riga;
        }
        // Set even when nothing was found, so that a master without intervention types does not
        // show the rows of the one before it.
        righe->SetRows(elenco);
    };
}

} // namespace

// Lists the service centres by name, with their intervention types nested below. The master
// statement has to select CODICE even if the column were no longer printed, since the nested query
// takes its key from it.
TRepAss::TRepAss(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Assistenze"),
                 *Elenco(QStringLiteral("select codice, nome from assistenze order by nome")), true),
      m_dettagli(std::make_unique<rep::TableSource>())
{
    // The query was created without a parent in the constructor's initialiser list, where the form
    // was not yet built. From here the form owns it and deletes it with itself.
    m_rows->Dataset().setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Assistenze"), QString()};
    m_rows->Dataset().Open();
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("CODICE"), 30},
                {QStringLiteral("Nome Assistenza"), QStringLiteral("NOME"), 80}});
    Dettagli(QuickRep1, m_dettagli.get(),
             QStringLiteral("select tipo, prezzo, varperc from dettass where codice = ? order by tipo"),
             QStringLiteral("CODICE"),
             {{QStringLiteral("Tipo Intervento"), QStringLiteral("TIPO")},
              {QStringLiteral("Prezzo Base"), QStringLiteral("PREZZO")},
              {QStringLiteral("% Variaz."), QStringLiteral("VARPERC")}},
             QStringLiteral("###0.00"));
    DataInPiede();
}

// Defaulted here, where rep::TableSource is a complete type, because the unique_ptr member needs
// its full definition to delete it. The other forms that hold table sources do the same.
TRepAss::~TRepAss() = default;

// Lists the finished products by model, with the fee of each intervention type below. It is built
// like the list of service centres, but the key handed to the nested query is MODELLO. The left
// join keeps products whose category has no row in reparti; they print with an empty category.
TRepFin::TRepFin(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Prodotti Finiti"),
                 *Elenco(QStringLiteral("select p.modello, p.marca, r.des_rep as reparto from prodfiniti p "
                                        "left join reparti r on r.cod_rep = p.categoria order by p.modello")),
                 true),
      m_dettagli(std::make_unique<rep::TableSource>())
{
    m_rows->Dataset().setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Prodotti Finiti"), QString()};
    m_rows->Dataset().Open();
    SetColumns({{QStringLiteral("Modello"), QStringLiteral("MODELLO"), 40},
                {QStringLiteral("Marca"), QStringLiteral("MARCA"), 50},
                {QStringLiteral("Categoria"), QStringLiteral("REPARTO"), 60}});
    Dettagli(QuickRep1, m_dettagli.get(),
             QStringLiteral("select tipo, divisa, compenso from dettprod where modello = ? order by tipo"),
             QStringLiteral("MODELLO"),
             {{QStringLiteral("Tipo Intervento"), QStringLiteral("TIPO")},
              {QStringLiteral("Divisa"), QStringLiteral("DIVISA")},
              {QStringLiteral("Compenso"), QStringLiteral("COMPENSO")}},
             QStringLiteral("###,###,##0.00"));
    DataInPiede();
}

TRepFin::~TRepFin() = default;

namespace {

// The general conditions printed on the acceptance form, in print order. The list is built at the
// first call and then shared, so the reference stays valid for later prints. An entry is one
// paragraph of the memo, which wraps it, and splitting or joining entries changes the printed line
// breaks.
const QStringList &Condizioni()
{
    static const QStringList righe = {
        QStringLiteral("AVVERTENZE"),
        QStringLiteral("1) L'apparecchio potrà essere riconsegnato dietro presentazione di questa ricevuta."),
        QStringLiteral(
            "2) Le spese di preventivo non accettato saranno addebitate comne da tabella esposta."),
        QStringLiteral(
            "3) Il preventivo di riparazione non impegna in forma definitiva, in quanto si possono "
            "verificare all'atto della riparazione imprevisti che ne variano in più o in meno l'entità."),
        QStringLiteral("4) La nostra Ditta non si assume alcuna responsabilità per accessori a corredo delle "
                       "apparecchiature non segnati nell'apposito riquadro."),
        QStringLiteral(
            "5) I lavori da noi eseguiti sono garantiti per un periodo di tre mesi limitatamente alle "
            "sole parti di ricambio sostituite, non danneggiate da sopravvenute nuove avarie o "
            "manomissioni."),
        QStringLiteral("L'apertura degli apparecchi riparati presso ilns. laboratorio, da persone da noi non "
                       "autorizzate, annulla ogni nostra responsabilità sul corretto funzionamento "
                       "dell'apparato, anche se ritirato da meno di tre mesi."),
        QStringLiteral(
            "6) Il sottoscritto dichiara che l'apparecchio consegnato è di sua proprietà e solleva la "
            "Ditta da ogni eventuale responsabilità sulla provenienza della merce consegnata."),
        QStringLiteral("CLAUSOLE CONTRATTUALI"),
        QStringLiteral(
            "1) Il committente si impegna a comunicare l'accettazione o il rifiuto dell'eventuale "
            "preventivo di riparazione alla Ditta entro quindici giorni dalla data di ricezione del "
            "preventivo."),
        QStringLiteral(
            "2) Il committente si impegna a ritirare l'apparecchio entro e non oltre quindici giorni "
            "dalla comunicazione dell'avvenuta riparazione o dalla mancata accettazione del "
            "preventivodi riparazione."),
        QStringLiteral(
            "3) In caso di mancato ritiro dell'apparecchio entro i termini indicati , la Ditta avrà "
            "facoltà di spedire la merce presso il domicilio dichiarato dal committente al momento "
            "della consegna."),
        QStringLiteral(
            "I rischi ed i pericoli inerenti e/o connessi al trasporto saranno ad esclusivo carico del "
            "committente , al quale verranno addebitati tutte le spese di deposito, di trasporto e di "
            "iriparazione."),
        QStringLiteral(
            "4) In caso di rifiuto o mancato ritiro e/o accettazione dell'apparecchio e comunque in "
            "qualsiasi caso di mancata consegna, trascorso un anno dal deposito la Ditta si riterrà "
            "libera di rottamare la merce giacente"),
        QStringLiteral(
            "presso i propri magazzini. Il committnte, in tal caso, dichiara sin d'ora di rinunciare a "
            "qualsiasi domanda o azione nei confronti della Ditta inerente o anche solo connessa "
            "all'apparecchio rottamato, esonerando"),
        QStringLiteral("la stessa da ogni responsabilità."),
        QStringLiteral("Il sottoscritto dichiara di avere piena conoscenza di tutte le su esposte condizioni "
                       "generali e speciali e di approvarle integralmente ed incondizionatamente."),
        QStringLiteral("Firma"),
        QStringLiteral(
            "Dichiara altresì di accettare quanto sopra ai sensi e per gli effetti di cui agli artt. "
            "1341, 1343 C.C. e specificatamente delle clausole:"),
        QStringLiteral(
            "n. 1 (obbligo di comunicazione); n. 2 (obbligo di ritiro); n. 3 (facoltà di spedizione con "
            "addebito costi, trasporto a rischio e pericolo del committente);"),
        QStringLiteral("n. 4 (rottamazione apparecchio dopo un anno di deposito - rinuncia ed esonero di "
                       "responsabilità)"),
        QStringLiteral("Firma")};
    return righe;
}

// Caption and value side by side on a band.
void Voce(rep::Band &band, double left, double top, const QString &titolo, const QString &campo,
          double larghezza = 60, double didascalia = 38)
{
    // The element names join the column and the height, so one column can appear at two heights of
    // a band without a name clash: NOMINATIVO at 4.5 gives LNOMINATIVO4.5 and FNOMINATIVO4.5. The
    // same column twice at the same height would get equal names. With the default widths, a
    // caption at 0 ends at 38 and its value at 98; a pair at 100 with a value width of 50 ends at
    // 188.
    band.Add<rep::Label>(QStringLiteral("L") + campo + QString::number(top), left, top, didascalia, kRiga,
                         titolo);
    // A value wider than its box (a company's long name) takes a smaller type rather than losing
    // its end.
    band.Add<rep::DataField>(QStringLiteral("F") + campo + QString::number(top), left + didascalia, top,
                             larghezza, kRiga, campo)
        .SetShrinkTo(6);
}

} // namespace

// Prints the acceptance receipt from the fields held by the open card form, not from the database,
// so it shows what the form's buffer contains at that moment. All values are copied into one row
// during construction, and later edits in the form do not reach this report.
TRepSch::TRepSch(QObject *owner, const TFSchede &form)
    : ReportForm(owner), m_riga(std::make_unique<rep::TableSource>())
{
    QuickRep1.SetTitle(QStringLiteral("Scheda Servizio"));
    QuickRep1.Description() =
        QStringList{QStringLiteral("Scheda Servizio"), QStringLiteral("(Accettazione)")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    // The receipt has to come out even for a card that is not filled in.
    QuickRep1.SetPrintIfEmpty(true);
    // Dates are turned into text here, so the fields need no mask. Only values of type QDate are
    // converted; anything else passes as it is.
    QVariantMap riga;
    for (auto it = form.Buffer.campi.cbegin(); it != form.Buffer.campi.cend(); ++it)
        riga.insert(it.key(), it.value().typeId() == QMetaType::QDate
                                  ? QVariant(FormatDate(it.value().toDate()))
                                  : it.value());
    // Inserted after the card's own fields, so a company setting replaces a card value stored
    // under the same name.
    for (const char *colonna :
         {"USER_LOGO", "USER_NAME", "USER_IND", "USER_CITTA", "USER_TELEFONO", "USER_MAIL"})
        riga.insert(QString::fromLatin1(colonna), app::Setting(QString::fromLatin1(colonna)));
    // A card not filled in yet prints its captions with empty values.
    for (const QString &colonna : service::ColonneScheda())
        if (!riga.contains(colonna)) riga.insert(colonna, QString());
    // These columns come from the customer and the model rather than from the card itself. Like
    // the loop above, this fills only the missing ones, so a value already in the buffer is kept.
    for (const char *colonna : {"NOMINATIVO", "INDIRIZZO", "CITTA", "TELEFONO", "MARCA", "CATEGORIA"})
        if (!riga.contains(QString::fromLatin1(colonna)))
            riga.insert(QString::fromLatin1(colonna), QString());
    // The single row drives the detail band once, and the footer's fields use the same column
    // names.
    m_riga->SetRows({riga});

    // The contents must fit in the 200 given here. The six company lines and the gap of 2 bring
    // the first card line to 29, the conditions start at 85, and their 90 takes them to 175 before
    // any stretching.
    rep::Band &detail = QuickRep1.SetDetail(m_riga.get(), 200);
    double top = 0;
    for (const char *colonna :
         {"USER_LOGO", "USER_NAME", "USER_IND", "USER_CITTA", "USER_TELEFONO", "USER_MAIL"}) {
        detail.Add<rep::DataField>(QString::fromLatin1(colonna), 0, top, 120, kRiga,
                                   QString::fromLatin1(colonna));
        top += kRiga;
    }
    auto &numero = detail.Add<rep::Label>(QStringLiteral("NumeroScheda"), 130, 0, 30, kRiga,
                                          QStringLiteral("Numero Scheda"));
    numero.GetFont().bold = true;
    detail.Add<rep::DataField>(QStringLiteral("Numero"), 160, 0, 15, kRiga, QStringLiteral("NUMERO"));
    detail.Add<rep::DataField>(QStringLiteral("Anno"), 176, 0, 14, kRiga, QStringLiteral("ANNO"));
    // From here top is the height of the current line. A call with "top += kRiga" opens a new
    // line, and a call with plain top puts a second pair on the same line at 100. Moving a
    // right-hand pair away from its left-hand partner therefore changes the line it prints on.
    top += 2;
    Voce(detail, 0, top, QStringLiteral("SIG."), QStringLiteral("NOMINATIVO"), 100);
    Voce(detail, 0, top += kRiga, QStringLiteral("INDIRIZZO"), QStringLiteral("INDIRIZZO"), 100);
    Voce(detail, 0, top += kRiga, QStringLiteral("CITTA'"), QStringLiteral("CITTA"), 100);
    Voce(detail, 0, top += kRiga, QStringLiteral("TELEFONO"), QStringLiteral("TELEFONO"));
    Voce(detail, 0, top += kRiga, QStringLiteral("MARCA"), QStringLiteral("MARCA"));
    Voce(detail, 100, top, QStringLiteral("MODELLO"), QStringLiteral("COD_ART"), 50);
    // The model's category completes the brand, under its value: in the captions' column it
    // would read as a caption.
    detail.Add<rep::DataField>(QStringLiteral("Categoria"), 38, top += kRiga, 62, kRiga,
                               QStringLiteral("CATEGORIA"));
    Voce(detail, 0, top += kRiga, QStringLiteral("MATRICOLA"), QStringLiteral("MATRICOLA"));
    Voce(detail, 100, top, QStringLiteral("GARANZIA NUMERO"), QStringLiteral("GARANZIA"), 50);
    Voce(detail, 0, top += kRiga, QStringLiteral("DATA INIZIO GARANZIA"), QStringLiteral("ACQUISTO"));
    Voce(detail, 100, top, QStringLiteral("RIVENDITORE"), QStringLiteral("RIVENDITORE"), 50);
    Voce(detail, 0, top += kRiga, QStringLiteral("NOTE"), QStringLiteral("NOTE"), 150);
    Voce(detail, 0, top += kRiga, QStringLiteral("DATA INGRESSO"), QStringLiteral("ENTRATA"));
    Voce(detail, 100, top, QStringLiteral("BOLLA NR."), QStringLiteral("NUM_DOC"), 50);
    detail.Add<rep::Label>(QStringLiteral("Difetto"), 0, top += kRiga, 80, kRiga,
                           QStringLiteral("Difetto segnalato dal cliente"));
    detail.Add<rep::DataField>(QStringLiteral("DifDich"), 0, top += kRiga, 190, kRiga,
                               QStringLiteral("DIF_DICH"));
    // The small type and the stretching belong together: the text is long, and the memo may grow
    // beyond its initial height of 90 when the wrapped lines need it.
    auto &condizioni = detail.Add<rep::Memo>(QStringLiteral("Condizioni"), 0, top += kRiga + 2, 190, 90);
    condizioni.SetLines(Condizioni());
    condizioni.SetAutoStretch(true);
    condizioni.GetFont().size = 6;

    // The counterfoil repeats the card at the bottom of the page.
    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 9 * kRiga);
    piede.Add<rep::Label>(QStringLiteral("PNumeroScheda"), 0, 0, 30, kRiga, QStringLiteral("Numero Scheda"));
    piede.Add<rep::DataField>(QStringLiteral("PNumero"), 30, 0, 15, kRiga, QStringLiteral("NUMERO"));
    piede.Add<rep::DataField>(QStringLiteral("PAnno"), 46, 0, 14, kRiga, QStringLiteral("ANNO"));
    Voce(piede, 70, 0, QStringLiteral("DATA INGRESSO"), QStringLiteral("ENTRATA"));
    Voce(piede, 0, kRiga, QStringLiteral("SIG."), QStringLiteral("NOMINATIVO"), 100);
    Voce(piede, 0, 2 * kRiga, QStringLiteral("MARCA"), QStringLiteral("MARCA"));
    Voce(piede, 100, 2 * kRiga, QStringLiteral("MODELLO"), QStringLiteral("COD_ART"), 50);
    Voce(piede, 0, 3 * kRiga, QStringLiteral("MATRICOLA"), QStringLiteral("MATRICOLA"));
    Voce(piede, 100, 3 * kRiga, QStringLiteral("RIVENDITORE"), QStringLiteral("RIVENDITORE"), 50);
    Voce(piede, 0, 4 * kRiga, QStringLiteral("BOLLA NR."), QStringLiteral("NUM_DOC"));
    Voce(piede, 100, 4 * kRiga, QStringLiteral("GARANZIA NUMERO"), QStringLiteral("GARANZIA"), 50);
    Voce(piede, 0, 5 * kRiga, QStringLiteral("DATA INIZIO GARANZIA"), QStringLiteral("ACQUISTO"));
    Voce(piede, 0, 6 * kRiga, QStringLiteral("NOTE"), QStringLiteral("NOTE"), 150);
    piede.Add<rep::Label>(QStringLiteral("PDifetto"), 0, 7 * kRiga, 80, kRiga,
                          QStringLiteral("Difetto segnalato dal cliente"));
    piede.Add<rep::DataField>(QStringLiteral("PDifDich"), 0, 8 * kRiga, 190, kRiga,
                              QStringLiteral("DIF_DICH"));
}

TRepSch::~TRepSch() = default;

// Prints the repair report of one card found by the search. The row passed in gives the key, the
// amounts, the intervention type, the currency and the centre's logo, while the descriptive fields
// are read again from the database with the customer and the category. Parts and totals are
// computed before the bands are built, because the summary prints them as fixed labels.
TRepRef::TRepRef(QObject *owner, const QVariantMap &riga)
    : ReportForm(owner), m_scheda(std::make_unique<rep::TableSource>()),
      m_parti(std::make_unique<rep::TableSource>())
{
    QuickRep1.SetTitle(QStringLiteral("Stampa Referti"));
    QuickRep1.Description() = QStringList{QStringLiteral("Servizio Assistenza Tecnica"),
                                          QStringLiteral("Stampa Scheda Riparazione")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    db::Database &db = *Dati->Database2;
    const int anno = riga.value(QStringLiteral("ANNO")).toInt();
    const int numero = riga.value(QStringLiteral("NUMERO")).toInt();
    QVariantMap scheda;
    {
        // The left joins let a card print even when its customer, model or category is not on
        // file. The braces end the life of this query before the parts are read.
        QSqlQuery q =
            db.Run(QStringLiteral("SELECT s.*, c.NOMINATIVO, c.INDIRIZZO, c.CITTA, c.TELEFONO, "
                                  "r.DES_REP FROM SCHEDE s LEFT JOIN CLIENTI c ON c.COD_CLI = s.COD_CLI "
                                  "LEFT JOIN PRODFINITI p ON p.MODELLO = s.COD_ART "
                                  "LEFT JOIN REPARTI r ON r.COD_REP = p.CATEGORIA "
                                  "WHERE s.ANNO = ? AND s.NUMERO = ?"),
                   {anno, numero});
        // If the card is not found, the map stays empty and the defaults below supply its columns,
        // so the form still prints with blank values.
        if (db::Avanti(q))
            for (int i = 0; i < q.record().count(); ++i) {
                // Values become printable text here: dates and timestamps lose their time part
                // through FormatDate, and byte arrays are read as UTF-8. Names are stored in upper
                // case, the form in which the fields ask for them.
                QVariant v = q.value(i);
                if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
                    v = FormatDate(v.toDate());
                else if (v.typeId() == QMetaType::QByteArray)
                    v = QString::fromUtf8(v.toByteArray());
                scheda.insert(q.record().fieldName(i).toUpper(), v);
            }
    }
    // The report shows the reference the card takes once it is printed.
    scheda.insert(QStringLiteral("RIF_SCHEDA"), QString::number(numero));
    for (const char *colonna : {"USER_NAME", "USER_IND", "USER_CITTA", "USER_TELEFONO", "USER_IVA"})
        scheda.insert(QString::fromLatin1(colonna), app::Setting(QString::fromLatin1(colonna)));
    // Default values for the joined columns, needed when no card was read. Columns that came back
    // from the query are already in the map and are not touched.
    for (const char *colonna : {"NOMINATIVO", "INDIRIZZO", "CITTA", "TELEFONO", "DES_REP"})
        if (!scheda.contains(QString::fromLatin1(colonna)))
            scheda.insert(QString::fromLatin1(colonna), QString());
    for (const QString &colonna : service::ColonneScheda())
        if (!scheda.contains(colonna)) scheda.insert(colonna, QString());

    QList<QVariantMap> parti;
    double materiale = 0;
    // Fitted parts are the magazzino rows whose serieprima equals the card's SERIESCARICO. The
    // quantity adds two products: 2 colli of 3 and 1 colliomaggio of 1 give 7. The join with
    // listfor supplies id_for, so a row is listed and counted when its article and product codes
    // have a match there. The loop below reads the columns by position, so their order matters.
    QSqlQuery p =
        db.Run(QStringLiteral("select ((m.colli*m.confezione)+(m.colliomaggio*m.confezioneomaggio)) as "
                              "quantita,m.unitarioie,l.id_for,m.rigolibero,m.seriemag from magazzino m,"
                              "listfor l where serieprima=? and m.codicearticolo=l.cod_art and "
                              "m.codiceprodotto=l.cod_alt order by m.seriemag"),
               {riga.value(QStringLiteral("SERIESCARICO"))});
    while (db::Avanti(p)) {
        const double quantita = p.value(0).toDouble(), prezzo = p.value(1).toDouble();
        // To the cent's fractions like the other totals: the material total is the sum of the
        // lines printed above it, not of their whole units.
        materiale += RoundHalfEven(prezzo * quantita, 4);
        parti << QVariantMap{{QStringLiteral("ID_FOR"), p.value(2)},
                             {QStringLiteral("RIGOLIBERO"), p.value(3)},
                             {QStringLiteral("QUANTITA"), quantita},
                             {QStringLiteral("UNITARIOIE"), prezzo},
                             {QStringLiteral("TOTALE"), quantita * prezzo}};
    }
    // A card without fitted parts prints one page with one empty part line.
    if (parti.isEmpty())
        parti << QVariantMap{{QStringLiteral("ID_FOR"), QVariant()},
                             {QStringLiteral("RIGOLIBERO"), QVariant()},
                             {QStringLiteral("QUANTITA"), QVariant()},
                             {QStringLiteral("UNITARIOIE"), QVariant()},
                             {QStringLiteral("TOTALE"), QVariant()}};
    // The card source holds one row and the parts source at least one, so the detail band prints
    // once with its parts below it.
    m_scheda->SetRows({scheda});
    m_parti->SetRows(parti);
    const double aliquota = service::Schede(*Dati).AliquotaStandard();
    // Labour and expenses come from the search row, not from the card read above. A missing value
    // converts to zero and leaves the totals unaffected.
    const double compenso = riga.value(QStringLiteral("COMPENSO")).toDouble();
    const double spese = riga.value(QStringLiteral("SPESE_VAL")).toDouble();
    // Tax is worked out on the sum, not item by item. With labour 50, parts 30 and expenses 20 the
    // taxable amount is 100; at a rate of 22 the tax is 22 and the general total 122. Four
    // decimals are kept here, and the reduction to two happens when the amounts are written.
    const double imponibile = RoundHalfEven(compenso + materiale + spese, 4);
    const double iva = RoundHalfEven(aliquota * imponibile / 100, 4);
    const QLocale it(QLocale::Italian, QLocale::Italy);
    auto importo = [&it](double v) { return it.toString(v, 'f', 2); };

    rep::Band &detail = QuickRep1.SetDetail(m_scheda.get(), 110);
    double top = 0;
    for (const char *colonna : {"USER_NAME", "USER_IND", "USER_CITTA", "USER_TELEFONO", "USER_IVA"}) {
        detail.Add<rep::DataField>(QString::fromLatin1(colonna), 0, top, 120, kRiga,
                                   QString::fromLatin1(colonna));
        top += kRiga;
    }
    // The company's logo and the centre's, each when set, beside the company data.
    const QString logoAzienda = app::Setting(QStringLiteral("Logo")).trimmed();
    // The two logos share the space to the right of the company data, at 122 to 155 and 157 to
    // 190. Their height is top, which at this point is the height of the five lines, 22.5, so this
    // must stay before top is advanced.
    if (!logoAzienda.isEmpty())
        detail.Add<rep::Image>(QStringLiteral("LogoAzienda"), 122, 0, 33, top, logoAzienda);
    const QString logoCentro = riga.value(QStringLiteral("LOGO")).toString().trimmed();
    if (!logoCentro.isEmpty())
        detail.Add<rep::Image>(QStringLiteral("LogoAssistenza"), 157, 0, 33, top, logoCentro);
    // The gap of 1 sets the title off from the company data. The lines that follow end at 100,
    // inside the 110 given to the detail band.
    detail.Add<rep::Label>(QStringLiteral("Servizio"), 0, top += 1, 80, kRiga,
                           QStringLiteral("Servizio Assistenza Tecnica"));
    // The caption is longer than the others: the number follows it instead of covering it.
    Voce(detail, 100, top, QStringLiteral("SCHEDA DI RIPARAZIONE n."), QStringLiteral("RIF_SCHEDA"), 30, 52);
    Voce(detail, 0, top += kRiga, QStringLiteral("Data di ingresso"), QStringLiteral("ENTRATA"));
    Voce(detail, 100, top, QStringLiteral("bolla di ingresso n."), QStringLiteral("FLAG_TX"), 30);
    Voce(detail, 0, top += kRiga, QStringLiteral("SPETT."), QStringLiteral("NOMINATIVO"), 100);
    Voce(detail, 0, top += kRiga, QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), 100);
    Voce(detail, 0, top += kRiga, QStringLiteral("Città"), QStringLiteral("CITTA"), 100);
    Voce(detail, 0, top += kRiga, QStringLiteral("Telefono"), QStringLiteral("TELEFONO"));
    Voce(detail, 100, top, QStringLiteral("Rif."), QStringLiteral("RIVENDITORE"), 50);
    // Only the type "H" marks the NO box. Any other type, including an empty or missing one,
    // prints as under warranty.
    const bool garanzia = riga.value(QStringLiteral("TIPO_INT")).toString() != QLatin1String("H");
    detail.Add<rep::Label>(QStringLiteral("Garanzia"), 0, top += kRiga, 100, kRiga,
                           QStringLiteral("GARANZIA: ") +
                               (garanzia ? QStringLiteral("SI X  NO") : QStringLiteral("SI  NO X")));
    Voce(detail, 0, top += kRiga, QStringLiteral("APPARECCHIO"), QStringLiteral("DES_REP"));
    Voce(detail, 100, top, QStringLiteral("MODELLO"), QStringLiteral("COD_ART"), 50);
    Voce(detail, 0, top += kRiga, QStringLiteral("MATR. N."), QStringLiteral("MATRICOLA"));
    Voce(detail, 100, top, QStringLiteral("GARANZIA N."), QStringLiteral("GARANZIA"), 50);
    Voce(detail, 0, top += kRiga, QStringLiteral("DATA ACQUISTO"), QStringLiteral("ACQUISTO"));
    detail.Add<rep::Label>(QStringLiteral("LDifDich"), 0, top += kRiga, 150, kRiga,
                           QStringLiteral("DIFETTI DENUNCIATI E DESCRIZIONE IMPIANTO"));
    detail.Add<rep::DataField>(QStringLiteral("DifDich"), 0, top += kRiga, 190, kRiga,
                               QStringLiteral("DIF_DICH"));
    detail.Add<rep::Label>(QStringLiteral("LDifRisc"), 0, top += kRiga, 150, kRiga,
                           QStringLiteral("DIFETTI RISCONTRATI"));
    detail.Add<rep::DataField>(QStringLiteral("DifRisc"), 0, top += kRiga, 190, kRiga,
                               QStringLiteral("DIF_RISC"));
    detail.Add<rep::Label>(QStringLiteral("LNote"), 0, top += kRiga, 150, kRiga,
                           QStringLiteral("RIPARAZIONI ESEGUITE"));
    detail.Add<rep::DataField>(QStringLiteral("Note"), 0, top += kRiga, 190, kRiga, QStringLiteral("NOTE"));
    Voce(detail, 0, top += kRiga, QStringLiteral("DATA"), QStringLiteral("INTERVENTO"));
    detail.Add<rep::Label>(QStringLiteral("Tecnico"), 100, top, 40, kRiga, QStringLiteral("IL TECNICO"));

    rep::SubDetail &righe = QuickRep1.AddSubDetail(m_parti.get(), kRiga + 0.5);
    rep::Band &testa = righe.AddHeader(kRiga + 0.5);
    // One entry describes a column of the parts table: caption, field, mask, left edge and width.
    // The caption and the field share the same edge and width, and the last column ends at 166 +
    // 24 = 190. An empty mask marks a text column, which stays aligned to the left.
    const struct {
        const char *titolo, *campo, *maschera;
        double left, width;
    } colonne[] = {{"CODICE", "ID_FOR", "", 0, 35},
                   {"DESCRIZIONE", "RIGOLIBERO", "", 36, 80},
                   {"QUANTITA'", "QUANTITA", "####", 118, 20},
                   {"PREZZO", "UNITARIOIE", "###,###,##0.00", 140, 24},
                   {"TOTALI", "TOTALE", "###,###,##0.00", 166, 24}};
    for (const auto &c : colonne) {
        auto &label = testa.Add<rep::Label>(QStringLiteral("T") + QLatin1String(c.campo), c.left, 0.5,
                                            c.width, kRiga, QString::fromUtf8(c.titolo));
        label.GetFont().bold = true;
        auto &field = righe.Add<rep::DataField>(QLatin1String(c.campo), c.left, 0.5, c.width, kRiga,
                                                QLatin1String(c.campo));
        if (*c.maschera) {
            // Amounts and quantities stand to the right, under their captions, so that their
            // units and decimals line up.
            field.SetMask(QLatin1String(c.maschera));
            field.SetAlignment(rep::Align::Right);
            label.SetAlignment(rep::Align::Right);
        }
    }

    // Totals worked out once, so that a preview and the print that follows agree.
    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::Summary, 9 * kRiga);
    Voce(piede, 0, 0, QStringLiteral("OSSERVAZIONI"), QStringLiteral("POSTIT"), 150);
    // The longest caption of the summary takes a wider caption box.
    Voce(piede, 0, kRiga, QStringLiteral("Apparecchi riconsegnati in data:"), QStringLiteral("USCITA"), 40,
         60);
    // The fiscal document and its date.
    Voce(piede, 0, 2 * kRiga, QStringLiteral("Fattura/Ric.Fiscale"), QStringLiteral("NUM_DOC"), 20);
    piede.Add<rep::Label>(QStringLiteral("Del"), 60, 2 * kRiga, 8, kRiga, QStringLiteral("del"));
    piede.Add<rep::DataField>(QStringLiteral("UscitaDocumento"), 68, 2 * kRiga, 30, kRiga,
                              QStringLiteral("USCITA"));
    piede.Add<rep::Label>(QStringLiteral("Firma"), 100, 2 * kRiga, 30, kRiga, QStringLiteral("Firma"));
    // The order here is the print order. The general total adds the tax to the taxable amount
    // already computed above, so it agrees with the lines printed before it. The currency after
    // its caption is the one on the search row.
    const QList<std::pair<QString, double>> totali = {
        {QStringLiteral("Totale Materiale"), materiale},
        {QStringLiteral("Totale Manodopera"), compenso},
        {QStringLiteral("Totale Spese"), spese},
        {QStringLiteral("Iva al ") + it.toString(aliquota, 'f', 0) + QStringLiteral("%"), iva},
        {QStringLiteral("TOTALE GENERALE ") + riga.value(QStringLiteral("DIVISA")).toString(),
         imponibile + iva}};
    // The totals start on the fourth line, below the signature. The height also goes into the
    // element names, T13.5 and V13.5 for the first pair, which keeps them distinct.
    double y = 3 * kRiga;
    for (const auto &[titolo, valore] : totali) {
        piede.Add<rep::Label>(QStringLiteral("T") + QString::number(y), 100, y, 50, kRiga, titolo);
        piede.Add<rep::Label>(QStringLiteral("V") + QString::number(y), 150, y, 40, kRiga, importo(valore))
            .SetAlignment(rep::Align::Right);
        y += kRiga;
    }
}

TRepRef::~TRepRef() = default;

// Prints the work plan: the cards matched by the last search, one line each. The search is read
// only to copy its filters into a new query, which the form then owns.
TRepSLav::TRepSLav(QObject *owner, TRicSche &ricerca)
    : TRepElenco(owner, QStringLiteral("Piano di Lavoro Schede Riparazione"),
                 *RigheRicerca(ricerca.UltimaRicerca), true, true)
{
    // The cast holds because the dataset behind m_rows is the query that RigheRicerca created in
    // the initialiser list. Passing another kind of dataset to the base class would break it.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Schede Riparazioni"), QStringLiteral("Piano di Lavoro")};
    // A search that matches nothing gives no printout, unlike the acceptance form, which prints
    // with blanks.
    QuickRep1.SetPrintIfEmpty(false);
    Query1->Open();
    // The ten widths add up to 274, against 170 for the detailed summary below, so check the sum
    // when widening or adding a column.
    SetColumns({{QStringLiteral("Entrata"), QStringLiteral("ENTRATA"), 22},
                {QStringLiteral("Numero"), QStringLiteral("NUMERO"), 16, true},
                {QStringLiteral("Assistenza"), QStringLiteral("NOME"), 40},
                {QStringLiteral("Tipo Int."), QStringLiteral("TIPO_INT"), 14},
                {QStringLiteral("Modello"), QStringLiteral("COD_ART"), 28},
                {QStringLiteral("Matricola"), QStringLiteral("MATRICOLA"), 34},
                {QStringLiteral("Nominativo Cliente"), QStringLiteral("NOMINATIVO"), 50},
                {QStringLiteral("Intervento"), QStringLiteral("INTERVENTO"), 22},
                {QStringLiteral("Stato"), QStringLiteral("STATO_LAV"), 12},
                {QStringLiteral("Città"), QStringLiteral("CITTA"), 36}});
}

TRepSLav::~TRepSLav() = default;

// Prints the cards of the last search with their fitted parts below them and the overall totals at
// the end. The rows are walked once in the constructor for the totals and again by the printing,
// so the query must be back on its first row when the constructor ends.
TRepInt::TRepInt(QObject *owner, TRicSche &ricerca)
    : TRepElenco(owner, QStringLiteral("Riepilogo Dettaglio Interventi"),
                 *RigheRicerca(ricerca.UltimaRicerca), true),
      m_parti(std::make_unique<rep::TableSource>())
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Schede Riparazioni"), QStringLiteral("Riepilogo Dettagli")};
    QuickRep1.SetPrintIfEmpty(false);
    Query1->Open();
    SetColumns({{QStringLiteral("Entrata"), QStringLiteral("ENTRATA"), 20},
                {QStringLiteral("Numero"), QStringLiteral("NUMERO"), 14, true},
                {QStringLiteral("Assistenza"), QStringLiteral("NOME"), 30},
                {QStringLiteral("Tipo Int."), QStringLiteral("TIPO_INT"), 18},
                {QStringLiteral("Nominativo Cliente"), QStringLiteral("NOMINATIVO"), 40},
                {QStringLiteral("Modello"), QStringLiteral("COD_ART"), 26},
                {QStringLiteral("Manodopera"), QStringLiteral("COMPENSO"), 22, true}});
    // The list's fields are created by SetColumns, so the labour column has to be looked up among
    // the detail's elements afterwards to get its mask. The cast skips the elements that are not
    // data fields, such as labels.
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *field = dynamic_cast<rep::DataField *>(element.get()))
            if (field->Field() == QLatin1String("COMPENSO")) field->SetMask(QStringLiteral("###,##0.00"));
    // The card's town, serial number and delivery document, on a line of their own under it.
    rep::Band &seconda = QuickRep1.Detail()->AddChild(kRiga + 0.5);
    // Caption and value touch, and a gap of 2 separates the pairs: 20 to 84, 86 to 136, 138 to
    // 169. The delivery date then takes 171 to 190, without a caption because it completes the
    // document number. Widening one box means moving those after it.
    const struct {
        const char *titolo, *campo;
        double left, didascalia, width;
    } voci[] = {{"Città", "CITTA", 20, 12, 52},
                {"Matricola", "MATRICOLA", 86, 17, 33},
                {"Doc.Uscita", "NUM_DOC", 138, 19, 12}};
    for (const auto &v : voci) {
        seconda.Add<rep::Label>(QStringLiteral("T") + QLatin1String(v.campo), v.left, 0, v.didascalia, kRiga,
                                QString::fromUtf8(v.titolo));
        seconda
            .Add<rep::DataField>(QLatin1String(v.campo), v.left + v.didascalia, 0, v.width, kRiga,
                                 QLatin1String(v.campo))
            .SetShrinkTo(6);
    }
    seconda.Add<rep::DataField>(QStringLiteral("USCITA"), 171, 0, 19, kRiga, QStringLiteral("USCITA"))
        .SetMask(QStringLiteral("dd/mm/yyyy"));

    // The totals are worked out from the rows before printing, so that a preview followed by a
    // print shows the same figures.
    const QString sqlParti = QStringLiteral("select rigolibero, colli*confezione as quantita, unitarioie, "
                                            "colli*confezione*unitarioie as importo from magazzino "
                                            "where serieprima = ? order by seriemag");
    double totaleParti = 0, totaleManodopera = 0;
    // Runs one parts query for each card found. Two cards with labour 30 and 45 and parts worth 10
    // and 5.50 give totals of 75 and 15.50. A card without parts adds its labour alone.
    for (Query1->First(); !Query1->Eof(); Query1->Next()) {
        totaleManodopera += Query1->FieldByName(QStringLiteral("COMPENSO")).AsFloat();
        QSqlQuery q =
            Dati->Database2->Run(sqlParti, {Query1->FieldByName(QStringLiteral("SERIESCARICO")).AsInteger()});
        while (db::Avanti(q))
            totaleParti += q.value(3).toDouble();
    }
    // The loop left the query past its last row. Without this step back, printing would not find
    // it on the first card.
    Query1->First();

    rep::SubDetail &parti = QuickRep1.AddSubDetail(m_parti.get(), kRiga + 0.5);
    rep::Band &testa = parti.AddHeader(kRiga + 0.5);
    const struct {
        const char *titolo, *campo, *maschera;
        double left, width;
    } colonne[] = {{"Componente sostituito", "RIGOLIBERO", "", 20, 80},
                   {"Quantità", "QUANTITA", "#####0", 102, 20},
                   {"Prezzo Unitario", "UNITARIOIE", "###,###,##0.00", 124, 30},
                   {"Totale", "IMPORTO", "###,###,##0.00", 156, 30}};
    for (const auto &c : colonne) {
        auto &label = testa.Add<rep::Label>(QStringLiteral("T") + QLatin1String(c.campo), c.left, 0.5,
                                            c.width, kRiga, QString::fromUtf8(c.titolo));
        label.GetFont().bold = true;
        auto &field = parti.Add<rep::DataField>(QLatin1String(c.campo), c.left, 0.5, c.width, kRiga,
                                                QLatin1String(c.campo));
        // An empty mask marks the description, which stays to the left.
        if (*c.maschera) {
            // Figures to the right under their captions, so that their decimals line up.
            field.SetMask(QLatin1String(c.maschera));
            field.SetAlignment(rep::Align::Right);
            label.SetAlignment(rep::Align::Right);
        }
    }
    rep::TableSource *righe = m_parti.get();
    // Loads the parts of the card being printed, replacing those of the card before. The pointer
    // and the statement are captured by value because they are local to the constructor, while the
    // table source itself is owned by the form.
    parti.OnMasterRecord = [righe, sqlParti](rep::DataSource &scheda) {
        QList<QVariantMap> elenco;
        QSqlQuery q = Dati->Database2->Run(sqlParti, {scheda.Value(QStringLiteral("SERIESCARICO"))});
        while (db::Avanti(q))
            elenco << QVariantMap{{QStringLiteral("RIGOLIBERO"), q.value(0)},
                                  {QStringLiteral("QUANTITA"), q.value(1)},
                                  {QStringLiteral("UNITARIOIE"), q.value(2)},
                                  {QStringLiteral("IMPORTO"), q.value(3)}};
        // A card without fitted parts still shows its part band once, empty.
        if (elenco.isEmpty())
            elenco << QVariantMap{{QStringLiteral("RIGOLIBERO"), QVariant()},
                                  {QStringLiteral("QUANTITA"), QVariant()},
                                  {QStringLiteral("UNITARIOIE"), QVariant()},
                                  {QStringLiteral("IMPORTO"), QVariant()}};
        righe->SetRows(elenco);
    };

    // The totals are fixed labels with the amount written into the caption, since they were
    // computed before the bands were built. Labour takes 60 to 122 and parts 124 to 186.
    rep::Band &totali = QuickRep1.AddBand(rep::BandKind::Summary, 2 * kRiga);
    auto &titolo =
        totali.Add<rep::Label>(QStringLiteral("Totali"), 0, 1, 30, kRiga, QStringLiteral("Totali"));
    titolo.GetFont().bold = true;
    const QLocale it = QLocale(QLocale::Italian, QLocale::Italy);
    totali.Add<rep::Label>(QStringLiteral("TotaleParti"), 124, 1, 62, kRiga,
                           QStringLiteral("Ricambi ") + it.toString(totaleParti, 'f', 2));
    totali.Add<rep::Label>(QStringLiteral("TotaleManodopera"), 60, 1, 62, kRiga,
                           QStringLiteral("Manodopera ") + it.toString(totaleManodopera, 'f', 2));
}

TRepInt::~TRepInt() = default;

namespace service {

// Returns the nearest card form, starting from the owner itself and climbing through its parents.
// The result is null when the owner is null or no card form stands above it, and callers must
// check for that.
TFSchede *SchedaRichiedente(QObject *owner)
{
    for (QObject *o = owner; o; o = o->parent())
        if (auto *scheda = qobject_cast<TFSchede *>(o)) return scheda;
    return nullptr;
}

// The same climb for the card search. A report started from a window opened by the search finds it
// too, as long as the search is among that window's ancestors.
TRicSche *RicercaRichiedente(QObject *owner)
{
    for (QObject *o = owner; o; o = o->parent())
        if (auto *ricerca = qobject_cast<TRicSche *>(o)) return ricerca;
    return nullptr;
}

void RegisterSchedeReports()
{
    // Makes a second call harmless. Report 96 is registered last, so finding it means the other
    // five are there as well; a new report must therefore be registered before it, or the test
    // moved to the new last one.
    if (app::IsRegistered(96)) return;
    // The function runs when the report is requested, not at registration, so the card form is
    // looked up at that moment. The report form is created with the context's owner, and nothing
    // here deletes it.
    app::RegisterReport(94, [](const app::ReportContext &context) {
        TFSchede *scheda = SchedaRichiedente(context.owner);
        if (!scheda) throw db::Error(QStringLiteral("Nessuna scheda da stampare."));
        return (new TRepSch(context.owner, *scheda))->Job();
    });
    app::RegisterReport(97, [](const app::ReportContext &context) {
        // No search among the ancestors and no row to report both end as -1 or another negative
        // index, so one test covers the two cases. The row is copied, and the report does not
        // depend on the result list after that.
        TRicSche *ricerca = RicercaRichiedente(context.owner);
        const int riga = ricerca ? ricerca->RigaReferto() : -1;
        if (riga < 0) throw db::Error(QStringLiteral("Nessuna scheda da stampare."));
        const QVariantMap scheda = ricerca->Risultato.at(riga);
        app::ReportJob job = (new TRepRef(context.owner, scheda))->Job();
        // The callback captures the two key values and not the row or the search, so it can run
        // after either has gone. The card is marked from here and not while the report is built,
        // so building it for a preview leaves the database unchanged.
        job.printed = [anno = scheda.value(QStringLiteral("ANNO")).toInt(),
                       numero = scheda.value(QStringLiteral("NUMERO")).toInt()] {
            SegnaRefertata(*Dati->Database2, anno, numero);
        };
        return job;
    });
    app::RegisterReport(114, [](const app::ReportContext &context) {
        TRicSche *ricerca = RicercaRichiedente(context.owner);
        if (!ricerca) throw db::Error(QStringLiteral("Nessuna ricerca di schede da stampare."));
        // Header and footer texts come from the print request and are copied before the job is
        // taken. The list reports do this; the two single-card forms do not use them.
        auto *form = new TRepInt(context.owner, *ricerca);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(91, [](const app::ReportContext &context) {
        auto *form = new TRepAss(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    // The lists of products and of service centres read whole tables, so they need neither a card
    // form nor a search above the owner.
    app::RegisterReport(92, [](const app::ReportContext &context) {
        auto *form = new TRepFin(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(96, [](const app::ReportContext &context) {
        TRicSche *ricerca = RicercaRichiedente(context.owner);
        // Printed only from a card search, and only while it exists.
        if (!ricerca) throw db::Error(QStringLiteral("Nessuna ricerca di schede da stampare."));
        auto *form = new TRepSLav(context.owner, *ricerca);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace service
