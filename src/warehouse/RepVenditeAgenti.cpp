/*
 * Collects the sales of one agent's customers, or of the agents themselves, into a table in memory
 * and prints it through a single detail band. LeggiVenditeAgenti() lists the customers or agents,
 * then queries documents and goods for each, marks every row with a kind in TIPO and adds up the
 * grand totals on the way. TRepVAge loads that table in its initialiser list, and its BeforePrint
 * callback uses TIPO to place, size and embolden the shared fields. The registered function for
 * report 136 fills the selection from the open parameter dialog.
 */
#include "warehouse/RepVenditeAgenti.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

namespace {

constexpr double kLine = 4.5;
const QString kValore = QStringLiteral("###,###,##0.00");
// Decimals appear only when present: 12.5 stays 12.5 and 12 prints without a fraction.
const QString kQuantita = QStringLiteral("###,###,##0.##");

} // namespace

namespace warehouse {

// Rows of five kinds share columns A to E: M heads a customer or agent, D is a document type, R a
// department, A an article and T a total. Values are bound by position, so each parameter list
// must follow the order of the placeholders: agent if given, then customer or agent code, then
// dates, then department. The result owns the table of rows.
VenditeAgenti LeggiVenditeAgenti(const SceltaVenditeAgenti &s)
{
    db::Database &main = *Dati->Database2;
    // Both tables get the alias c and are read through the same columns, cod_cli included, so the
    // queries below differ only in this table name and join condition. Without a chosen agent,
    // documents with no agent are left out.
    const bool perAgente = s.agente > 0; // the agent's customers; else the agents
    const QString tabella = perAgente ? QStringLiteral("clienti c") : QStringLiteral("agenti c");
    const QString legame = perAgente ? QStringLiteral("f.agente=? and c.cod_cli=f.codice")
                                     : QStringLiteral("f.agente>0 and c.cod_cli=f.agente");
    // The SQL text and its values grow together. When the period is not applied both stay empty,
    // so placeholders and parameters still match in number.
    QString periodo;
    QVariantList base;
    if (perAgente) base << s.agente;
    QVariantList date;
    if (s.soloPeriodo) {
        periodo = QStringLiteral(" and f.datadoc>=? and f.datadoc<=?");
        date << QDateTime(s.inizio, QTime(0, 0)) << QDateTime(s.fine, QTime(0, 0));
    }
    // Narrows the goods query only, the one that joins articoli as a. The list of customers and
    // the document block are not limited by department.
    const QString reparto = s.reparto > 0 ? QStringLiteral(" and a.cod_rep=?") : QString();
    // Packages sold and free packages are each multiplied by their own size. The factor -1 turns
    // movements with a negative multiplier into positive sales: 3 * 12 + 1 * 6 = 42, times -1,
    // times -1, gives 42.
    const QString quantita = QStringLiteral(
        "sum((m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio)*g.moltiplicatore*-1) as quantita");

    VenditeAgenti v;
    v.righe = std::make_unique<rep::TableSource>();
    v.righe->SetColumns({QStringLiteral("TIPO"), QStringLiteral("A"), QStringLiteral("B"),
                         QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    // The last two values are optional and stay empty, so heading and goods rows need not fill the
    // value and mean columns.
    const auto riga = [&v](const QString &tipo, const QVariant &a, const QVariant &b, const QVariant &c,
                           const QVariant &d = {}, const QVariant &e = {}) {
        v.righe->AddValues({tipo, a, b, c, d, e});
    };
    // The joins start from the documents, so a customer or agent appears only with at least one
    // matching document, in order of name. If there is none, the table stays without rows.
    QSqlQuery maestri = main.Run(
        QStringLiteral("select distinct c.nominativo,c.aggiuntiva,c.citta,c.prov,c.cod_cli from fatture f,") +
            tabella + QStringLiteral(",divise d,registro r,primanota p where ") + legame +
            QStringLiteral(
                " and p.serieprima=f.serieprima and r.divisa=d.div and f.protocollo=r.protocollo") +
            periodo +
            QStringLiteral(
                " group by c.nominativo,c.aggiuntiva,c.citta,c.prov,c.cod_cli order by c.nominativo"),
        base + date);
    // The outer result stays open while up to two further queries run for each of its rows, so the
    // work grows with the number of customers or agents listed.
    while (db::Avanti(maestri)) {
        const int codice = maestri.value(4).toInt();
        const QString citta = maestri.value(2).toString().trimmed();
        const QString prov = maestri.value(3).toString().trimmed();
        // The outer trim removes the joining space when the second part of the name is empty. The
        // province is added in brackets only if there is one, so the city never carries an empty
        // pair.
        riga(QStringLiteral("M"),
             QString(maestri.value(0).toString().trimmed() + QLatin1Char(' ') + maestri.value(1).toString())
                 .trimmed(),
             prov.isEmpty() ? citta : citta + QStringLiteral(" (") + prov + u')', QVariant());
        // The code goes between agent and dates because its placeholder stands there in both
        // queries below.
        const QVariantList params = base + QVariantList{codice} + date;
        if (s.documenti) {
            // Documents with a zero taxable amount are excluded, which keeps them out of the count
            // and so out of the mean. Amounts are converted with the exchange rate and take their
            // sign from segni, reversed, so a sign value of -1 adds to the sales.
            QSqlQuery doc = main.Run(
                QStringLiteral(
                    "select f.tipodoc,sum(f.imponibile*d.cambio*s.valore*-1) as valore,count(*) as num from "
                    "fatture f,") +
                    tabella + QStringLiteral(",divise d,registro r,primanota p,segni s where ") + legame +
                    QStringLiteral(" and c.cod_cli=? and p.serieprima=f.serieprima and r.divisa=d.div and "
                                   "f.protocollo=r.protocollo and s.segno=p.segno and f.imponibile<>0") +
                    periodo + QStringLiteral(" group by f.tipodoc order by f.tipodoc"),
                params);
            double totale = 0;
            while (db::Avanti(doc)) {
                const double valore = doc.value(1).toDouble();
                const int numero = doc.value(2).toInt();
                totale += valore;
                // The mean is the value per document: 300 over 4 documents gives 75.
                riga(QStringLiteral("D"), doc.value(0).toString(), QVariant(), numero, valore,
                     numero != 0 ? QVariant(valore / numero) : QVariant());
            }
            // This total fills the value column D, while the total of the goods block further down
            // fills C, so the two sums stay under their own figures.
            riga(QStringLiteral("T"), QStringLiteral("Totale"), QVariant(), QVariant(), totale);
            v.totaleValore += totale;
        }
        // The department goes last, since its condition is appended at the end of the where
        // clause.
        const QVariantList conReparto = s.reparto > 0 ? params + QVariantList{s.reparto} : params;
        // Shared by the summary and the article query, which add only their own select list and
        // grouping. Only movement lines with calcola 'S' are counted.
        const QString da =
            QStringLiteral(" from fatture f,") + tabella +
            QStringLiteral(",magazzino m,codmag g,articoli a,reparti r where ") + legame +
            QStringLiteral(" and c.cod_cli=? and m.serieprima=f.serieprima and m.calcola='S' and "
                           "g.id_mag=m.id_mag and a.cod_art=m.codicearticolo and r.cod_rep=a.cod_rep") +
            periodo + reparto;
        QSqlQuery venduto = main.Run(
            s.sintetico
                ? QStringLiteral("select r.des_rep,") + quantita + da +
                      QStringLiteral(
                          " group by r.id_rep,a.id_sub,r.des_rep order by r.id_rep,a.id_sub,r.des_rep")
                : QStringLiteral("select a.id_art,a.descriz,") + quantita + da +
                      QStringLiteral(" group by a.cod_art,a.id_art,a.descriz order by a.id_art"),
            conReparto);
        double totale = 0;
        // The quantity is the second value in the summary query but the third in the article
        // query, which also selects a description. A change to either select list has to be
        // matched here.
        while (db::Avanti(venduto)) {
            if (s.sintetico) {
                totale += venduto.value(1).toDouble();
                riga(QStringLiteral("R"), venduto.value(0), QVariant(), venduto.value(1));
            } else {
                totale += venduto.value(2).toDouble();
                riga(QStringLiteral("A"), venduto.value(0), venduto.value(1), venduto.value(2));
            }
        }
        riga(QStringLiteral("T"), s.sintetico ? QStringLiteral("Totale") : QStringLiteral("Totale "),
             QVariant(), totale);
        v.totaleQuantita += totale;
    }
    // Columns D and E have one format for all rows and get it here. C holds either counts or
    // quantities, so its mask is chosen row by row while printing.
    v.righe->SetDisplayFormat(QStringLiteral("D"), kValore);
    v.righe->SetDisplayFormat(QStringLiteral("E"), kValore);
    v.righe->First();
    return v;
}

} // namespace warehouse

// The data is read in the initialiser list, so the table and its totals are complete before the
// first band is created.
TRepVAge::TRepVAge(QObject *owner, const warehouse::SceltaVenditeAgenti &scelta, const QString &agente,
                   const QString &dal, const QString &al)
    : printing::ReportForm(owner), m_vendite(warehouse::LeggiVenditeAgenti(scelta))
{
    QuickRep1.SetTitle(QStringLiteral("Riepilogo Vendite Agenti"));
    QuickRep1.Description() = QStringList{QStringLiteral("Riepilogo Vendite"), QStringLiteral("Agenti")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 10, 10, 10);
    const double w = QuickRep1.Page().BodyWidth();
    // Returns the label so that a caller can go on to change its font or alignment. Every label
    // made here has the height of one line.
    const auto label = [](rep::Band &band, const QString &name, double left, double top, double width,
                          const QString &text, bool bold = false, bool right = false) -> rep::Label & {
        auto &l = band.Add<rep::Label>(name, left, top, width, kLine, text);
        l.GetFont().bold = bold;
        if (right) l.SetAlignment(rep::Align::Right);
        return l;
    };
    // Columns: A (kind, code, department), B (description), C (count or quantity), D (value), E (mean).
    const double xa = 4, xb = 30, xc = 110, xd = 136, xe = 164;

    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 30);
    label(testa, QStringLiteral("TestaPagina"), 0, 0, w, QString()).GetFont().size = 8;
    auto &logo =
        label(testa, QStringLiteral("USER_LOGO"), 0, 5, w, app::Setting(QStringLiteral("USER_LOGO")), true);
    logo.GetFont().size = 13;
    const QString colore = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    // The conversion serves only as a test: a setting that is not a number leaves the logo in its
    // default colour.
    bool numero = false;
    colore.toLongLong(&numero);
    if (numero) logo.GetFont().color = app::ColourFromSetting(colore);
    label(testa, QStringLiteral("Titolo"), 0, 12, w, QStringLiteral("Riepilogo Vendite Agente"), true)
        .SetAlignment(rep::Align::Center);
    label(testa, QStringLiteral("Agente"), 0, 18, 120, agente, true);
    label(testa, QStringLiteral("Periodo"), 120, 18, w - 120,
          QStringLiteral("Dal ") + dal + QStringLiteral(" al ") + al, false, true);
    // The column titles of the blocks that print.
    if (scelta.documenti) {
        label(testa, QStringLiteral("LTipo"), xa, 25, 60, QStringLiteral("Tipo Documento"), true);
        label(testa, QStringLiteral("LDoc"), xc, 25, 24, QStringLiteral("Doc."), true, true);
        label(testa, QStringLiteral("LValore"), xd, 25, 26, QStringLiteral("Valore"), true, true);
        label(testa, QStringLiteral("LMedia"), xe, 25, 26, QStringLiteral("Media"), true, true);
    }
    // Uses the same place as the title "Tipo Documento", so it prints only when the document block
    // is absent.
    if (!scelta.sintetico && !scelta.documenti)
        label(testa, QStringLiteral("LCod"), xa, 25, 24, QStringLiteral("Cod."), true);

    // The band receives a plain pointer; the table belongs to m_vendite, which has to stay
    // unchanged in place while the report prints.
    rep::Band &riga = QuickRep1.SetDetail(m_vendite.righe.get(), 5);
    // The first text ends before the second one starts; alone on its row it takes the room of both.
    auto &a = riga.Add<rep::DataField>(QStringLiteral("A"), xa, 0.5, xb - 1 - xa, kLine, QStringLiteral("A"));
    auto &b = riga.Add<rep::DataField>(QStringLiteral("B"), xb, 0.5, 78, kLine, QStringLiteral("B"));
    auto &c = riga.Add<rep::DataField>(QStringLiteral("C"), xc, 0.5, 24, kLine, QStringLiteral("C"));
    c.SetAlignment(rep::Align::Right);
    auto &d = riga.Add<rep::DataField>(QStringLiteral("D"), xd, 0.5, 26, kLine, QStringLiteral("D"));
    d.SetAlignment(rep::Align::Right);
    // The column ends at 164 + 26 = 190, the width of a portrait A4 page less two margins of 10.
    // Columns C and D end at 134 and 162, each 2 before the next one.
    auto &e = riga.Add<rep::DataField>(QStringLiteral("E"), xe, 0.5, 26, kLine, QStringLiteral("E"));
    e.SetAlignment(rep::Align::Right);
    // Runs before each row is printed and captures pointers to the fields, since the references
    // are local to the constructor. E is left out because only rows of kind D fill it, and those
    // are never bold.
    riga.BeforePrint = [a = &a, b = &b, c = &c, d = &d, xa, xb](rep::PrintContext &ctx) {
        const QString tipo = ctx.rows->Value(QStringLiteral("TIPO")).toString();
        const bool maestro = tipo == QLatin1String("M");
        // A customer (or agent) heads its blocks, its city beside its name.
        a->SetLeft(maestro ? 0 : xa);
        b->SetLeft(maestro ? 110 : xb);
        // Positions are set before this, as the width depends on them. A heading with a city gets
        // 110 - 1 - 0 = 109 and a normal row 30 - 1 - 4 = 25; without a second text the width is
        // 100.
        const bool secondo = !ctx.rows->Value(QStringLiteral("B")).toString().isEmpty();
        a->SetWidth(secondo ? b->Left() - 1 - a->Left() : 100);
        // The same fields serve every row, so bold is written both on and off; otherwise a heading
        // would leave the rows after it bold.
        for (rep::DataField *f : {a, b, c, d})
            f->GetFont().bold = maestro || tipo == QLatin1String("T");
        // Counts of documents are whole; quantities keep their decimals.
        c->SetMask(tipo == QLatin1String("D") ? QStringLiteral("###,##0") : kQuantita);
    };

    rep::Band &totali = QuickRep1.AddBand(rep::BandKind::Summary, 2 * kLine + 4);
    rep::Frame sopra;
    sopra.top = true;
    totali.SetFrame(sopra);
    label(totali, QStringLiteral("LTotali"), 0, 1.5, 60, QStringLiteral("Totali Generali"), true);
    // The total value is accumulated only in the document block, so it is shown only when that
    // block is requested. The quantity total is gathered in every case.
    if (scelta.documenti)
        label(totali, QStringLiteral("TotaleValore"), xd, 1.5, 26,
              FormatFloat(kValore, m_vendite.totaleValore), true, true);
    label(totali, QStringLiteral("TotaleQuantita"), xc, 1.5, 24,
          FormatFloat(kQuantita, m_vendite.totaleQuantita), true, true);

    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 8);
    label(piede, QStringLiteral("PiediPagina"), 0, 2, w - 70, QString()).GetFont().size = 8;
    piede.Add<rep::SystemData>(QStringLiteral("Data"), w - 68, 2, 28, kLine, rep::SystemKind::Date)
        .GetFont()
        .size = 8;
    // With a body width of 190 the footer text ends at 120, the date runs from 122 to 150 and the
    // page number from 152 to 190, so the three do not overlap.
    auto &pagina = piede.Add<rep::SystemData>(QStringLiteral("Pagina"), w - 38, 2, 38, kLine,
                                              rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
    pagina.SetAlignment(rep::Align::Right);
    pagina.GetFont().size = 8;
}

TRepVAge::~TRepVAge() = default;

namespace warehouse {

// Can be called again without effect, since an existing registration of 136 ends it at once. The
// dialog is read when the report is requested, not when it is registered, so each print takes the
// current choices.
void RegisterVenditeAgentiReports()
{
    if (app::IsRegistered(136)) return;
    printing::RegisterReport(136, [](const app::ReportContext &context) {
        if (FImposta == nullptr) throw db::Error(QStringLiteral("Aprire \"Impostazioni\" per stampare."));
        SceltaVenditeAgenti scelta;
        // A code above 0 lists the customers of that agent; otherwise the report lists the agents.
        // The department works the same way: only a code above 0 filters.
        scelta.agente = FImposta->DBLookupComboBox1->KeyValue().toInt();
        scelta.reparto = FImposta->DBLookupComboBox3->KeyValue().toInt();
        scelta.documenti = FImposta->CheckBox3->isChecked();
        scelta.sintetico = FImposta->CheckBox4->isChecked();
        scelta.soloPeriodo = FImposta->RadioButton2->isChecked();
        scelta.inizio = FImposta->DataInizio.date();
        scelta.fine = FImposta->DataFine.date();
        // The name is left blank without a chosen agent, so the heading does not show leftover
        // text from the box.
        const QString agente = scelta.agente > 0 ? FImposta->DBLookupComboBox1->Text() : QString();
        // The typed dates head the report, also when the period is not applied.
        auto *form = new TRepVAge(context.owner, scelta, agente, printing::DataStampata(*FImposta->MaskEdit1),
                                  printing::DataStampata(*FImposta->MaskEdit2));
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace warehouse
