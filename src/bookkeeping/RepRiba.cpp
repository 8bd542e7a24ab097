/*
 * Prints one presented batch of instalments as an A4 portrait list under the company's heading.
 * The constructor loads first and lays out second, and the order matters: Carica turns the query's
 * rows into maps held by the source behind Righe and sets m_banca and m_data, and BuildReport then
 * reads all three. The keys written into the maps are the field names the detail band asks for, so
 * a key has to be renamed in both places.
 */
#include "bookkeeping/RepRiba.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RibaComune.h"
#include "platform/core/Italian.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QSqlError>
#include <QSqlQuery>

namespace bookkeeping {

using rep::BandKind;

namespace {

// Height of one text line in millimetres; the detail block is laid out in multiples of it.
constexpr double kRiga = 4.5;
const QString kImporto = QStringLiteral("###,###,##0.00");

// Trimming makes a setting of blanks count as empty, which the logo test relies on, and keeps
// stray spaces out of the joined company lines.
QString S(const char *column)
{
    return app::Setting(QLatin1String(column)).trimmed();
}

rep::Label &ValueText(rep::Band &band, const QString &name, double left, double top, double width,
                      const QString &text, bool bold = false)
{
    auto &label = band.Add<rep::Label>(name, left, top, width, kRiga, text);
    label.GetFont().bold = bold;
    return label;
}

rep::DataField &Campo(rep::Band &band, const QString &field, double left, double top, double width)
{
    return band.Add<rep::DataField>(field, left, top, width, kRiga, field);
}

} // namespace

// Stacks four text lines from top downwards and returns the lower edge of the last: with 4.5 mm
// lines, a top of 8 gives 26. The caller places what follows from that value.
double IntestazioneAzienda(rep::Band &band, double top)
{
    double left = 0;
    if (app::SettingYes(QStringLiteral("StampaLogo")) && !S("Logo").isEmpty()) {
        // The sizes are screen pixels; the logo prints at half of them.
        const double mm = 25.4 / 96.0 / 2.0;
        // At 96 pixels an inch, a logo 192 pixels wide measures 50.8 mm and prints 25.4 mm wide.
        const double width = app::SettingInteger(QStringLiteral("LogoLarghezza")) * mm;
        const double height = app::SettingInteger(QStringLiteral("LogoAltezza")) * mm;
        // A zero or negative size drops the logo and leaves the text at the left edge; otherwise
        // the text starts 3 mm to the right of the picture.
        if (width > 0 && height > 0) {
            band.Add<rep::Image>(QStringLiteral("Logo"), 0, top, width, height, S("Logo"));
            left = width + 3;
        }
    }
    const QStringList righe = {S("User_Name") + QStringLiteral(" - ") + S("User_Ind"),
                               S("User_Citta") + QStringLiteral(" - Partita Iva ") + S("User_Iva"),
                               QStringLiteral("Iscrizione C.C.I.A.A. ") + S("User_CCIAA"),
                               QStringLiteral("Telefono ") + S("User_Telefono") + QStringLiteral(" - Fax ") +
                                   S("User_Fax")};
    for (int i = 0; i < righe.size(); ++i)
        ValueText(band, QStringLiteral("Azienda%1").arg(i), left, top + i * kRiga, 120, righe.at(i), i == 0);
    return top + righe.size() * kRiga;
}

TRepRiba::TRepRiba(QObject *owner, const Distinta &distinta) : printing::ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Presentazione Appunti"));
    QuickRep1.Description() = {
        QStringLiteral("Presentazione Appunti"),
        QStringLiteral("Distinta nr. %1 del %2").arg(distinta.numero).arg(FormatDate(distinta.data))};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    Carica(distinta);
    BuildReport();
}

void TRepRiba::Carica(const Distinta &distinta)
{
    db::Database &main = *Dati->Database2;
    // The four values follow the order of the question marks: the customers' master first, because
    // its condition sits in the join, then the batch's number, account and date. A batch is found
    // by those three together, and the date is compared as midnight. Keeping the master test in
    // the LEFT JOIN rather than in WHERE lets an instalment of another master still print, without
    // a debtor's name.
    QSqlQuery righe = main.Run(
        QStringLiteral(
            // Each instalment in the company currency that the list names ("Divisa utilizzata"),
            // converted as the presentation window converts it, so that the total adds like amounts.
            "SELECT s.SERIESCAD, s.SCADENZA, CAST(s.RATA * d.CAMBIO AS NUMERIC(18,2)), s.NOTE, b.SOTTOCONTO, "
            "c.NOMINATIVO, c.AGGIUNTIVA, c.INDIRIZZO, c.CAP, c.CITTA, c.PROV, c.BANCA, c.ID_CLI, c.PART_IVA "
            "FROM SCADENZE s JOIN PRIMANOTA p ON p.SERIEPRIMA = s.SERIEPRIMA "
            "JOIN REGISTRO r ON r.PROTOCOLLO = s.PROTOCOLLO JOIN DIVISE d ON d.DIV = r.DIVISA "
            "LEFT JOIN CLIENTI c ON c.COD_CLI = p.COD_SUB AND p.COD_MAS = ? "
            "LEFT JOIN SOTTOCONTI b ON b.COD_SUB = s.BANCA "
            "WHERE s.DISTINTA = ? AND s.BANCA = ? AND s.DATAPRESENTAZIONE = ? "
            "ORDER BY s.SCADENZA, s.SERIESCAD"),
        {riba::MastroClienti(main), distinta.numero, distinta.banca, QDateTime(distinta.data, QTime(0, 0))});
    const bool avvisi = app::SettingYes(QStringLiteral("Avvisi"));
    QList<QVariantMap> rows;
    while (db::Avanti(righe)) {
        auto v = [&](int i) { return righe.value(i); };
        QVariantMap row;
        row[QStringLiteral("SERIESCAD")] = v(0);
        row[QStringLiteral("SCADENZA")] = FormatDate(v(1).toDate());
        // Stays a number, since the display format and the summary's SUM(RATA) work on it.
        row[QStringLiteral("RATA")] = v(2).toDouble();
        row[QStringLiteral("NOTE")] = v(3);
        row[QStringLiteral("SOTTOCONTO")] = v(4);
        row[QStringLiteral("RagioneSociale")] =
            QString(v(5).toString().trimmed() + QLatin1Char(' ') + v(6).toString().trimmed());
        row[QStringLiteral("ID_CLI")] = v(12);
        row[QStringLiteral("PART_IVA")] = v(13);
        // Both branches fill the same three keys, so BuildReport prints the block without asking
        // which case applies.
        if (avvisi) {
            // Notices go to the firm, not to the debtor.
            row[QStringLiteral("Indirizzo")] =
                QString(QStringLiteral("c/o ") + S("User_Name") + QStringLiteral(" - ") + S("User_Ind"));
            row[QStringLiteral("Localita")] = S("User_Citta");
            row[QStringLiteral("Appoggio")] = S("Appoggio");
        } else {
            row[QStringLiteral("Indirizzo")] = v(7).toString().trimmed();
            row[QStringLiteral("Localita")] =
                QString(v(8).toString().trimmed() + QLatin1Char(' ') + v(9).toString().trimmed() +
                        QLatin1Char(' ') + v(10).toString().trimmed());
            row[QStringLiteral("Appoggio")] = v(11).toString().trimmed();
        }
        rows << row;
    }
    auto source = std::make_unique<rep::TableSource>(rows);
    // The format has to be set before the source is moved into Adopt, after which the local
    // pointer is empty and Righe is the way to reach it.
    source->SetDisplayFormat(QStringLiteral("RATA"), kImporto);
    Righe = static_cast<rep::TableSource *>(Adopt(std::move(source)));
    // The query filters on one account, so the first row's name stands for the whole batch. An
    // empty batch leaves it empty, and the heading prints the word Rapporto alone.
    m_banca = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("SOTTOCONTO")).toString();
    m_data = distinta.data;
}

void TRepRiba::BuildReport()
{
    rep::Report &r = QuickRep1;
    // The height of 50 is provisional and is replaced below. With the company lines ending at 26,
    // the currency line starts at 28 and the header closes at 34.5.
    rep::Band &header = r.AddBand(BandKind::PageHeader, 50);
    auto &titolo = ValueText(
        header, QStringLiteral("Titolo"), 0, 0, 190,
        QStringLiteral("DISTINTA ANALITICA PER LA TRASFORMAZIONE DI RI.BA. CARTACEE IN ELETTRONICHE"), true);
    titolo.SetAlignment(rep::Align::Center);
    double top = IntestazioneAzienda(header, 8) + 2;
    ValueText(header, QStringLiteral("Divisa"), 0, top, 60,
              QStringLiteral("Divisa utilizzata ") + S("Divisa"));
    ValueText(header, QStringLiteral("Rapporto"), 62, top, 90, QStringLiteral("Rapporto ") + m_banca);
    header.Add<rep::SystemData>(QStringLiteral("Pagina"), 160, top, 30, kRiga, rep::SystemKind::PageNumber,
                                QStringLiteral("Pagina "));
    header.SetHeight(top + kRiga + 2);
    header.SetFrame(rep::Frame::Bottom());

    // Six text lines and 3 mm of air make a block of 30 mm for each instalment. The fields stand
    // at 0 to 5 times kRiga, so a seventh line needs a taller band.
    rep::Band &detail = r.SetDetail(Righe, 6 * kRiga + 3);
    detail.SetFrame(rep::Frame::Bottom());
    detail.Add<rep::SystemData>(QStringLiteral("Numero"), 0, 0, 12, kRiga, rep::SystemKind::DetailNumber);
    ValueText(detail, QStringLiteral("LImporto"), 14, 0, 16, QStringLiteral("Importo"));
    Campo(detail, QStringLiteral("RATA"), 36, 0, 24).SetAlignment(rep::Align::Right);
    ValueText(detail, QStringLiteral("LRicevuta"), 64, 0, 22, QStringLiteral("Nr. Ricevuta"));
    Campo(detail, QStringLiteral("SERIESCAD"), 86, 0, 20);
    ValueText(detail, QStringLiteral("LScadenza"), 110, 0, 18, QStringLiteral("Scadenza"));
    Campo(detail, QStringLiteral("SCADENZA"), 128, 0, 22);
    ValueText(detail, QStringLiteral("LDebitore"), 14, kRiga, 16, QStringLiteral("Debitore"));
    // The debtor's name and second name take the whole line, in a smaller type when long; its
    // code and VAT number stand on the town's line, which is short.
    auto &debitore = Campo(detail, QStringLiteral("RagioneSociale"), 36, kRiga, 154);
    debitore.GetFont().bold = true;
    debitore.SetShrinkTo(6);
    ValueText(detail, QStringLiteral("LIndirizzo"), 14, 2 * kRiga, 16, QStringLiteral("Indirizzo"));
    Campo(detail, QStringLiteral("Indirizzo"), 36, 2 * kRiga, 154).SetShrinkTo(6);
    ValueText(detail, QStringLiteral("LLocalita"), 14, 3 * kRiga, 16, QStringLiteral("Località"));
    Campo(detail, QStringLiteral("Localita"), 36, 3 * kRiga, 72).SetShrinkTo(6);
    ValueText(detail, QStringLiteral("LCodice"), 110, 3 * kRiga, 14, QStringLiteral("Codice"));
    Campo(detail, QStringLiteral("ID_CLI"), 124, 3 * kRiga, 20);
    ValueText(detail, QStringLiteral("LIva"), 146, 3 * kRiga, 18, QStringLiteral("Partita Iva"));
    // The VAT number ends at the right margin.
    Campo(detail, QStringLiteral("PART_IVA"), 166, 3 * kRiga, 24);
    ValueText(detail, QStringLiteral("LBanca"), 14, 4 * kRiga, 16, QStringLiteral("Banca"));
    Campo(detail, QStringLiteral("Appoggio"), 36, 4 * kRiga, 154);
    ValueText(detail, QStringLiteral("LNote"), 14, 5 * kRiga, 16, QStringLiteral("Riferimento"));
    Campo(detail, QStringLiteral("NOTE"), 36, 5 * kRiga, 154);

    // At 30 mm high, the band leaves 10 mm under the signature caption, which ends at 20 mm, as
    // room to sign.
    rep::Band &summary = r.AddBand(BandKind::Summary, 4 * kRiga + 12);
    summary.Add<rep::SystemData>(QStringLiteral("Ricevute"), 0, 2, 60, kRiga, rep::SystemKind::DetailCount,
                                 QStringLiteral("Numero ricevute "));
    // The total on the line of its caption, so that it does not read as the number of receipts'.
    ValueText(summary, QStringLiteral("LTotale"), 62, 2, 26, QStringLiteral("Totale importo"));
    // Adds amounts that the query has already cast to two decimals line by line, so the total
    // agrees with the printed lines.
    auto &totale =
        summary.Add<rep::Expression>(QStringLiteral("Totale"), 88, 2, 32, kRiga, QStringLiteral("SUM(RATA)"));
    totale.SetMask(kImporto);
    totale.SetAlignment(rep::Align::Right);
    ValueText(summary, QStringLiteral("Presentazione"), 124, 2, 66,
              QStringLiteral("Data presentazione ") + FormatDate(m_data));
    ValueText(summary, QStringLiteral("Firma"), 124, 2 + 3 * kRiga, 66, QStringLiteral("Firma del Cliente"));
}

} // namespace bookkeeping
