/*
 * Builds the printed journal and ties the journal report codes to the classes that print them.
 * RigheGiornale runs one query, turns its records into compact value lists, sorts them in memory
 * and hands them to the report's table source. TRepGio loads that source first and then lays out a
 * header per registration with its lines below. RegisterGiornaleReports stores factories that read
 * the period and the choices from the settings window when a report is opened, not at
 * registration, so FImposta has to exist by then.
 */
#include "bookkeeping/RepGio.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RepDisp.h"
#include "bookkeeping/RepEcon.h"
#include "bookkeeping/RepSDoc.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/DataSource.h"
#include "platform/report/EndRequest.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "printing/DataOpeners.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/Openers.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

namespace bookkeeping {

using rapporti::kRiga;

// The test compares the last ten characters, so it recognises a date text of that length;
// right(10) returns the whole description when it is shorter. An empty date, as for a line without
// a document, leaves the description as it is.
QString MovimentoConData(const QString &descrizione, const QString &dataDocumento)
{
    if (dataDocumento.isEmpty() || descrizione.right(10) == dataDocumento) return descrizione;
    return descrizione + QStringLiteral(" del ") + dataDocumento;
}

void RigheGiornale(rep::TableSource &righe, const QDate &inizio, const QDate &fine, bool senzaZeri)
{
    // The code below reads the result by position: 0 to 10 are the columns named here, and those
    // of ColonneNomi start at 11. A column added to this list shifts the later ones. FATTURE is
    // joined with a LEFT JOIN so that lines without a document stay in the journal.
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral(
            "SELECT r.DATAREG, r.DIVISA, r.GENERALE, r.TIPOREG, p.IMPORTO, p.DESCRIZIONE, p.COD_MAS, "
            "p.COD_SUB, p.SEGNO, p.SERIEPRIMA, f.DATADOC, ") +
            rapporti::ColonneNomi() +
            QStringLiteral(" FROM REGISTRO r JOIN PRIMANOTA p ON p.PROTOCOLLO = r.PROTOCOLLO ") +
            rapporti::JoinNomi(QStringLiteral("p")) +
            QStringLiteral("LEFT JOIN FATTURE f ON f.SERIEPRIMA = p.SERIEPRIMA "
                           "WHERE r.DATAREG >= ? AND r.DATAREG <= ?") +
            (senzaZeri ? QStringLiteral(" AND p.IMPORTO <> 0") : QString()),
        {QDateTime(inizio, QTime(0, 0)), QDateTime(fine, QTime(0, 0))});
    // The values are later added by position, so this order and the order in which a row is filled
    // must change together.
    righe.SetColumns({QStringLiteral("DATAREG"), QStringLiteral("DIVISA"), QStringLiteral("GENERALE"),
                      QStringLiteral("TIPOREG"), QStringLiteral("IMPORTO"), QStringLiteral("SEGNO"),
                      QStringLiteral("PARTITA"), QStringLiteral("CONTO"), QStringLiteral("MOVIMENTO")});
    // The texts that repeat from line to line (the currency, the kind, the sign, the account, the
    // partner, the day) are kept once: a year holds 100,000 lines.
    QSet<QString> testi;
    // Qt strings share their buffer when copied, so returning the text held in the set makes equal
    // values point to one block of memory. A null stays null instead of becoming an empty text.
    // Other types come back as text, which is why amounts and numbers do not pass through here.
    auto condiviso = [&testi](const QVariant &valore) -> QVariant {
        if (valore.isNull()) return valore;
        const QString testo = valore.toString();
        const auto found = testi.constFind(testo);
        if (found != testi.cend()) return *found;
        testi.insert(testo);
        return testo;
    };
    // The partner or account name by the source of the line's group, as rapporti::PartitaPerFonte
    // picks it, read straight from the row's columns rather than through a map a row.
    auto partita = [&query]() -> QString {
        const QString fonte = ValueText(query.value(11)).trimmed();
        // -1 stands for a source without a name column and gives an empty name. The numbers follow
        // the order of rapporti::ColonneNomi, so a change there has to be repeated here.
        int column = -1;
        if (fonte == QLatin1String("Clienti"))
            column = 13;
        else if (fonte == QLatin1String("Fornitori"))
            column = 14;
        else if (fonte == QLatin1String("Sottoconti"))
            column = 16;
        else if (fonte == QLatin1String("Agenti"))
            column = 15;
        return column < 0 ? QString() : ValueText(query.value(column));
    };
    // The lines are put in order here, by date, registration and line (a missing date or number
    // first, as the server orders them), rather than by the server: it sorts the whole selected
    // record, names and descriptions included, and a year's sort holds tens of megabytes.
    struct Riga {
        // Sort keys are kept as plain integers beside the values, because DATAREG is stored in the
        // row as text and would not sort by time.
        qint64 data, generale, serie;
        QList<QVariant> valori;
    };
    // Milliseconds counted from the Julian day: day 2 at 01:00 gives 2 * 86400000 + 3600000 =
    // 176400000. It works on the date and time as read, with no time zone conversion. The smallest
    // qint64 puts a null first.
    auto istante = [](const QVariant &valore) -> qint64 {
        if (valore.isNull()) return std::numeric_limits<qint64>::min();
        const QDateTime momento = valore.toDateTime();
        return momento.date().toJulianDay() * 86400000 + momento.time().msecsSinceStartOfDay();
    };
    auto numero = [](const QVariant &valore) -> qint64 {
        return valore.isNull() ? std::numeric_limits<qint64>::min() : valore.toLongLong();
    };
    constexpr int kColonne = 9;
    std::vector<Riga> lette;
    QVariant data, dataTesto;
    while (db::Avanti(query)) {
        rep::CheckEndRequest();
        // The day is turned into text again just when it differs from the previous record's. The
        // records arrive unsorted, so a day may come back later; condiviso then finds the text
        // already stored.
        if (query.value(0) != data) {
            data = query.value(0);
            dataTesto = condiviso(DayText(data));
        }
        // Sized once: a list grown value by value keeps room for half as many again.
        QList<QVariant> row;
        row.reserve(kColonne);
        row << dataTesto << condiviso(query.value(1)) << query.value(2) << condiviso(query.value(3))
            << query.value(4) << condiviso(query.value(8));
        // A line without a group has no account, partner or description to show: its row stops
        // after SEGNO, with six values instead of nine.
        if (!query.value(6).isNull())
            row << condiviso(partita()) << condiviso(query.value(12))
                << MovimentoConData(ValueText(query.value(5)), DayText(query.value(10)));
        lette.push_back({istante(data), numero(query.value(2)), numero(query.value(9)), std::move(row)});
    }
    // std::tie compares date first, then GENERALE, then SERIEPRIMA. The stable sort leaves lines
    // with equal keys in the order the server sent them.
    std::stable_sort(lette.begin(), lette.end(), [](const Riga &a, const Riga &b) {
        return std::tie(a.data, a.generale, a.serie) < std::tie(b.data, b.generale, b.serie);
    });
    // The lists are moved, not copied, so the rows are not held twice; lette must not be read for
    // its values afterwards.
    for (Riga &riga : lette)
        righe.AddValues(std::move(riga.valori));
    righe.First();
}

TRepGio::TRepGio(QObject *owner, const QDate &inizio, const QDate &fine)
    : TRepRapporto(owner, QStringLiteral("Giornale Primanota"),
                   rapporti::RigaPeriodo(inizio, fine, app::Setting(QStringLiteral("DIVISA"))), true)
{
    Titolo->SetText(QStringLiteral("Giornale di Primanota"));
    QuickRep1.Get<rep::SystemData>(QStringLiteral("DataStampa")).SetPrefix(QStringLiteral("Data Stampa "));
    QuickRep1.Get<rep::SystemData>(QStringLiteral("Pagina")).SetPrefix(QStringLiteral("Pagina "));
    RigheGiornale(*Righe, inizio, fine, rapporti::Preferito(QStringLiteral("DocumentiSospesi")));
    rep::TableSource *righe = Righe;
    righe->SetDisplayFormat(QStringLiteral("IMPORTO"), rapporti::FormatoDisplay());

    // The captions serve two bands: those from 0 to 64 stand over the registration's header
    // fields, those from 78 on over the detail fields. The left positions are repeated in the
    // calls below and have to be moved together.
    rep::Band &captions = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 7);
    captions.SetFrame(rep::Frame::Bottom());
    Didascalia(captions, QStringLiteral("LData"), 0, 1.5, 20, QStringLiteral("Data"));
    Didascalia(captions, QStringLiteral("LTipo"), 22, 1.5, 24, QStringLiteral("Tipo"));
    Didascalia(captions, QStringLiteral("LProt"), 48, 1.5, 14, QStringLiteral("Prot."), true);
    Didascalia(captions, QStringLiteral("LDivisa"), 64, 1.5, 12, QStringLiteral("Divisa"));
    Didascalia(captions, QStringLiteral("LAD"), 78, 1.5, 6, QStringLiteral("AD"));
    Didascalia(captions, QStringLiteral("LDescrizione"), 86, 1.5, 158, QStringLiteral("Descrizione"));
    Didascalia(captions, QStringLiteral("LImporto"), 247, 1.5, 30, QStringLiteral("Importo"), true);

    // A new header starts when GENERALE changes from one row to the next. This relies on the order
    // made by RigheGiornale, which keeps lines of the same day and number next to each other.
    rep::Group &registrazione = QuickRep1.AddGroup(QStringLiteral("GENERALE"), kRiga + 2);
    rep::Band &header = registrazione.Header();
    Campo(header, QStringLiteral("DATAREG"), 0, 1, 20).GetFont().bold = true;
    Campo(header, QStringLiteral("TIPOREG"), 22, 1, 24).GetFont().bold = true;
    auto &generale = Campo(header, QStringLiteral("GENERALE"), 48, 1, 14);
    generale.SetAlignment(rep::Align::Right);
    generale.GetFont().bold = true;
    Campo(header, QStringLiteral("DIVISA"), 64, 1, 12).GetFont().bold = true;

    rep::Band &detail = *QuickRep1.Detail();
    detail.SetHeight(kRiga + 0.5);
    Campo(detail, QStringLiteral("SEGNO"), 78, 0.25, 6);
    // The line's own description, with its document's date, is the longest of the three: it takes
    // the room, and a smaller type before it is cut.
    Campo(detail, QStringLiteral("CONTO"), 86, 0.25, 40).SetShrinkTo(6);
    Campo(detail, QStringLiteral("PARTITA"), 128, 0.25, 44).SetShrinkTo(6);
    Campo(detail, QStringLiteral("MOVIMENTO"), 174, 0.25, 72).SetShrinkTo(6);
    Campo(detail, QStringLiteral("IMPORTO"), 247, 0.25, 30).SetAlignment(rep::Align::Right);
}

// --- Registration ------------------------------------------------------------------------------------

namespace {

// A template, because the report classes differ but share QuickRep1 and Job(). The page texts are
// copied before the job is handed over.
template <class Form> app::ReportJob Apri(const app::ReportContext &context, Form *form)
{
    printing::CopiaTestiPagina(form->QuickRep1, context);
    return form->Job();
}

} // namespace

void RegisterGiornaleReports()
{
    printing::RegisterReport(30, [](const app::ReportContext &context) {
        const auto [inizio, fine] = rapporti::PeriodoImpostato();
        return Apri(context, new TRepGio(context.owner, inizio, fine));
    });
    printing::RegisterReport(29, [](const app::ReportContext &context) {
        const auto [inizio, fine] = rapporti::PeriodoImpostato();
        SceltaDisponibilita scelta{inizio, fine, FImposta->DBLookupComboBox1->KeyValue().toInt(),
                                   FImposta->DBLookupComboBox3->KeyValue().toInt()};
        return Apri(context, new TRepDisp(context.owner, scelta));
    });
    // codice is captured by value, since the factory runs after the loop variable is gone. Code 54
    // sets perRiferimento to true and 45 to false. A lookup without a choice converts to 0, which
    // means no cost centre.
    for (int codice : {45, 54})
        printing::RegisterReport(codice, [codice](const app::ReportContext &context) {
            const auto [inizio, fine] = rapporti::PeriodoImpostato();
            SceltaEconomico scelta{inizio, fine, codice == 54,
                                   FImposta->DBLookupComboBox4->KeyValue().toInt(),
                                   FImposta->DBLookupComboBox4->Text()};
            return Apri(context, new TRepEcon(context.owner, scelta));
        });
    printing::RegisterReport(84, [](const app::ReportContext &context) {
        return printing::ReportDocumenti<TRepSDoc>(context, FImposta);
    });
}

} // namespace bookkeeping
