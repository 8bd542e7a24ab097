/*
 * Prints the balance sheet kept in the local table Bilancio, two sides to a line and one section
 * after another. The constructor loads the rows first, adding up the sums by section on the way,
 * and then lays out the bands. The callbacks hung on the bands do the rest at print time: they
 * read the current row from Righe and restyle the same few elements for it. The section header's
 * callback also notes the section in m_settore, which the section footer uses to look up its sums.
 */
#include "bookkeeping/RepBil.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QSqlError>
#include <QSqlQuery>

namespace bookkeeping {

using rep::BandKind;

namespace {

// Height of a text line. The header's offsets are built from it, so a change moves the labels and
// the band heights together.
constexpr double kRiga = 4.5;
const QString kSomme = QStringLiteral("###,###,##0.00");

// The session's display mask, or a fixed one when the session has none. It applies to the amounts
// in the rows; the sums at a section's foot use kSomme whatever the session says.
QString FormatoDisplay()
{
    const QString mask = app::CurrentSession().formats.display;
    return mask.isEmpty() ? QStringLiteral("###,###,##0.00") : mask;
}

// One side of a line: its text, the group total and the sub-account amount.
struct Lato {
    const char *testo, *totale, *parziale;
    double left;
};
// The strings serve both as column names of the rows and as element names. A side takes 48 + 21 +
// 21 and two blanks, 92 in all, so the left one covers 0 to 92 and the right one 96 to 188, inside
// the 190 of the labels.
const Lato kLati[] = {{"Attivita", "TotaleA", "SubTotaleA", 0}, {"Passivita", "TotaleP", "SubTotaleP", 96}};

// Each side's text and two amounts, a blank apart.
constexpr double kTesto = 48, kImporto = 21, kSpazio = 1;

} // namespace

TRepBil::TRepBil(QObject *owner, const QString &data) : printing::ReportForm(owner), m_data(data)
{
    QuickRep1.SetTitle(QStringLiteral("Bilancio di Esercizio"));
    QuickRep1.Description() = {QStringLiteral("Bilancio di Esercizio"), QStringLiteral("Al ") + data};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    // Carica must come before BuildReport, which hands Righe to the detail band; until then Righe
    // is null.
    Carica();
    BuildReport();
}

// Reads the table once, keeping the rows for printing and adding to m_somme in the same pass. The
// sums are not cleared first, so they hold because the constructor calls this once. A NULL amount
// converts to 0 and a NULL text to an empty string.
void TRepBil::Carica()
{
    // Ordering by Settore keeps a section's rows together for the group that starts a page; Rigo
    // then sets the order of the lines inside it.
    QSqlQuery q = Dati->Database3->Run(QStringLiteral(
        "SELECT Settore, Rigo, Attivita, TotaleA, SubTotaleA, Passivita, TotaleP, SubTotaleP FROM Bilancio "
        "ORDER BY Settore, Rigo"));
    QList<QVariantMap> rows;
    while (db::Avanti(q)) {
        QVariantMap row;
        const int settore = q.value(0).toInt();
        row[QStringLiteral("Settore")] = settore;
        row[QStringLiteral("Rigo")] = q.value(1).toInt();
        row[QStringLiteral("Attivita")] = q.value(2).toString();
        row[QStringLiteral("TotaleA")] = q.value(3).toDouble();
        row[QStringLiteral("SubTotaleA")] = q.value(4).toDouble();
        row[QStringLiteral("Passivita")] = q.value(5).toString();
        row[QStringLiteral("TotaleP")] = q.value(6).toDouble();
        row[QStringLiteral("SubTotaleP")] = q.value(7).toDouble();
        // Only group totals enter the section's sums.
        m_somme[settore].attivita += q.value(3).toDouble();
        m_somme[settore].passivita += q.value(6).toDouble();
        rows << row;
    }
    auto source = std::make_unique<rep::TableSource>(rows);
    for (const Lato &lato : kLati) {
        source->SetDisplayFormat(QLatin1String(lato.totale), FormatoDisplay());
        source->SetDisplayFormat(QLatin1String(lato.parziale), FormatoDisplay());
    }
    // Adopt takes over the ownership and Righe is a plain pointer to the same object, so it must
    // not be deleted here. The cast is sound because the object was made as a TableSource just
    // above.
    Righe = static_cast<rep::TableSource *>(Adopt(std::move(source)));
}

void TRepBil::BuildReport()
{
    rep::Report &r = QuickRep1;
    rep::Band &header = r.AddBand(BandKind::PageHeader, 30);
    auto &azienda = header.Add<rep::Label>(QStringLiteral("Azienda"), 0, 0, 190, kRiga + 3,
                                           app::Setting(QStringLiteral("USER_LOGO")));
    azienda.GetFont().size = 14;
    azienda.GetFont().bold = true;
    // A setting that names no colour gives an invalid QColor, and the label then keeps its own
    // colour.
    const QColor colore(app::Setting(QStringLiteral("ColoreLogo")));
    if (colore.isValid()) azienda.GetFont().color = colore;
    auto &titolo = header.Add<rep::Label>(QStringLiteral("Titolo"), 0, kRiga + 4, 190, kRiga + 1,
                                          QStringLiteral("Bilancio di Esercizio"));
    titolo.GetFont().bold = true;
    titolo.GetFont().size = 11;
    header.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 2 * kRiga + 6, 190, kRiga);
    header.Add<rep::Label>(QStringLiteral("Sottotitolo"), 0, 3 * kRiga + 7, 190, kRiga,
                           QStringLiteral("Al ") + m_data + QStringLiteral(" - Divisa ") +
                               app::Setting(QStringLiteral("Divisa")));
    // Replaces the 30 given when the band was added: with kRiga at 4.5 this is 27, and the last
    // label ends at 25.
    header.SetHeight(4 * kRiga + 9);

    rep::Band &detail = r.SetDetail(Righe, kRiga);
    struct Elementi {
        rep::DataField *testo, *totale, *parziale;
    };
    // Filled in the order of kLati, because the detail's callback pairs the two lists by index.
    QList<Elementi> elementi;
    for (const Lato &lato : kLati) {
        Elementi e;
        // On the right side the text covers 96 to 144, the total 145 to 166 and the sub-account
        // amount 167 to 188.
        e.testo = &detail.Add<rep::DataField>(QLatin1String(lato.testo), lato.left, 0, kTesto, kRiga,
                                              QLatin1String(lato.testo));
        e.totale = &detail.Add<rep::DataField>(QLatin1String(lato.totale), lato.left + kTesto + kSpazio, 0,
                                               kImporto, kRiga, QLatin1String(lato.totale));
        e.parziale = &detail.Add<rep::DataField>(QLatin1String(lato.parziale),
                                                 lato.left + kTesto + kImporto + 2 * kSpazio, 0, kImporto,
                                                 kRiga, QLatin1String(lato.parziale));
        e.totale->SetAlignment(rep::Align::Right);
        e.parziale->SetAlignment(rep::Align::Right);
        elementi << e;
    }
    // The same elements print again for the next row, so visibility, font and position are set for
    // both cases and nothing is left over from the row before. A side counts as a group when its
    // total is not 0. With TotaleA 1500 and SubTotaleP 200 on one row, the left side prints as a
    // group and the right one as a sub-account.
    detail.BeforePrint = [this, elementi](rep::PrintContext &) {
        for (int i = 0; i < elementi.size(); ++i) {
            const Lato &lato = kLati[i];
            const Elementi &e = elementi.at(i);
            const bool gruppo = Righe->Value(QLatin1String(lato.totale)).toDouble() != 0;
            e.totale->SetVisible(gruppo);
            e.parziale->SetVisible(Righe->Value(QLatin1String(lato.parziale)).toDouble() != 0);
            // A group prints in italic navy at the column's start, a sub-account plain and indented.
            rep::Font &font = e.testo->GetFont();
            font.italic = gruppo;
            font.size = gruppo ? 10 : 8;
            font.color = gruppo ? QColor(Qt::darkBlue) : QColor(Qt::black);
            // An indented text on the right starts at 100 and reaches 148, past the start of the
            // total at 145. They don't collide, because the total is hidden whenever the text is
            // indented.
            e.testo->SetLeft(lato.left + (gruppo ? 0 : 4));
        }
    };

    rep::Group &sezione = r.AddGroup(QStringLiteral("Settore"), 2 * kRiga + 3);
    sezione.SetNewPageBefore(true);
    rep::Band &testa = sezione.Header();
    testa.SetFrame(rep::Frame::Bottom());
    auto &nome = testa.Add<rep::Label>(QStringLiteral("Sezione"), 0, 1, 190, kRiga);
    nome.GetFont().bold = true;
    auto &sinistra = testa.Add<rep::Label>(QStringLiteral("Sinistra"), 0, kRiga + 2, kTesto, kRiga);
    auto &destra = testa.Add<rep::Label>(QStringLiteral("Destra"), 96, kRiga + 2, kTesto, kRiga);
    sinistra.GetFont().bold = true;
    destra.GetFont().bold = true;
    // Keeps the section for the footer, which therefore doesn't depend on the row the source has
    // reached by then. Section 1 gets the balance sheet captions and any other number those of the
    // profit and loss account.
    testa.BeforePrint = [this, &nome, &sinistra, &destra](rep::PrintContext &) {
        m_settore = Righe->Value(QStringLiteral("Settore")).toInt();
        const bool patrimoniale = m_settore == 1;
        nome.SetText(patrimoniale ? QStringLiteral("Stato Patrimoniale") : QStringLiteral("Conto Economico"));
        sinistra.SetText(patrimoniale ? QStringLiteral("Attività") : QStringLiteral("Costi"));
        destra.SetText(patrimoniale ? QStringLiteral("Passività") : QStringLiteral("Ricavi"));
    };

    rep::Band &piede = sezione.AddFooter(kRiga + 2);
    rep::Frame sopra;
    sopra.top = true;
    piede.SetFrame(sopra);
    auto &differenza = piede.Add<rep::Label>(QStringLiteral("Differenza"), 0, 1, kTesto, kRiga);
    auto &sommaA = piede.Add<rep::Label>(QStringLiteral("SommaA"), kTesto + kSpazio, 1, kImporto, kRiga);
    // Starts at 145, exactly under the right side's totals, as SommaA at 49 is under the left
    // ones. The 96 repeats the offset in kLati, so the two must change together.
    auto &sommaP = piede.Add<rep::Label>(QStringLiteral("SommaP"), 96 + kTesto + kSpazio, 1, kImporto, kRiga);
    for (rep::Label *l : {&sommaA, &sommaP}) {
        l->SetAlignment(rep::Align::Right);
        l->GetFont().bold = true;
    }
    piede.BeforePrint = [this, &differenza, &sommaA, &sommaP](rep::PrintContext &) {
        // value() gives zero sums for a section that isn't in the map and adds no entry. The
        // difference is right minus left: 1000 against 1200 prints 200, and a larger left side
        // makes it negative.
        const Somme s = m_somme.value(m_settore);
        sommaA.SetText(FormatFloat(kSomme, s.attivita));
        sommaP.SetText(FormatFloat(kSomme, s.passivita));
        differenza.SetText(FormatFloat(kSomme, s.passivita - s.attivita));
    };

    rep::Band &footer = r.AddBand(BandKind::PageFooter, kRiga + 1);
    footer.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 1, 120, kRiga);
    footer.Add<rep::SystemData>(QStringLiteral("Data"), 120, 1, 38, kRiga, rep::SystemKind::Date,
                                QStringLiteral("Data "));
    footer.Add<rep::SystemData>(QStringLiteral("Pagina"), 160, 1, 30, kRiga, rep::SystemKind::PageNumber,
                                QStringLiteral("Pag. "));
}

} // namespace bookkeeping
