/*
 * Builds the printed summary of one agent's open items by month. The constructor does all the work
 * in one pass: it takes the agent and the currency from the commissions window, reads the
 * commissions into a hash, then walks the open items and joins the two by month into m_mesi, the
 * table behind the detail band. The bands are laid out afterwards from one column list, so that
 * titles, values and totals line up. The commissions window must exist before the form is created.
 */
#include "warehouse/RepAgenti.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/RProvvigioni.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "printing/Openers.h"

#include <QComboBox>
#include <QHash>
#include <QSqlQuery>

namespace {

constexpr double kLine = 4.5;

QString FormatoDisplay()
{
    // An empty format setting falls back to two decimals with thousands separators, so the amounts
    // have a mask in either case.
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

QColor ColoreLogo()
{
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool numero = false;
    // Just the flag of this conversion is used: an empty setting, or one that is not a number,
    // leaves it false and the logo black, and ColourFromSetting is reached with a number only.
    setting.toLongLong(&numero);
    return numero ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

} // namespace

namespace warehouse {

QString NomeMese(int mese)
{
    static const char *const nomi[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                       "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    // The table counts from 0, so 1 gives nomi[0], Gennaio, and 12 gives nomi[11], Dicembre. A
    // month outside that range, such as 0 or 13, gives an empty text instead of reading outside
    // the table.
    return mese >= 1 && mese <= 12 ? QString::fromLatin1(nomi[mese - 1]) : QString();
}

} // namespace warehouse

TRepSos::TRepSos(QObject *owner) : printing::ReportForm(owner)
{
    // The agent and the currency are read below from the combo boxes of this window, so the check
    // has to come first. The exception leaves the constructor, and no form is created.
    if (RProvvigioni == nullptr)
        throw db::Error(
            QStringLiteral("Aprire \"Provvigioni Agenti\" per stampare il riepilogo dei sospesi."));
    QuickRep1.SetTitle(QStringLiteral("Riepilogo Sospesi"));
    QuickRep1.Description() = QStringList{QStringLiteral("Riepilogo Sospesi"), QStringLiteral("Agente")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 10, 10, 10);
    const double larghezza = QuickRep1.Page().BodyWidth();

    const int agente = RProvvigioni->DBLookupComboBox1->currentData().toInt();
    const QString divisa = RProvvigioni->DBLookupComboBox2->currentData().toString();
    const QString aziendale = app::Setting(QStringLiteral("DIVISA"));
    const double percentuale = app::SettingValue(QStringLiteral("PROVVSUVEND")).toDouble();
    db::Database &main = *Dati->Database2;
    // Turns an amount from the company currency DIVISA into the window's currency. The three
    // figures read from the queries pass through it before they enter m_mesi; DALIQUIDARE is
    // computed from the converted commission and must not be converted again.
    const auto converti = [&](double importo) { return Dati->Cambia(aziendale, divisa, importo); };

    // The commissions of each month, by year * 100 + month.
    QHash<int, std::pair<double, double>> provvigioni;
    // The sign is the SEGNI value reversed: 100 with a valore of -1 counts as +100, with 1 as
    // -100. Grouping by year and month leaves one row per month, so no insert below replaces an
    // earlier one.
    QSqlQuery p = main.Run(
        QStringLiteral(
            "select p.anno,p.mese,CAST(SUM(p.provvig*m.valore*-1*d.cambio) as numeric(14,2)) as provvig,"
            "CAST(SUM(p.baseprovv*m.valore*-1*d.cambio) as numeric(14,2)) as baseprovv\n"
            "from meseprovv(:Age) p,segni m,divise d\nwhere p.segno=m.segno and d.div=p.divisa\n"
            "group by anno,mese\norder by anno,mese"),
        {agente});
    while (db::Avanti(p))
        provvigioni.insert(p.value(0).toInt() * 100 + p.value(1).toInt(),
                           {p.value(2).toDouble(), p.value(3).toDouble()});
    m_mesi = std::make_unique<rep::TableSource>();
    m_mesi->SetColumns({QStringLiteral("ANNO"), QStringLiteral("MESE"), QStringLiteral("SOSPESI"),
                        QStringLiteral("FATTURATO"), QStringLiteral("PROVVMESE"),
                        QStringLiteral("DALIQUIDARE")});
    QSqlQuery s = main.Run(
        QStringLiteral(
            "select s.anno,s.mese,CAST(SUM(s.rata*m.valore*-1*d.cambio) as numeric(14,2)) as sospesi\n"
            "from sospesi(:Age) s,segni m,divise d\nwhere s.segno=m.segno and d.div=s.divisa\n"
            "group by anno,mese\norder by anno,mese"),
        {agente});
    // The open items drive the report: their query sets the order of the rows, and a month with
    // commissions but no open items gets no row. A month with open items but no commissions shows
    // 0 for them. March 2024 has the key 2024 * 100 + 3 = 202403 in both loops, which must build
    // it the same way.
    while (db::Avanti(s)) {
        const auto mese = provvigioni.value(s.value(0).toInt() * 100 + s.value(1).toInt(), {0.0, 0.0});
        const double provvig = converti(mese.first);
        // The values follow the order of SetColumns. The last one takes the PROVVSUVEND percentage
        // off the commission: with 30 and a commission of 200, 200 * (100 - 30) / 100 = 140 is
        // left to settle.
        m_mesi->AddValues({s.value(0).toInt(), warehouse::NomeMese(s.value(1).toInt()),
                           converti(s.value(2).toDouble()), converti(mese.second), provvig,
                           provvig * (100 - percentuale) / 100});
    }
    m_mesi->First();
    const QString maschera = FormatoDisplay();
    for (const char *campo : {"SOSPESI", "FATTURATO", "PROVVMESE", "DALIQUIDARE"})
        m_mesi->SetDisplayFormat(QString::fromLatin1(campo), maschera);

    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 30);
    // Created without a text; the public pointer, like the one of PiediPagina, lets code outside
    // the constructor set it.
    TestaPagina = &testa.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, larghezza, kLine);
    TestaPagina->GetFont().size = 8;
    auto &logo = testa.Add<rep::Label>(QStringLiteral("USER_LOGO"), 0, 6, larghezza, 8,
                                       app::Setting(QStringLiteral("USER_LOGO")));
    logo.GetFont().size = 14;
    logo.GetFont().bold = true;
    logo.GetFont().color = ColoreLogo();
    auto &titolo = testa.Add<rep::Label>(QStringLiteral("Titolo"), 0, 15, larghezza, 7,
                                         QStringLiteral("Riepilogo Sospesi"));
    titolo.GetFont().size = 12;
    titolo.GetFont().bold = true;
    titolo.SetAlignment(rep::Align::Center);
    testa.Add<rep::Label>(QStringLiteral("Agente"), 0, 23, larghezza, kLine, RProvvigioni->NomeAgente())
        .SetAlignment(rep::Align::Center);

    struct Colonna {
        const char *titolo, *campo;
        double left, width;
    };
    const Colonna colonne[] = {{"Anno", "ANNO", 0, 15},
                               {"Mese", "MESE", 17, 30},
                               {"Sospesi", "SOSPESI", 50, 30},
                               {"Fatturato", "FATTURATO", 82, 30},
                               {"Provv.Mese", "PROVVMESE", 114, 30},
                               {"Da Liquidare", "DALIQUIDARE", 146, 30}};
    rep::Band &didascalie = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 7);
    didascalie.SetFrame(rep::Frame::Bottom());
    // The band is given a plain pointer while the form keeps ownership, so m_mesi has to live as
    // long as the report can still be printed.
    rep::Band &riga = QuickRep1.SetDetail(m_mesi.get(), 5);
    rep::Band &totali = QuickRep1.AddBand(rep::BandKind::Summary, 7);
    totali.Add<rep::Label>(QStringLiteral("Totali"), 0, 1, 40, kLine, QStringLiteral("Totali"))
        .GetFont()
        .bold = true;
    for (const Colonna &c : colonne) {
        // The position tells amounts from texts: Anno (0) and Mese (17) stay left-aligned without
        // a total, and the columns from Sospesi (50) on are right-aligned and summed. A text
        // column placed at 50 or beyond would get a SUM too.
        const bool importo = c.left >= 50;
        auto &t = didascalie.Add<rep::Label>(QStringLiteral("T") + QLatin1String(c.campo), c.left, 1.5,
                                             c.width, kLine, QString::fromLatin1(c.titolo));
        t.GetFont().bold = true;
        auto &v = riga.Add<rep::DataField>(QString::fromLatin1(c.campo), c.left, 0.5, c.width, kLine,
                                           QString::fromLatin1(c.campo));
        if (!importo) continue;
        t.SetAlignment(rep::Align::Right);
        v.SetAlignment(rep::Align::Right);
        // The total adds up the converted values of the table. The mask is set here again because
        // SetDisplayFormat above covers the fields of m_mesi, not this expression.
        auto &somma =
            totali.Add<rep::Expression>(QStringLiteral("S") + QLatin1String(c.campo), c.left, 1, c.width,
                                        kLine, QStringLiteral("SUM(%1)").arg(QLatin1String(c.campo)));
        somma.SetMask(maschera);
        somma.SetAlignment(rep::Align::Right);
        somma.GetFont().bold = true;
    }
    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 8);
    // The footer is split from the right edge: with a width of 190 the text ends at 120, the date
    // runs from 122 to 150 and the page number from 152 to 190.
    PiediPagina = &piede.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 2, larghezza - 70, kLine);
    PiediPagina->GetFont().size = 8;
    auto &data = piede.Add<rep::SystemData>(QStringLiteral("Data"), larghezza - 68, 2, 28, kLine,
                                            rep::SystemKind::Date);
    data.GetFont().size = 8;
    auto &pagina = piede.Add<rep::SystemData>(QStringLiteral("Pagina"), larghezza - 38, 2, 38, kLine,
                                              rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
    pagina.SetAlignment(rep::Align::Right);
    pagina.GetFont().size = 8;
}

// Defined here, where rep::TableSource is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
TRepSos::~TRepSos() = default;

namespace warehouse {

void RegisterAgentiReports()
{
    // Makes a repeated call harmless: 135 is registered once.
    if (app::IsRegistered(135)) return;
    printing::RegisterForm<TRepSos>(135);
}

} // namespace warehouse
