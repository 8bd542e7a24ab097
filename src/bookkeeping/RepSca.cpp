/*
 * Prints the due dates found by the search window, without running the search again. The
 * constructor lays the columns over the window's Query1, has Intestazione add the title with the
 * account and partner data, and closes with the window's totals. Title and totals are copied as
 * text at construction, while the detail callback reads the query during printing, so the window's
 * dataset must stay alive until then. RegisterScadenzeReports ties the form to its report number
 * and takes the rows from the open window.
 */
#include "bookkeeping/RepSca.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "bookkeeping/RScadenze.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

#include <tuple>

namespace {

constexpr double kLine = 4.5;

// The session's display format, or a mask with two decimals and thousands separators when the
// session has none.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

} // namespace

TRepSca::TRepSca(QObject *owner, TRScadenze &finestra)
    : TRepElenco(owner, QStringLiteral("Partite in Scadenza"), *finestra.Query1, true)
{
    QuickRep1.Description() = QStringList{QStringLiteral("Scadenze per Partita"), QStringLiteral(" ")};
    // The last column has no field because its text is put together from several fields for each
    // row; the label added further down at ColumnLeft(9) fills its place.
    SetColumns({{QStringLiteral("Scadenza"), QStringLiteral("SCADENZA"), 19},
                {QStringLiteral("c"), QStringLiteral("Circ"), 4},
                {QStringLiteral("Dare"), QStringLiteral("NDare"), 18, true},
                {QStringLiteral("Avere"), QStringLiteral("NAvere"), 18, true},
                {QStringLiteral("Tipo Documento"), QStringLiteral("TIPODOC"), 23},
                {QStringLiteral("Numero"), QStringLiteral("NUMDOC"), 10, true},
                {QStringLiteral("Data"), QStringLiteral("DATADOC"), 19},
                {QStringLiteral("Appunto"), QStringLiteral("APPUNTO"), 13},
                {QStringLiteral("Importo"), QStringLiteral("NVersa"), 18, true},
                {QStringLiteral("Partita / Annotazioni"), QString(), 30}});
    // Ten columns at the titles' usual size run "Tipo Documento" into "Numero" and "Partita /
    // Annotazioni" past the page: the titles print small, as the lists that narrow do.
    for (const auto &element : QuickRep1.GetBand(rep::BandKind::ColumnHeader)->Elements())
        if (auto *titolo = dynamic_cast<rep::Label *>(element.get())) titolo->GetFont().size = 7;
    Intestazione(finestra);

    // The last column: the sub-account of a recorded payment, then the Post-it or the note.
    db::Dataset &rows = *finestra.Query1;
    rep::Band &detail = *QuickRep1.Detail();
    auto &annotazioni = detail.Add<rep::Label>(QStringLiteral("Annotazioni"), ColumnLeft(9), 0.5, 30, kLine);
    annotazioni.GetFont().size = 7;
    // The amounts: Dare and Avere when not 0, the recorded amount when above 0.
    struct Importo {
        rep::Element *element;
        QString field;
        bool positive;
    };
    // The element names carry the column's index counted from 0: NDare is the third column, hence
    // Val2, and NVersa the ninth, hence Val8. Moving a column in the list above means changing
    // these names too, as the result of Find is used without a check.
    QList<Importo> importi;
    for (const auto &[name, field, positive] :
         {std::tuple{"Val2", "NDare", false}, std::tuple{"Val3", "NAvere", false},
          std::tuple{"Val8", "NVersa", true}}) {
        auto *element = static_cast<rep::DataField *>(detail.Find(QLatin1String(name)));
        element->SetMask(FormatoDisplay());
        importi.append({element, QLatin1String(field), positive});
    }
    detail.BeforePrint = [&rows, &annotazioni, importi](rep::PrintContext &) {
        // A hidden amount leaves its place blank. With -50, Dare and Avere still print, while the
        // recorted amount does not.
        for (const Importo &importo : importi) {
            const double value = rows.FieldByName(importo.field).AsFloat();
            importo.element->SetVisible(importo.positive ? value > 0 : value != 0);
        }
        // A Post-it that holds more than spaces takes the place of the note; the two never print
        // together.
        const QString postit = ValueText(rows.FieldByName(QStringLiteral("POSTIT")).Value()).trimmed();
        const QString nota = postit.isEmpty() ? rows.FieldByName(QStringLiteral("NOTE")).AsString() : postit;
        const QString testo =
            rows.FieldByName(QStringLiteral("Partita")).AsString() + QLatin1Char(' ') + nota;
        // Trimming drops the joining space when either the sub-account or the note is empty.
        annotazioni.SetText(testo.trimmed());
    };

    // The window's totals, with its texts and colours.
    const double width = QuickRep1.Page().BodyWidth();
    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, 40);
    const char *const didascalie[] = {"Totale Scadenze", "Totale Circolarità", "Partite sospese",
                                      "Esposizione", "Netto Scadenze"};
    double top = 3;
    // Adds one line of the summary: the caption starts 90 from the right edge and is 50 wide, so
    // it ends where the value begins, 40 from the edge. Lines step by 5.5 from 3, so the sixth
    // starts at 30.5 and still fits the band's height of 40.
    auto riga = [&](const QString &caption, const QLabel &valore, int n) {
        auto &label = summary.Add<rep::Label>(QStringLiteral("Didascalia%1").arg(n), width - 90, top, 50,
                                              kLine, caption);
        label.GetFont().bold = true;
        auto &value = summary.Add<rep::Label>(QStringLiteral("Totale%1").arg(n), width - 40, top, 40, kLine,
                                              valore.text());
        value.SetAlignment(rep::Align::Right);
        const QString style = valore.styleSheet();
        // The prefix is 7 characters long, so "color: red" leaves "red". The rest of the style
        // must be a colour alone, as it goes to QColor whole.
        if (style.startsWith(QLatin1String("color: "))) value.GetFont().color = QColor(style.mid(7));
        top += 5.5;
    };
    // The captions pair with Totali by index, so both must keep the same order.
    for (int i = 0; i < 5; ++i)
        riga(QString::fromUtf8(didascalie[i]), *finestra.Totali[i], i);
    // isHidden tells whether the label itself was hidden; isVisible would also be false whenever
    // the window around it is not on screen, and the credit line would then be lost.
    if (!finestra.Fido->isHidden()) riga(QStringLiteral("Fido Accordato"), *finestra.Fido, 5);
}

// Builds the title band. The account's FONTE tells which table holds the partner; when it names
// one of the three known tables, name, phones and address are read from there, otherwise the text
// of the combo box serves as the name.
void TRepSca::Intestazione(TRScadenze &finestra)
{
    const int mastro = finestra.DBLookupComboBox3->KeyValue().toInt();
    const int codice = finestra.DBLookupComboBox1->Value().toInt();
    TDati::OpenShared(Dati->Mastri);
    const QString fonte =
        Dati->Mastri->Lookup(QStringLiteral("COD_MAS"), mastro, QStringLiteral("FONTE")).toString().trimmed();
    QString partner = finestra.DBLookupComboBox1->currentText(), telefono, localita = QStringLiteral(" ");
    QString tabella;
    // A table name cannot be bound as a query parameter and has to be put into the SQL text, so
    // only these three values are accepted. Any other leaves tabella empty and skips the query.
    if (fonte == QLatin1String("Clienti") || fonte == QLatin1String("Fornitori") ||
        fonte == QLatin1String("Agenti"))
        tabella = fonte.toUpper();
    if (!tabella.isEmpty()) {
        QSqlQuery q = Dati->Database2->Run(
            QStringLiteral("SELECT NOMINATIVO, AGGIUNTIVA, TELEFONO, CELLULARE, INDIRIZZO, CITTA FROM %1 "
                           "WHERE COD_CLI = ?")
                .arg(tabella),
            {codice});
        // When no record has this code, the combo box's text stays as the name, the phone line is
        // empty and the address blank.
        if (db::Avanti(q)) {
            partner = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
            // The phones are joined with a gap and then trimmed, because the line is centred and
            // the spaces left by a missing number would push it to one side.
            const QString telefoni = q.value(2).toString() + QStringLiteral("      ") + q.value(3).toString();
            telefono = telefoni.trimmed();
            // For agents the address is left blank even though the query reads it.
            if (fonte != QLatin1String("Agenti"))
                localita = q.value(4).toString() + QLatin1Char(' ') + q.value(5).toString();
        }
    }
    // A group of sub-accounts prints the sub-account's name; it has no phone or address.

    const double width = QuickRep1.Page().BodyWidth();
    rep::Band &title = QuickRep1.AddBand(rep::BandKind::Title, 30);
    auto line = [&](const QString &name, double top, const QString &text) {
        auto &label = title.Add<rep::Label>(name, 0, top, width, kLine, text);
        label.SetAlignment(rep::Align::Center);
        return &label;
    };
    Conto = line(QStringLiteral("Conto"), 0, finestra.DBLookupComboBox3->Text());
    Conto->GetFont().bold = true;
    Partner = line(QStringLiteral("Partner"), 5, partner);
    Partner->GetFont().bold = true;
    Telefono = line(QStringLiteral("Telefono"), 10, telefono);
    Localita = line(QStringLiteral("Localita"), 15, localita);
    Data = line(QStringLiteral("Data"), 21,
                QStringLiteral(" Al ") + printing::DataStampata(*finestra.MaskEdit2) +
                    QStringLiteral(" - Divisa ") + finestra.DBLookupComboBox2->Text());
}

namespace bookkeeping {

void RegisterScadenzeReports()
{
    app::RegisterReport(27, [](const app::ReportContext &context) {
        // Comes before the form is created, since the next step dereferences RScadenze, which is
        // null when there is no search window; the query passed is null in that case too.
        printing::RigheDaStampare(RScadenze != nullptr, RScadenze ? RScadenze->Query1 : nullptr,
                                  QStringLiteral("Ricerca Scadenze"));
        auto *form = new TRepSca(context.owner, *RScadenze);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace bookkeeping
