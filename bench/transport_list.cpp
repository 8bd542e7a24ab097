// The carrier delivery list (66) over one day of 2,000 deliveries with 6,000 parcels: created
// (its query, the parcel labels rewritten in the local store), prepared and exported to PDF,
// against the same query with bound values, the same parcel rows inserted through one prepared
// statement in one transaction, and a plain QPainter loop on QPdfWriter that draws the same texts
// and the waybill barcodes. Both run in pairs, the first side alternating; the medians, their
// ratio and its goal (1.5) are reported. V2K_BENCH_QUICK=1 shrinks the day so that CI only
// exercises the code.

#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/BarcodeEncoder.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "printing/RepBor.h"
#include "printing/RepBorDati.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr double Goal = 1.5;
constexpr int Vettore = 900;
constexpr int ColliPerConsegna = 3;

bool Quick()
{
    return qEnvironmentVariableIntValue("V2K_BENCH_QUICK") == 1;
}
int Consegne()
{
    return Quick() ? 40 : 2000;
}
int PairCount()
{
    return Quick() ? 1 : 3;
}

printing::ParametriBordero Parametri()
{
    return {Vettore, QStringLiteral("Trasporti Veloci"), QStringLiteral("14/12/2026"),
            QStringLiteral("00.00"), QStringLiteral("24.00")};
}

struct Fixture {
    TDati dati;
    QTemporaryDir dir;

    Fixture()
    {
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        dati.Puntatori->Edit();
        dati.Puntatori->FieldByName(QStringLiteral("Divisa")).SetAsString(QStringLiteral("EUR"));
        dati.Puntatori->FieldByName(QStringLiteral("USER_LOGO"))
            .SetAsString(QStringLiteral("Ditta di prova"));
        dati.Puntatori->Post();
        db::Database &main = *dati.Database2;
        for (const char *sql :
             {"INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
              "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (900, 'V900', 'Trasporti Veloci')",
              "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'A1', 'Agente di prova')",
              "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
              "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, AGGIUNTIVA, INDIRIZZO, CAP, CITTA, PROV, "
              "TELEFONO, CHIUSURA, MATTINA, POMERIGGIO) VALUES (:I, 'C' || :I, 'Cliente di prova ' || :I, "
              "'Reparto spedizioni', 'Via Roma ' || :I, '10100', 'Torino', 'TO', '011 555', 'Lunedì', "
              "IIF(MOD(:I, 2) = 0, 'S', 'N'), IIF(MOD(:I, 3) = 0, 'S', 'N')); "
              "I = I + 1; END END"})
            main.ExecSQL(QString::fromUtf8(sql));
        // A delivery note a registration: its debit line, picked up on one day; every other one
        // with a waybill, every fourth to another destination.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA, TIPOREG) VALUES (:I, DATE '2026-12-13', "
                "'EUR', 'Documento'); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "VALUES (:I, :I, 1, MOD(:I, 500) + 1, 'D', 100 + MOD(:I, 900)); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, SERIE, DATADOC, CODICE, "
                "VETTORE, "
                "DATARIT, TRASPORTOMEZZO, ORATRASPORTO, BORDERO, COLLI, LETTERAVETTURA, CONTRASSEGNO, "
                "IMPORTOASSICURATO, PORTOFRANCO, DESTINAZIONEDIVERSA, DESTINAZIONEMERCE, "
                "DESTINAZIONEINDIRIZZO, DESTINAZIONECAP, DESTINAZIONECITTA, DESTINAZIONEPROV, PESO, NOTE, "
                "AGENTE) VALUES (:I, :I, 'Bolla', :I, 'A', DATE '2026-12-13', MOD(:I, 500) + 1, 900, "
                "DATE '2026-12-14', 'Vettore', '09.00', 'S', %2, IIF(MOD(:I, 2) = 0, '80' || (1000000 + :I), "
                "NULL), 50 + MOD(:I, 300), 200, IIF(MOD(:I, 2) = 0, 'S', 'N'), IIF(MOD(:I, 4) = 0, 'S', "
                "'N'), "
                "'Magazzino Nord', 'Via Milano 4', '28100', 'Novara', 'NO', 12.5, 'Consegna al mattino', 1); "
                "I = I + 1; END END")
                .arg(Consegne())
                .arg(ColliPerConsegna));
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int g_pages = 0, g_colli = 0;

double ReportMs()
{
    QElapsedTimer timer;
    timer.start();
    QObject owner;
    auto *form = new TRepBor(&owner, Parametri());
    const rep::PreparedReport prepared = rep::Prepare(form->QuickRep1);
    rep::ExportPdf(prepared, Shared().dir.filePath(QStringLiteral("bordero.pdf")));
    g_pages = prepared.PageCount();
    g_colli = form->ColliScritti;
    return double(timer.nsecsElapsed()) / 1e6;
}

// The list by hand: the same rows, parcel rows and texts.
double RawMs()
{
    QElapsedTimer timer;
    timer.start();
    TDati &dati = Shared().dati;
    QHash<int, QString> agenti;
    QSqlQuery agentiQuery = dati.Database2->Run(QStringLiteral("SELECT COD_CLI, NOMINATIVO FROM AGENTI"));
    while (agentiQuery.next())
        agenti.insert(agentiQuery.value(0).toInt(), agentiQuery.value(1).toString());
    QString sql = printing::SqlConsegne().join(QLatin1Char(' '));
    for (const char *param : {":vettore", ":inizio", ":daore", ":aore"})
        sql.replace(QLatin1String(param), QStringLiteral("?"));
    QSqlQuery rows = dati.Database2->Run(
        sql, {Vettore, QDate(2026, 12, 14), QStringLiteral("00.00"), QStringLiteral("24.00")}, false);

    struct Riga {
        QStringList v;
        int colli;
        double contrassegno, assicurato;
        QString agente;
    };
    std::vector<Riga> righe;
    while (rows.next()) {
        Riga r;
        for (int i = 0; i < 32; ++i)
            r.v << rows.value(i).toString();
        r.v[17] = rows.value(17).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        r.colli = rows.value(8).toInt();
        r.contrassegno = rows.value(13).toDouble();
        r.assicurato = rows.value(11).toDouble();
        r.agente = agenti.value(rows.value(31).toInt());
        righe.push_back(r);
    }
    db::Database &local = *dati.Database3;
    {
        db::Transaction transaction(local);
        local.ExecSQL(QStringLiteral("DELETE FROM Colli"));
        {
            QSqlQuery insert = local.Prepare(QStringLiteral(
                "INSERT INTO Colli (Collo, Colli, Nominativo, Aggiuntiva, Indirizzo, Cap, Prov, Citta, "
                "DestinazioneMerce, DestinazioneIndirizzo, DestinazioneCap, DestinazioneCitta, "
                "DestinazioneProv, Documento, Agente) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const Riga &r : righe) {
                const QString documento = QStringLiteral("Intestazione ") + r.v[15] + QStringLiteral(" n.") +
                                          r.v[16] + QStringLiteral(" del ") + r.v[17];
                const QVariant testi[] = {r.v[2],  r.v[25], r.v[3],  r.v[4],  QString(), r.v[5],  r.v[19],
                                          r.v[20], r.v[21], r.v[22], r.v[23], documento, r.agente};
                for (int i = 0; i < 13; ++i)
                    insert.bindValue(i + 2, testi[i]);
                for (int collo = 1; collo <= r.colli; ++collo) {
                    insert.bindValue(0, collo);
                    insert.bindValue(1, r.colli);
                    insert.exec();
                }
            }
        }
        transaction.Commit();
    }

    QPdfWriter writer(Shared().dir.filePath(QStringLiteral("plain.pdf")));
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    auto makeFont = [](double size, bool bold) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(size);
        font.setBold(bold);
        return font;
    };
    const QFont line = makeFont(9, false), bold = makeFont(9, true), caption = makeFont(7, false),
                small = makeFont(8, false), company = makeFont(20, true);
    const QFont *current = nullptr;
    auto use = [&](const QFont &font) {
        if (current != &font) painter.setFont(font);
        current = &font;
    };
    const double mm = writer.resolution() / 25.4;
    const int left = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    const int right = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    auto text = [&](double x, double y, double w, const QString &s, bool alignRight = false) {
        painter.drawText(QRectF((10 + x) * mm, (10 + y) * mm, w * mm, 4 * mm), alignRight ? right : left, s);
    };
    const QString mask = QStringLiteral("###,###,##0.00");
    const QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm"));
    int page = 0, numero = 0;
    double y = 1000, totale = 0;
    int colli = 0;
    auto footer = [&] {
        use(small);
        painter.drawLine(QPointF(10 * mm, 186 * mm), QPointF(282 * mm, 186 * mm));
        text(0, 177, 272, QStringLiteral("Piede"));
        text(0, 181.5, 80, QStringLiteral("Data e ora ritiro della merce ") + date);
        text(90, 181.5, 30, QStringLiteral("Ora ") + time);
        text(242, 181.5, 30, QStringLiteral("Pag.%1").arg(page), true);
    };
    auto newPage = [&] {
        if (page > 0) {
            footer();
            writer.newPage();
        }
        ++page;
        use(company);
        text(0, 0, 272, QStringLiteral("Ditta di prova"));
        use(small);
        text(0, 10, 272, QStringLiteral("Intestazione"));
        y = 16;
        if (page == 1) {
            use(bold);
            text(0, y, 272, QStringLiteral("Borderò Consegne Vettore"));
            text(0, y + 6, 272, QStringLiteral("Trasporti Veloci"));
            use(line);
            text(0, y + 11, 272, QStringLiteral("Spedizione del 14/12/2026 - Divisa EUR"));
            text(0, y + 16, 272, QStringLiteral("Ritiro dalle ore 00.00 alle ore 24.00"));
            y += 24;
        }
    };
    for (const Riga &r : righe) {
        if (y + 31 > 175) newPage();
        ++numero;
        painter.drawLine(QPointF(10 * mm, (10 + y) * mm), QPointF(282 * mm, (10 + y) * mm));
        use(caption);
        for (const auto &[x, dy, s] :
             {std::tuple{0.0, 0.5, "Nr.Ord."}, std::tuple{50.0, 17.5, "Codice"},
              std::tuple{89.0, 17.5, "Telefono"}, std::tuple{12.0, 26.5, "Giorno di Chiusura"},
              std::tuple{128.0, 0.5, "Contrassegno"}, std::tuple{162.0, 0.5, "Lettera Vett."},
              std::tuple{205.0, 0.5, "Porto"}, std::tuple{224.0, 0.5, "Importo Assic."},
              std::tuple{251.0, 0.5, "Colli"}, std::tuple{261.0, 0.5, "Peso kg"}})
            text(x, y + dy, 30, QString::fromUtf8(s));
        if (r.v[28] == QLatin1String("S")) text(205, y + 13.5, 18, QStringLiteral("Mattina"));
        if (r.v[29] == QLatin1String("S")) text(205, y + 17.5, 18, QStringLiteral("Pomeriggio"));
        const bool diversa = r.v[12] == QLatin1String("S");
        if (diversa) text(128, y + 13.5, 40, QStringLiteral("Destinazione Merce"));
        use(line);
        text(0, y + 4.5, 10, QString::number(numero));
        text(12, y + 1, 36, r.v[15]);
        text(12, y + 5, 36, r.v[16] + r.v[24]);
        text(12, y + 9, 36, r.v[17]);
        text(50, y + 5, 76, r.v[25]);
        text(50, y + 9, 76, r.v[3]);
        text(50, y + 13, 12, r.v[4]);
        text(63, y + 13, 53, r.v[5]);
        text(117, y + 13, 9, r.v[6]);
        text(63, y + 17, 25, r.v[7]);
        text(102, y + 17, 24, r.v[18]);
        text(12, y + 22, 114, r.v[30]);
        text(38, y + 26, 30, r.v[27]);
        text(162, y + 4.5, 40, r.v[1]);
        text(205, y + 4.5, 18,
             r.v[9] == QLatin1String("S") ? QStringLiteral("Franco") : QStringLiteral("Assegnato"));
        text(224, y + 4.5, 25, FormatFloat(mask, dati.Cambia(r.v[0], QStringLiteral("EUR"), r.assicurato)),
             true);
        text(251, y + 4.5, 9, r.v[8], true);
        text(261, y + 4.5, 11, r.v[26], true);
        if (diversa) {
            text(128, y + 17, 75, r.v[19]);
            text(128, y + 21, 75, r.v[20]);
            text(128, y + 25, 12, r.v[21]);
            text(141, y + 25, 52, r.v[22]);
            text(194, y + 25, 9, r.v[23]);
        }
        use(bold);
        text(50, y + 1, 76, r.v[2]);
        const double contrassegno = dati.Cambia(r.v[0], QStringLiteral("EUR"), r.contrassegno);
        text(128, y + 4.5, 30, FormatFloat(mask, contrassegno), true);
        totale += contrassegno;
        colli += r.colli;
        if (!r.v[1].trimmed().isEmpty()) {
            const rep::EncodedBarcode code =
                rep::EncodeBarcode(rep::Symbology::Code128, r.v[1].trimmed(), false);
            const double sx = 40 / code.width, sy = 8 / code.height;
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            for (const QRectF &bar : code.bars)
                painter.drawRect(QRectF((172 + bar.x() * sx) * mm, (19 + y + bar.y() * sy) * mm,
                                        bar.width() * sx * mm, bar.height() * sy * mm));
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
        }
        y += 31;
    }
    // The summary at the page bottom.
    use(caption);
    text(90, 154.5, 36, QStringLiteral("Totale Contrassegno"));
    text(0, 154.5, 25, QStringLiteral("Nr. Consegne"));
    text(0, 159.5, 25, QStringLiteral("Nr. Colli"));
    text(205, 154.5, 60, QStringLiteral("Firma per ritiro Vettore"));
    use(bold);
    text(128, 154, 30, FormatFloat(mask, totale), true);
    text(20, 154, 30, QString::number(numero), true);
    text(20, 159, 30, QString::number(colli), true);
    footer();
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

void TransportList(benchmark::State &state)
{
    Shared();
    std::vector<double> report, raw;
    for (auto _ : state) {
        const bool reportFirst = report.size() % 2 == 0;
        double f = 0, r = 0;
        if (reportFirst) f = ReportMs();
        r = RawMs();
        if (!reportFirst) f = ReportMs();
        report.push_back(f);
        raw.push_back(r);
        state.SetIterationTime(f / 1000.0);
    }
    const double f = Median(report), r = Median(raw);
    state.counters["report_ms"] = f;
    state.counters["raw_ms"] = r;
    state.counters["ratio"] = r > 0 ? f / r : 0;
    state.counters["goal"] = Goal;
    state.counters["pages"] = g_pages;
    state.counters["parcels"] = g_colli;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::RegisterBenchmark("TransportList", &TransportList)
        ->UseManualTime()
        ->Iterations(PairCount())
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
