/*
 * Supplies the rows of the due date reports, prints the list in date order and registers the whole
 * family of reports. The choices of the parameter dialog become a SceltaScadenze, RigheScadenzario
 * turns them into a query, and ValoriScadenza and ValoriPartner complete each row with converted
 * amounts and ready-made texts. TRepScad lays those rows out by date, and TRepScGru prints the
 * same kind of rows by partner. The dialog is read when a registered report is opened, not when it
 * is registered, so FImposta must exist by then.
 */
#include "bookkeeping/RepScad.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RepFidi.h"
#include "bookkeeping/RepProg.h"
#include "bookkeeping/RepSAge.h"
#include "bookkeeping/RepScGru.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "printing/Documenti.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

#include <QCheckBox>
#include <QSqlQuery>

namespace bookkeeping {

using rapporti::kRiga;

// Takes a snapshot of the dialog, so the reports work from plain values and do not touch its
// controls. FImposta must not be null.
SceltaScadenze SceltaDaImposta()
{
    const auto [inizio, fine] = rapporti::PeriodoImpostato();
    SceltaScadenze scelta;
    scelta.inizio = inizio;
    scelta.fine = fine;
    scelta.escludi = FImposta->CheckBox3->isChecked();
    scelta.soloDebito = FImposta->CheckBox4->isChecked();
    return scelta;
}

// Returns conditions that each begin with " AND", or an empty string, to be appended to an
// existing WHERE. The query using them must call SCADENZE s and PRIMANOTA p. With escludi, an
// instalment of 100.00 with 100.00 recorded compares 10000 to 10000 and drops out, while one with
// 99.99 recorded stays; rows with a TIPOSCADENZA drop out as well, whatever their amounts.
QString CondizioniScelta(const SceltaScadenze &scelta)
{
    QString where;
    // Settled due dates are compared to the cent; a due date without a recorded amount stays.
    if (scelta.escludi)
        where += QStringLiteral(" AND (CAST(s.RATA*100 AS INTEGER)<>CAST(s.IMPORTO*100 AS INTEGER) OR "
                                "s.IMPORTO IS NULL) AND (s.TIPOSCADENZA IS NULL OR s.TIPOSCADENZA = '')");
    if (scelta.soloDebito) where += QStringLiteral(" AND p.SEGNO = 'D'");
    return where;
}

namespace {

// A null amount stays null, so a missing value remains distinct from zero. An amount without a
// currency is taken as already being in the target one and passes unconverted.
QVariant Converti(const QVariant &amount, const QString &from, const QString &to)
{
    if (amount.isNull()) return QVariant();
    if (from.trimmed().isEmpty()) return amount.toDouble();
    return Dati->Cambia(from, to, amount.toDouble());
}

} // namespace

// Completes a row in place: the amount of the chosen column goes to debit or credit in the
// report's currency, and dates and notes become printable text. With senzaVersato the row gets no
// NVERSA.
void ValoriScadenza(QVariantMap &row, const QString &divisa, const QDate &oggi, const QString &amountColumn,
                    bool senzaVersato)
{
    const QString from = ValueText(row.value(QStringLiteral("DIVISA")));
    const QVariant amount = Converti(row.value(amountColumn), from, divisa);
    // Any sign other than "D", an empty one included, counts as credit. The opposite side is set
    // to null rather than 0, so each row carries an amount on one side only.
    const bool dare = ValueText(row.value(QStringLiteral("SEGNO"))).trimmed() == QLatin1String("D");
    row.insert(QStringLiteral("NDARE"), dare ? amount : QVariant());
    row.insert(QStringLiteral("NAVERE"), dare ? QVariant() : amount);
    if (!senzaVersato)
        row.insert(QStringLiteral("NVERSA"), Converti(row.value(QStringLiteral("IMPORTO")), from, divisa));
    const QVariant scadenza = row.value(QStringLiteral("SCADENZA"));
    // Must be worked out before SCADENZA is replaced by its text on the next line, as the
    // comparison needs the date. A due date equal to oggi already counts as expired; a null one
    // never does.
    row.insert(QStringLiteral("SCADUTA"), !scadenza.isNull() && scadenza.toDateTime().date() <= oggi);
    row.insert(QStringLiteral("SCADENZA"), DayText(scadenza));
    row.insert(QStringLiteral("DATADOC"), DayText(row.value(QStringLiteral("DATADOC"))));
    const QString postit = ValueText(row.value(QStringLiteral("POSTIT"))).trimmed();
    row.insert(QStringLiteral("ANNOTAZIONI"),
               postit.isEmpty() ? ValueText(row.value(QStringLiteral("NOTE"))) : postit);
    row.remove(QStringLiteral("POSTIT"));
}

namespace {

// Name, code, phones and address of the partner columns NOMINATIVO ... CITTA.
void ValoriPartner(QVariantMap &row, bool telefonoRidotto)
{
    auto text = [&row](const char *column) { return ValueText(row.value(QLatin1String(column))); };
    // With the LEFT JOIN of the date list a due date may have no partner; its row then gets none
    // of the SCAD texts.
    if (row.value(QStringLiteral("NOMINATIVO")).isNull()) return;
    row.insert(QStringLiteral("SCADNOME"),
               QString(text("NOMINATIVO") + QLatin1Char(' ') + text("AGGIUNTIVA")));
    row.insert(QStringLiteral("SCADID"), text("ID_CLI"));
    const QString telefono = text("TELEFONO") + QStringLiteral("      ") + text("CELLULARE");
    // Trimmed, a mobile number alone starts at the left edge; untrimmed, it stays indented by the
    // six spaces.
    row.insert(QStringLiteral("SCADTEL"), telefonoRidotto ? telefono.trimmed() : telefono);
    row.insert(QStringLiteral("SCADCITTA"),
               QString(text("INDIRIZZO") + QStringLiteral("  ") + text("CITTA")));
}

} // namespace

// Reads the due dates of the period and returns them ready to print. By name, a plain JOIN drops
// the due dates without a partner record and the order keeps each partner's rows together, as the
// grouped report needs; by date, a LEFT JOIN keeps them all. SERIESCAD comes last in both orders,
// to settle equal dates.
QList<QVariantMap> RigheScadenzario(bool clienti, bool perNominativo, const SceltaScadenze &scelta,
                                    const QDate &oggi)
{
    const int mastro = printing::MastroDiFonte(*Dati, clienti);
    const QString partner = clienti ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI");
    const QString sql =
        QStringLiteral(
            "SELECT r.DIVISA, r.GENERALE, s.RATA, s.SCADENZA, s.APPUNTO, s.CONTO, s.IMPORTO, p.COD_MAS, "
            "p.COD_SUB, p.SEGNO, p.SERIEPRIMA, s.NOTE, s.TIPOSCADENZA, s.POSTIT, f.TIPODOC, f.NUMDOC, "
            "f.DATADOC, so.SOTTOCONTO AS PARTITA, n.NOMINATIVO, n.AGGIUNTIVA, n.ID_CLI, n.TELEFONO, "
            "n.CELLULARE, n.INDIRIZZO, n.CITTA, n.DARE AS FIDO, n.DIVISA AS DIV "
            "FROM SCADENZE s JOIN REGISTRO r ON s.PROTOCOLLO = r.PROTOCOLLO "
            "JOIN PRIMANOTA p ON s.SERIEPRIMA = p.SERIEPRIMA "
            "%1 JOIN %2 n ON n.COD_CLI = p.COD_SUB "
            "LEFT JOIN FATTURE f ON f.SERIEPRIMA = p.SERIEPRIMA "
            "LEFT JOIN SOTTOCONTI so ON so.COD_SUB = s.CONTO "
            "WHERE p.COD_MAS = ? AND s.SCADENZA >= ? AND s.SCADENZA <= ?%3 "
            "ORDER BY %4")
            .arg(perNominativo ? QString() : QStringLiteral("LEFT"), partner, CondizioniScelta(scelta),
                 perNominativo ? QStringLiteral("n.NOMINATIVO, p.COD_SUB, s.SCADENZA, s.SERIESCAD")
                               : QStringLiteral("s.SCADENZA, s.SERIESCAD"));
    // The values follow the order of the question marks: account, first day, last day. Both bounds
    // are at midnight, so a due date stored without a time is included on the last day too.
    QSqlQuery query = Dati->Database2->Run(
        sql, {mastro, QDateTime(scelta.inizio, QTime(0, 0)), QDateTime(scelta.fine, QTime(0, 0))});
    QList<QVariantMap> rows = rapporti::LeggiRighe(query);
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    for (QVariantMap &row : rows) {
        ValoriScadenza(row, divisa, oggi);
        ValoriPartner(row, perNominativo);
        const QVariant fido = row.value(QStringLiteral("FIDO"));
        // The credit line is in the partner's own currency, read as DIV to keep it apart from the
        // DIVISA of the entry. A missing one becomes 0, so callers can test it with a simple
        // comparison.
        row.insert(QStringLiteral("NFIDO"),
                   fido.isNull() ? 0.0 : Converti(fido, ValueText(row.value(QStringLiteral("DIV"))), divisa));
    }
    return rows;
}

// --- TRepScad ------------------------------------------------------------------------------------------

namespace {

// 31 and 80 are the customer reports; any other code gives suppliers.
QString Fonte(int codice)
{
    return codice == 31 || codice == 80 ? QStringLiteral("Clienti") : QStringLiteral("Fornitori");
}

} // namespace

TRepScad::TRepScad(QObject *owner, int codice, const SceltaScadenze &scelta, const QDate &oggi)
    : TRepRapporto(owner, QStringLiteral("Scadenzario ") + Fonte(codice),
                   rapporti::RigaPeriodo(scelta.inizio, scelta.fine, app::Setting(QStringLiteral("DIVISA"))),
                   true)
{
    QuickRep1.Description()[0] = QStringLiteral("Scadenzario");
    ImpostaRighe(RigheScadenzario(codice == 31, false, scelta, oggi));
    const QString display = rapporti::FormatoDisplay();

    struct Colonna {
        const char *caption;
        const char *field;
        double width;
        bool amount;
    };
    const Colonna colonne[] = {{"Scadenza", "SCADENZA", 21, false}, {"Appunto", "APPUNTO", 20, false},
                               {"Dare", "NDARE", 24, true},         {"Avere", "NAVERE", 24, true},
                               {"Documento", "TIPODOC", 24, false}, {"Numero", "NUMDOC", 15, false},
                               {"Data", "DATADOC", 21, false},      {"Nominativo", "SCADNOME", 42, false},
                               {"Codice Id.", "SCADID", 18, false}, {"Partita", "PARTITA", 28, false},
                               {"Importo", "NVERSA", 24, true}};
    rep::Band &captions = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 7);
    captions.SetFrame(rep::Frame::Bottom());
    rep::Band &detail = *QuickRep1.Detail();
    // Room for two lines: the columns above, phones, address and notes below.
    detail.SetHeight(2 * kRiga + 1);
    QList<rep::TextElement *> grassetto;
    double left = 0;
    double nominativo = 0;
    QHash<QString, double> lefts;
    // Positions add up from the widths plus a gap of 1.5: Scadenza at 0, Appunto at 22.5, Dare at
    // 44. They are kept by field name, so the second line and the totals follow when a width
    // changes.
    for (const Colonna &colonna : colonne) {
        const QString field = QLatin1String(colonna.field);
        Didascalia(captions, QStringLiteral("L") + field, left, 1.5, colonna.width,
                   QString::fromUtf8(colonna.caption), colonna.amount);
        auto &value = Campo(detail, field, left, 0.5, colonna.width, colonna.amount ? display : QString());
        grassetto << &value;
        lefts.insert(field, left);
        if (field == QLatin1String("SCADNOME")) nominativo = left;
        left += colonna.width + 1.5;
    }
    // The second line: phones and address under the partner, then the Post-it or the note.
    Campo(detail, QStringLiteral("SCADTEL"), lefts.value(QStringLiteral("APPUNTO")), 0.5 + kRiga, 90);
    // The address runs from the partner's name to just before Partita: 222.5 - 1.5 - 159.5 = 61.5
    // wide.
    Campo(detail, QStringLiteral("SCADCITTA"), nominativo, 0.5 + kRiga,
          lefts.value(QStringLiteral("PARTITA")) - 1.5 - nominativo);
    // The notes take the rest of the line. After the loop left is 277.5, one gap beyond the last
    // column, so the width is 277.5 - 1.5 - 222.5 = 53.5.
    auto &note = Campo(detail, QStringLiteral("ANNOTAZIONI"), lefts.value(QStringLiteral("PARTITA")),
                       0.5 + kRiga, left - 1.5 - lefts.value(QStringLiteral("PARTITA")));
    note.GetFont().size = 7;
    rep::TableSource *righe = Righe;
    // Runs for every row and also clears the bold, as the elements are reused. Only the first line
    // is in the list; phones, address and notes keep their weight.
    detail.BeforePrint = [righe, grassetto](rep::PrintContext &) {
        const bool scaduta = righe->Value(QStringLiteral("SCADUTA")).toBool();
        for (rep::TextElement *element : grassetto)
            element->GetFont().bold = scaduta;
    };

    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, 9);
    rep::Frame top;
    top.top = true;
    summary.SetFrame(top);
    Didascalia(summary, QStringLiteral("TotaliPeriodo"), 0, 2, 40, QStringLiteral("Totali Periodo"));
    Somma(summary, QStringLiteral("SommaDare"), lefts.value(QStringLiteral("NDARE")), 2, 24,
          QStringLiteral("SUM(NDARE)"), display);
    Somma(summary, QStringLiteral("SommaAvere"), lefts.value(QStringLiteral("NAVERE")), 2, 24,
          QStringLiteral("SUM(NAVERE)"), display);
    Somma(summary, QStringLiteral("SommaVersa"), lefts.value(QStringLiteral("NVERSA")), 2, 24,
          QStringLiteral("SUM(NVERSA)"), display);
}

// --- Registration ------------------------------------------------------------------------------------

namespace {

// Common last step of the openers: the page texts are copied into the report before its job is
// handed back. It fits any form with a QuickRep1 and a Job method.
template <class Form> app::ReportJob Apri(const app::ReportContext &context, Form *form)
{
    printing::CopiaTestiPagina(form->QuickRep1, context);
    return form->Job();
}

} // namespace

void RegisterScadenzarioReports()
{
    // The code is captured by value, because the opener runs long after the loop variable is gone.
    // The current date is likewise taken at each opening, so expired rows are judged on the day of
    // printing.
    for (int codice : {31, 32})
        printing::RegisterReport(codice, [codice](const app::ReportContext &context) {
            return Apri(context,
                        new TRepScad(context.owner, codice, SceltaDaImposta(), QDate::currentDate()));
        });
    for (int codice : {80, 81})
        printing::RegisterReport(codice, [codice](const app::ReportContext &context) {
            return Apri(context,
                        new TRepScGru(context.owner, codice, SceltaDaImposta(), QDate::currentDate()));
        });
    printing::RegisterReport(44, [](const app::ReportContext &context) {
        // The agents' list has no "partite a debito" choice.
        SceltaScadenze scelta = SceltaDaImposta();
        // Cleared after reading the dialog, so the state of CheckBox4 has no effect on this
        // report.
        scelta.soloDebito = false;
        return Apri(context,
                    new TRepSAge(context.owner, scelta, FImposta->DBLookupComboBox1->KeyValue().toInt(),
                                 QDate::currentDate()));
    });
    // This report has its own set of choices, read from the dialog by SceltaProgrammaDaImposta
    // instead of SceltaDaImposta.
    printing::RegisterReport(43, [](const app::ReportContext &context) {
        return Apri(context, new TRepProg(context.owner, SceltaProgrammaDaImposta(), QDate::currentDate()));
    });
    printing::RegisterReport(
        85, [](const app::ReportContext &context) { return Apri(context, new TRepFidi(context.owner)); });
}

} // namespace bookkeeping
