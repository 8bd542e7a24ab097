/*
 * Lists the due dates of an account, or those of deliveries a carrier collects on, totals them in
 * a chosen currency and turns the rows picked into a payment. Each list class sets up the SQL and
 * the calculated fields of a query handed to it; `divisa` must be set before Cerca opens the
 * query, as the fields are worked out with it. Picked rows leave as RigaScadenza values in their
 * own currency. PreparaPagamento converts them into a plan of journal lines, and ApplicaPagamento
 * enters that plan in the tables of a journal entry.
 */
#include "bookkeeping/Scadenze.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/Primanota.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace bookkeeping {

QString testi::DomandaBilancio(const QString &saldo)
{
    return QStringLiteral("Saldo ") + saldo +
           QStringLiteral("=. Si vuole procedere al bilancio automaticamente ?");
}

namespace {

// Null and blank text count as empty; a stored number 0 does not.
bool Empty(const QVariant &value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

int IntOf(const QVariant &value)
{
    if (Empty(value)) return 0;
    bool ok = false;
    // Text that is not a whole number gets a second try as a decimal and loses its fraction: "12"
    // gives 12, "12.7" also gives 12, and text that is no number gives 0.
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : int(value.toDouble());
}

QDate DateOf(const QVariant &value)
{
    if (Empty(value)) return {};
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    return value.toDate();
}

QString SegnoOpposto(const QString &segno)
{
    // Whatever is not "A" turns into "A", an empty sign included.
    return segno == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
}

bool Next(QSqlQuery &query)
{
    // next() returns false both at the end of the rows and on a failed fetch. Only lastError tells
    // them apart, and without the check a broken read would pass for a short list.
    if (query.next()) return true;
    if (query.lastError().isValid()) throw db::ServerError(query.lastError());
    return false;
}

QString Fonte(TDati &dati, int codMas)
{
    // The shared table must be open before the lookup. A group that is not found gives an empty
    // text, which matches none of the sources the callers compare it with.
    TDati::OpenShared(dati.Mastri);
    return dati.Mastri->Lookup(QStringLiteral("COD_MAS"), codMas, QStringLiteral("FONTE"))
        .toString()
        .trimmed();
}

// The columns of a list row, by name.
class Colonne {
public:
    Colonne(db::Dataset &ds, int row) : m_ds(ds), m_row(row) {}
    QVariant operator()(const char *name) const
    {
        // A column the query lacks gives a null value instead of an error, which the readers below
        // turn into 0 or empty text.
        const db::Field *field = m_ds.FindField(QLatin1String(name));
        return field == nullptr ? QVariant() : m_ds.ValueAt(m_row, field->Index());
    }

private:
    db::Dataset &m_ds;
    int m_row;
};

double Valore(const QVariant &v)
{
    return v.isNull() ? 0 : v.toDouble();
}

// No value is stored as null, not as 0: ElencoVettori::Totale tells debit from credit rows by
// which of the two columns is null.
void ImpostaFloat(db::Dataset &ds, const char *name, const std::optional<double> &value)
{
    ds.FieldByName(QLatin1String(name)).SetValue(value ? QVariant(*value) : QVariant());
}

} // namespace

QDate LeggiData(const QString &text)
{
    const QDate date = ParseDate(text);
    if (!date.isValid()) throw db::Error(QStringLiteral("'%1' non è una data valida").arg(text));
    return date;
}

// ---- Conversion ---------------------------------------------------------------------------------

const Cambi::Riga &Cambi::Leggi(const QString &divisa)
{
    // Each currency is looked up once per Cambi object, and one that was not found is remembered
    // too. A rate changed in the table afterwards is therefore not seen by an object that has
    // already read it.
    auto it = m_righe.find(divisa);
    if (it != m_righe.end()) return *it;
    TDati::OpenShared(m_dati.Divise);
    const QVariant found =
        m_dati.Divise->Lookup(QStringLiteral("DIV"), divisa, QStringLiteral("CAMBIO;DECIMALI"));
    Riga riga;
    if (!found.isNull()) {
        const QVariantList values = found.toList();
        riga.trovata = true;
        riga.cambio = values.value(0).toDouble();
        riga.decimali = values.value(1).toInt();
        // A row with a null rate is treated like a missing currency, even though its decimals were
        // read.
        if (values.value(0).isNull()) riga.trovata = false;
    }
    return *m_righe.insert(divisa, riga);
}

double Cambi::Cambia(const QString &da, const QString &a, double importo)
{
    // Within one currency only the rounding is left to do: 10.456 becomes 10.46 with two decimals.
    // A currency that was not found counts as having none, so the same amount becomes 10.
    if (da == a) {
        const Riga &r = Leggi(a);
        return app::RoundHalfAwayFromZero(importo, r.trovata ? r.decimali : 0);
    }
    const Riga &from = Leggi(da);
    // A source without a row or a rate is what TDati::Cambia refuses: let it say so.
    if (!from.trovata) return m_dati.Cambia(da, a, importo);
    const Riga &to = Leggi(a);
    // A target without a rate is taken at rate 1 with no decimals, unlike a source without one,
    // which was handed to TDati::Cambia above.
    return app::Cambia(importo, app::Divisa{da, from.cambio, from.decimali},
                       to.trovata ? app::Divisa{a, to.cambio, to.decimali} : app::Divisa{a, 1, 0});
}

// ---- Totals -------------------------------------------------------------------------------------

TestoTotale FormattaTotale(TDati &dati, int codMas, Money valore, const QString &formato)
{
    // The letter stands in for the sign, and the number is shown without it: 150 reads as 150 A,
    // -150 as 150 D, and zero counts as A.
    const QString lettera = valore >= Money() ? QStringLiteral("A") : QStringLiteral("D");
    TestoTotale t;
    t.testo = FormatFloat(formato, std::abs(valore.ToDouble())) + QLatin1Char(' ') + lettera;
    t.colore = dati.ColoreSegno(codMas, lettera);
    // The minus follows the colour that ColoreSegno gives for this group and letter, not the sign
    // of `valore`. The colour compared here must stay the same as the one returned there, or the
    // minus disappears.
    if (t.colore == QColor(0x80, 0, 0)) t.testo.prepend(QLatin1Char('-'));
    return t;
}

// ---- Due-date enquiry ---------------------------------------------------------------------------

ContoCollegato Circolarita(TDati &dati, int codMas, int codSub)
{
    // An account can be linked to one on the opposite side, customer to supplier or the reverse,
    // through CIRCOLARITA. Any other source has no link and gives an empty result.
    const QString fonte = Fonte(dati, codMas);
    QString altra, tabella;
    if (fonte == QLatin1String("Clienti")) {
        altra = QStringLiteral("Fornitori");
        tabella = QStringLiteral("CLIENTI");
    } else if (fonte == QLatin1String("Fornitori")) {
        altra = QStringLiteral("Clienti");
        tabella = QStringLiteral("FORNITORI");
    } else {
        return {};
    }
    ContoCollegato conto;
    // A table name cannot be bound as a parameter, so it is put into the text from the two
    // constants above; the account code is bound.
    conto.sottoconto = IntOf(dati.Database2->SelectValue(
        QStringLiteral("SELECT CIRCOLARITA FROM %1 WHERE COD_CLI = ?").arg(tabella), {codSub}));
    if (conto.sottoconto == 0) return {};
    // Fonte has already opened Mastri, so the lookup can follow directly.
    conto.mastro = IntOf(dati.Mastri->Lookup(QStringLiteral("FONTE"), altra, QStringLiteral("COD_MAS")));
    return conto;
}

QString CondizioneScadenze(const CriteriScadenze &criteri)
{
    // The parameters mcirc and scirc exist only with a linked account, and Cerca binds them under
    // the same test. When settled due dates are not wanted, the ones that carry a TIPOSCADENZA are
    // left out as well.
    QString where =
        criteri.sottocontoCollegato != 0
            ? QStringLiteral("where ((cod_mas=:cod_mas and cod_sub=:cod_sub) or (cod_mas=:mcirc and "
                             "cod_sub=:scirc)) and scadenza<=:fine")
            : QStringLiteral("where cod_mas=:cod_mas and cod_sub=:cod_sub and scadenza<=:fine");
    // Settled means equal to the cent: 100.40 open with 100.10 recorded is still open.
    if (!criteri.regolate)
        where +=
            QStringLiteral(" and (cast(rata*100 as integer)<>cast(importo*100 as integer) or (importo is "
                           "null)) and (tiposcadenza is null)");
    return where;
}

ElencoScadenze::ElencoScadenze(TDati &dati, db::Query &query) : m_dati(dati), m_query(query), m_cambi(dati)
{
    m_query.SetSQL(
        QStringList{QStringLiteral("select * from scadenzario"),
                    QStringLiteral("where cod_mas=:cod_mas and cod_sub=:cod_sub and scadenza<=:fine"),
                    QStringLiteral("order by scadenza,seriescad")});
    for (const char *name : {"NDare", "NAvere", "NVersa"})
        m_dati.Display(m_query.AddCalcField(QLatin1String(name), db::FieldType::Float));
    m_query.FieldByName(QStringLiteral("NDare")).SetDisplayLabel(QStringLiteral("Dare"));
    m_query.FieldByName(QStringLiteral("NAvere")).SetDisplayLabel(QStringLiteral("Avere"));
    m_query.FieldByName(QStringLiteral("NVersa")).SetDisplayLabel(QStringLiteral("Importo"));
    m_query.AddCalcField(QStringLiteral("Partita"), db::FieldType::String, 30)
        .SetDisplayLabel(QStringLiteral("Partita"));
    m_query.AddCalcField(QStringLiteral("Circ"), db::FieldType::String, 1)
        .SetDisplayLabel(QStringLiteral("c"));
    // The handler captures this object, so the list must stay alive and in place as long as the
    // query calculates rows.
    m_query.OnCalcFields = [this](db::Dataset &ds) { CalcolaCampi(ds); };
}

void ElencoScadenze::CalcolaCampi(db::Dataset &ds)
{
    // A row without GENERALE gets no calculated values.
    if (ds.FieldByName(QStringLiteral("GENERALE")).IsNull()) return;
    const QString da = ds.FieldByName(QStringLiteral("DIVISA")).AsString();
    const double rata = m_cambi.Cambia(da, divisa, ds.FieldByName(QStringLiteral("RATA")).AsFloat());
    const bool dare = ds.FieldByName(QStringLiteral("SEGNO")).AsString() == QLatin1String("D");
    // Exactly one of the two columns is filled, by the sign of the journal line; the other is null
    // and not 0.
    ImpostaFloat(ds, "NDare", dare ? std::optional<double>(rata) : std::nullopt);
    ImpostaFloat(ds, "NAvere", dare ? std::nullopt : std::optional<double>(rata));
    const db::Field &importo = ds.FieldByName(QStringLiteral("IMPORTO"));
    // A null IMPORTO means that nothing has been recorded on the due date, and it stays null in
    // the chosen currency.
    ImpostaFloat(ds, "NVersa",
                 importo.IsNull() ? std::nullopt
                                  : std::optional<double>(m_cambi.Cambia(da, divisa, importo.AsFloat())));
    const db::Field &conto = ds.FieldByName(QStringLiteral("CONTO"));
    if (!conto.IsNull()) {
        TDati::OpenShared(m_dati.Sottoconti);
        ds.FieldByName(QStringLiteral("Partita"))
            .SetValue(m_dati.Sottoconti->Lookup(QStringLiteral("COD_SUB"), conto.AsInteger(),
                                                QStringLiteral("SOTTOCONTO")));
    }
    // A row from another group than the one searched came in through the linked account. CalcScad
    // counts a row as linked when this column is not empty, so the mark is more than decoration.
    if (ds.FieldByName(QStringLiteral("COD_MAS")).AsInteger() != mastroScelto)
        ds.FieldByName(QStringLiteral("Circ")).SetAsString(QStringLiteral("\u221A"));
}

void ElencoScadenze::ImpostaDeposito(int deposito)
{
    // The depot is captured by value, so each change needs a new filter. With 0 or less the filter
    // is installed but switched off, and the rows of all depots pass.
    m_query.Filter = [deposito](db::Dataset &ds) {
        return ds.FieldByName(QStringLiteral("NUM_MAG")).AsInteger() == deposito;
    };
    m_query.SetFiltered(deposito > 0);
}

void ElencoScadenze::Cerca(const CriteriScadenze &criteri)
{
    m_query.Close();
    // Set before Open because CalcolaCampi compares each row's group with it.
    mastroScelto = criteri.codMas;
    // The condition is replaced before the parameters are set, since it decides whether mcirc and
    // scirc exist.
    m_query.SetSQLLine(1, CondizioneScadenze(criteri));
    m_query.ParamByName(QStringLiteral("cod_mas")).SetAsInteger(criteri.codMas);
    m_query.ParamByName(QStringLiteral("cod_sub")).SetAsInteger(criteri.codSub);
    if (criteri.sottocontoCollegato != 0) {
        m_query.ParamByName(QStringLiteral("mcirc")).SetAsInteger(criteri.mastroCollegato);
        m_query.ParamByName(QStringLiteral("scirc")).SetAsInteger(criteri.sottocontoCollegato);
    }
    m_query.ParamByName(QStringLiteral("fine")).SetAsDateTime(QDateTime(criteri.fine, QTime(0, 0)));
    ImpostaDeposito(criteri.deposito);
    m_query.Open();
}

void ElencoScadenze::Riapri(int deposito)
{
    // A closed list has no search to repeat and stays closed. An open one is run again with the
    // parameters of its last search, and only the depot changes.
    if (!m_query.Active()) return;
    m_query.Close();
    ImpostaDeposito(deposito);
    m_query.Open();
}

TotaliScadenze ElencoScadenze::CalcScad()
{
    TotaliScadenze t;
    if (!m_query.Active()) return t;
    // The rows are walked with the attached controls disabled, and the cursor is then moved to the
    // last row.
    db::DisabledControls quiet(m_query);
    const int count = m_query.RecordCount();
    const int nDare = m_query.FieldByName(QStringLiteral("NDare")).Index();
    const int nAvere = m_query.FieldByName(QStringLiteral("NAvere")).Index();
    const int nVersa = m_query.FieldByName(QStringLiteral("NVersa")).Index();
    const int circ = m_query.FieldByName(QStringLiteral("Circ")).Index();
    const int segno = m_query.FieldByName(QStringLiteral("SEGNO")).Index();
    for (int row = 0; row < count; ++row) {
        // Each row becomes Money before it is added, so the totals are sums of row amounts already
        // converted to `divisa`.
        const Money d = Money::FromDouble(Valore(m_query.ValueAt(row, nDare)));
        const Money a = Money::FromDouble(Valore(m_query.ValueAt(row, nAvere)));
        const Money v = Money::FromDouble(Valore(m_query.ValueAt(row, nVersa)));
        t.dare = t.dare + d;
        t.avere = t.avere + a;
        // Recorded amounts count up on debit rows and down on credit ones. A D row of 100 with 30
        // recorded and an A row of 40 with 10 recorded give dare 100, avere 40 and sospesi 20; if
        // the second is a linked row, circolarita is 40.
        t.sospesi =
            m_query.ValueAt(row, segno).toString() == QLatin1String("A") ? t.sospesi - v : t.sospesi + v;
        if (!m_query.ValueAt(row, circ).toString().isEmpty()) t.circolarita = t.circolarita + a - d;
    }
    if (count > 0) m_query.Last();
    return t;
}

Money ElencoScadenze::Selezione(const QList<int> &righe, bool avvisaPagamenti)
{
    m_query.RecordCount(); // the rows asked for are read
    Money saldo;
    if (!avvisaPagamenti) return saldo;
    for (int row : righe) {
        const Colonne c(m_query, row);
        const Money d = Money::FromDouble(Valore(c("NDare"))), a = Money::FromDouble(Valore(c("NAvere")));
        const Money v = Money::FromDouble(Valore(c("NVersa")));
        // What is still open counts positive for credit and negative for debit: a D row of 100
        // with 30 recorded gives -70, and an A row of 50 with nothing recorded brings the balance
        // to -20.
        saldo = c("SEGNO").toString() == QLatin1String("A") ? saldo + a - v : saldo - d + v;
    }
    return saldo;
}

namespace {

// The columns in which the two lists differ: the document number and the suspended VAT.
struct ColonneDocumento {
    const char *numero, *sospensione, *mastroSospensione, *sottocontoSospensione;
};

RigaScadenza LeggiRiga(db::Query &query, int row, const ColonneDocumento &nomi)
{
    query.RecordCount(); // the rows asked for are read
    const Colonne c(query, row);
    RigaScadenza r;
    r.divisa = c("DIVISA").toString();
    r.generale = IntOf(c("GENERALE"));
    // The amounts are copied in the registration's currency, not from the converted columns;
    // PreparaPagamento does the conversion.
    r.rata = Valore(c("RATA"));
    r.scadenza = DateOf(c("SCADENZA"));
    r.appunto = c("APPUNTO").toString();
    r.conto = IntOf(c("CONTO"));
    r.importo = Valore(c("IMPORTO"));
    r.codMas = IntOf(c("COD_MAS"));
    r.codSub = IntOf(c("COD_SUB"));
    r.segno = c("SEGNO").toString();
    r.seriescad = IntOf(c("SERIESCAD"));
    r.serieprima = IntOf(c("SERIEPRIMA"));
    r.importo1 = Valore(c("IMPORTO_1"));
    r.note = c("NOTE").toString();
    // Whether there is a document is tested on NUMDOC itself, even for the list whose number comes
    // from a calculated text column that is filled in any case.
    r.documento = !c("NUMDOC").isNull();
    r.numero = c(nomi.numero).toString();
    r.tipoDoc = c("TIPODOC").toString();
    r.dataDoc = DateOf(c("DATADOC"));
    r.sospensione = c(nomi.sospensione).toString();
    r.mastroSospensione = IntOf(c(nomi.mastroSospensione));
    r.sottocontoSospensione = IntOf(c(nomi.sottocontoSospensione));
    r.imposta = Valore(c("IMPOSTA"));
    return r;
}

} // namespace

RigaScadenza ElencoScadenze::Riga(int row)
{
    return LeggiRiga(m_query, row, {"NUMDOC", "SOSPENSIONE", "MASTROSOSPENSIONE", "SOTTOCONTOSOSPENSIONE"});
}

// ---- Carrier collections ------------------------------------------------------------------------

QString CondizioneVettori(const CriteriVettori &criteri)
{
    // An invoice passes only on a debit line, when it went by carrier and has a CONTRASSEGNO above
    // 0. Without a payment kind the :Paga parameter is not in the text at all, so Cerca binds it
    // under the same test.
    QString where = QStringLiteral(
        "where s.protocollo=r.protocollo and s.serieprima=p.serieprima and f.vettore=:cod_mas and "
        "s.scadenza>=:inizio and s.scadenza<=:fine and f.serieprima=p.serieprima and p.segno='D' and "
        "c.cod_cli=f.codice and f.trasportomezzo='Vettore' and f.contrassegno>0");
    if (criteri.pagamento > 0) where += QStringLiteral(" and f.pagamento=:Paga");
    return where;
}

ElencoVettori::ElencoVettori(TDati &dati, db::Query &query) : m_dati(dati), m_query(query), m_cambi(dati)
{
    m_query.SetSQL(QStringList{
        QStringLiteral(
            "select r.divisa,r.generale,s.rata,s.scadenza,s.appunto,s.conto,s.importo,p.cod_mas,p.cod_sub,"
            "p.segno,s.seriescad,s.serieprima,p.importo as importo_1,s.note,f.letteravettura,c.nominativo,"
            "c.id_cli,f.colli,f.portofranco,f.assicurato,f.importoassicurato,f.destinazionediversa,"
            "f.contrassegno,f.ivasospesa,f.numdoc,f.tipodoc,f.datadoc,f.mastroivadestinazione,"
            "f.sottocontoivadestinazione,f.imposta,f.serie"),
        QStringLiteral("from registro r,primanota p,scadenze s,fatture f,clienti c"), CondizioneVettori({}),
        QStringLiteral("order by scadenza,datadoc,numdoc")});
    m_query.AddField(QStringLiteral("COLLI")).SetDisplayFormat(QStringLiteral("####0.00"));
    for (const char *name : {"NDare", "NAvere", "VAssic"})
        m_dati.Display(m_query.AddCalcField(QLatin1String(name), db::FieldType::Float));
    m_query.AddCalcField(QStringLiteral("NContra"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    for (const char *name : {"Porto", "Posta", "Diversa", "Numero"})
        m_query.AddCalcField(QLatin1String(name), db::FieldType::String, 15);
    m_query.OnCalcFields = [this](db::Dataset &ds) { CalcolaCampi(ds); };
}

void ElencoVettori::CalcolaCampi(db::Dataset &ds)
{
    if (ds.FieldByName(QStringLiteral("GENERALE")).IsNull()) return;
    const QString da = ds.FieldByName(QStringLiteral("DIVISA")).AsString();
    // Converts a column of the current row from the registration's currency into `divisa`.
    auto cambia = [&](const char *name) {
        return m_cambi.Cambia(da, divisa, ds.FieldByName(QLatin1String(name)).AsFloat());
    };
    const bool dare = ds.FieldByName(QStringLiteral("SEGNO")).AsString() == QLatin1String("D");
    ImpostaFloat(ds, "NDare", dare ? std::optional<double>(cambia("RATA")) : std::nullopt);
    ImpostaFloat(ds, "NAvere", dare ? std::nullopt : std::optional<double>(cambia("RATA")));
    ds.FieldByName(QStringLiteral("NContra")).SetAsFloat(cambia("CONTRASSEGNO"));
    ds.FieldByName(QStringLiteral("VAssic")).SetAsFloat(cambia("IMPORTOASSICURATO"));
    auto si = [&ds](const char *name) { return ds.FieldByName(QLatin1String(name)).IsYes(); };
    ds.FieldByName(QStringLiteral("Porto"))
        .SetAsString(si("PORTOFRANCO") ? QStringLiteral("Franco") : QStringLiteral("Assegnato"));
    ds.FieldByName(QStringLiteral("Posta"))
        .SetAsString(si("ASSICURATO") ? QStringLiteral("Si") : QStringLiteral("No"));
    ds.FieldByName(QStringLiteral("Diversa"))
        .SetAsString(si("DESTINAZIONEDIVERSA") ? QStringLiteral("Si") : QStringLiteral("No"));
    // The series is appended to the number, so document 15 of series B reads "15B".
    ds.FieldByName(QStringLiteral("Numero"))
        .SetAsString(ds.FieldByName(QStringLiteral("NUMDOC")).AsString() +
                     ds.FieldByName(QStringLiteral("SERIE")).AsString().trimmed());
}

void ElencoVettori::Cerca(const CriteriVettori &criteri)
{
    m_query.Close();
    m_query.SetSQLLine(2, CondizioneVettori(criteri));
    m_query.ParamByName(QStringLiteral("cod_mas")).SetAsInteger(criteri.vettore);
    m_query.ParamByName(QStringLiteral("inizio")).SetAsDateTime(QDateTime(criteri.inizio, QTime(0, 0)));
    m_query.ParamByName(QStringLiteral("fine")).SetAsDateTime(QDateTime(criteri.fine, QTime(0, 0)));
    if (criteri.pagamento > 0) m_query.ParamByName(QStringLiteral("Paga")).SetAsInteger(criteri.pagamento);
    m_query.Open();
}

void ElencoVettori::Riapri()
{
    // Repeats the last search with its parameters unchanged; a list that is not open has none to
    // repeat.
    if (!m_query.Active()) return;
    m_query.Close();
    m_query.Open();
}

TestoTotale ElencoVettori::Totale(const QString &formato)
{
    Money p, q;
    if (m_query.Active()) {
        db::DisabledControls quiet(m_query);
        const int count = m_query.RecordCount();
        const int nDare = m_query.FieldByName(QStringLiteral("NDare")).Index();
        const int nAvere = m_query.FieldByName(QStringLiteral("NAvere")).Index();
        const int nContra = m_query.FieldByName(QStringLiteral("NContra")).Index();
        for (int row = 0; row < count; ++row) {
            // The amounts to be collected on delivery are added up, not the instalments. NDare and
            // NAvere serve only to tell the side, by which of them is not null.
            const Money contra = Money::FromDouble(Valore(m_query.ValueAt(row, nContra)));
            if (!m_query.ValueAt(row, nDare).isNull()) p = p + contra;
            if (!m_query.ValueAt(row, nAvere).isNull()) q = q + contra;
        }
        if (count > 0) m_query.Last();
    }
    // Credit minus debit: two debit rows of 60 and 40 give -100, shown as 100 D in blue. The
    // letter and the colour carry the direction, since the number is formatted without its sign.
    const Money saldo = q - p;
    TestoTotale t;
    t.testo = FormatFloat(formato, std::abs(saldo.ToDouble()));
    if (saldo >= Money()) {
        t.testo = QStringLiteral("-") + t.testo + QStringLiteral(" A");
        t.colore = QColor(0x80, 0, 0);
    } else {
        t.testo += QStringLiteral(" D");
        t.colore = QColor(0, 0, 0x80);
    }
    return t;
}

Money ElencoVettori::Selezione(const QList<int> &righe, bool avvisaPagamenti)
{
    m_query.RecordCount(); // the rows asked for are read
    Money saldo;
    if (!avvisaPagamenti) return saldo;
    for (int row : righe) {
        const Colonne c(m_query, row);
        // Counts the full instalment, without taking off a recorded amount as
        // ElencoScadenze::Selezione does: debit rows of 60 and 40 give -100.
        saldo = c("SEGNO").toString() == QLatin1String("A") ? saldo + Money::FromDouble(Valore(c("NAvere")))
                                                            : saldo - Money::FromDouble(Valore(c("NDare")));
    }
    return saldo;
}

RigaScadenza ElencoVettori::Riga(int row)
{
    // The number comes from the calculated column with the series in it, so the payment's
    // descriptions show both.
    return LeggiRiga(m_query, row,
                     {"Numero", "IVASOSPESA", "MASTROIVADESTINAZIONE", "SOTTOCONTOIVADESTINAZIONE"});
}

// ---- The payment --------------------------------------------------------------------------------

PianoPagamento PreparaPagamento(TDati &dati, const QList<RigaScadenza> &righe,
                                const OpzioniPagamento &opzioni)
{
    const bool vettori = opzioni.origine == Origine::Vettori;
    PianoPagamento piano;
    piano.divisa = opzioni.divisa;
    // Tells ApplicaPagamento to keep the entry's balance from being worked out while the lines go
    // in.
    piano.calcoloSospeso = !vettori;
    // One converter serves the whole plan, so each currency's rate is read once and stays the same
    // for all lines.
    Cambi cambi(dati);
    auto cambia = [&](const RigaScadenza &r, double importo) {
        return cambi.Cambia(r.divisa, opzioni.divisa, importo);
    };
    Money saldo; // debit lines add, credit lines subtract
    // Lines must enter the plan through here, because `saldo` is what the balancing line is later
    // worked out from. The description is cut to 40 characters in the same step.
    auto aggiungi = [&](LineaPagamento linea) {
        linea.descrizione = linea.descrizione.left(40);
        const Money importo = Money::FromDouble(linea.importo);
        saldo = linea.segno == QLatin1String("D") ? saldo + importo : saldo - importo;
        piano.linee << linea;
    };

    QString prefisso;
    QList<QString> descrizioni; // of each row's line, for its deferred-VAT pair
    for (const RigaScadenza &r : righe) {
        const QString documento =
            r.tipoDoc + QStringLiteral(" Nr. ") + r.numero + QStringLiteral(" del ") + FormatDate(r.dataDoc);
        QString riferimento;
        // With priority to the notes, the document is the fallback for a blank note. Otherwise the
        // document comes first and the note is used only when the row has no document.
        if (opzioni.prioritaNote)
            riferimento = r.note.trimmed().isEmpty() ? documento : r.note;
        else
            riferimento = r.documento ? documento : r.note;
        if (vettori) {
            const QString fonte = Fonte(dati, r.codMas);
            if (fonte == QLatin1String("Clienti"))
                prefisso = QStringLiteral("Incasso ");
            else if (fonte == QLatin1String("Fornitori"))
                prefisso = QStringLiteral("Pagamento ");
        } else {
            prefisso = QStringLiteral("Saldo ");
        }

        LineaPagamento linea;
        // The line that closes a due date goes on the opposite side: a debit of 100 is settled by
        // a credit of 100 on the same account.
        linea.segno = SegnoOpposto(r.segno);
        linea.importo = cambia(r, r.rata);
        linea.codMas = r.codMas;
        linea.codSub = r.codSub;
        linea.descrizione = prefisso + riferimento;
        // Makes ApplicaPagamento add a settlement row under this line, which points back to the
        // due date and its journal line through rifscad and rifprima.
        linea.regola = true;
        linea.scadenza.nuovaSerie = vettori;
        linea.scadenza.rifscad = r.seriescad;
        linea.scadenza.rifprima = r.serieprima;
        linea.scadenza.scadenza = r.scadenza;
        linea.scadenza.rata = linea.importo;
        linea.scadenza.importo = cambia(r, r.importo);
        linea.scadenza.appunto = r.appunto;
        linea.scadenza.conto = r.conto;

        // The document's commissions, in the share this due date has of the document line.
        const double quota = r.importo1 == 0 ? 0 : r.rata / r.importo1;
        // A due date of 250 on a document line of 1000 has a quota of 0.25, so a commission base
        // of 800 enters as 200. The extra is scaled in the same way, the percentage is not. A
        // document line of zero gives a quota of 0 instead of a division by zero.
        QSqlQuery provv = dati.Database2->Run(
            QStringLiteral(
                "SELECT COD_SUB, PERC_PROVV, BASE_PROVV, EXTRA FROM PROVVIGIONI WHERE SERIEPRIMA = ? "
                "ORDER BY SERIEPROVV"),
            {r.serieprima});
        while (Next(provv))
            linea.provvigioni << ProvvigionePagamento{
                provv.value(0), cambia(r, Valore(provv.value(2))) * quota, Valore(provv.value(1)),
                cambia(r, Valore(provv.value(3))) * quota};
        aggiungi(linea);
        // Taken back from the plan because the description was shortened on the way in. The list
        // stays parallel to `righe`, and the deferred-VAT loop reads it by the same index.
        descrizioni << piano.linee.last().descrizione;
    }

    // A second pass keeps the account lines after all the settlement lines. A row with an account
    // in CONTO has its recorded amount posted there with the due date's own sign, against the
    // settlement.
    for (const RigaScadenza &r : righe) {
        if (r.conto <= 0) continue;
        LineaPagamento assegno;
        assegno.segno = r.segno;
        assegno.importo = cambia(r, r.importo);
        assegno.codMas = app::SettingInteger(QStringLiteral("Conto_Corrente"));
        assegno.codSub = r.conto;
        assegno.descrizione = QStringLiteral("Assegno nr. ") + r.appunto;
        aggiungi(assegno);
    }

    // Closes what the lines so far leave open. A D due date of 100 with 30 recorded on an account
    // gives A 100 and D 30, so `saldo` is -70 and the balancing line is D 70. Without the
    // automatic balance the difference stays in the plan.
    if (!saldo.IsZero() && opzioni.bilancioAutomatico) {
        LineaPagamento bilancio;
        bilancio.segno = saldo >= Money() ? QStringLiteral("A") : QStringLiteral("D");
        bilancio.importo = std::abs(saldo.ToDouble());
        bilancio.codMas = app::SettingInteger(QStringLiteral("Conto_Default"));
        bilancio.codSub = app::SettingInteger(QStringLiteral("Sotto_Disp"));
        bilancio.descrizione =
            vettori ? QStringLiteral("Incasso tramite ") + opzioni.vettore : testi::PagamentiDiversi;
        aggiungi(bilancio);
    }

    // Every document with suspended VAT releases its own share, not only the last one.
    for (int i = 0; i < righe.size(); ++i) {
        // Each pair has equal amounts on opposite sides, so it can follow the balancing line
        // without disturbing it. With a tax of 220 and a quota of 0.25, a D due date moves 55: A
        // on the destination account and D on the suspended-VAT account.
        const RigaScadenza &r = righe.at(i);
        if (r.sospensione != QLatin1String("S")) continue;
        const double quota = r.importo1 == 0 ? 0 : r.rata / r.importo1;
        const double iva = cambia(r, r.imposta * quota);
        LineaPagamento destinazione;
        destinazione.segno = SegnoOpposto(r.segno);
        destinazione.importo = iva;
        destinazione.codMas = r.mastroSospensione;
        destinazione.codSub = r.sottocontoSospensione;
        destinazione.descrizione = descrizioni.at(i);
        aggiungi(destinazione);
        LineaPagamento sospensione = destinazione;
        sospensione.segno = r.segno;
        sospensione.codMas = app::SettingInteger(QStringLiteral("MastroIvaSospensione"));
        sospensione.codSub = app::SettingInteger(QStringLiteral("SottocontoIvaSospensione"));
        aggiungi(sospensione);
    }
    return piano;
}

void ApplicaPagamento(TDati &dati, Primanota &movimento, const PianoPagamento &piano)
{
    db::Table &testata = *movimento.Table1;
    db::Table &righe = *movimento.Table2;
    db::Table &scadenze = *movimento.Table5;
    db::Table &provvigioni = *movimento.Table4;
    // Held off so that the balance is not worked out on a half-entered payment. Both ways out of
    // the loop switch it on again, which is why every write sits inside the try.
    if (piano.calcoloSospeso) movimento.CalcoloSaldoAttivo = false;
    try {
        // The header is posted with its type and currency before the first line is appended, as
        // the amounts in the plan are already in that currency.
        if (testata.State() == db::DataSetState::Browse) testata.Edit();
        testata.FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
        testata.FieldByName(QStringLiteral("Divisa")).SetAsString(piano.divisa);
        testata.Post();
        for (const LineaPagamento &linea : piano.linee) {
            righe.Append();
            righe.FieldByName(QStringLiteral("SEGNO")).SetAsString(linea.segno);
            righe.FieldByName(QStringLiteral("Importo")).SetAsFloat(linea.importo);
            righe.FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(linea.codMas);
            righe.FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(linea.codSub);
            righe.FieldByName(QStringLiteral("Descrizione")).SetAsString(linea.descrizione);
            righe.Post();
            // Settlement and commissions are appended right after their own line is posted and
            // before the next one is started; that order ties them to the line.
            if (linea.regola) {
                const Regolazione &s = linea.scadenza;
                scadenze.Append();
                // Only a plan from the carrier list draws a new key here; for the other list
                // SERIESCAD is not set by this code.
                if (s.nuovaSerie)
                    scadenze.FieldByName(QStringLiteral("SERIESCAD"))
                        .SetAsInteger(dati.Puntatore(QStringLiteral("seriescad"), QStringLiteral("W")));
                scadenze.FieldByName(QStringLiteral("Rifscad")).SetAsInteger(s.rifscad);
                scadenze.FieldByName(QStringLiteral("Rifprima")).SetAsInteger(s.rifprima);
                // A due date without a valid date is stored as null.
                scadenze.FieldByName(QStringLiteral("Scadenza"))
                    .SetValue(s.scadenza.isValid() ? QVariant(s.scadenza) : QVariant());
                scadenze.FieldByName(QStringLiteral("Rata")).SetAsFloat(s.rata);
                scadenze.FieldByName(QStringLiteral("Appunto")).SetAsString(s.appunto);
                scadenze.FieldByName(QStringLiteral("Importo")).SetAsFloat(s.importo);
                scadenze.FieldByName(QStringLiteral("Conto")).SetAsInteger(s.conto);
                scadenze.Post();
            }
            for (const ProvvigionePagamento &p : linea.provvigioni) {
                provvigioni.Append();
                provvigioni.FieldByName(QStringLiteral("Cod_Sub")).SetValue(p.agente);
                // The rate first: the base then gives the commission as the row computes it.
                provvigioni.FieldByName(QStringLiteral("Perc_Provv")).SetAsFloat(p.perc);
                provvigioni.FieldByName(QStringLiteral("Base_Provv")).SetAsFloat(p.base);
                provvigioni.FieldByName(QStringLiteral("Extra")).SetAsFloat(p.extra);
                provvigioni.Post();
            }
        }
    } catch (...) {
        // Lines posted before the failure are not taken back here; the exception goes on to the
        // caller, who decides what becomes of the entry.
        movimento.CalcoloSaldoAttivo = true;
        throw;
    }
    movimento.CalcoloSaldoAttivo = true;
    // Worked out once at the end, when all the lines are in, and for both kinds of plan.
    movimento.CalcolaSaldo();
}

} // namespace bookkeeping
