/*
 * Supplies what a VAT register report is assembled from: a checked period, the ledger group of the
 * partners, and the query as a list of SQL clauses. The caller binds the period to Inizio and fine
 * and, for sales and purchases, the result of MastroRegistro to Mastro. Unreadable dates and an
 * undefined group raise db::Error, so a report stops before its query runs. The last function
 * registers the reports and the two windows.
 */
#include "bookkeeping/RegistriIva.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "bookkeeping/Prospetto.h"
#include "bookkeeping/RepRegistri.h"
#include "bookkeeping/Sispac.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"

namespace bookkeeping {

// An invalid date never leaves this function, so callers can bind the result without testing it.
QDate DataDigitata(const QString &text)
{
    const QDate date = ParseDate(text);
    if (!date.isValid()) throw db::Error(QStringLiteral("'%1' non è una data valida").arg(text));
    return date;
}

namespace {

// Looks for digits because an empty masked field still holds its separators: "  /  /    " is
// blank, while "1 /  /    " is not and goes on to be parsed.
bool Blank(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit()) return false;
    return true;
}

} // namespace

// Each end is decided on its own: with tuttiMovimenti, a blank dal and "31/12/2023" give the first
// day of all movements up to that date. Without the flag a blank field is parsed like any other
// text.
std::pair<QDate, QDate> PeriodoRegistro(bool tuttiMovimenti, const QString &dal, const QString &al)
{
    if (tuttiMovimenti)
        return {Blank(dal) ? printing::InizioTuttiMovimenti() : DataDigitata(dal),
                Blank(al) ? printing::FineTuttiMovimenti() : DataDigitata(al)};
    return {DataDigitata(dal), DataDigitata(al)};
}

int MastroRegistro(Registro registro)
{
    const bool clienti = registro == Registro::Vendite;
    TDati::OpenShared(Dati->Mastri);
    // The dataset is shared and may have been open for some time, so it is reread before the
    // lookup.
    Dati->Mastri->Refresh();
    const QVariant mastro = Dati->Mastri->Lookup(
        QStringLiteral("FONTE"), QVariant(clienti ? QStringLiteral("Clienti") : QStringLiteral("Fornitori")),
        QStringLiteral("COD_MAS"));
    // A missing row and a group code of 0 both count as undefined.
    if (mastro.isNull() || mastro.toInt() == 0)
        throw db::Error(clienti ? QStringLiteral("Il mastro clienti non è stato definito!")
                                : QStringLiteral("Il mastro fornitori non è stato definito!"));
    return mastro.toInt();
}

// Each element is one clause, in the order select, from, where, period, order by. Amounts are
// multiplied by d.cambio, the rate of the registration's currency. The period filters on the
// registration date, while the rows are sorted by document date.
QStringList SqlRegistro(Registro registro)
{
    switch (registro) {
    case Registro::Corrispettivi:
        // Takings have no partner, so this query has no Mastro parameter, no name column and no
        // sign from segni.
        return {
            QStringLiteral(
                "select f.datadoc,p.descrizione,(f.imponibile*d.cambio) as imponibile,(f.imposta*d.cambio) "
                "as imposta,(f.esenti*d.cambio) as esenti"),
            QStringLiteral("from fatture f,primanota p,divise d,registro r"),
            QStringLiteral("where f.tipodoc='Corrispettivi' and f.serieprima=p.serieprima and "
                           "r.protocollo=p.protocollo and r.divisa=d.div"),
            QStringLiteral("and r.datareg>=:Inizio and r.datareg<=:fine"),
            QStringLiteral("order by datadoc")};
    // The -1 turns the sign of the customer's line round: 100 at rate 1 with s.valore -1 gives
    // 100, and with s.valore 1 gives -100. The Mastro condition keeps cod_sub from being matched
    // to a customer through a line of another group.
    case Registro::Vendite:
        return {
            QStringLiteral(
                "select f.datadoc,f.numdoc,p.descrizione,(f.imponibile*d.cambio*s.valore*-1) as "
                "imponibile,(f.imposta*d.cambio*s.valore*-1) as imposta,(f.esenti*d.cambio*s.valore*-1) "
                "as esenti,c.nominativo"),
            QStringLiteral("from fatture f,primanota p,divise d,registro r,clienti c,segni s"),
            QStringLiteral("where (f.tipodoc='Fattura' or f.tipodoc='Nota di Credito' or f.tipodoc='Nota di "
                           "Addebito') and p.cod_mas=:Mastro and f.serieprima=p.serieprima and "
                           "r.protocollo=p.protocollo and r.divisa=d.div and c.cod_cli=p.cod_sub and "
                           "p.segno=s.segno"),
            QStringLiteral("and r.datareg>=:Inizio and r.datareg<=:fine"),
            QStringLiteral("order by datadoc,numdoc")};
    // Here s.valore is used as it stands, so 100 at rate 1 with s.valore 1 stays 100 and with -1
    // becomes -100.
    case Registro::Acquisti:
        return {
            QStringLiteral(
                "select f.datadoc,p.descrizione,(f.imponibile*d.cambio*s.valore) as "
                "imponibile,(f.imposta*d.cambio*s.valore) as imposta,(f.esenti*d.cambio*s.valore) as "
                "esenti,c.nominativo"),
            QStringLiteral("from fatture f,primanota p,divise d,registro r,fornitori c,segni s"),
            QStringLiteral("where (f.tipodoc='Fattura' or f.tipodoc='Nota di Credito' or f.tipodoc='Nota di "
                           "Addebito') and p.cod_mas=:Mastro and f.serieprima=p.serieprima and "
                           "r.protocollo=p.protocollo and r.divisa=d.div and c.cod_cli=p.cod_sub and "
                           "p.segno=s.segno"),
            QStringLiteral("and r.datareg>=:Inizio and r.datareg<=:fine"),
            QStringLiteral("order by datadoc")};
    }
    return {};
}

// Gives the same signs as SqlRegistro: s.valore 1 yields 1 for 'Fornitori' and -1 for any other
// soggetto. The query that embeds it must use the aliases f and s.
QString SegnoRegistro()
{
    return QStringLiteral("(s.valore*(case when f.soggetto='Fornitori' then 1 else -1 end))");
}

// Without distinct a partner would appear once for each document. The flag only picks the table,
// so the caller must bind Sog to the matching soggetto. Unlike the registers, the period here is
// on the document date.
QStringList SqlRegistroSoggetti(bool clienti)
{
    return {QStringLiteral(
                "select distinct "
                "c.id_cli,c.nominativo,c.aggiuntiva,c.indirizzo,c.cap,c.citta,c.prov,c.cod_fisc,c.part_"
                "iva,c.telefono,c.cellulare,c.fax"),
            clienti ? QStringLiteral("from clienti c,fatture f")
                    : QStringLiteral("from fornitori c,fatture f"),
            QStringLiteral(
                "where f.soggetto=:Sog and c.cod_cli=f.codice and f.datadoc>=:Inizio and f.datadoc<=:Fine"),
            QStringLiteral("order by c.nominativo")};
}

// Only the factories are stored here; a window is built when its factory is called with an owner.
void RegisterVatRegisters()
{
    RegisterVatReports();

    app::FormCommand prospetto;
    prospetto.create = [](QWidget *owner) -> QWidget * { return new TFProspetto(owner); };
    app::CommandRegistry::Instance().Register(app::Command::ProspettoIva, prospetto);

    app::FormCommand esportazione;
    esportazione.create = [](QWidget *owner) -> QWidget * { return new TFSispac(owner); };
    app::CommandRegistry::Instance().Register(app::Command::EsportazioneRegistroVendite, esportazione);
}

} // namespace bookkeeping
