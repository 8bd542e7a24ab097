/*
 * Lays out and registers the package label report, 144. FormatoColli settles page and label size;
 * the constructor then copies the local table Colli into memory, adds three composed columns and
 * draws one detail band, printed once per row. Fields find their values by upper-case column name.
 * Positions are worked out once, at construction, by moving y down the label between calls. The
 * carrier isn't in the table but comes from the dialog that owns the context.
 */
#include "warehouse/RepColli.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "printing/Openers.h"
#include "printing/RDialog.h"
#include "warehouse/FormatoEtichetta.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// The page of the package labels: the first "Segnacolli" layout, else two labels a row on A4.
warehouse::FormatoEtichetta FormatoColli()
{
    warehouse::FormatoEtichetta formato;
    if (warehouse::PrimoFormatoFamiglia(*Dati->Database2, QStringLiteral("Segnacolli"), formato)) {
        warehouse::ControllaFormato(formato);
        return formato;
    }
    // Page width and height aren't assigned here and stay as the structure holds them. On a page
    // 297 high, 277 remain between the margins, room for four rows of 68.
    formato.numeroColonne = 2;
    formato.altezzaEtichette = 68;
    formato.margineAlto = formato.margineBasso = formato.margineSinistro = formato.margineDestro = 10;
    formato.spazioColonne = 5;
    return formato;
}

} // namespace

TRepCol::TRepCol(QObject *owner, const app::ReportContext &context) : printing::ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Stampa Segnacolli Borderò"));
    QuickRep1.Description() = QStringList{QStringLiteral("Stampa Segnacolli"), QStringLiteral("Borderò")};
    const warehouse::FormatoEtichetta formato = FormatoColli();
    rep::PageSetup &pagina = QuickRep1.Page();
    pagina.SetSize(formato.larghezzaPagina, formato.altezzaPagina);
    pagina.SetMargins(formato.margineSinistro, formato.margineAlto, formato.margineDestro,
                      formato.margineBasso);

    // The member keeps the source alive, since the band gets a bare pointer. It holds a copy: rows
    // written to Colli later don't reach this report.
    m_colli = std::make_unique<rep::TableSource>();
    // The code below reads this select by position: 0 and 1 for the package number, 5 to 7 and 10
    // to 12 for the two places. A new column belongs at the end.
    QSqlQuery q = Dati->Database3->Run(QStringLiteral(
        "SELECT Collo, Colli, Nominativo, Aggiuntiva, Indirizzo, Cap, Citta, Prov, DestinazioneMerce, "
        "DestinazioneIndirizzo, DestinazioneCap, DestinazioneCitta, DestinazioneProv, Documento, Agente FROM "
        "Colli "
        "ORDER BY rowid"));
    QStringList colonne;
    for (int i = 0; i < q.record().count(); ++i)
        colonne << q.record().fieldName(i).toUpper();
    colonne << QStringLiteral("PACCO") << QStringLiteral("LOCALITA") << QStringLiteral("LOCALITADEST");
    m_colli->SetColumns(colonne);
    // Gives for example 20100 Milano (MI). The outer trim removes the space left by a missing
    // postcode or town, and an empty province drops the brackets.
    const auto localita = [](const QVariant &cap, const QVariant &citta, const QVariant &prov) {
        QString testo =
            QString(cap.toString().trimmed() + QLatin1Char(' ') + citta.toString().trimmed()).trimmed();
        if (!prov.toString().trimmed().isEmpty())
            testo += QStringLiteral(" (") + prov.toString().trimmed() + u')';
        return testo;
    };
    while (db::Avanti(q)) {
        QList<QVariant> valori;
        for (int i = 0; i < q.record().count(); ++i)
            valori << q.value(i);
        // Same order as the three names appended to colonne; Collo 2 and Colli 5 print as 2 di 5.
        valori << QString(q.value(0).toString() + QStringLiteral(" di ") + q.value(1).toString())
               << localita(q.value(5), q.value(6), q.value(7))
               << localita(q.value(10), q.value(11), q.value(12));
        m_colli->AddValues(valori);
    }
    m_colli->First();

    rep::Band &etichetta = QuickRep1.SetDetail(m_colli.get(), formato.altezzaEtichette);
    etichetta.SetColumns(formato.numeroColonne, formato.spazioColonne);
    const double w = formato.LarghezzaEtichetta(), h = formato.altezzaEtichette;
    etichetta.Add<rep::Shape>(QStringLiteral("Cornice"), 2, 2, w - 4, h - 4, rep::ShapeKind::Rectangle);
    // Thirteen lines inside the frame, closer together on a small label.
    const double riga = std::min(4.5, (h - 6) / 13);
    const double x = 4, larghezza = w - 8;
    // The steps of y from here on add up to 12 lines, and the last printed line makes 13. A label
    // 68 high gets min(4.5, 62/13) = 4.5 per line; one 45 high gets 3, and its text ends at 3 + 39
    // = 42, above the frame's lower edge at 43.
    double y = 3;
    // y is captured by reference: each call writes at the current height, and the caller moves on
    // to the next line.
    const auto scritta = [&](const QString &nome, double left, double width, const QString &testo,
                             bool grassetto) {
        auto &l = etichetta.Add<rep::Label>(nome, left, y, width, riga, testo);
        l.GetFont().size = 8;
        l.GetFont().bold = grassetto;
        return &l;
    };
    const auto campo = [&](const QString &nome, double left, double width, bool grassetto = false) {
        auto &f = etichetta.Add<rep::DataField>(nome, left, y, width, riga, nome);
        f.GetFont().size = 8;
        f.GetFont().bold = grassetto;
    };
    // The shop's and the carrier's names are a firm's, often longer than the label is wide: they
    // take a smaller type to stay inside the frame, clear of the package number at the top right.
    const auto nome = [&](const QString &nome, double left, double width, const QString &testo) {
        rep::Label *l = scritta(nome, left, width, testo, false);
        l->SetAutoSize(false);
        l->SetShrinkTo(5);
    };
    scritta(QStringLiteral("LabelMittente"), x, 15, QStringLiteral("Mittente"), true);
    nome(QStringLiteral("Mittente"), x + 15, w - 25 - (x + 15), app::Setting(QStringLiteral("USER_NAME")));
    // With w at 90 the sender's name ends at 65 and this number runs from 66 to 86, the right edge
    // of the other fields.
    auto &pacco =
        etichetta.Add<rep::DataField>(QStringLiteral("PACCO"), w - 24, y, 20, riga, QStringLiteral("PACCO"));
    pacco.SetAlignment(rep::Align::Right);
    pacco.GetFont().bold = true;
    y += riga;
    campo(QStringLiteral("DOCUMENTO"), x, larghezza);
    y += riga * 1.5;
    // Inside the loop nome is a field name and hides the lambda called nome. Positions don't
    // depend on the row, so an empty AGGIUNTIVA leaves a blank line.
    for (const char *nome : {"NOMINATIVO", "AGGIUNTIVA", "INDIRIZZO", "LOCALITA"}) {
        campo(QString::fromLatin1(nome), x, larghezza, QLatin1String(nome) == QLatin1String("NOMINATIVO"));
        y += riga;
    }
    y += riga * 0.5;
    scritta(QStringLiteral("LabelDestinazione"), x, larghezza, QStringLiteral("Destinazione Merce"), true);
    y += riga;
    for (const char *nome : {"DESTINAZIONEMERCE", "DESTINAZIONEINDIRIZZO", "LOCALITADEST"}) {
        campo(QString::fromLatin1(nome), x, larghezza);
        y += riga;
    }
    scritta(QStringLiteral("LabelAgente"), x, 16, QStringLiteral("Agente"), true);
    campo(QStringLiteral("AGENTE"), x + 16, larghezza - 16);
    y += riga;
    // Another kind of owner, or none, makes the cast null and leaves the carrier blank. The name
    // is a plain label, the same on each package.
    const auto *dialogo = dynamic_cast<const TQRDialog *>(context.owner);
    scritta(QStringLiteral("LabelVettore"), x, 16, QStringLiteral("Vettore"), true);
    nome(QStringLiteral("NomeVettore"), x + 16, larghezza - 16, dialogo ? dialogo->NomeVettore : QString());
}

TRepCol::~TRepCol() = default;

namespace warehouse {

void RegisterColliReports()
{
    if (app::IsRegistered(144)) return;
    printing::RegisterReport(
        144, [](const app::ReportContext &context) { return printing::CreaReport<TRepCol>(context)->Job(); });
}

} // namespace warehouse
