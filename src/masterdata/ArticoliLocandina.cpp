/*
 * Lays out the information poster of one article as a printable report. LeggiFormato overlays the
 * stored page measures on the values already in a Locandina, and the TRepInf2 constructor builds
 * the whole band from that struct, so the format has to be read before the report is constructed.
 * Logo, titles and notes are stacked downwards with a running y, while the frame and the price are
 * placed from the size of the band.
 */
#include "masterdata/ArticoliLocandina.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"

#include <QSqlQuery>

#include <algorithm>

namespace masterdata {

namespace {

constexpr double kCornice = 5; // the frame's distance from the band's edges

// The setting counts only when the whole text parses as an integer; an empty or textual one gives
// black.
QColor ColoreLogo()
{
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool numero = false;
    setting.toLongLong(&numero);
    return numero ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

} // namespace

void LeggiFormato(const QString &tipo, Locandina &l)
{
    QSqlQuery riga = Dati->Database2->Run(
        QStringLiteral(
            "SELECT LARGHEZZAPAGINA, ALTEZZAPAGINA, MARGINEALTO, MARGINEBASSO, MARGINESINISTRO, "
            "MARGINEDESTRO, ALTEZZAETICHETTE, SPAZIOCOLONNE, NUMEROCOLONNE FROM FORMATI WHERE TIPO = ?"),
        {tipo});
    // An unknown format leaves the struct as the caller filled it.
    if (!db::Avanti(riga)) return;
    // The pointers must stay in the order of the first eight selected columns, because the loop
    // pairs them by index.
    double *const valori[] = {&l.larghezzaPagina, &l.altezzaPagina, &l.margineAlto,      &l.margineBasso,
                              &l.margineSinistro, &l.margineDestro, &l.altezzaEtichette, &l.spazioColonne};
    // A null, zero or negative measure keeps the value already present, so a stored margin of 0
    // leaves a default of 10 at 10.
    for (int i = 0; i < 8; ++i)
        if (!riga.value(i).isNull() && riga.value(i).toDouble() > 0) *valori[i] = riga.value(i).toDouble();
    if (riga.value(8).toInt() > 1) l.numeroColonne = riga.value(8).toInt();
}

TRepInf2::TRepInf2(QObject *owner, const Locandina &l)
    : printing::ReportForm(owner), m_rows(std::make_unique<rep::DatasetSource>(*Dati->Puntatori))
{
    rep::Report &report = QuickRep1;
    report.SetTitle(QStringLiteral("Stampa Locandine Informazioni"));
    report.Description() = QStringList{QStringLiteral("Stampa Locandine Informazioni"), QString()};
    report.Page().SetSize(l.larghezzaPagina, l.altezzaPagina);
    report.Page().SetMargins(l.margineSinistro, l.margineAlto, l.margineDestro, l.margineBasso);
    const int colonne = std::max(1, l.numeroColonne);
    // The gaps are taken off before dividing: a body of 190 with two columns and a gap of 10 gives
    // columns of 90.
    const double larghezza = (report.Page().BodyWidth() - l.spazioColonne * (colonne - 1)) / colonne;
    const double altezza = l.altezzaEtichette;
    // The price stands 95 mm above the band's bottom; in a column it would run into the titles.
    const double sottoPrezzo = l.mostraPrezzo ? altezza - 95 + 12 + 2 : 0;
    rep::Band &band = report.SetDetail(m_rows.get(), altezza);

    auto &cornice =
        band.Add<rep::Shape>(QStringLiteral("Cornice"), kCornice, kCornice, larghezza - 2 * kCornice,
                             altezza - 2 * kCornice, rep::ShapeKind::Rectangle);
    cornice.SetPen(0.5, ColoreLogo());
    // A size that is missing or not positive falls back to a logo of 60 by 20 mm.
    const double logoAltezza = app::SettingInteger(QStringLiteral("LogoAltezza")) > 0
                                   ? app::SettingInteger(QStringLiteral("LogoAltezza"))
                                   : 20;
    const double logoLarghezza = app::SettingInteger(QStringLiteral("LogoLarghezza")) > 0
                                     ? app::SettingInteger(QStringLiteral("LogoLarghezza"))
                                     : 60;
    auto &logo = band.Add<rep::Image>(QStringLiteral("Logo"), (larghezza - logoLarghezza) / 2, 14,
                                      logoLarghezza, logoAltezza, app::Setting(QStringLiteral("Logo")));
    logo.SetCenter(true);
    // The titles start below the logo or below the price, whichever is lower. With a label height
    // of 277 and a logo height of 20 the two limits are 40 and 196, so they start at 196 with the
    // price and at 40 without it.
    double y = std::max(14 + logoAltezza + 6, sottoPrezzo);
    auto &titolo =
        band.Add<rep::Label>(QStringLiteral("Titolo"), 0, y, larghezza, 10, QStringLiteral("SCHEDA TECNICA"));
    titolo.SetAlignment(rep::Align::Center);
    titolo.GetFont().size = 20;
    titolo.GetFont().bold = true;
    y += 14;
    // A brand of blanks counts as none. With a brand the heading carries the code and leaves the
    // description out.
    const QString intestazione =
        l.marca.trimmed().isEmpty() ? l.descrizione : l.marca + QStringLiteral(" - ") + l.idArt;
    auto &testata = band.Add<rep::Label>(QStringLiteral("Intestazione"), 0, y, larghezza, 9, intestazione);
    testata.SetAlignment(rep::Align::Center);
    testata.GetFont().size = 16;
    testata.GetFont().bold = true;
    y += 14;
    const double larghezzaNote = larghezza - 2 * kCornice - 32;
    // Labels up to 220 mm high would leave 10 mm or less, so the memo is held at a minimum of 10.
    const double altezzaNote = std::max(10.0, altezza - 2 * kCornice - 200);
    auto &note = band.Add<rep::Memo>(QStringLiteral("Note"), 16, y, larghezzaNote, altezzaNote, l.note);
    note.SetWordWrap(true);
    note.GetFont().family = app::Setting(QStringLiteral("Carattere")).isEmpty()
                                ? note.GetFont().family
                                : app::Setting(QStringLiteral("Carattere"));
    if (app::SettingInteger(QStringLiteral("Dimensione")) > 0)
        note.GetFont().size = app::SettingInteger(QStringLiteral("Dimensione"));
    if (l.mostraPrezzo) {
        // The box ends 20 mm from the column's right edge: in a column of 190 it runs from 90 to
        // 170.
        auto &prezzo = band.Add<rep::Label>(QStringLiteral("Prezzo"), larghezza - 20 - 80, altezza - 95, 80,
                                            12, FormatFloat(QStringLiteral("###,###,##0.00"), l.prezzo));
        prezzo.SetAlignment(rep::Align::Right);
        prezzo.GetFont().size = 24;
        prezzo.GetFont().bold = true;
    }
}

TRepInf2::~TRepInf2() = default;

} // namespace masterdata
