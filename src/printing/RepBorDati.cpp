/*
 * Gathers and prepares the data behind the carrier's delivery list. The dialog's texts are checked
 * and brought into the form that the query compares; the query's rows then pass through
 * CampiConsegne, which fills the calculated fields as a row is read. ScriviColliConsegne walks the
 * same rows and turns them into parcel labels, reading one of those calculated fields, so the
 * query must have been prepared by CampiConsegne first.
 */
#include "printing/RepBorDati.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/core/OraDelGiorno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "printing/CodeBox.h"
#include "printing/EtichetteColli.h"
#include "printing/Imposta.h"
#include "printing/Periodo.h"

#include <QLineEdit>
#include <QSqlQuery>

namespace printing {

namespace {

QString Testo(const db::Dataset &riga, const char *colonna)
{
    return riga.FieldByName(QLatin1String(colonna)).AsString();
}

bool Si(const db::Dataset &riga, const char *colonna)
{
    return Testo(riga, colonna).trimmed() == QLatin1String("S");
}

} // namespace

ParametriBordero ParametriBordero::DaImpostazioni()
{
    ParametriBordero parametri;
    if (FImposta == nullptr) return parametri;
    parametri.vettore = FImposta->DBLookupComboBox1->KeyValue().toInt();
    parametri.nomeVettore = FImposta->DBLookupComboBox1->Text();
    parametri.dataRitiro = FImposta->MaskEdit5->text();
    parametri.daOre = FImposta->MaskEdit3->text();
    parametri.aOre = FImposta->MaskEdit4->text();
    return parametri;
}

QDate DataRitiro(const ParametriBordero &parametri)
{
    return DataDelCampo(parametri.dataRitiro);
}

QString OraRitiro(const QString &testo, bool fine)
{
    const QString ora = testo.trimmed();
    const auto rifiuta = [&] { return db::Error(QStringLiteral("'%1' non è un orario valido").arg(ora)); };
    // The point is looked for first and the colon only without one. A lone separator leaves both
    // parts empty and so counts as an empty field.
    qsizetype separatore = ora.indexOf(QLatin1Char('.'));
    if (separatore < 0) separatore = ora.indexOf(QLatin1Char(':'));
    const QString ore = separatore < 0 ? ora : ora.left(separatore);
    const QString minuti = separatore < 0 ? QString() : ora.mid(separatore + 1);
    if (ore.isEmpty() && minuti.isEmpty()) return fine ? QStringLiteral("24.00") : QStringLiteral("00.00");
    // At most two plain digits, so that toInt cannot fail or take a sign. An empty part passes:
    // minutes may be missing, while missing hours are refused below.
    const auto cifre = [](const QString &parte) {
        if (parte.size() > 2) return false;
        for (const QChar c : parte)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        return true;
    };
    if (ore.isEmpty() || !cifre(ore) || !cifre(minuti)) throw rifiuta();
    const int h = ore.toInt();
    // A single minute digit stands in the tens' place, where the mask puts the first one typed.
    const int m = minuti.isEmpty() ? 0 : minuti.size() == 1 ? minuti.toInt() * 10 : minuti.toInt();
    // 24.00 is allowed as the end of the day, 24.01 is not.
    if (h > 24 || m > 59 || (h == 24 && m > 0)) throw rifiuta();
    // For 8.3 this is 8 * 60 + 30 = 510 minutes, written 08.30. The leading zero matters because
    // the query compares text: 8.30 would sort after 10.00.
    return TestoOra(h * 60 + m);
}

// The joins are inner ones, so a document without its register entry, debit line or customer drops
// out. Times are compared as text after a colon is turned into a point, which works only while
// both sides have two-digit hours.
QStringList SqlConsegne()
{
    return {
        QStringLiteral(
            "select r.divisa,f.letteravettura,c.nominativo,c.indirizzo,c.cap,c.citta,c.prov,c.id_cli,"
            "f.colli,f.portofranco,f.assicurato,f.importoassicurato,f.destinazionediversa,f.contrassegno,"
            "p.importo,f.tipodoc,f.numdoc,f.datadoc,c.telefono,f.destinazionemerce,f.destinazioneindirizzo,"
            "f.destinazionecap,f.destinazionecitta,f.destinazioneprov,f.serie,c.aggiuntiva,f.peso,"
            "c.chiusura,c.mattina,c.pomeriggio,f.note,f.agente"),
        QStringLiteral("from registro r,primanota p,fatture f,clienti c"),
        QStringLiteral("where r.protocollo=p.protocollo and f.vettore=:vettore and f.datarit=:inizio and "
                       "f.serieprima=p.serieprima and p.segno='D' and c.cod_cli=f.codice and "
                       "f.trasportomezzo='Vettore' and replace(f.oratrasporto,':','.')>=:daore and "
                       "replace(f.oratrasporto,':','.')<=:aore and f.bordero='S'"),
        QStringLiteral("order by numdoc")};
}

CampiConsegne::CampiConsegne(TDati &dati, db::Database &main)
    : m_dati(dati), m_divisa(app::Setting(QStringLiteral("Divisa"))),
      m_divisa2(app::Setting(QStringLiteral("Divisa2")))
{
    TDati::OpenShared(m_dati.Divise);
    // Read once into a hash, so that Calcola looks an agent up in memory for each row instead of
    // running a query.
    QSqlQuery agenti = main.Run(QStringLiteral("SELECT COD_CLI, NOMINATIVO FROM AGENTI"));
    while (db::Avanti(agenti))
        m_agenti.insert(agenti.value(0).toInt(), agenti.value(1).toString());
}

// The handler keeps a pointer to this object, which must therefore stay alive while the query
// reads rows. The sizes must hold the texts Calcola sets: Assegnato has 9 letters against 10
// places.
void CampiConsegne::Dichiara(db::Query &consegne)
{
    consegne.AddCalcField(QStringLiteral("Porto"), db::FieldType::String, 10);
    consegne.AddCalcField(QStringLiteral("Numero"), db::FieldType::String, 20);
    for (const char *importo : {"IDoc", "IAss", "IDoc2", "IAss2"})
        m_dati.Display(consegne.AddCalcField(QLatin1String(importo), db::FieldType::Float));
    consegne.AddCalcField(QStringLiteral("NomeAgente"), db::FieldType::String, 30);
    consegne.OnCalcFields = [this](db::Dataset &riga) { Calcola(riga); };
}

void CampiConsegne::Calcola(db::Dataset &riga)
{
    riga.FieldByName(QStringLiteral("Porto"))
        .SetValue(Si(riga, "PORTOFRANCO") ? QStringLiteral("Franco") : QStringLiteral("Assegnato"));
    // Number and series are joined without a blank: 125 and A give 125A.
    riga.FieldByName(QStringLiteral("Numero"))
        .SetValue(QString(Testo(riga, "NUMDOC") + Testo(riga, "SERIE")));
    const QString divisa = Testo(riga, "DIVISA");
    const double contrassegno = riga.FieldByName(QStringLiteral("CONTRASSEGNO")).AsFloat();
    const double assicurato = riga.FieldByName(QStringLiteral("IMPORTOASSICURATO")).AsFloat();
    // Each amount is converted from the row's own currency straight into both target currencies,
    // so the second value carries no rounding of the first.
    riga.FieldByName(QStringLiteral("IDoc")).SetValue(m_dati.Cambia(divisa, m_divisa, contrassegno));
    riga.FieldByName(QStringLiteral("IAss")).SetValue(m_dati.Cambia(divisa, m_divisa, assicurato));
    riga.FieldByName(QStringLiteral("IDoc2")).SetValue(m_dati.Cambia(divisa, m_divisa2, contrassegno));
    riga.FieldByName(QStringLiteral("IAss2")).SetValue(m_dati.Cambia(divisa, m_divisa2, assicurato));
    // An agent missing from the hash gives an empty name.
    riga.FieldByName(QStringLiteral("NomeAgente"))
        .SetValue(m_agenti.value(riga.FieldByName(QStringLiteral("AGENTE")).AsInteger()));
}

int ScriviColliConsegne(db::Database &local, db::Dataset &consegne)
{
    int scritti = 0;
    // If a row fails, the exception leaves before Commit. The inner block destroys the writer
    // first, so nothing of it is still in use on the database when the commit runs.
    db::Transaction transaction(local);
    {
        ScritturaColli colli(local);
        for (consegne.First(); !consegne.Eof(); consegne.Next()) {
            EtichettaCollo etichetta;
            etichetta.nominativo = Testo(consegne, "NOMINATIVO");
            etichetta.aggiuntiva = Testo(consegne, "AGGIUNTIVA");
            etichetta.indirizzo = Testo(consegne, "INDIRIZZO");
            etichetta.cap = Testo(consegne, "CAP");
            etichetta.citta = Testo(consegne, "CITTA");
            etichetta.prov = Testo(consegne, "PROV");
            etichetta.destinazioneMerce = Testo(consegne, "DESTINAZIONEMERCE");
            etichetta.destinazioneIndirizzo = Testo(consegne, "DESTINAZIONEINDIRIZZO");
            etichetta.destinazioneCap = Testo(consegne, "DESTINAZIONECAP");
            etichetta.destinazioneCitta = Testo(consegne, "DESTINAZIONECITTA");
            etichetta.destinazioneProv = Testo(consegne, "DESTINAZIONEPROV");
            // With type Fattura and number 12 the label reads Intestazione Fattura n.12 del and
            // the date; the series is not part of it.
            etichetta.documento = QStringLiteral("Intestazione ") + Testo(consegne, "TIPODOC") +
                                  QStringLiteral(" n.") + Testo(consegne, "NUMDOC") +
                                  QStringLiteral(" del ") +
                                  FormatDate(consegne.FieldByName(QStringLiteral("DATADOC")).AsDate());
            etichetta.agente = Testo(consegne, "NomeAgente");
            const int n = consegne.FieldByName(QStringLiteral("COLLI")).AsInteger();
            colli.Aggiungi(etichetta, n);
            // A negative count adds nothing: rows with 3, 0 and -1 parcels give 3.
            scritti += std::max(n, 0);
        }
    }
    transaction.Commit();
    consegne.First();
    return scritti;
}

} // namespace printing
