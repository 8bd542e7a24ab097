/*
 * Prints one statement per sub-account of a group for a period. Partitari2Click takes the group
 * and the dates from a dialog and hands them to Esegui, which walks the list from ContiEstratto
 * and loads each account through one shared Partitario. Each report goes through the replaceable
 * Stampa callback; the default one prints at once or, for a PDF target, collects pages that
 * StampaFascicolo writes after the loop. Query11 and the two balances are reused from account to
 * account, so a report has to be prepared before the next load.
 */
#include "bookkeeping/Estratti.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/Partitari.h"
#include "bookkeeping/RepTPar.h"
#include "bookkeeping/Scadenze.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Printing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/Stampa.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTabWidget>

namespace bookkeeping {

// ContiDelMastro supplies the table and its key and name columns. A table shared by several groups
// is filtered on cod_mas; otherwise the whole table is listed except key 0, and codMas is not
// bound. Both forms sort by name, which becomes the print order.
QList<ContoEstratto> ContiEstratto(TDati &dati, int codMas)
{
    const ElencoConti elenco = ContiDelMastro(FonteMastro(dati, codMas));
    // Table and column names come from the program's own list; the group is bound.
    const QString sql = elenco.perMastro ? QStringLiteral("select %1, %2 from %3 where cod_mas=? order by %2")
                                         : QStringLiteral("select %1, %2 from %3 where %1<>0 order by %2");
    // The bound values must match the form chosen above: one placeholder with perMastro, none
    // without.
    QSqlQuery query = dati.Database2->Run(sql.arg(elenco.chiave, elenco.nome, elenco.tabella),
                                          elenco.perMastro ? QVariantList{codMas} : QVariantList{});
    QList<ContoEstratto> conti;
    while (db::Avanti(query))
        conti.append({query.value(0).toInt(), query.value(1).toString()});
    return conti;
}

Estratti::Estratti(TDati &dati) : m_dati(dati)
{
    // Both queries get m_queries as parent. That member is declared before m_conto, so m_conto,
    // which was built on the queries, is destroyed first; keep this order in the class.
    Query11 = new db::Query(dati.Database2, &m_queries);
    m_scadenze = new db::Query(dati.Database2, &m_queries);
    m_conto = std::make_unique<Partitario>(dati, *Query11, *m_scadenze);
    // A caller may replace this before Esegui. With another callback that does not collect pages,
    // m_fascicolo stays null and StampaFascicolo returns at once.
    Stampa = [this](const rep::PreparedReport &report, const QString &titolo) {
        StampaEstratto(report, titolo);
    };
}

// Defined here because the header only forward-declares Partitario and PreparedReport, and
// unique_ptr needs the complete types to delete them.
Estratti::~Estratti() = default;

void Estratti::StampaEstratto(const rep::PreparedReport &report, const QString &titolo)
{
    // The target is the one "Stampante..." set up, else the default one, falling back to a PDF
    // file on a workstation without printers, as every printout does.
    QPrinter &scelta = app::CurrentSession().Printer();
    // Kept apart from indice: a negative value means no printer is set up, and the last step then
    // passes an index instead of the session's QPrinter with its settings.
    const int impostata = rep::PrinterIndexOf(scelta);
    const int indice = impostata >= 0 ? impostata : rep::DefaultPrinterIndex();
    if (rep::IsPdfTarget(indice)) {
        // One file holds every statement of the group: a file dialog per account would be a chore.
        if (!m_fascicolo) m_fascicolo = std::make_unique<rep::PreparedReport>();
        // The account's title is not used on this path; the collected file gets the group's name
        // in StampaFascicolo.
        rep::AppendPages(*m_fascicolo, report);
        return;
    }
    rep::PrintOptions options;
    options.title = titolo;
    if (impostata >= 0) {
        rep::PrintReport(report, scelta, options);
        return;
    }
    options.printerIndex = indice;
    rep::PrintReport(report, options);
}

void Estratti::StampaFascicolo(const QString &titolo)
{
    if (!m_fascicolo) return;
    // Moving the pages out first leaves m_fascicolo null even if printing throws, so a later run
    // starts an empty collection.
    const std::unique_ptr<rep::PreparedReport> fascicolo = std::move(m_fascicolo);
    rep::PrintOptions options;
    options.title = titolo;
    QPrinter &scelta = app::CurrentSession().Printer();
    // A file named in "Stampante..." is written as it is; else the user is asked for one.
    if (scelta.outputFormat() == QPrinter::PdfFormat && !scelta.outputFileName().isEmpty()) {
        rep::PrintReport(*fascicolo, scelta, options);
        return;
    }
    options.target = rep::PdfTargetName();
    rep::PrintReport(*fascicolo, options);
}

Money Estratti::SaldoInizioPeriodo() const
{
    return m_conto->SaldoInizioPeriodo();
}

Money Estratti::SaldoFinePeriodo() const
{
    return m_conto->SaldoFinePeriodo();
}

int Estratti::Esegui(const RichiestaEstratti &richiesta)
{
    const QList<ContoEstratto> conti = ContiEstratto(m_dati, richiesta.codMas);
    // Filled once for the run; in the loop just codSub changes.
    CriteriPartitario criteri;
    criteri.codMas = richiesta.codMas;
    criteri.dal = richiesta.dal;
    criteri.al = richiesta.al;
    criteri.soloImporti = richiesta.soloImporti;
    criteri.divisa = app::Setting(QStringLiteral("Divisa"));
    TestiEstratto testi;
    testi.mastro = richiesta.mastro;
    testi.dal = FormatDate(richiesta.dal);
    testi.al = FormatDate(richiesta.al);
    testi.divisa = criteri.divisa;
    int stampati = 0;
    for (int i = 0; i < conti.size(); ++i) {
        const ContoEstratto &conto = conti.at(i);
        if (Avanzamento) Avanzamento(i, int(conti.size()), conto.nome);
        criteri.codSub = conto.codice;
        // Refills Query11 and both balances, so it has to come before the test and the report
        // below.
        m_conto->Carica(criteri);
        Query11->First();
        // Both conditions are needed: an account without lines but with 100 carried forward still
        // prints, and so does one whose lines bring the balance to 0.
        if (Query11->IsEmpty() && m_conto->SaldoFinePeriodo().IsZero()) continue;
        testi.conto = conto.nome;
        TRepTPar report(nullptr, *Query11, m_conto->SaldoInizioPeriodo(), m_conto->SaldoFinePeriodo(), testi);
        Stampa(rep::Prepare(report.QuickRep1), conto.nome);
        ++stampati;
    }
    // A closing call with done equal to the total, since the calls in the loop stop at one less
    // and skipped accounts report no end of their own.
    if (Avanzamento) Avanzamento(int(conti.size()), int(conti.size()), QString());
    StampaFascicolo(richiesta.mastro);
    return stampati;
}

void Partitari2Click(QWidget *owner)
{
    ui::Guarded([owner] {
        std::unique_ptr<TFImposta> dialogo = printing::MostraImpostazioni(owner, [](TFImposta &d) {
            d.SetTabVisible(d.TabSheet3, true);
            // The group is what the clerk must choose: the dialog opens on it.
            d.PageControl1->setCurrentWidget(d.TabSheet3);
            d.CheckBox1->hide();
            d.Table1->Open();
            // Key 0 stands for no choice, which the check after the dialog turns into a warning.
            d.DBLookupComboBox1->SetKeyValue(0);
        });
        if (!dialogo) return;
        const int mastro = dialogo->DBLookupComboBox1->KeyValue().toInt();
        if (mastro == 0) {
            ui::MessageDlg(testi::MastroNonSelezionato, ui::DialogType::Warning, ui::mbOk);
            return;
        }
        // The period is always the one of the two date fields.
        RichiestaEstratti richiesta;
        richiesta.codMas = mastro;
        richiesta.mastro = dialogo->DBLookupComboBox1->Text();
        richiesta.dal = LeggiData(dialogo->MaskEdit1->text());
        richiesta.al = LeggiData(dialogo->MaskEdit2->text());
        richiesta.soloImporti = Dati->Preferiti->FieldByName(QStringLiteral("DocumentiSospesi")).AsBoolean();

        ui::BusyCursor busy;
        QProgressDialog avanzamento(owner);
        avanzamento.setWindowTitle(QStringLiteral("Partitari"));
        // Esegui has no way to be stopped midway, so no cancel button is offered.
        avanzamento.setCancelButton(nullptr);
        // Shows the bar at once instead of after Qt's default delay.
        avanzamento.setMinimumDuration(0);
        Estratti estratti(*Dati);
        estratti.Avanzamento = [&avanzamento](int fatti, int totale, const QString &nome) {
            avanzamento.setMaximum(totale);
            avanzamento.setValue(fatti);
            avanzamento.setLabelText(nome);
            // Lets the bar repaint during the loop while holding back clicks and keys, which could
            // otherwise start another command in the middle of the run.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        estratti.Esegui(richiesta);
    });
}

} // namespace bookkeeping
